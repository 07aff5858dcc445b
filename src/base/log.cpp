#include "base/log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <system_error>

#include "base/log_rotation.h"
#include "base/text.h"
#include "base/userfolder.h"

namespace vh {

int currentThreadId() {
  thread_local int id = static_cast<int>(::syscall(SYS_gettid));
  return id;
}

namespace {
// Every log that may write, so that a fork finds them all: another thread may hold a log's lock
// at the fork, and a child must not inherit it taken.
struct sForkRegistry {
  std::mutex lock;
  std::vector<cConsoleLog*> logs;
};

void lockLogsBeforeFork();
void unlockLogsInParent();
void unlockLogsInChild();

sForkRegistry& forkRegistry() {
  static sForkRegistry* registry = [] {
    auto* r = new sForkRegistry;  // never destroyed: a late fork may still come
    ::pthread_atfork(lockLogsBeforeFork, unlockLogsInParent, unlockLogsInChild);
    return r;
  }();
  return *registry;
}

void registerForFork(cConsoleLog* log) {
  sForkRegistry& r = forkRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  if (std::find(r.logs.begin(), r.logs.end(), log) == r.logs.end()) r.logs.push_back(log);
}

void unregisterForFork(cConsoleLog* log) {
  sForkRegistry& r = forkRegistry();
  std::lock_guard<std::mutex> g(r.lock);
  r.logs.erase(std::remove(r.logs.begin(), r.logs.end(), log), r.logs.end());
}

// The registry's lock is held from the prepare step to the end of the fork on both sides.
void lockLogsBeforeFork() {
  sForkRegistry& r = forkRegistry();
  r.lock.lock();
  for (cConsoleLog* log : r.logs) log->lockForFork();
}

void unlockLogsInParent() {
  sForkRegistry& r = forkRegistry();
  for (cConsoleLog* log : r.logs) log->unlockAfterFork(false);
  r.lock.unlock();
}

void unlockLogsInChild() {
  sForkRegistry& r = forkRegistry();
  for (cConsoleLog* log : r.logs) log->unlockAfterFork(true);
  r.lock.unlock();
}
}  // namespace

cConsoleLog::cConsoleLog() {
  registerForFork(this);
  openFile(getUserDataFolder() / "ConsoleOut.txt");
}

cConsoleLog::cConsoleLog(const std::filesystem::path& file) {
  registerForFork(this);
  openFile(file);
}

cConsoleLog::~cConsoleLog() {
  unregisterForFork(this);
  std::lock_guard<cCountingLock> g(lock_);
  closeFile();
}

namespace {
// The file, created empty, or -1 when it cannot be made or another process holds it.
int openExclusive(const std::filesystem::path& file, bool& held) {
  held = false;
  // No sharing: another process holding the log keeps it. A program this one is starting (a
  // media decoder) holds the file it was opened with until its own program starts, some
  // microseconds: the lock is asked for again a while before the file counts as held.
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
  // A device (/dev/null for a program that keeps no log) is every program's: nobody holds it,
  // and it is never emptied.
  struct stat st {};
  if (fd >= 0 && ::fstat(fd, &st) == 0 && !S_ISREG(st.st_mode)) return fd;
  constexpr int kTries = 50;  // 2 ms apart
  for (int tried = 1; fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0; ++tried) {
    if (tried < kTries) {
      ::usleep(2000);
      continue;
    }
    ::close(fd);
    held = true;
    return -1;
  }
  // Emptied only when it is not empty: ext4 writes out a truncated file's data when it is closed
  // (its guard for files replaced by truncation), on the thread that rotates the log.
  if (fd >= 0 && ::fstat(fd, &st) == 0 && st.st_size > 0 && ::ftruncate(fd, 0) != 0) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}
}  // namespace

void cConsoleLog::openFile(const std::filesystem::path& file) {
  path_ = file;
  fileSize_ = 0;
  sharedByFork_ = false;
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
  // The game writes no log then, but never without saying so.
  std::fprintf(stderr, "%s is held by another running program: this one writes no log into it\n",
               file.c_str());
}

void cConsoleLog::closeFile() {
  writeChunk(buffer_.view());
  buffer_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void cConsoleLog::writeChunk(std::string_view chunk) {
  if (fd_ < 0 || chunk.empty()) return;
  fileSize_ += chunk.size();
  while (!chunk.empty()) {
    const ssize_t r = ::write(fd_, chunk.data(), chunk.size());
    if (r <= 0) break;  // a failed write loses those lines, never the program
    chunk.remove_prefix(static_cast<size_t>(r));
  }
}

void cConsoleLog::writeFullBuffer() {
  static_assert((kBufferSize & (kBufferSize - 1)) == 0);
  const size_t toBoundary = kBufferSize - static_cast<size_t>(fileSize_ % kBufferSize);
  // Every line before a rotation, so that each file ends with a whole line, and into a file a
  // fork shares; a buffer a long line grew goes whole, for writeBuffer to give back.
  if (toBoundary >= buffer_.size() ||
      fileSize_ + buffer_.size() >= rotationSize_.load(std::memory_order_relaxed) || sharedByFork_ ||
      buffer_.capacity() > 2 * kBufferSize) {
    writeBuffer();
    return;
  }
  writeChunk(buffer_.view().substr(0, toBoundary));
  buffer_.dropFront(toBoundary);
  lastWrite_ = std::chrono::steady_clock::now();
}

void cConsoleLog::writeBuffer() {
  writeChunk(buffer_.view());
  buffer_.clear();
  // A line longer than a buffer grew it: the next lines get a buffer of the usual size.
  if (buffer_.capacity() > 2 * kBufferSize) buffer_ = cUtf16Bytes();
  lastWrite_ = std::chrono::steady_clock::now();
  rotateIfFull();
}

void cConsoleLog::rotateIfFull() {
  if (fd_ < 0 || fileSize_ < rotationSize_.load(std::memory_order_relaxed)) return;
  // Renamed while open and locked, so no other process can take the name in between.
  const std::filesystem::path file = path_;
  const std::filesystem::path kept = previousLogPath(file);
  // The kept log goes first (see removeKeptLog).
  removeKeptLog(kept);
  std::error_code ec;
  std::filesystem::rename(file, kept, ec);
  if (ec) {
    fileSize_ = 0;  // kept growing rather than lost; asked again after as much more
    return;
  }
  ::close(fd_);
  fd_ = -1;
  openFile(file);
  // The re-created file starts with its byte-order mark, before any later line.
  writeChunk(std::string_view("\xFF\xFE", 2));
}

void cConsoleLog::flush() {
  std::lock_guard<cCountingLock> g(lock_);
  writeBuffer();
}

void cConsoleLog::flushWhenDue() {
  std::lock_guard<cCountingLock> g(lock_);
  if (buffer_.empty() || std::chrono::steady_clock::now() - lastWrite_ < kWriteAfter) return;
  writeBuffer();
}

void cConsoleLog::lockForFork() {
  lock_.lock();
  writeBuffer();
}

void cConsoleLog::unlockAfterFork(bool inChild) {
  sharedByFork_ = fd_ >= 0;
  if (inChild)
    lock_.resetInChild();
  else
    lock_.unlock();
}

namespace {
// Appends ASCII text as UTF-16LE.
char* putAscii16(char* out, std::string_view text) {
  for (char ch : text) {
    *out++ = ch;
    *out++ = 0;
  }
  return out;
}

// "[thread: ID, 0]   " of the calling thread as UTF-16LE, made once per thread: every line starts
// so, with another count where other threads wait for the log. Plain bytes, not a string: a
// thread_local without a constructor is read without the guard of its first use.
constexpr size_t kZeroCountBytes = 2 * (sizeof("0]   ") - 1);
struct sThreadPrefix {
  char bytes[64];
  size_t size;
};
constinit thread_local sThreadPrefix tPrefix{};
std::string_view threadPrefix16() {
  if (tPrefix.size == 0) {
    char text[32];
    const auto n =
        static_cast<size_t>(std::snprintf(text, sizeof text, "[thread: %d, 0]   ", currentThreadId()));
    tPrefix.size = static_cast<size_t>(putAscii16(tPrefix.bytes, std::string_view(text, n)) - tPrefix.bytes);
  }
  return {tPrefix.bytes, tPrefix.size};
}
}  // namespace

void cConsoleLog::writeLine(std::wstring_view text) {
  addLine([text](cUtf16Bytes& out) { appendUtf16le(out, text); });
}

void cConsoleLog::writeLine(const wchar_t* text) {
  addLine([text, this](cUtf16Bytes& out) {
    std::wstring_view measured;
    if (const sParsedFormat* kept = texts_.find(text, measured))
      formatParsedUtf16le(out, *kept, measured, nullptr, 0);  // its one text, no conversion
    else
      appendUtf16le(out, measured);
  });
}

void cConsoleLog::writeLineUtf16le(std::string_view body) {
  addLine([body](cUtf16Bytes& out) {
    if (!body.empty()) std::memcpy(out.extend(body.size()), body.data(), body.size());
  });
}

namespace {
// A line's text by its kept format, or formatted the general way where the format is not kept.
void appendFormatted(cUtf16Bytes& out, const sParsedFormat* parsed, std::wstring_view fmt, const FmtArg* args,
                     size_t count) {
  if (parsed)
    formatParsedUtf16le(out, *parsed, fmt, args, count);
  else
    formatIntoUtf16le(out, fmt, args, count, false);
}
}  // namespace

void cConsoleLog::writeFormattedLine(std::wstring_view fmt, const FmtArg* args, size_t count) {
  addLine([=, this](cUtf16Bytes& out) { appendFormatted(out, parsed_.find(fmt), fmt, args, count); });
}

void cConsoleLog::writeFormattedLine(const wchar_t* fmt, const FmtArg* args, size_t count) {
  addLine([=, this](cUtf16Bytes& out) {
    std::wstring_view measured;
    const sParsedFormat* parsed = parsed_.find(fmt, measured);
    appendFormatted(out, parsed, measured, args, count);
  });
}

template <class Body>
void cConsoleLog::addLine(const Body& body) {
  if (!enabled_.load(std::memory_order_relaxed)) return;
  std::lock_guard<cCountingLock> g(lock_);
  if (fd_ < 0) return;
  // The prefix counts the threads waiting for the lock.
  const int waiting = lock_.waiting();
  // Formatted straight into the buffer: no copy of the line of its own.
  buffer_.reserve(kBufferSize + kLineRoom);
  // "[thread: ID, N]   " + text + CR LF.
  const std::string_view prefix = threadPrefix16();
  if (waiting == 0) {
    // All of the prefix's block, the bytes past the prefix then given back: a copy of a fixed
    // size is a few moves, one of the prefix's own size a call.
    constexpr size_t kBlock = sizeof tPrefix.bytes;
    std::memcpy(buffer_.extend(kBlock), tPrefix.bytes, kBlock);
    buffer_.shrink(kBlock - prefix.size());
  } else {
    const std::string_view thread = prefix.substr(0, prefix.size() - kZeroCountBytes);
    char count[16];
    const auto digits = std::to_chars(count, count + sizeof count, waiting);
    const std::string_view countText(count, static_cast<size_t>(digits.ptr - count));
    char* out = buffer_.extend(thread.size() + 2 * countText.size() + 8);
    std::memcpy(out, thread.data(), thread.size());
    putAscii16(putAscii16(out + thread.size(), countText), "]   ");
  }
  body(buffer_);
  std::memcpy(buffer_.extend(4), "\r\0\n\0", 4);
  if (fileSize_ % kBufferSize + buffer_.size() >= kBufferSize) writeFullBuffer();
}

void cConsoleLog::reopen() { reopenAt(getUserDataFolder() / "ConsoleOut.txt", true); }

void cConsoleLog::reopenAt(const std::filesystem::path& file, bool withBom) {
  registerForFork(this);  // a log made without a file has its first one here
  std::lock_guard<cCountingLock> g(lock_);
  closeFile();
  openFile(file);
  if (fd_ >= 0 && withBom) std::memcpy(buffer_.extend(2), "\xFF\xFE", 2);
}

std::filesystem::path cConsoleLog::path() const {
  std::lock_guard<cCountingLock> g(lock_);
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
    return l;
  }();
  return *log;
}

void setConsoleLogPath(const std::filesystem::path& file) { initialLogPath() = file; }
void setConsoleLogPerProcessFallback(bool on) { initialFallback() = on; }

}  // namespace vh
