#pragma once
// The console log: whole UTF-16LE lines in "ConsoleOut.txt" in the user data folder, each
// "[thread: ID, N]   " + text + CR LF. The file made at start-up has no byte-order mark;
// every file re-created by reopen() starts with one.
// Lines are kept in order in a 256 KiB buffer, and the thread whose line fills it writes it, under
// the log's lock as each line of the log is written: a busy phase logs a line per unit, and one
// system call a line cost more than the phase itself. Handing the buffers to a thread of their
// own cost more than writing them: the wake-ups and the buffers' trip between two cores. A
// buffered write reaches the page cache, not the disk. flushWhenDue() at the end of every
// step of an impulse's end and of every frame writes a partly filled buffer once kWriteAfter has
// passed since the last write, so the lines reach the file soon without a call a step. flush()
// writes every line at once: before every wait for a dialog, on re-creation, at a fork, at exit
// and on the fatal path.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <type_traits>

#include "base/counting_lock.h"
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
  // A zero-terminated text: one written in the code is kept as UTF-16LE by its address, and
  // neither measured nor converted again.
  void writeLine(const wchar_t* text);
  // A line whose text is given as its UTF-16LE bytes.
  void writeLineUtf16le(std::string_view body);
  // A line formatted as wformat formats it, straight into the log's buffer (logLine).
  void writeFormattedLine(std::wstring_view fmt, const FmtArg* args, size_t count);
  // The same for a zero-terminated format, found by its address alone where it is kept.
  void writeFormattedLine(const wchar_t* fmt, const FmtArg* args, size_t count);
  // Writes the buffered lines to the file.
  void flush();
  // The end of a step of an impulse, a frame: the buffered lines are written when kWriteAfter
  // has passed since the last write, so they reach the file soon at the cost of a write now
  // and then, not one a step.
  void flushWhenDue();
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

  // A buffer is written once it reaches the file's next multiple of this size. Writes that end
  // on such offsets fill the file system's pages whole and in large pieces: the same bytes cost
  // the kernel about a quarter less than in writes that end anywhere.
  static constexpr size_t kBufferSize = 256 * 1024;
  // Room reserved past kBufferSize: lines are formatted in place, their length unknown until
  // they are, and most fit in the room.
  static constexpr size_t kLineRoom = 2 * 1024;
  static constexpr std::chrono::milliseconds kWriteAfter{20};

  // A fork: the prepare step writes every line and holds the log's lock across the fork, so
  // neither side inherits one taken by a thread the child does not have, nor lines to write twice.
  void lockForFork();
  void unlockAfterFork(bool inChild);

 private:
  void openFile(const std::filesystem::path& file);  // with lock_ held (or not yet shared)
  void closeFile();                                  // with lock_ held
  void writeChunk(std::string_view chunk);           // with lock_ held
  // With lock_ held: the buffered lines to the file, then the rotation by size.
  void writeBuffer();
  // With lock_ held, a line having filled the buffer: written up to the file's next multiple of
  // kBufferSize (what was past it kept for the next write), or whole before a rotation.
  void writeFullBuffer();
  void rotateIfFull();  // with lock_ held, after a write
  // Adds a line whose text body(buffer) appends, under lock_ with its prefix and line end.
  template <class Body>
  void addLine(const Body& body);

  // The buffer and the file, taken for every line.
  mutable cCountingLock lock_;
  std::atomic<bool> enabled_{true};
  int fd_ = -1;
  cUtf16Bytes buffer_;
  std::chrono::steady_clock::time_point lastWrite_{};
  uint64_t fileSize_ = 0;  // bytes written to the file since it was created
  // A fork shares the file and its offset with another process: from then on until the file is
  // re-created, every write holds whole lines, so no line of one process splits another's.
  bool sharedByFork_ = false;
  std::atomic<uint64_t> rotationSize_{kDefaultRotationSize};
  bool perProcessFallback_ = false;
  std::filesystem::path path_;
  cParsedFormats parsed_;                            // under lock_
  cParsedFormats texts_{cParsedFormats::kVerbatim};  // under lock_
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
// A format written in the code reaches the log as its address, not measured at every line.
template <class Format, class... A>
void logLine(const Format& fmt, const A&... args) {
  cConsoleLog& log = consoleLog();
  if (!log.isEnabled()) return;
  using Passed = std::conditional_t<std::is_convertible_v<const Format&, const wchar_t*>, const wchar_t*,
                                    std::wstring_view>;
  if constexpr (sizeof...(A) == 0) {
    log.writeLine(Passed(fmt));
  } else {
    const FmtArg list[] = {FmtArg(args)...};
    log.writeFormattedLine(Passed(fmt), list, sizeof...(A));
  }
}

// The id of the calling thread as the log and the lock traces show it.
int currentThreadId();

}  // namespace vh
