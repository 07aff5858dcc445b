#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "base/log.h"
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

int main(int argc, char** argv) {
  // The tool's log goes beside the files it works on, never over the game's own log; tools
  // running side by side each keep a log (the second one in a file named with its process id).
  vh::setConsoleLogPerProcessFallback(true);
  if (const char* p = std::getenv("VHTOOL_LOG"); p && *p)
    vh::setConsoleLogPath(p);
  else
    vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vhtool_ConsoleOut.txt");

  auto& reg = vhtool::registry();
  if (argc < 2 || reg.find(argv[1]) == reg.end()) {
    std::fprintf(stderr, "usage: vhtool COMMAND ...\n");
    for (auto& [name, cmd] : reg) std::fprintf(stderr, "  vhtool %s\n", cmd.usage.c_str());
    return 2;
  }
  // The game's scripted events, as the game gets them at start-up.
  vh::installEventsFactory();
  vhtool::Args args(argv + 2, argv + argc);
  return reg[argv[1]].fn(args);
}
