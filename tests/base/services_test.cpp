// The shell's process services: memory gateway, fatal path, user data folder, file test,
// lock hand-over between threads and the log's exclusive file.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <thread>
#include <vector>

#include "base/fatal.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/log_rotation.h"
#include "base/memory.h"
#include "base/text.h"
#include "base/userfolder.h"
#include "test_util.h"

using namespace vh;

TEST(MemoryManager, DeleteGatewayFreesEveryBlock) {
  ASSERT_NE(XMEMORY_MANAGER::instance(), nullptr);
  EXPECT_TRUE(XMEMORY_MANAGER::instance()->isActive());
  ::operator delete(nullptr);
  ::operator delete[](nullptr);
  XMEMORY_MANAGER::instance()->deallocate(nullptr, true);
  // Either operator frees a block of either kind, without a word.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
  void* single = ::operator new(24);
  ::operator delete[](single);
  void* array = ::operator new[](24);
  ::operator delete(array);
#pragma GCC diagnostic pop
  XMEMORY_MANAGER::instance()->deallocate(::operator new(8), false);
  // Every form of new pairs with the gateway (the address sanitizer reports any mismatch).
  int* quiet = new (std::nothrow) int(3);
  delete quiet;
  int* quietArray = new (std::nothrow) int[4];
  delete[] quietArray;
  struct alignas(64) Wide {
    char bytes[64];
  };
  Wide* wide = new Wide;
  EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 64, 0u);
  delete wide;
  Wide* wides = new (std::nothrow) Wide[3];
  delete[] wides;
}

TEST(MemoryManager, ExhaustionThrows) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's allocator aborts on impossible sizes";
#else
  EXPECT_THROW((void)::operator new(SIZE_MAX / 2), std::bad_alloc);
  void* p = ::operator new(SIZE_MAX / 2, std::nothrow);
  EXPECT_EQ(p, nullptr);
#endif
}

TEST(FatalPath, NeverExitsWithZeroAndStopsTheWorkerFirst) {
  struct Case {
    int code;
    int expected;
  };
  for (auto c : {Case{0, 1}, Case{1, 1}, Case{2, 2}}) {
    EXPECT_EXIT(
        {
          setFatalStopWorkerHook([] { std::fputs("worker stopped\n", stderr); });
          fatalExit(c.code, L"fatal line");
        },
        ::testing::ExitedWithCode(c.expected), "worker stopped");
  }
  EXPECT_EXIT(
      {
        setFatalStopWorkerHook([] { std::fputs("worker ", stderr); });
        setFatalEndGameHook([] { std::fputs("then game\n", stderr); });
        fatalDataError(L"Blad otwarcia pliku! (nie istnieje?)");
      },
      ::testing::ExitedWithCode(1), "worker then game");
}

TEST(FatalPath, LogsTheLine) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  EXPECT_EXIT(
      {
        consoleLog().reopenAt(file, false);
        fatalExit(3, L"the reason");
      },
      ::testing::ExitedWithCode(3), "");
  std::string bytes = vhtest::readFile(file);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  EXPECT_NE(text.find(L"]   the reason\r\n"), std::wstring::npos);
}

namespace {
// Points the personal documents folder at a folder of the test's own.
class DocumentsFolder {
 public:
  explicit DocumentsFolder(const std::filesystem::path& p) {
    if (const char* old = std::getenv("XDG_DOCUMENTS_DIR")) old_ = old;
    setenv("XDG_DOCUMENTS_DIR", p.c_str(), 1);
  }
  ~DocumentsFolder() {
    setenv("XDG_DOCUMENTS_DIR", old_.c_str(), 1);
    setSavesInPersonalDocuments(true);
  }

 private:
  std::string old_;
};
}  // namespace

TEST(UserDataFolder, PersonalFolderOrWorkingFolder) {
  vhtest::TempDir docs;
  DocumentsFolder env(docs.path());
  setSavesInPersonalDocuments(false);
  EXPECT_EQ(getUserDataFolder(), std::filesystem::path("."));
  EXPECT_FALSE(std::filesystem::exists(docs / "My Games"));
  setSavesInPersonalDocuments(true);
  EXPECT_EQ(getUserDataFolder(), docs / "My Games" / "Varnhold");
  EXPECT_TRUE(std::filesystem::is_directory(docs / "My Games" / "Varnhold"));
  // Existing folders are kept as they are.
  vhtest::writeFile(docs / "My Games" / "Varnhold" / "Settings.ini", "x");
  EXPECT_EQ(getUserDataFolder(), docs / "My Games" / "Varnhold");
  EXPECT_EQ(vhtest::readFile(docs / "My Games" / "Varnhold" / "Settings.ini"), "x");
}

