/*
 * Keeps two process-wide recursive mutexes with a depth per thread, by which a leave tells whether
 * the lock is the thread's to release. For the application lock, t_myDepth counts the main-loop
 * hold too, while g_holderCount sums only entries through enterAppLock. Both must change together
 * with the mutex, since later releases rely on them.
 */
#include "base/locks.h"

#include <atomic>
#include <cstring>
#include <mutex>

#include "base/log.h"
#include "base/text.h"

namespace vh {

namespace {
std::recursive_mutex g_appLock;
std::recursive_mutex g_networkLock;
std::atomic<bool> g_appLockExists{false};
std::atomic<bool> g_networkLockExists{false};
std::atomic<int> g_holderCount{0};
std::atomic<int> g_waiters{0};
thread_local int t_myDepth = 0;
thread_local int t_myNetworkDepth = 0;
thread_local bool t_mainHold = false;

std::wstring baseName(const char* file) {
  const char* slash = std::strrchr(file, '/');
  const char* back = std::strrchr(file, '\\');
  const char* start = file;
  if (slash && slash + 1 > start) start = slash + 1;
  if (back && back + 1 > start) start = back + 1;
  return widen(start);
}

// A nested entry by the owner gets through on try_lock, so g_waiters covers only threads about to
// block.
void lockCountingWaiters() {
  if (!g_appLock.try_lock()) {
    g_waiters.fetch_add(1);
    g_appLock.lock();
    g_waiters.fetch_sub(1);
  }
}

}  // namespace

void createAppLock() { g_appLockExists = true; }
void deleteAppLock() { g_appLockExists = false; }
bool appLockExists() { return g_appLockExists; }
void createNetworkLock() { g_networkLockExists = true; }

void enterAppLock(const char* file, int line) {
  // Before the lock is made and after it is gone there is nothing to hold; entering then would
  // count a holder that the matching leave never takes off.
  if (!g_appLockExists) return;
  if (file) logLine(L"AC:%s:%d (thread: %d)", baseName(file), line, currentThreadId());
  lockCountingWaiters();
  ++t_myDepth;
  g_holderCount.fetch_add(1);
}

void leaveAppLock(const char* file, int line) {
  if (!g_appLockExists) return;
  if (file) logLine(L"RC:%s:%d (thread: %d)", baseName(file), line, currentThreadId());
  // A release by a thread that does not hold the lock would corrupt it: logged and ignored.
  int counted = t_myDepth - (t_mainHold ? 1 : 0);
  // With the main-loop hold and one entry the depth is 2 and counted is 1; a second leave finds 0
  // and returns, so it cannot free the main-loop hold. Nested entries log this too, but are still
  // released.
  if (counted <= 0 || g_holderCount.load() != 1) logLine(L"LCS przy C != 1");
  if (counted <= 0) return;
  // Taken off before the unlock, so the next thread to enter does not find this entry still
  // counted.
  g_holderCount.fetch_sub(1);
  --t_myDepth;
  g_appLock.unlock();
}

void enterNetworkLock(const char* file, int line) {
  if (file) logLine(L"ECS:%s:%d (network, thread: %d)", baseName(file), line, currentThreadId());
  g_networkLock.lock();
  ++t_myNetworkDepth;
}

void leaveNetworkLock(const char* file, int line) {
  if (file) logLine(L"LCS:%s:%d (network, thread: %d)", baseName(file), line, currentThreadId());
  if (t_myNetworkDepth == 0) return;  // not held by this thread: unlocking would corrupt it
  --t_myNetworkDepth;
  g_networkLock.unlock();
}

// A repeated call adds nothing: one leaveMainLoopHold ends the hold.
void enterMainLoopHold() {
  if (t_mainHold) return;
  lockCountingWaiters();
  ++t_myDepth;
  t_mainHold = true;
}

void leaveMainLoopHold() {
  if (!t_mainHold) return;
  t_mainHold = false;
  --t_myDepth;
  g_appLock.unlock();
}

bool mainLoopHoldActive() { return t_mainHold; }

// A recursive mutex needs one unlock per lock: the main-loop hold plus two entries make depth 3,
// counted_ 2 and three unlocks.
AppLockReleaseForWait::AppLockReleaseForWait() {
  mainHold_ = t_mainHold;
  counted_ = t_myDepth - (mainHold_ ? 1 : 0);
  g_holderCount.fetch_sub(counted_);
  for (int i = 0; i < t_myDepth; ++i) g_appLock.unlock();
  t_myDepth = 0;
  t_mainHold = false;
}

AppLockReleaseForWait::~AppLockReleaseForWait() {
  int depth = counted_ + (mainHold_ ? 1 : 0);
  if (depth == 0) return;
  // Only this first lock can wait; the others nest on it.
  lockCountingWaiters();
  for (int i = 1; i < depth; ++i) g_appLock.lock();
  t_myDepth = depth;
  t_mainHold = mainHold_;
  g_holderCount.fetch_add(counted_);
}

int appLockHolderCount() { return g_holderCount.load(); }
bool appLockHeldByMe() { return t_myDepth > 0; }
bool appLockContended() { return g_waiters.load() > 0; }

}  // namespace vh
