#include "base/log.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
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

cConsoleLog::cConsoleLog() { openFile(getUserDataFolder() / "ConsoleOut.txt"); }

cConsoleLog::cConsoleLog(const std::filesystem::path& file) { openFile(file); }

cConsoleLog::~cConsoleLog() {
  std::unique_lock<std::mutex> g(lock_);
  if (writer_.joinable()) {
    if (writerIsOurs()) {
      stop_ = true;
      wake_.notify_all();
      g.unlock();
      writer_.join();
      g.lock();
    } else {
      writer_.detach();  // a forked child's copy of the parent's thread
    }
  }
  closeFile();
}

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
  fileSize_ = 0;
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
  std::lock_guard<std::mutex> f(fileLock_);
  writeChunk(buffer_);
  buffer_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void cConsoleLog::writeChunk(const std::string& chunk) {
  if (fd_ < 0 || chunk.empty()) return;
  writeAll(fd_, chunk.data(), chunk.size());
  fileSize_ += chunk.size();
}

void cConsoleLog::rotateIfFull() {
  if (fd_ < 0 || fileSize_ < rotationSize_.load(std::memory_order_relaxed)) return;
  // Renamed while open and locked, so no other process can take the name in between.
  const std::filesystem::path file = path_;
  std::error_code ec;
  std::filesystem::rename(file, previousLogPath(file), ec);
  if (ec) {
    fileSize_ = 0;  // kept growing rather than lost; asked again after as much more
    return;
  }
  ::close(fd_);
  fd_ = -1;
  openFile(file);
  // The re-created file starts with its byte-order mark, before any later line.
  writeChunk(std::string("\xFF\xFE", 2));
}

bool cConsoleLog::writerIsOurs() const { return writerPid_ == ::getpid(); }

void cConsoleLog::handOff(std::unique_lock<std::mutex>& g) {
  if (buffer_.empty()) return;
  if (!writer_.joinable()) {
    try {
      writerPid_ = ::getpid();
      writer_ = std::thread(&cConsoleLog::writerLoop, this);
    } catch (const std::system_error&) {
      writerPid_ = 0;  // no thread to be had: written here, as before there was a writer
    }
  }
  if (!writerIsOurs()) {
    // A forked child writes its own lines itself; what its copy shows pending is the parent's.
    pending_.clear();
    writing_ = false;
    std::lock_guard<std::mutex> f(fileLock_);
    writeChunk(buffer_);
    rotateIfFull();
    buffer_.clear();
    return;
  }
  done_.wait(g, [this] { return pending_.size() < kMaxPending; });
  if (buffer_.empty()) return;  // handed over by another thread while this one waited
  pending_.push_back(std::move(buffer_));
  buffer_.clear();
  if (!spare_.empty()) {
    buffer_ = std::move(spare_.back());
    spare_.pop_back();
  }
  wake_.notify_one();
}

void cConsoleLog::drain(std::unique_lock<std::mutex>& g) {
  if (!writerIsOurs()) return;
  done_.wait(g, [this] { return pending_.empty() && !writing_; });
}

void cConsoleLog::writerLoop() {
  std::unique_lock<std::mutex> g(lock_);
  for (;;) {
    wake_.wait(g, [this] { return stop_ || !pending_.empty(); });
    if (pending_.empty()) return;  // stopped, with everything written
    std::string chunk = std::move(pending_.front());
    pending_.pop_front();
    writing_ = true;
    g.unlock();
    {
      std::lock_guard<std::mutex> f(fileLock_);
      writeChunk(chunk);
      rotateIfFull();
    }
    chunk.clear();
    g.lock();
    writing_ = false;
    if (spare_.size() < kMaxPending && chunk.capacity() <= 2 * kBufferSize)
      spare_.push_back(std::move(chunk));
    done_.notify_all();
  }
}

void cConsoleLog::flush() {
  std::unique_lock<std::mutex> g(lock_);
  handOff(g);
  drain(g);
}

void cConsoleLog::flushInBackground() {
  std::unique_lock<std::mutex> g(lock_);
  handOff(g);
}

