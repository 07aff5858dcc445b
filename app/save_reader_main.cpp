// varnhold_save_reader FOLDER MODE: the game's own loader run on a save just written, in a process
// of its own (started fresh, so nothing of the game being played is shared with it), before the
// save replaces the last one. Prints "ok", or "refused " and the loader's reason; the exit status
// is 0 either way, 2 for wrong arguments.
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/log.h"
#include "base/text.h"
#include "base/threads.h"
#include "events/events_manager.h"
#include "game/save_read_back.h"

int main(int argc, char** argv) {
  vh::setConsoleLogPath("/dev/null");  // the game's log is the game's
  vh::consoleLog().setEnabled(false);
  if (argc != 3) {
    std::fprintf(stderr, "usage: varnhold_save_reader FOLDER MODE\n");
    return 2;
  }
  rlimit cpu{};
  cpu.rlim_cur = cpu.rlim_max = vh::kReadBackProcessorSeconds;
  ::setrlimit(RLIMIT_CPU, &cpu);
  vh::installEventsFactory();  // the scenario's events are part of what a load checks
  const vh::sLoadResult r = vh::loadSaveAsTheGameDoes(std::filesystem::path(argv[1]),
                                                      static_cast<vh::eLoadMode>(std::atoi(argv[2])));
  const std::string answer = r ? std::string("ok") : "refused " + vh::toUtf8(r.message);
  std::fwrite(answer.data(), 1, answer.size(), stdout);
  std::fflush(stdout);
  vh::endBackgroundThreads();
  return 0;
}
