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
#include <span>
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
// Every log that may write, so that a fork finds them all: a writer thread takes the log's locks
// at any time (after gathering), and a child must not inherit one it holds.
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
  std::unique_lock<std::mutex> g(lock_);
  if (writer_.joinable()) {
    if (writerIsOurs()) {
      {
        std::lock_guard<std::mutex> q(queueLock_);
        stop_ = true;
        wake_.notify_all();
      }
      writer_.join();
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

// Several buffers in one call: the page cache takes them in larger pieces, at about half the
// kernel's cost of one call per buffer. A failed write loses those lines, never the program.
void writeAll(int fd, std::span<const cUtf16Bytes> chunks) {
  constexpr size_t kParts = 32;
  iovec parts[kParts];
  while (!chunks.empty()) {
    size_t count = 0;
    for (; count < kParts && count < chunks.size(); ++count)
      parts[count] = {const_cast<char*>(chunks[count].data()), chunks[count].size()};
    chunks = chunks.subspan(count);
    iovec* next = parts;
    while (count > 0) {
      const ssize_t r = ::writev(fd, next, static_cast<int>(count));
      if (r <= 0) return;
      auto done = static_cast<size_t>(r);
      for (; count > 0 && done >= next->iov_len; --count, ++next) done -= next->iov_len;
      if (count > 0) {
        next->iov_base = static_cast<char*>(next->iov_base) + done;
        next->iov_len -= done;
      }
    }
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
  writeChunk(buffer_.view());
  buffer_.clear();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

void cConsoleLog::writeChunk(std::string_view chunk) {
  if (fd_ < 0 || chunk.empty()) return;
  iovec part{const_cast<char*>(chunk.data()), chunk.size()};
  while (part.iov_len > 0) {
    const ssize_t r = ::writev(fd_, &part, 1);
    if (r <= 0) break;  // a failed write loses those lines, never the program
    part.iov_base = static_cast<char*>(part.iov_base) + r;
    part.iov_len -= static_cast<size_t>(r);
  }
  fileSize_ += chunk.size();
}

void cConsoleLog::writeChunksRotating(std::span<const cUtf16Bytes> chunks) {
  // Rotated after the buffer that reaches the size, as when each buffer was written on its own.
  while (!chunks.empty() && fd_ >= 0) {
    const uint64_t limit = rotationSize_.load(std::memory_order_relaxed);
    uint64_t size = fileSize_;
    size_t count = 0;
    do size += chunks[count++].size();
    while (count < chunks.size() && size < limit);
    writeAll(fd_, chunks.first(count));
    fileSize_ = size;
    rotateIfFull();
    chunks = chunks.subspan(count);
  }
}

void cConsoleLog::rotateIfFull() {
  if (fd_ < 0 || fileSize_ < rotationSize_.load(std::memory_order_relaxed)) return;
  // Renamed while open and locked, so no other process can take the name in between.
  const std::filesystem::path file = path_;
  const std::filesystem::path kept = previousLogPath(file);
  // The kept log goes first: a rename over an existing file makes the file system write the
  // renamed file's data out at once, about 64 MiB on this thread, where a rename to a free name
  // leaves it to the kernel's own writeback.
  std::error_code ec;
  std::filesystem::remove(kept, ec);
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

bool cConsoleLog::writerIsOurs() const { return writerPid_ == ::getpid(); }

bool cConsoleLog::startWriter() {
  if (!writer_.joinable()) {
    try {
      writerPid_ = ::getpid();
      writer_ = std::thread(&cConsoleLog::writerLoop, this);
    } catch (const std::system_error&) {
      writerPid_ = 0;  // no thread to be had: written here, as before there was a writer
    }
  }
  return writerIsOurs();
}

void cConsoleLog::armWriter() {
  armed_.store(true);
  wake_.notify_one();
}

void cConsoleLog::handOff(std::unique_lock<std::mutex>& g) {
  if (buffer_.empty()) return;
  if (!startWriter()) {
    // A forked child writes its own lines itself; what its copy shows pending is the parent's.
    {
      std::lock_guard<std::mutex> q(queueLock_);
      pending_.clear();
      writing_.clear();
    }
    std::lock_guard<std::mutex> f(fileLock_);
    writeChunk(buffer_.view());
    rotateIfFull();
    buffer_.clear();
    return;
  }
  std::unique_lock<std::mutex> q(queueLock_);
  while (pending_.size() + writing_.size() >= kMaxPending) {
    // Other threads go on logging while this one waits for room, as they may during a drain.
    ++hurry_;
    wake_.notify_one();
    q.unlock();
    g.unlock();
    {
      std::unique_lock<std::mutex> room(queueLock_);
      done_.wait(room, [this] { return pending_.size() + writing_.size() < kMaxPending; });
      --hurry_;
    }
    g.lock();
    if (buffer_.empty()) return;  // handed over by another thread while this one waited
    q.lock();
  }
  queueBuffer();
  // A gathering writer is woken only when enough has piled up.
  if (!armed_.load() || pending_.size() >= kWakeAt) armWriter();
}

bool cConsoleLog::nothingPending() {
  std::lock_guard<std::mutex> q(queueLock_);
  return pending_.empty() && writing_.empty();
}

void cConsoleLog::drain(std::unique_lock<std::mutex>& g) {
  if (!writerIsOurs()) return;
  // Checked with lock_ held: once nothing is pending, nothing more can be handed over.
  while (!nothingPending()) {
    g.unlock();
    hurryWriterUntilWritten();
    g.lock();
  }
}

void cConsoleLog::hurryWriterUntilWritten() {
  std::unique_lock<std::mutex> q(queueLock_);
  ++hurry_;
  wake_.notify_one();
  done_.wait(q, [this] { return pending_.empty() && writing_.empty(); });
  --hurry_;
}

void cConsoleLog::queueBuffer() {
  pending_.push_back(std::move(buffer_));
  buffer_.clear();
  if (!spare_.empty()) {
    buffer_ = std::move(spare_.back());
    spare_.pop_back();
  }
}

void cConsoleLog::takePartialBuffer() {
  // Never waits for the line lock: a thread holding it is adding a line, and the buffer is
  // taken after the next gathering instead.
  std::unique_lock<std::mutex> g(lock_, std::try_to_lock);
  if (!g.owns_lock()) {
    armed_.store(true);
    return;
  }
  if (buffer_.empty()) return;
  armed_.store(true);
  queueBuffer();
}

void cConsoleLog::writePending(std::unique_lock<std::mutex>& q) {
  while (!pending_.empty()) {
    // Every waiting buffer in one write.
    writing_.clear();
    while (!pending_.empty()) {
      writing_.push_back(std::move(pending_.front()));
      pending_.pop_front();
    }
    q.unlock();
    {
      std::lock_guard<std::mutex> f(fileLock_);
      writeChunksRotating(writing_);
    }
    q.lock();
    for (cUtf16Bytes& chunk : writing_) {
      chunk.clear();
      if (spare_.size() < kMaxPending && chunk.capacity() <= 2 * kBufferSize)
        spare_.push_back(std::move(chunk));
    }
    writing_.clear();
    done_.notify_all();
  }
}

bool cConsoleLog::writeAtOnce() const {
  return stop_ || pending_.size() >= kWakeAt || (hurry_ > 0 && !pending_.empty());
}

void cConsoleLog::writerLoop() {
  std::unique_lock<std::mutex> q(queueLock_);
  for (;;) {
    wake_.wait(q, [this] { return writeAtOnce() || armed_.load(); });
    // Lines are coming: gather buffers for a while rather than be woken for each one.
    if (!writeAtOnce()) wake_.wait_for(q, kGatherTime, [this] { return writeAtOnce(); });
    if (!stop_ && pending_.size() < kWakeAt) {
      // The lines of a partly filled buffer go too. Disarmed first: a line added after the
      // buffer was found empty is either seen here or arms the writer again.
      if (pending_.empty()) armed_.store(false);
      takePartialBuffer();
    }
    writePending(q);
    if (stop_) return;  // with everything handed over written; the destructor writes the rest
  }
}

void cConsoleLog::flush() {
  std::unique_lock<std::mutex> g(lock_);
  handOff(g);
  drain(g);
}

void cConsoleLog::lockForFork() {
  lock_.lock();
  std::unique_lock<std::mutex> g(lock_, std::adopt_lock);
  if (!writer_.joinable()) {
    // No writer to start now: the lines are written here.
    std::lock_guard<std::mutex> f(fileLock_);
    writeChunk(buffer_.view());
    rotateIfFull();
    buffer_.clear();
  } else {
    handOff(g);
  }
  // Drained with lock_ held throughout: no line can arrive between the drain and the fork.
  if (writer_.joinable() && writerIsOurs()) hurryWriterUntilWritten();
  g.release();
  queueLock_.lock();
  fileLock_.lock();
}

void cConsoleLog::unlockAfterFork(bool inChild) {
  if (inChild) {
    // The parent's threads are not in the child: none waits for the line lock, none gathers.
    waiting_.store(0, std::memory_order_relaxed);
    armed_.store(false);
  }
  fileLock_.unlock();
  queueLock_.unlock();
  lock_.unlock();
}

void cConsoleLog::flushInBackground() {
  if (armed_.load()) return;  // the writer gathers already and takes these lines too
  std::unique_lock<std::mutex> g(lock_);
  if (buffer_.empty()) return;
  if (!startWriter()) {
    handOff(g);  // a forked child writes its lines itself
    return;
  }
  std::lock_guard<std::mutex> q(queueLock_);
  if (!armed_.load()) armWriter();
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

// "[thread: ID, " of the calling thread as UTF-16LE, made once per thread: every line starts so.
std::string_view threadPrefix16() {
  thread_local const std::string prefix = [] {
    const std::string text = "[thread: " + std::to_string(currentThreadId()) + ", ";
    std::string bytes(2 * text.size(), '\0');
    putAscii16(bytes.data(), text);
    return bytes;
  }();
  return prefix;
}
}  // namespace

void cConsoleLog::writeLine(std::wstring_view text) {
  addLine([text](cUtf16Bytes& out) { appendUtf16le(out, text); });
}

void cConsoleLog::writeLineUtf16le(std::string_view body) {
  addLine([body](cUtf16Bytes& out) {
    if (!body.empty()) std::memcpy(out.extend(body.size()), body.data(), body.size());
  });
}

void cConsoleLog::writeFormattedLine(std::wstring_view fmt, const FmtArg* args, size_t count) {
  addLine([=](cUtf16Bytes& out) { formatIntoUtf16le(out, fmt, args, count, false); });
}

template <class Body>
void cConsoleLog::addLine(const Body& body) {
  if (!enabled_.load(std::memory_order_relaxed)) return;
  // The prefix counts the threads waiting for the lock: a lock taken at once needs no count of
  // its own, only a look at the others'.
  std::unique_lock<std::mutex> g(lock_, std::try_to_lock);
  int waiting;
  if (g.owns_lock()) {
    waiting = waiting_.load(std::memory_order_relaxed);
  } else {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    g.lock();
    waiting = waiting_.fetch_sub(1, std::memory_order_relaxed) - 1;
  }
  if (fd_ < 0) return;
  // Formatted straight into the buffer the writer takes: no copy of the line of its own.
  if (buffer_.size() > kBufferSize - kLineRoom) handOff(g);
  buffer_.reserve(kBufferSize);
  const size_t start = buffer_.size();
  // "[thread: ID, N]   " + text + CR LF.
  const std::string_view thread = threadPrefix16();
  char count[16];
  const auto digits = std::to_chars(count, count + sizeof count, waiting);
  const std::string_view countText(count, static_cast<size_t>(digits.ptr - count));
  char* out = buffer_.extend(thread.size() + 2 * countText.size() + 8);
  std::memcpy(out, thread.data(), thread.size());
  putAscii16(putAscii16(out + thread.size(), countText), "]   ");
  body(buffer_);
  std::memcpy(buffer_.extend(4), "\r\0\n\0", 4);
  if (buffer_.size() > kBufferSize) handOffOverfullBuffer(g, start);
}

void cConsoleLog::handOffOverfullBuffer(std::unique_lock<std::mutex>& g, size_t lineStart) {
  // Whole lines only: the lines before a long one go without it, and a line longer than the
  // buffer goes out on its own.
  if (lineStart > 0) {
    const std::string line(buffer_.view().substr(lineStart));
    buffer_.shrink(line.size());
    handOff(g);
    buffer_.reserve(kBufferSize);
    std::memcpy(buffer_.extend(line.size()), line.data(), line.size());
  }
  if (buffer_.size() > kBufferSize) handOff(g);
}

void cConsoleLog::reopen() { reopenAt(getUserDataFolder() / "ConsoleOut.txt", true); }

void cConsoleLog::reopenAt(const std::filesystem::path& file, bool withBom) {
  registerForFork(this);  // a log made without a file has its first one here
  std::unique_lock<std::mutex> g(lock_);
  drain(g);
  closeFile();
  {
    std::lock_guard<std::mutex> f(fileLock_);
    openFile(file);
  }
  if (fd_ >= 0 && withBom) std::memcpy(buffer_.extend(2), "\xFF\xFE", 2);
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
