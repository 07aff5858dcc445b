#include "base/counting_lock.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace vh {

namespace {
// The word is a plain 32-bit integer in memory, as the futex calls need it.
static_assert(sizeof(std::atomic<uint32_t>) == sizeof(uint32_t));

uint32_t* address(std::atomic<uint32_t>& word) { return reinterpret_cast<uint32_t*>(&word); }
}  // namespace

void cCountingLock::lockSlow() {
  // Counted as waiting until this thread takes the lock: the count and the holder change in
  // one step, so the holder never sees itself among the waiting.
  uint32_t seen = word_.fetch_add(kWaiter, std::memory_order_relaxed) + kWaiter;
  for (;;) {
    while ((seen & kHeld) == 0)
      if (word_.compare_exchange_weak(seen, seen - kWaiter + kHeld, std::memory_order_acquire,
                                      std::memory_order_relaxed))
        return;
    // Sleeps only while the word is still as seen: a release in between returns at once.
    ::syscall(SYS_futex, address(word_), FUTEX_WAIT_PRIVATE, seen, nullptr, nullptr, 0);
    seen = word_.load(std::memory_order_relaxed);
  }
}

void cCountingLock::wakeOne() {
  ::syscall(SYS_futex, address(word_), FUTEX_WAKE_PRIVATE, 1, nullptr, nullptr, 0);
}

}  // namespace vh
