#include "base/log.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cstdio>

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

void cConsoleLog::openFile(const std::filesystem::path& file) {
  path_ = file;
  // No sharing: another process holding the log keeps it, and this one writes no log.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    ::close(fd);
    fd = -1;
  }
  if (fd >= 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    fd = -1;
  }
  fd_ = fd;
}

void cConsoleLog::closeFile() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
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
  char prefix[128];
  for (int i = 0; i < n; ++i) {
    prefix[2 * i] = prefix8[i];
    prefix[2 * i + 1] = 0;
  }
  // One call per line: the line reaches the file whole, and a busy phase that logs every unit
  // pays one system call a line. A failed write loses that line, never the program.
  iovec parts[2] = {{prefix, static_cast<size_t>(n) * 2}, {body.data(), body.size()}};
  [[maybe_unused]] ssize_t r = ::writev(fd_, parts, 2);
}

void cConsoleLog::reopen() { reopenAt(getUserDataFolder() / "ConsoleOut.txt", true); }

void cConsoleLog::reopenAt(const std::filesystem::path& file, bool withBom) {
  std::lock_guard<std::mutex> g(lock_);
  closeFile();
  openFile(file);
  if (fd_ >= 0 && withBom) {
    [[maybe_unused]] ssize_t r = ::write(fd_, "\xFF\xFE", 2);
  }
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
}  // namespace

cConsoleLog& consoleLog() {
  // Never destroyed: static destructors and late threads may still log.
  static cConsoleLog* log = initialLogPath().empty() ? new cConsoleLog() : new cConsoleLog(initialLogPath());
  return *log;
}

void setConsoleLogPath(const std::filesystem::path& file) { initialLogPath() = file; }

}  // namespace vh