namespace {
// Appends the decimal digits of a non-negative number as UTF-16LE.
char* putNumber16(char* out, int value) {
  char digits[12];
  const auto r = std::to_chars(digits, digits + sizeof digits, value);
  for (const char* p = digits; p != r.ptr; ++p) {
    *out++ = *p;
    *out++ = 0;
  }
  return out;
}

// "[thread: ID, N]   " as UTF-16LE into out (at least 64 bytes); the end of what was written.
char* putPrefix16(char* out, int thread, int waiting) {
  auto put = [&out](std::string_view text) {
    for (char ch : text) {
      *out++ = ch;
      *out++ = 0;
    }
  };
  put("[thread: ");
  out = putNumber16(out, thread);
  put(", ");
  out = putNumber16(out, waiting);
  put("]   ");
  return out;
}

// The UTF-16LE size of text: two bytes a character, four for one outside the basic plane.
size_t utf16Size(std::wstring_view text) {
  size_t size = text.size() * 2;
  for (wchar_t wc : text)
    if (static_cast<uint32_t>(wc) >= 0x10000 && static_cast<uint32_t>(wc) <= 0x10FFFF) size += 2;
  return size;
}

// Writes text as UTF-16LE at out (utf16Size(text) bytes), as appendUtf16le spells it.
char* putUtf16le(char* out, std::wstring_view text) {
  // Nearly every line is below the surrogates: two bytes a character in one tight loop.
  uint32_t highest = 0;
  for (wchar_t wc : text) highest = std::max(highest, static_cast<uint32_t>(wc));
  if (highest < 0xD800) {
    for (wchar_t wc : text) {
      const auto c = static_cast<uint32_t>(wc);
      *out++ = static_cast<char>(c & 0xFF);
      *out++ = static_cast<char>(c >> 8);
    }
    return out;
  }
  for (wchar_t wc : text) {
    auto c = static_cast<uint32_t>(wc);  // NOLINT(bugprone-signed-char-misuse): wchar_t is 32-bit
    if (c < 0xD800) {
      *out++ = static_cast<char>(c & 0xFF);
      *out++ = static_cast<char>(c >> 8);
      continue;
    }
    std::string unit;
    appendUtf16le(unit, std::wstring_view(&wc, 1));
    out = std::copy(unit.begin(), unit.end(), out);
  }
  return out;
}
}  // namespace

std::wstring& logLineBuffer() {
  thread_local std::wstring line;
  return line;
}

void cConsoleLog::writeLine(std::wstring_view text) {
  if (!enabled_.load(std::memory_order_relaxed)) return;
  // The line goes straight into the buffer, in UTF-16LE, under the lock: no copy of its own.
  const size_t bodySize = utf16Size(text) + 4;
  waiting_.fetch_add(1, std::memory_order_relaxed);
  std::unique_lock<std::mutex> g(lock_);
  int waiting = waiting_.fetch_sub(1, std::memory_order_relaxed) - 1;
  if (fd_ < 0) return;
  char prefix[64];
  const char* prefixEnd = putPrefix16(prefix, currentThreadId(), waiting);
  const auto prefixSize = static_cast<size_t>(prefixEnd - prefix);
  // Whole lines only: the buffer is written out before a line that would not fit.
  const size_t size = prefixSize + bodySize;
  if (buffer_.size() + size > kBufferSize) handOff(g);
  if (buffer_.capacity() < kBufferSize) buffer_.reserve(kBufferSize);
  const size_t at = buffer_.size();
  buffer_.resize(at + size);
  char* out = std::copy(static_cast<const char*>(prefix), prefixEnd, buffer_.data() + at);
  out = putUtf16le(out, text);
  std::memcpy(out, "\r\0\n\0", 4);
  if (size > kBufferSize) handOff(g);  // a line longer than the buffer goes out on its own
}

void cConsoleLog::reopen() { reopenAt(getUserDataFolder() / "ConsoleOut.txt", true); }

void cConsoleLog::reopenAt(const std::filesystem::path& file, bool withBom) {
  std::unique_lock<std::mutex> g(lock_);
  drain(g);
  closeFile();
  {
    std::lock_guard<std::mutex> f(fileLock_);
    openFile(file);
  }
  if (fd_ >= 0 && withBom) buffer_.append("\xFF\xFE", 2);
}

std::filesystem::path cConsoleLog::path() const {
  std::lock_guard<std::mutex> f(fileLock_);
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