TEST(Helpers, FileExists) {
  vhtest::TempDir dir(true);
  std::filesystem::create_directories(dir / "Data");
  vhtest::writeFile(dir / "Data" / "Seed.TXT", "");
  vhtest::writeFile(dir / "disable_intro", "");
  EXPECT_TRUE(fileExists(L"disable_intro"));
  EXPECT_TRUE(fileExists(L"data\\seed.txt"));  // the game's spelling finds the file on disk
  EXPECT_FALSE(fileExists(L"missing.txt"));
  EXPECT_FALSE(fileExists(L"data"));  // a folder is not a file
}

TEST(Helpers, SleepTracedWarnsOnlyAboveEleventhousand) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  std::atomic<bool> stop{true};  // cuts the sleeps short
  setThreadStopFlag(&stop);
  sleepTraced(11000, "x.cpp", 1);
  EXPECT_EQ(vhtest::readLogText(), L"");
  sleepTraced(11001, "x.cpp", 2);
  setThreadStopFlag(nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"dzie zwis"), std::wstring::npos);
}

TEST(Locks, SecondThreadWaitsForTheHolder) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  createAppLock();
  enterAppLock(nullptr, 0);
  enterNetworkLock(nullptr, 0);
  std::atomic<bool> entered{false};
  std::thread worker([&] {
    enterAppLock("theads.cpp", 42);
    entered = true;
    leaveAppLock("theads.cpp", 43);
  });
  // The worker has traced its attempt and waits.
  for (int i = 0; i < 500 && !appLockContended(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_TRUE(appLockContended());
  EXPECT_FALSE(entered);
  EXPECT_NE(vhtest::readLogText().find(L"AC:theads.cpp:42 (thread: "), std::wstring::npos);
  leaveNetworkLock(nullptr, 0);
  leaveAppLock(nullptr, 0);
  worker.join();
  EXPECT_TRUE(entered);
  EXPECT_FALSE(appLockContended());
  EXPECT_EQ(appLockHolderCount(), 0);
}

TEST(Locks, ReleaseByANonHolderIsLoggedAndIgnored) {
  vhtest::TempDir dir;
  vhtest::resetLog(dir);
  createAppLock();
  enterAppLock(nullptr, 0);
  std::thread([] {
    leaveAppLock(nullptr, 0);
    leaveNetworkLock(nullptr, 0);
  }).join();
  EXPECT_EQ(appLockHolderCount(), 1);
  EXPECT_TRUE(appLockHeldByMe());
  EXPECT_NE(vhtest::readLogText().find(L"LCS przy C != 1"), std::wstring::npos);
  leaveAppLock(nullptr, 0);
  EXPECT_EQ(appLockHolderCount(), 0);
}

TEST(ConsoleLog, BufferedLinesReachTheFileWholeAndInOrder) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  cConsoleLog log(file);
  // Enough lines to fill the buffer several times, one of them longer than the buffer itself.
  const std::wstring longLine(cConsoleLog::kBufferSize, L'x');
  for (int i = 0; i < 3000; ++i) log.writeLine(i == 1500 ? longLine : L"line " + std::to_wstring(i));
  // Full buffers go out without a flush, written by the thread whose line filled them.
  EXPECT_GE(vhtest::readFile(file).size(), cConsoleLog::kBufferSize);
  log.flush();
  std::string bytes = vhtest::readFile(file);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  size_t at = 0;
  for (int i = 0; i < 3000; ++i) {
    std::wstring line = L"]   " + (i == 1500 ? longLine : L"line " + std::to_wstring(i)) + L"\r\n";
    size_t found = text.find(line, at);
    ASSERT_NE(found, std::wstring::npos) << i;
    at = found + line.size();
  }
  EXPECT_EQ(at, text.size());
}

// Lines of several threads, each buffer written by the thread that filled it or at the end of a
// step, arrive whole and in each thread's order.
TEST(ConsoleLog, LinesOfSeveralThreadsArriveWholeAndInOrder) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  cConsoleLog log(file);
  constexpr int kThreads = 4, kLines = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        log.writeLine(L"t" + std::to_wstring(t) + L" line " + std::to_wstring(i));
        if (i % 997 == 0) log.flushWhenDue();
      }
    });
  for (std::thread& th : threads) th.join();
  log.flush();
  std::string bytes = vhtest::readFile(file);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  std::vector<int> next(kThreads, 0);
  size_t lines = 0;
  for (size_t at = 0; at < text.size();) {
    size_t end = text.find(L"\r\n", at);
    ASSERT_NE(end, std::wstring::npos);
    std::wstring line = text.substr(at, end - at);
    at = end + 2;
    size_t body = line.find(L"]   t");
    ASSERT_NE(body, std::wstring::npos) << "a whole line: " << std::string(line.begin(), line.end());
    int t = line[body + 5] - L'0';
    ASSERT_TRUE(t >= 0 && t < kThreads);
    EXPECT_EQ(line.substr(body + 6), L" line " + std::to_wstring(next[t])) << t;
    ++next[t];
    ++lines;
  }
  EXPECT_EQ(lines, static_cast<size_t>(kThreads) * kLines);
}

