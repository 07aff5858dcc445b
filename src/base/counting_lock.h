#pragma once
// A lock that counts the threads waiting for it, for the console log, whose every line shows that
// count. One word holds both: its lowest bit is the holder, the rest the waiting threads. A free
// lock costs one compare-exchange to take and one subtraction to give back, both inline: a log
// line's own work is a few hundred instructions, and the thread library's mutex (called, checking
// its kind) was a fifth of them. Waiters sleep on the word (a futex) and are woken one at a time.
#include <atomic>
#include <cstdint>

namespace vh {

class cCountingLock {
 public:
  void lock() {
    if (!try_lock()) lockSlow();
  }
  bool try_lock() {
    uint32_t free = 0;
    return word_.compare_exchange_strong(free, kHeld, std::memory_order_acquire, std::memory_order_relaxed);
  }
  void unlock() {
    if (word_.fetch_sub(kHeld, std::memory_order_release) != kHeld) wakeOne();
  }
  // The threads waiting now, read by the holder.
  int waiting() const { return static_cast<int>(word_.load(std::memory_order_relaxed) / kWaiter); }
  // A child after a fork: the parent's other threads, waiting or not, are not in it.
  void resetInChild() { word_.store(0, std::memory_order_relaxed); }

 private:
  static constexpr uint32_t kHeld = 1;
  static constexpr uint32_t kWaiter = 2;
  [[gnu::noinline]] void lockSlow();
  [[gnu::noinline]] void wakeOne();
  std::atomic<uint32_t> word_{0};
};

}  // namespace vh
