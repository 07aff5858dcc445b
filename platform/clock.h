#pragma once
// Clocks of the platform layer.
#include <cstdint>

namespace plat {

double timeSeconds();         // monotonic, seconds as double
uint64_t timeMilliseconds();  // monotonic
uint32_t tickCount();         // milliseconds since an arbitrary start, wrapping at 2^32
void sleepMilliseconds(int ms);
int64_t unixTimeSeconds();  // wall clock, seconds since 1970 (seeds)

}  // namespace plat
