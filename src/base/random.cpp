/*
 * Produces one integer stream per thread, queued values first, from which the float, range and sum
 * helpers draw.
 */
#include "base/random.h"

#include <deque>

namespace vh {

namespace {
thread_local unsigned int t_state = 1;
thread_local std::deque<int> t_queued;
}  // namespace

void seedRandom(unsigned int seed) { t_state = seed; }
unsigned int randomState() { return t_state; }

int rawRandom() {
  if (!t_queued.empty()) {
    int v = t_queued.front();
    t_queued.pop_front();
    return v;
  }
  // Unsigned arithmetic wraps without overflow trouble; from state 1 the first draw is 41.
  t_state = t_state * 214013u + 2531011u;
  return static_cast<int>((t_state >> 16) & 0x7FFF);
}

float randomUnitFloat() { return static_cast<float>(rawRandom()) / 32767.0f; }

int randomInt(int a, int b) {
  float x = randomUnitFloat();
  // With b above a, b needs a draw of 32767: for 1 and 3, 16384 gives 2.
  return a + static_cast<int>(x * static_cast<float>(b - a));
}

int randomSum(int count, int a, int b) {
  int sum = 0;
  for (int i = 0; i < count; ++i) sum += randomInt(a, b);
  return sum;
}

void queueRandomDraws(const std::vector<int>& draws) {
  t_queued.insert(t_queued.end(), draws.begin(), draws.end());
}
void clearQueuedRandomDraws() { t_queued.clear(); }

}  // namespace vh
