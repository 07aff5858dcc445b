/*
 * Measures intervals on the steady clock, which setting the system time cannot move, unlike the
 * wall clock read for calendar time.
 */
#include "platform/clock.h"

#include <chrono>
#include <thread>

namespace plat {

double timeSeconds() {
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

uint64_t timeMilliseconds() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Keeps the low 32 bits: 4294967297 ms gives 1, so compare ticks by unsigned subtraction.
uint32_t tickCount() { return static_cast<uint32_t>(timeMilliseconds()); }

void sleepMilliseconds(int ms) {
  // Zero or less returns at once, without yielding.
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t unixTimeSeconds() {
  using namespace std::chrono;
  return duration_cast<seconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace plat
