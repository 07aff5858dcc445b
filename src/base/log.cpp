#include "base/log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "base/text.h"
#include "base/userfolder.h"

namespace vh {

int currentThreadId() {
  thread_local int id = static_cast<int>(::syscall(SYS_gettid));
  return id;
}

cConsoleLog::cConsoleLog() { openFile(getUserDataFolder() / "ConsoleOut.txt"); }

cConsoleLog::cConsoleLog(const std::filesystem::path& file) { openFile(file); }

cConsoleLog::~cConsoleLog() { closeFile(); }

namespace {
// The file, created empty, or -1 when it cannot be made or another process holds it.
int openExclusive(const std::filesystem::path& file, bool& held) {
  held = false;
  // No sharing: another process holding the log keeps it.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    held = true;
    return -1;
  }
  if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

void writeAll(int fd, const char* data, size_t size) {
  // A failed write loses those lines, never the program.
  while (size > 0) {
    ssize_t r = ::write(fd, data, size);
    if (r <= 0) return;
    data += r;
    size -= static_cast<size_t>(r);
  }
}
}  // namespace

void cConsoleLog::openFile(const std::filesystem::path& file) {
  path_ = file;
  bool held = false;
  fd_ = openExclusive(file, held);
  if (!held) return;
  if (perProcessFallback_) {
    std::filesystem::path own = file;
    own.replace_filename(file.stem().string() + "." + std::to_string(::getpid()) + file.extension().string());
    path_ = own;
    fd_ = openExclusive(own, held);
    if (fd_ >= 0) return;
  }
  // The game writes no log then, as it always has, but never without saying so.
  std::fprintf(stderr, "%s is held by another running program: this one writes no log into it\n",
               file.c_str());
}

void cConsoleLog::closeFile() {
  writeBuffered();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void cConsoleLog::writeBuffered() {
  if (fd_ >= 0 && !buffer_.empty()) writeAll(fd_, buffer_.data(), buffer_.size());
  buffer_.clear();
}

void cConsoleLog::flush() {
  std::lock_guard<std::mutex> g(lock_);
  writeBuffered();
}

void cConsoleLog::writeLine(std::wstring_view text) {
  if (!enabled_.load(std::memory_order_relaxed)) return;
  // Converted outside the lock, into a buffer the thread keeps.
  thread_local std::string body;
  body.clear();
  appendUtf16le(body, text);
  body.append("\r\0\n\0", 4);
  waiting_.fetch_add(1, std::memory_order_relaxed);
  std::lock_guard<std::mutex> g(lock_);
  int waiting = waiting_.fetch_sub(1, std::memory_order_relaxed) - 1;
  if (fd_ < 0) return;
  char prefix8[64];
  int n = std::snprintf(prefix8, sizeof prefix8, "[thread: %d, %d]   ", currentThreadId(), waiting);
  // Whole lines only: the buffer is written out before a line that would not fit.
  size_t size = static_cast<size_t>(n) * 2 + body.size();
  if (buffer_.size() + size > kBufferSize) writeBuffered();
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  for (int i = 0; i < n; ++i) {
    buffer_.push_back(prefix8[i]);
    buffer_.push_back(0);
  }
  if (size > kBufferSize) {
    writeBuffered();
    writeAll(fd_, body.data(), body.size());
    return;
  }
  buffer_.append(body);
}

void cConsoleLog::reopen() { reopenAt(getUserDataFolder() / "ConsoleOut.txt", true); }

void cConsoleLog::reopenAt(const std::filesystem::path& file, bool withBom) {
  std::lock_guard<std::mutex> g(lock_);
  closeFile();
  openFile(file);
  if (fd_ >= 0 && withBom) buffer_.append("\xFF\xFE", 2);
}

std::filesystem::path cConsoleLog::path() const {
  std::lock_guard<std::mutex> g(lock_);
  return path_;
}

namespace {
std::filesystem::path& initialLogPath() {
  static std::filesystem::path p;
  return p;
}
bool& initialFallback() {
  static bool on = false;
  return on;
}
void flushAtExit() { consoleLog().flush(); }
// A forked child (a death test, a started program) must not write the parent's lines again.
void flushBeforeFork() { consoleLog().flush(); }
}  // namespace

cConsoleLog& consoleLog() {
  // Never destroyed: static destructors and late threads may still log. What they log after the
  // exit handler's flush is lost; the fatal path flushes by itself (it skips exit handlers).
  static cConsoleLog* log = [] {
    cConsoleLog* l;
    if (initialLogPath().empty()) {
      l = new cConsoleLog();
    } else {
      l = new cConsoleLog(cConsoleLog::kDeferOpen);
      l->setPerProcessFallback(initialFallback());
      l->reopenAt(initialLogPath(), false);
    }
    std::atexit(flushAtExit);
    ::pthread_atfork(flushBeforeFork, nullptr, nullptr);
    return l;
  }();
  return *log;
}

void setConsoleLogPath(const std::filesystem::path& file) { initialLogPath() = file; }
void setConsoleLogPerProcessFallback(bool on) { initialFallback() = on; }

}  // namespace vh
