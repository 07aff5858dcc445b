#include "base/fatal.h"

#include <atomic>
#include <cstdlib>

#include "base/log.h"
#include "base/process_end.h"
#include "base/threads.h"

namespace vh {

namespace {
std::atomic<FatalHook> g_stopWorker{nullptr};
std::atomic<FatalHook> g_endGame{nullptr};
std::atomic<bool> g_exiting{false};
}  // namespace

void setFatalStopWorkerHook(FatalHook hook) { g_stopWorker = hook; }
void setFatalEndGameHook(FatalHook hook) { g_endGame = hook; }

[[noreturn]] static void finish(int exitCode, std::wstring_view logText, bool endGame) {
  consoleLog().writeLine(logText);
  consoleLog().flush();
  // A second fatal error met while shutting down ends at once.
  if (!g_exiting.exchange(true)) {
    // A save still being written lands whole, and what the player was not shown is kept.
    runProcessEndStep();
    if (FatalHook h = g_stopWorker.load()) h();
    if (endGame)
      if (FatalHook h = g_endGame.load()) h();
    endBackgroundThreads();
  }
  // _Exit runs no exit handler: what the hooks logged is flushed here.
  consoleLog().flush();
  std::_Exit(exitCode == 0 ? 1 : exitCode);
}

void fatalExit(int exitCode, std::wstring_view logText) { finish(exitCode, logText, false); }
void fatalDataError(std::wstring_view logText) { finish(1, logText, true); }

void fatalDataError(const sLoadResult& result) {
  std::wstring_view text = result.message;
  size_t nl = text.rfind(L'\n');
  if (nl != std::wstring_view::npos) {
    logLinesOf(text.substr(0, nl));
    text.remove_prefix(nl + 1);
  }
  finish(1, text, true);
}

}  // namespace vh
