#pragma once
// Small helpers most subsystems use.
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <string_view>

namespace vh {

// Steps between two hexes on offset columns (even columns half a hex lower). Inline: the
// computer's searches ask it millions of times a turn.
inline int hexDistance(int x1, int y1, int x2, int y2) {
  int dx = std::abs(x1 - x2);
  int dy = std::abs(y2 - y1);
  int diff = y2 - y1;
  bool x1Odd = (x1 % 2) != 0;
  if (dx % 2 != 0) {
    if (x1Odd && -((dx + 1) / 2) <= diff && diff <= dx / 2) return dx;
    if (!x1Odd && -(dx / 2) <= diff && diff <= (dx + 1) / 2) return dx;
    if ((!x1Odd && y2 < y1) || (x1Odd && y1 < y2)) return dy + dx / 2 + 1;
    return dy + dx / 2;
  }
  if ((dx + 1) / 2 >= dy) return dx;
  return dy + dx / 2;
}

// The rules' rounding: a half added, then truncated toward zero. Halves go up; below -0.5 it is
// not rounding to nearest (-1.7 gives -1). The float form adds the half in float, as the rules
// that work in float do.
inline int addHalfAndTruncate(double x) { return static_cast<int>(std::trunc(x + 0.5)); }
inline int addHalfAndTruncate(float x) { return static_cast<int>(std::trunc(x + 0.5f)); }

// a + b held at the ends of the int range instead of overflowing: for values that files and
// scripted events may take anywhere in it.
int addSaturated(int a, int64_t b);
// A product of rule constants truncated toward zero, or rounded as the rules round, held at the
// ends of the int range (NaN gives 0): such a product may pass an int where the constants are at
// their bounds.
int truncateSaturated(double x);
inline int addHalfAndTruncateSaturated(double x) { return truncateSaturated(x + 0.5); }

// The text of `count` items made by part(from, to) for stretches of them and joined in order:
// a long list's stretches are made on threads of their own beside the calling one (part must
// only read what it is given), a short one by the caller alone. The same bytes either way, also
// when no thread can be made: the stretches without one are made by the caller.
std::string inStretches(size_t count, const std::function<std::string(size_t from, size_t to)>& part);
// Tests refuse a stretch's thread: the hook is asked before each one is started, and true makes
// that start fail as on a machine out of threads. An empty function removes the hook.
void setStretchThreadFaultHook(std::function<bool()> hook);

// Sleeps, warning in the log above 11000 ms. On a thread that has a stop flag (the worker)
// the sleep ends early once the flag is set; returns false then.
bool sleepTraced(int milliseconds, const char* file, int line);

// The calling thread's stop flag: every wait of that thread also watches it.
void setThreadStopFlag(const std::atomic<bool>* flag);
bool threadStopRequested();

bool fileExists(std::wstring_view path);  // a game path, resolved; opens for reading

}  // namespace vh
