#pragma once
// The one fatal-error path: log the line, run the shutdown hooks (the worker is stopped
// first), end the process with the code. A failure never ends with code 0.
#include <string_view>

#include "base/load_result.h"

namespace vh {

[[noreturn]] void fatalExit(int exitCode, std::wstring_view logText);

// Registered by the shell: stops the worker thread (must cope with being called from the
// worker itself) and ends the running game where a data-file reader asks for it.
using FatalHook = void (*)();
void setFatalStopWorkerHook(FatalHook hook);
void setFatalEndGameHook(FatalHook hook);
// Data-file readers and writers end the game and the framework before the process ends.
[[noreturn]] void fatalDataError(std::wstring_view logText);
// The same for a failed load or write: every line of its message is logged.
[[noreturn]] void fatalDataError(const sLoadResult& result);

}  // namespace vh
