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

// Scoped form, traced with the caller's place.
class AppLockGuard {
 public:
  AppLockGuard(const char* file, int line) : file_(file), line_(line) { enterAppLock(file, line); }
  ~AppLockGuard() { leaveAppLock(file_, line_); }
  AppLockGuard(const AppLockGuard&) = delete;
  AppLockGuard& operator=(const AppLockGuard&) = delete;

 private:
  const char* file_;
  int line_;
};

}  // namespace vh

#define VH_APP_LOCK_HERE __FILE_NAME__, __LINE__
