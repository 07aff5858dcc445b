#pragma once
// The game's random draws: a per-thread generator with results 0..32767
// (x = x * 214013 + 2531011, (x >> 16) & 0x7FFF). Every thread starts at the state of
// seed 1; only the main thread is seeded, at start-up.
#include <vector>

namespace vh {

void seedRandom(unsigned int seed);  // seeds the calling thread's generator
unsigned int randomState();          // the calling thread's generator state, to seed another with
int rawRandom();                     // one draw, 0..32767
float randomUnitFloat();             // rawRandom() / 32767, 0..1 inclusive
int randomInt(int a, int b);         // a + truncate((b - a) * randomUnitFloat())
int randomSum(int count, int a, int b);

// Test hook: the calling thread's next draws return these values (0..32767) in order,
// before the generator is used again.
void queueRandomDraws(const std::vector<int>& draws);
void clearQueuedRandomDraws();

constexpr int kRandMax = 32767;

}  // namespace vh
