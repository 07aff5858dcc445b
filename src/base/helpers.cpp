#include "base/helpers.h"

#include "base/change_signal.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/threads.h"

namespace vh {

int addSaturated(int a, int64_t b) {
  // b held to half the 64-bit range first, so that the sum itself cannot overflow.
  const int64_t sum = static_cast<int64_t>(a) + std::clamp<int64_t>(b, INT64_MIN / 2, INT64_MAX / 2);
  return static_cast<int>(std::clamp<int64_t>(sum, INT_MIN, INT_MAX));
}

int truncateSaturated(double x) {
  if (std::isnan(x)) return 0;
  return static_cast<int>(
      std::trunc(std::clamp(x, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX))));
}

namespace {
std::function<bool()>& stretchThreadFault() {
  static std::function<bool()> hook;
  return hook;
}
}  // namespace

void setStretchThreadFaultHook(std::function<bool()> hook) { stretchThreadFault() = std::move(hook); }

std::string inStretches(size_t count, const std::function<std::string(size_t from, size_t to)>& part) {
  // Below a few hundred items a thread costs more than it saves; past four the joins do.
  constexpr size_t kLeastPerStretch = 256, kMostStretches = 4;
  const size_t stretches =
      std::min({count / kLeastPerStretch, kMostStretches, static_cast<size_t>(usableProcessors())});
  if (stretches < 2) return part(0, count);
  const auto bound = [&](size_t k) { return count * k / stretches; };
  std::vector<std::future<std::string>> others;
  size_t started = 1;
  try {
    for (; started < stretches; ++started) {
      if (stretchThreadFault() && stretchThreadFault()())
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      others.push_back(std::async(std::launch::async, part, bound(started), bound(started + 1)));
    }
  } catch (const std::system_error&) {
    // No thread to be had: the stretches left are made here, after those already started.
  }
  std::string text = part(0, bound(1));
  for (auto& other : others) text += other.get();
  for (size_t k = started; k < stretches; ++k) text += part(bound(k), bound(k + 1));
  return text;
}

namespace {
thread_local const std::atomic<bool>* t_stopFlag = nullptr;
}

void setThreadStopFlag(const std::atomic<bool>* flag) { t_stopFlag = flag; }
bool threadStopRequested() { return t_stopFlag && t_stopFlag->load(); }

bool sleepTraced(int milliseconds, const char* file, int line) {
  if (milliseconds > 11000)
    logLine(
        L"Oj chyba b\x00C4\x2122"
        L"dzie zwis");
  if (milliseconds <= 0) return !threadStopRequested();
  if (!t_stopFlag) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    return true;
  }
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
  while (std::chrono::steady_clock::now() < end) {
    if (t_stopFlag->load()) return false;
    auto left = end - std::chrono::steady_clock::now();
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(left, std::chrono::milliseconds(10)));
  }
  return !t_stopFlag->load();
}

namespace {
std::mutex g_changeLock;
std::condition_variable g_changed;
std::atomic<uint64_t> g_changes{0};
}  // namespace

uint64_t changeSignalCount() { return g_changes.load(); }

void signalChange() {
  {
    std::lock_guard<std::mutex> guard(g_changeLock);
    g_changes.fetch_add(1);
  }
  g_changed.notify_all();
}

bool sleepUntilChange(uint64_t seen, int milliseconds) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(milliseconds, 0));
  std::unique_lock<std::mutex> guard(g_changeLock);
  while (g_changes.load() == seen) {
    if (threadStopRequested()) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= end) break;
    // Slices of 10 ms at most, so the stop flag is seen as in sleepTraced.
    g_changed.wait_for(
        guard, std::min<std::chrono::steady_clock::duration>(end - now, std::chrono::milliseconds(10)));
  }
  return !threadStopRequested();
}

bool fileExists(std::wstring_view path) {
  fs::path real = resolvePath(path);
  // A folder opens for reading here, unlike on the game's home platform: it is no file. Nor is a
  // FIFO, whose opening would wait for a writer for good (a save folder is outside input).
  std::error_code ec;
  if (!fs::is_regular_file(real, ec)) return false;
  return ::access(real.c_str(), R_OK) == 0;
}

}  // namespace vh