// A forked child writes its own lines, and none of the parent's a second time.
TEST(ConsoleLog, ForkedChildWritesItsOwnLines) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  cConsoleLog log(file);
  const std::wstring longLine(cConsoleLog::kBufferSize / 4, L'p');
  for (int i = 0; i < 20; ++i) log.writeLine(longLine);
  log.flush();
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    for (int i = 0; i < 20; ++i) log.writeLine(L"child " + std::to_wstring(i));
    log.writeLine(std::wstring(cConsoleLog::kBufferSize, L'c'));  // over a buffer: written at once
    log.flush();
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  log.writeLine(L"parent after");
  log.flush();
  std::string bytes = vhtest::readFile(file);
  std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  const size_t first = text.find(L"]   child 19\r\n");
  ASSERT_NE(first, std::wstring::npos);
  EXPECT_EQ(text.find(L"]   child 19\r\n", first + 1), std::wstring::npos) << "written once";
  EXPECT_NE(text.find(L"]   parent after\r\n"), std::wstring::npos);
}

// A log made where an older one lies holds its own lines only, from the file's start.
TEST(ConsoleLog, AnOlderLogIsReplacedWhole) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  vhtest::writeFile(file, std::string(5000, 'o'));
  {
    cConsoleLog log(file);
    log.writeLine(L"new");
  }
  const std::string bytes = vhtest::readFile(file);
  EXPECT_EQ(fromUtf16le(bytes.data(), bytes.size()),
            L"[thread: " + std::to_wstring(currentThreadId()) + L", 0]   new\r\n");
}

TEST(ConsoleLog, ReopeningWritesTheOldFilesLinesFirst) {
  vhtest::TempDir dir;
  cConsoleLog log(dir / "a.txt");
  log.writeLine(L"first");
  log.reopenAt(dir / "b.txt", true);
  log.writeLine(L"second");
  log.flush();
  std::string a = vhtest::readFile(dir / "a.txt"), b = vhtest::readFile(dir / "b.txt");
  EXPECT_NE(fromUtf16le(a.data(), a.size()).find(L"]   first\r\n"), std::wstring::npos);
  ASSERT_GE(b.size(), 2u);
  EXPECT_EQ(b.substr(0, 2), "\xFF\xFE");
  EXPECT_NE(fromUtf16le(b.data() + 2, b.size() - 2).find(L"]   second\r\n"), std::wstring::npos);
}

TEST(ConsoleLog, HeldFileGivesAPerProcessFileWhereAsked) {
  vhtest::TempDir dir;
  auto file = dir / "tool_log.txt";
  vhtest::writeFile(file, "other");
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  cConsoleLog log(cConsoleLog::kDeferOpen);
  log.setPerProcessFallback(true);
  log.reopenAt(file, false);
  log.writeLine(L"kept");
  log.flush();
  ::close(fd);
  EXPECT_EQ(vhtest::readFile(file), "other");
  auto own = dir / ("tool_log." + std::to_string(::getpid()) + ".txt");
  EXPECT_EQ(log.path(), own);
  std::string bytes = vhtest::readFile(own);
  EXPECT_NE(fromUtf16le(bytes.data(), bytes.size()).find(L"]   kept\r\n"), std::wstring::npos);
}

TEST(ConsoleLog, FileHeldByAnotherOpenerStaysUntouched) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  vhtest::writeFile(file, "other");
  int fd = ::open(file.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  {
    cConsoleLog log(file);
    log.writeLine(L"dropped");
  }
  ::close(fd);
  EXPECT_EQ(vhtest::readFile(file), "other");
}

