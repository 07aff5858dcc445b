#pragma once
// The console log: whole UTF-16LE lines in "ConsoleOut.txt" in the user data folder, each
// "[thread: ID, N]   " + text + CR LF. The file made at start-up has no byte-order mark;
// every file re-created by reopen() starts with one.
// Lines are kept in order in 64 KiB buffers, written by a writer thread of the log's own, so the
// thread that logs does not wait for the disk. A busy phase logs a line per unit; one system
// call a line cost more than the phase itself, and so did waking the writer for every buffer.
// The writer is woken when lines start to come (flushInBackground() at the end of every step of
// an impulse's end and of every frame, or a full buffer), then gathers for up to kGatherTime
// before it writes the full buffers and takes the partly filled one: lines reach the file at
// most about two gathering times after such a point. flush() writes every line at once and
// waits for them: before every wait for a dialog, on re-creation, at a fork, at exit and on the
// fatal path.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/format.h"

namespace vh {

class cConsoleLog {
 public:
  cConsoleLog();  // creates the file in the user data folder
  explicit cConsoleLog(const std::filesystem::path& file);
  // No file yet: reopenAt names it (after setPerProcessFallback).
  enum eDeferOpen { kDeferOpen };
  explicit cConsoleLog(eDeferOpen) {}
  ~cConsoleLog();
  cConsoleLog(const cConsoleLog&) = delete;
  cConsoleLog& operator=(const cConsoleLog&) = delete;

  void writeLine(std::wstring_view text);
  // A line whose text is given as its UTF-16LE bytes.
  void writeLineUtf16le(std::string_view body);
  // A line formatted as wformat formats it, straight into the log's buffer (logLine).
  void writeFormattedLine(std::wstring_view fmt, const FmtArg* args, size_t count);
  // Writes the buffered lines to the file and waits until every line handed over is there.
  void flush();
  // The lines logged so far reach the file soon (within about two gathering times), written by
  // the writer thread: the end of a step of an impulse, a frame. Costs nothing while the writer
  // is gathering already.
  void flushInBackground();
  void setEnabled(bool on) { enabled_.store(on, std::memory_order_relaxed); }
  bool isEnabled() const { return enabled_.load(std::memory_order_relaxed); }
  // Re-creates the file (asking for the user data folder again) and writes the byte-order mark.
  void reopen();
  // Re-creates the log at an explicit path (tests and tools), with the byte-order mark rule of reopen.
  void reopenAt(const std::filesystem::path& file, bool withBom);
  std::filesystem::path path() const;
  // Where the file is held by another running program, write to a file of this process's own
  // beside it (its name carries the process id) instead of writing no log.
  void setPerProcessFallback(bool on) { perProcessFallback_ = on; }

  // A log grown past this size is kept as the previous log ("ConsoleOut.1.txt", replacing the
  // one kept before) and started anew: a game played by the computer alone never reaches a
  // human end of turn, and its log would otherwise fill the disk.
  void setRotationSize(uint64_t bytes) { rotationSize_.store(bytes, std::memory_order_relaxed); }
  static constexpr uint64_t kDefaultRotationSize = 64ull * 1024 * 1024;

  static constexpr size_t kBufferSize = 64 * 1024;
  // A buffer fuller than kBufferSize less this goes to the writer before the next line: lines
  // are formatted in place, their length unknown until they are.
  static constexpr size_t kLineRoom = 2 * 1024;
  // Buffers waiting for the writer or being written before a logging thread waits for it: a
  // slow disk holds at most this many in memory.
  static constexpr size_t kMaxPending = 16;
  // Full buffers that wake the gathering writer before its time.
  static constexpr size_t kWakeAt = kMaxPending / 2;
  static constexpr std::chrono::milliseconds kGatherTime{20};

  // A fork: the prepare step writes every line and holds the log's locks across the fork, so
  // neither side inherits one taken by a thread the child does not have; the child drops
  // nothing of its own and writes its lines itself.
  void lockForFork();
  void unlockAfterFork(bool inChild);

