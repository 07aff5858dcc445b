#pragma once
// The application lock and the network lock: recursive, traced with the caller's file and
// line ("AC:%s:%d (thread: %d)" ...). A null file name writes no trace. Order: application
// lock first, then the network lock; the log's own lock is innermost.

namespace vh {

void createAppLock();
void deleteAppLock();  // clears the lock-exists flag; leaveAppLock is harmless after it
bool appLockExists();
void createNetworkLock();

void enterAppLock(const char* file, int line);
void leaveAppLock(const char* file, int line);
void enterNetworkLock(const char* file, int line);
void leaveNetworkLock(const char* file, int line);

// Entries into the application lock not yet left, over all threads.
int appLockHolderCount();
// True while the calling thread holds the application lock.
bool appLockHeldByMe();
// True while another thread waits for the application lock: the main thread then lets it in
// between two frames even without a frame limit.
bool appLockContended();

// The main thread's hold around message handling, frame move and frame render, released only
// for the frame sleep. It is not counted as a holder, so the sections that take the lock
// inside it trace and check their nesting as they would on their own.
void enterMainLoopHold();
void leaveMainLoopHold();
bool mainLoopHoldActive();  // on the calling thread

// Releases every hold the calling thread has on the application lock, for a wait on another
// thread that needs the lock (stopping the worker), and takes them all again at its end.
class AppLockReleaseForWait {
 public:
  AppLockReleaseForWait();
  ~AppLockReleaseForWait();
  AppLockReleaseForWait(const AppLockReleaseForWait&) = delete;
  AppLockReleaseForWait& operator=(const AppLockReleaseForWait&) = delete;

 private:
  int counted_ = 0;
  bool mainHold_ = false;
};

// Scoped form, traced with the caller's place: one line for both, or the lines of the enter
// and of the leave.
class AppLockGuard {
 public:
  AppLockGuard(const char* file, int line) : AppLockGuard(file, line, line) {}
  AppLockGuard(const char* file, int enterLine, int leaveLine) : file_(file), line_(leaveLine) {
    enterAppLock(file, enterLine);
  }
  ~AppLockGuard() { leaveAppLock(file_, line_); }
  AppLockGuard(const AppLockGuard&) = delete;
  AppLockGuard& operator=(const AppLockGuard&) = delete;

 private:
  const char* file_;
  int line_;
};

}  // namespace vh

#define VH_APP_LOCK_HERE __FILE_NAME__, __LINE__