// A program that keeps no log writes it to /dev/null, which every program may have open: another
// one's hold on it neither delays this one nor makes it say that its log is lost.
TEST(ConsoleLog, ADeviceIsNobodysToHold) {
  const int fd = ::open("/dev/null", O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);
  testing::internal::CaptureStderr();
  {
    cConsoleLog log(cConsoleLog::kDeferOpen);
    log.reopenAt("/dev/null", false);
    log.writeLine(L"dropped");
    EXPECT_EQ(log.path(), std::filesystem::path("/dev/null"));
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  ::close(fd);
}

// A program this one starts holds the log's file through the descriptor it inherited until its
// own program starts: a log re-created meanwhile is re-created all the same, not taken as held.
TEST(ConsoleLog, AFileAStartingChildHoldsForAnInstantIsReopened) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  cConsoleLog log(file);
  log.writeLine(L"before");
  log.flush();
  const pid_t child = ::fork();
  if (child == 0) {
    // The descriptors go as a starting program's do, closed at its start: not at the end of a
    // copy of this whole (sanitized) process, which a loaded machine takes long to tear down.
    ::usleep(10000);
    ::close_range(3, ~0U, 0);
    ::_exit(0);
  }
  ASSERT_GT(child, 0);
  log.reopenAt(file, false);
  log.writeLine(L"after");
  log.flush();
  int status = 0;
  ::waitpid(child, &status, 0);
  const std::string bytes = vhtest::readFile(file);
  const std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  EXPECT_EQ(text.find(L"before"), std::wstring::npos) << toUtf8(text);
  EXPECT_NE(text.find(L"]   after\r\n"), std::wstring::npos) << toUtf8(text);
}

// A full buffer is written up to the file's next multiple of the buffer's size, the rest of its
// last line kept for the next write: after a flush at any size, the next full write ends on such
// a multiple again, and every line arrives whole.
TEST(ConsoleLog, FullBuffersEndOnMultiplesOfTheirSize) {
  vhtest::TempDir dir;
  auto file = dir / "ConsoleOut.txt";
  cConsoleLog log(file);
  const uint64_t block = cConsoleLog::kBufferSize;
  const std::wstring line(37, L'x');  // lines that do not divide the buffer's size
  auto writeUntilTheFileGrows = [&] {
    const uint64_t before = std::filesystem::file_size(file);
    for (int i = 0; i < 100000 && std::filesystem::file_size(file) == before; ++i) log.writeLine(line);
    return std::filesystem::file_size(file);
  };
  EXPECT_EQ(writeUntilTheFileGrows(), block);
  EXPECT_EQ(writeUntilTheFileGrows(), 2 * block);
  log.writeLine(L"flushed");
  log.flush();
  ASSERT_NE(std::filesystem::file_size(file) % block, 0u);
  EXPECT_EQ(writeUntilTheFileGrows(), 3 * block);
  log.flush();
  const std::string bytes = vhtest::readFile(file);
  const std::wstring text = fromUtf16le(bytes.data(), bytes.size());
  const std::wstring prefix = L"[thread: " + std::to_wstring(currentThreadId()) + L", 0]   ";
  size_t lines = 0;
  for (size_t at = 0; at < text.size(); ++lines) {
    const size_t end = text.find(L"\r\n", at);
    ASSERT_NE(end, std::wstring::npos);
    const std::wstring body = text.substr(at, end - at);
    ASSERT_TRUE(body == prefix + line || body == prefix + L"flushed") << lines;
    at = end + 2;
  }
  EXPECT_GT(lines, 3 * block / (2 * (prefix.size() + line.size() + 2)));
}

// A log that grows past its size is kept once and started anew: a game without a human end of
// turn keeps at most two files of bounded size, the newest lines in the current one.
TEST(ConsoleLog, SizeRotationKeepsOneBoundedPreviousLog) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  const auto kept = dir / "ConsoleOut.1.txt";
  constexpr uint64_t kLimit = 256 * 1024;
  {
    cConsoleLog log(file);
    log.setRotationSize(kLimit);
    for (int i = 0; i < 40000; ++i) {
      log.writeLine(L"line " + std::to_wstring(i));
      if (i % 5000 == 0) log.flush();
    }
  }
  const std::string current = vhtest::readFile(file), previous = vhtest::readFile(kept);
  EXPECT_LE(current.size(), kLimit + cConsoleLog::kBufferSize);
  EXPECT_LE(previous.size(), kLimit + cConsoleLog::kBufferSize);
  ASSERT_GE(current.size(), 2u);
  EXPECT_EQ(current.substr(0, 2), "\xFF\xFE") << "a re-created log starts with its byte-order mark";
  const std::wstring now = fromUtf16le(current.data() + 2, current.size() - 2);
  EXPECT_NE(now.find(L"]   line 39999\r\n"), std::wstring::npos);
  // Whole lines on both sides of a rotation: the kept file ends where the current one goes on.
  const std::wstring before = fromUtf16le(previous.data() + 2, previous.size() - 2);
  ASSERT_GE(before.size(), 2u);
  EXPECT_EQ(before.substr(before.size() - 2), L"\r\n");
  EXPECT_EQ(now.rfind(L"[thread: ", 0), 0u);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(dir / "ConsoleOut.2.txt", ec));
}

