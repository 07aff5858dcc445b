#pragma once
// Small helpers most subsystems use.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace vh {

// Steps between two hexes on offset columns (even columns half a hex lower).
int hexDistance(int x1, int y1, int x2, int y2);

// a + b held at the ends of the int range instead of overflowing: for values that files and
// scripted events may take anywhere in it.
int addSaturated(int a, int64_t b);

// Sleeps, warning in the log above 11000 ms. On a thread that has a stop flag (the worker)
// the sleep ends early once the flag is set; returns false then.
bool sleepTraced(int milliseconds, const char* file, int line);

// The calling thread's stop flag: every wait of that thread also watches it.
void setThreadStopFlag(const std::atomic<bool>* flag);
bool threadStopRequested();

bool fileExists(std::wstring_view path);  // a game path, resolved; opens for reading

}  // namespace vh
