// The console log against threads that log: lines reach the file whole, in each thread's
// order, without a flush; a fork while another thread logs neither hangs the child nor writes
// a line twice; and the log's lock counts the threads that wait for it.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "base/counting_lock.h"
#include "base/log.h"
#include "base/text.h"

namespace fs = std::filesystem;
using namespace vh;
using namespace std::chrono_literals;

namespace {

std::wstring fileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (bytes.size() >= 2 && bytes[0] == '\xFF' && bytes[1] == '\xFE') bytes.erase(0, 2);
  return fromUtf16le(bytes.data(), bytes.size());
}

// The texts of the file's lines (what follows "]   "); a line that is not whole fails.
std::vector<std::wstring> lineTexts(const std::wstring& text) {
  std::vector<std::wstring> out;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find(L"\r\n", at);
    EXPECT_NE(end, std::wstring::npos) << "a line without its end";
    if (end == std::wstring::npos) break;
    const std::wstring line = text.substr(at, end - at);
    const size_t body = line.find(L"]   ");
    EXPECT_EQ(line.rfind(L"[thread: ", 0), 0u);
    EXPECT_NE(body, std::wstring::npos);
    out.push_back(body == std::wstring::npos ? line : line.substr(body + 4));
    at = end + 2;
  }
  return out;
}

struct TempDir {
  fs::path path = fs::temp_directory_path() / ("vh-log-threads-" + std::to_string(::getpid()));
  TempDir() { fs::create_directories(path); }
  ~TempDir() {
    std::error_code ec;
    fs::remove_all(path, ec);
  }
};

}  // namespace

// Full buffers are written by the thread that fills them, and the end of a step writes the rest
// once kWriteAfter has passed since the last write: every line reaches the file without a flush.
TEST(LogThreads, LinesReachTheFileWithoutAFlush) {
  TempDir dir;
  const fs::path file = dir.path / "ConsoleOut.txt";
  cConsoleLog log(file);
  constexpr int kThreads = 3, kLines = 6000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&log, t] {
      for (int i = 0; i < kLines; ++i) {
        log.writeLine(L"t" + std::to_wstring(t) + L" " + std::to_wstring(i));
        if (i % 500 == 0) log.flushWhenDue();
      }
    });
  for (std::thread& th : threads) th.join();
  log.writeLine(L"after the last step");
  std::this_thread::sleep_for(cConsoleLog::kWriteAfter);
  log.flushWhenDue();
  const std::vector<std::wstring> lines = lineTexts(fileText(file));
  ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines + 1)) << "every line, without a flush";
  EXPECT_EQ(lines.back(), L"after the last step");
  std::vector<int> next(kThreads, 0);
  for (size_t k = 0; k + 1 < lines.size(); ++k) {
    const std::wstring& line = lines[k];
    ASSERT_GE(line.size(), 3u);
    const int t = line[1] - L'0';
    ASSERT_TRUE(t >= 0 && t < kThreads) << k;
    EXPECT_EQ(line.substr(3), std::to_wstring(next[t])) << "thread " << t;
    ++next[t];
  }
}

// The process-wide log holds its lock across a fork: a child forked while another thread logs
// and writes takes its own lines to the file and ends; no line is written twice.
TEST(LogThreads, ForkWhileAnotherThreadLogs) {
#if defined(__SANITIZE_THREAD__)
  // ThreadSanitizer ends a child of a threaded process that starts a thread; the other builds
  // run this test.
  GTEST_SKIP() << "fork of a threaded process under ThreadSanitizer";
#endif
  TempDir dir;
  const fs::path file = dir.path / "ConsoleOut.txt";
  consoleLog().reopenAt(file, false);
  // The other thread logs in rounds, one a fork: a round starts when the test asks for it and
  // ends when its fork is made, or at kRoundLines lines. So every fork falls while it logs, and
  // however long a child takes, the log stays far below its rotation by size (the test reads
  // the current file only): eight rounds are at most about 12 MB.
  constexpr int kForks = 8;
  constexpr int kRoundLines = 20000;
  std::atomic<int> asked{-1}, logging{-1}, forked{-1};
  std::atomic<bool> stop{false};
  std::thread logger([&] {
    int i = 0;
    for (int round = 0; round < kForks; ++round) {
      while (asked.load() < round) {
        if (stop.load()) return;
        std::this_thread::yield();
      }
      for (int n = 0; n < kRoundLines && forked.load() < round; ++n, ++i) {
        logLine(L"parent %i", i);
        if (i % 97 == 0) consoleLog().flushWhenDue();
        if (n == 100 || n + 1 == kRoundLines) logging.store(round);
      }
    }
  });
  struct Joined {
    std::atomic<bool>& stop;
    std::thread& thread;
    ~Joined() {
      stop = true;
      if (thread.joinable()) thread.join();
    }
  } joined{stop, logger};
  for (int k = 0; k < kForks; ++k) {
    asked = k;
    while (logging.load() < k) std::this_thread::yield();
    const pid_t child = ::fork();
    if (child != 0) forked = k;
    ASSERT_GE(child, 0);
    if (child == 0) {
      logLine(L"child %i", k);
      consoleLog().flushWhenDue();
      logLine(L"child %i done", k);
      consoleLog().flush();
      ::_exit(0);
    }
    int status = 0;
    pid_t done = 0;
    for (int tries = 0; tries < 2000 && done == 0; ++tries) {
      done = ::waitpid(child, &status, WNOHANG);
      if (done == 0) std::this_thread::sleep_for(5ms);
    }
    if (done == 0) {
      ::kill(child, SIGKILL);
      ::waitpid(child, &status, 0);
      FAIL() << "the child of fork " << k << " hung";
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  logger.join();
  consoleLog().flush();
  const std::vector<std::wstring> lines = lineTexts(fileText(file));
  int parent = 0;
  std::vector<int> children(kForks, 0);
  for (const std::wstring& line : lines) {
    if (line.rfind(L"parent ", 0) == 0) {
      EXPECT_EQ(line, L"parent " + std::to_wstring(parent)) << "in order and once";
      ++parent;
    } else if (line.rfind(L"child ", 0) == 0) {
      const int k = std::stoi(line.substr(6));
      ASSERT_TRUE(k >= 0 && k < kForks);
      ++children[k];
    }
  }
  EXPECT_GT(parent, 0);
  for (int k = 0; k < kForks; ++k) EXPECT_EQ(children[k], 2) << "child " << k;
}

// The log's lock counts the threads waiting for it, as every line's prefix shows: the holder sees
// each waiting thread, and a thread that has taken the lock no longer counts itself.
TEST(LogThreads, TheLogsLockCountsItsWaitingThreads) {
  cCountingLock lock;
  lock.lock();
  EXPECT_EQ(lock.waiting(), 0);
  std::atomic<int> inside{0}, seenByFirst{-1};
  std::vector<std::thread> threads;
  for (int t = 0; t < 2; ++t)
    threads.emplace_back([&] {
      lock.lock();
      int expected = -1;
      seenByFirst.compare_exchange_strong(expected, lock.waiting());
      ++inside;
      lock.unlock();
    });
  while (lock.waiting() < 2) std::this_thread::yield();
  EXPECT_EQ(lock.waiting(), 2);
  EXPECT_FALSE(lock.try_lock());
  lock.unlock();
  for (std::thread& th : threads) th.join();
  EXPECT_EQ(inside.load(), 2);
  EXPECT_EQ(seenByFirst.load(), 1) << "the first in sees the other still waiting";
  EXPECT_EQ(lock.waiting(), 0);
  EXPECT_TRUE(lock.try_lock());
  lock.unlock();
}