 private:
  void openFile(const std::filesystem::path& file);  // with fileLock_ held (or no writer yet)
  void closeFile();                                  // with lock_ held, the writer idle
  void writeChunk(std::string_view chunk);           // with fileLock_ held
  // With fileLock_ held: the buffers in as few writes as the rotation by size allows.
  void writeChunksRotating(std::span<const cUtf16Bytes> chunks);
  void rotateIfFull();  // with fileLock_ held, after a write
  // With lock_ held: the buffer goes to the writer (or is written here where there is none).
  void handOff(std::unique_lock<std::mutex>& g);
  // Adds a line whose text body(buffer) appends, under lock_ with its prefix and line end.
  template <class Body>
  void addLine(const Body& body);
  // With lock_ held: a line that took the buffer past kBufferSize; it started at lineStart.
  void handOffOverfullBuffer(std::unique_lock<std::mutex>& g, size_t lineStart);
  // With lock_ held: waits until the writer has written every buffer handed to it, letting
  // other threads log meanwhile; returns with lock_ held and nothing pending.
  void drain(std::unique_lock<std::mutex>& g);
  bool nothingPending();  // takes queueLock_
  // Takes queueLock_: the writer writes at once, and this waits until nothing is pending.
  void hurryWriterUntilWritten();
  bool writerIsOurs() const;  // false in a forked child, whose copy has none
  bool startWriter();         // with lock_ held: false where lines are written by the caller
  // With queueLock_ held: the writer looks at the buffers within kGatherTime (woken if asleep).
  void armWriter();
  // With lock_ and queueLock_ held: the buffer joins the pending ones, a spare one takes its place.
  void queueBuffer();
  // With queueLock_ held (the writer): takes the partly filled buffer unless a line is being
  // added to it right now.
  void takePartialBuffer();
  // The writer, with queueLock_ held: every pending buffer, written together.
  void writePending(std::unique_lock<std::mutex>& q);
  bool writeAtOnce() const;  // with queueLock_ held: stopping, a pile of buffers or a waiting thread
  void writerLoop();

  // What the threads that log touch for every line, apart from what the writer touches.
  // The buffer, taken for every line by the threads that log; the writer takes it only to take
  // a partly filled buffer after gathering, never waiting for it. Taken before queueLock_ and
  // fileLock_.
  alignas(64) mutable std::mutex lock_;
  std::atomic<bool> enabled_{true};
  std::atomic<int> waiting_{0};
  std::atomic<int> fd_{-1};
  std::atomic<bool> armed_{false};  // the writer gathers: no need to wake it (set under queueLock_)
  cUtf16Bytes buffer_;

  // The hand-over: pending_, spare_, writing_, stop_, hurry_ and the two conditions. Taken by
  // the threads that log only to hand over a buffer, to wake the writer or to wait for it.
  alignas(64) std::mutex queueLock_;
  std::deque<cUtf16Bytes> pending_;
  std::vector<cUtf16Bytes> spare_;    // written buffers kept for reuse
  std::vector<cUtf16Bytes> writing_;  // the buffers the writer writes now, taken from pending_
  bool stop_ = false;
  int hurry_ = 0;                 // threads waiting for the writer: it writes at once
  std::condition_variable wake_;  // the writer: work, hurry or stop
  std::condition_variable done_;  // a buffer written

  alignas(64) mutable std::mutex fileLock_;  // the file: the writer writes under it alone
  uint64_t fileSize_ = 0;                    // bytes written to the file since it was created
  std::atomic<uint64_t> rotationSize_{kDefaultRotationSize};
  bool perProcessFallback_ = false;
  std::filesystem::path path_;
  std::thread writer_;
  pid_t writerPid_ = 0;
};

// The process-wide log. The game constructs it during static initialisation (in the user
// data folder); tools and tests may name another file first with setConsoleLogPath.
cConsoleLog& consoleLog();
// Before the first consoleLog(): where the log is created instead of the user data folder.
void setConsoleLogPath(const std::filesystem::path& file);
// Where a name given before the first consoleLog() is held by another process, the log goes to
// a per-process file beside it (tools that run side by side).
void setConsoleLogPerProcessFallback(bool on);

// A line of a switched-off log is not even formatted: loaders log a line per key or record.
template <class... A>
void logLine(std::wstring_view fmt, const A&... args) {
  cConsoleLog& log = consoleLog();
  if (!log.isEnabled()) return;
  if constexpr (sizeof...(A) == 0) {
    log.writeLine(fmt);
  } else {
    const FmtArg list[] = {FmtArg(args)...};
    log.writeFormattedLine(fmt, list, sizeof...(A));
  }
}

// The id of the calling thread as the log and the lock traces show it.
int currentThreadId();

}  // namespace vh