// The kept log a rotation replaces is removed by its name alone: a link there goes, the file it
// names stays; the rotated log takes the name.
TEST(ConsoleLog, SizeRotationRemovesAKeptLinkNotWhatItNames) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  const auto kept = dir / "ConsoleOut.1.txt";
  const auto other = dir / "other.txt";
  vhtest::writeFile(other, "other");
  std::filesystem::create_symlink(other, kept);
  {
    cConsoleLog log(file);
    log.setRotationSize(cConsoleLog::kBufferSize);
    for (int i = 0; i < 20000; ++i) log.writeLine(L"line " + std::to_wstring(i));
  }
  EXPECT_EQ(vhtest::readFile(other), "other");
  EXPECT_FALSE(std::filesystem::is_symlink(kept));
  const std::string previous = vhtest::readFile(kept);
  const std::wstring before = fromUtf16le(previous.data(), previous.size());
  EXPECT_EQ(before.rfind(L"\xFEFF[thread: ", 0), 0u) << "the kept log is a rotated one, whole";
  EXPECT_EQ(before.substr(before.size() - 2), L"\r\n");
}

// A line's bytes: the prefix with the thread and the waiting count, the text in UTF-16LE (a
// character outside the basic plane as its pair), CR LF.
TEST(ConsoleLog, LineBytesAreTheUtf16OfPrefixTextAndLineEnd) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  {
    cConsoleLog log(file);
    log.writeLine(L"Koszt=12 \x0142\x1F600");
    const std::wstring unit = L"Unit\x0142";
    const FmtArg args[] = {FmtArg(unit), FmtArg(-7), FmtArg(2.5)};
    log.writeFormattedLine(L"%s ma %i, %.1f%%", args, 3);
    // A text of the code is kept by its address: the same line again, a line without arguments
    // written as it is (no format), a text in memory read as it is at each line.
    for (int i = 0; i < 2; ++i) log.writeLine(L"100%% %d \x0142");
    wchar_t inMemory[] = L"aa";
    log.writeLine(inMemory);
    inMemory[0] = L'b';
    log.writeLine(inMemory);
  }
  const std::wstring prefix = L"[thread: " + std::to_wstring(currentThreadId()) + L", 0]   ";
  std::string expected;
  appendUtf16le(expected, prefix + L"Koszt=12 \x0142\x1F600\r\n" + prefix + L"Unit\x0142 ma -7, 2.5%\r\n" +
                              prefix + L"100%% %d \x0142\r\n" + prefix + L"100%% %d \x0142\r\n" + prefix +
                              L"aa\r\n" + prefix + L"ba\r\n");
  EXPECT_EQ(vhtest::readFile(file), expected);
}

TEST(ConsoleLog, EndOfTurnKeepsTheLogOfOnePreviousTurn) {
  vhtest::TempDir dir;
  const auto file = dir / "ConsoleOut.txt";
  const auto kept = dir / "ConsoleOut.1.txt";
  EXPECT_EQ(previousLogPath(file), kept);
  EXPECT_FALSE(keepPreviousLog(file)) << "no log yet";
  auto text = [](const std::filesystem::path& p) {
    const std::string bytes = vhtest::readFile(p);
    return fromUtf16le(bytes.data(), bytes.size());
  };
  {
    cConsoleLog log(file);
    log.writeLine(L"turn one");
    // Kept while still open, as at the end of a turn: the last lines follow the kept file.
    ASSERT_TRUE(keepPreviousLog(file));
    log.writeLine(L"turn one, last battle");
    log.reopenAt(file, true);
    log.writeLine(L"turn two");
    ASSERT_TRUE(keepPreviousLog(file));
    log.reopenAt(file, true);
    log.writeLine(L"turn three");
  }
  const std::wstring previous = text(kept), current = text(file);
  EXPECT_NE(previous.find(L"turn two"), std::wstring::npos);
  EXPECT_EQ(previous.find(L"turn one"), std::wstring::npos) << "one rotation only";
  EXPECT_NE(current.find(L"turn three"), std::wstring::npos);
  EXPECT_EQ(current.find(L"turn two"), std::wstring::npos);
  std::error_code ec;
  EXPECT_FALSE(std::filesystem::exists(dir / "ConsoleOut.2.txt", ec));
}
