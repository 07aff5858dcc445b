#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>

#include "base/log.h"
#include "base/log_rotation.h"
#include "base/threads.h"
#include "events/events_manager.h"
#include "vhtool.h"

namespace vhtool {

namespace {
struct Command {
  std::string usage;
  CommandFn fn = nullptr;
};
std::map<std::string, Command>& registry() {
  static std::map<std::string, Command> r;
  return r;
}
}  // namespace

bool registerCommand(const char* name, const char* usage, CommandFn fn) {
  registry()[name] = Command{usage, fn};
  return true;
}

}  // namespace vhtool

namespace {
pid_t ownLogWriter = 0;
std::filesystem::path& ownLog() {
  static std::filesystem::path p;
  return p;
}
// A log named with the process id is found by nobody once its run is over, and runs side by
// side would pile up one each (up to the log's rotation size): it goes with the run.
void removeOwnLog() {
  if (::getpid() != ownLogWriter) return;  // a forked child ends before the run does
  std::error_code ec;
  std::filesystem::remove(ownLog(), ec);
  std::filesystem::remove(vh::previousLogPath(ownLog()), ec);
}
}  // namespace

int main(int argc, char** argv) {
  // The tool's log goes beside the files it works on, never over the game's own log; tools
  // running side by side each keep a log while they run (the second one in a file named with its
  // process id, removed at the end).
  vh::setConsoleLogPerProcessFallback(true);
  std::filesystem::path logPath = std::filesystem::temp_directory_path() / "vhtool_ConsoleOut.txt";
  if (const char* p = std::getenv("VHTOOL_LOG"); p && *p) logPath = p;
  vh::setConsoleLogPath(logPath);
  if (const std::filesystem::path used = vh::consoleLog().path(); used != logPath) {
    ownLog() = used;
    ownLogWriter = ::getpid();
    std::atexit(removeOwnLog);
  }

  auto& reg = vhtool::registry();
  if (argc < 2 || reg.find(argv[1]) == reg.end()) {
    std::fprintf(stderr, "usage: vhtool COMMAND ...\n");
    for (auto& [name, cmd] : reg) std::fprintf(stderr, "  vhtool %s\n", cmd.usage.c_str());
    return 2;
  }
  // The game's scripted events, as the game gets them at start-up.
  vh::installEventsFactory();
  vhtool::Args args(argv + 2, argv + argc);
  const int code = reg[argv[1]].fn(args);
  // No thread outlives main (a log closed, a save finished in the background).
  vh::endBackgroundThreads();
  return code;
}
