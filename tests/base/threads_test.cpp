// Threads in the background give the processor up to the playing thread, and work split over
// threads counts only the processors the process may use.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>
#include <vector>

#include "base/log.h"
#include "base/threads.h"

using namespace vh;

namespace {
struct sPriority {
  int nice = 0;
  int policy = -1;
};

// The threads of this process now.
int threadsOfThisProcess() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

sPriority priorityOfThisThread() {
  return {::getpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId())), ::sched_getscheduler(0)};
}
}  // namespace

TEST(BackgroundThread, OnlyTheCallingThreadYields) {
  const sPriority before = priorityOfThisThread();
  sPriority background;
  std::thread([&] {
    runThisThreadInBackground();
    background = priorityOfThisThread();
  }).join();
  EXPECT_EQ(background.policy, SCHED_BATCH);
  // Behind the playing thread by its step, under any nice the process was started with (the
  // weakest nice, 19, goes no further).
  EXPECT_EQ(background.nice, std::min(19, before.nice + 10));
  const sPriority after = priorityOfThisThread();
  EXPECT_EQ(after.nice, before.nice);
  EXPECT_EQ(after.policy, before.policy);
}

TEST(BackgroundThread, UsableProcessorsFollowTheAffinity) {
  cpu_set_t mine;
  CPU_ZERO(&mine);
  ASSERT_EQ(::sched_getaffinity(0, sizeof mine, &mine), 0);
  EXPECT_EQ(usableProcessors(), static_cast<unsigned>(CPU_COUNT(&mine)));
  int first = 0;
  while (!CPU_ISSET(first, &mine)) ++first;
  unsigned onOne = 0;
  std::thread([&] {
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    if (::sched_setaffinity(0, sizeof one, &one) == 0) onOne = usableProcessors();
  }).join();
  EXPECT_EQ(onOne, 1u);
}

// The jobs run in the order given, on one thread other than the poster's, in the background; the
// worker's end runs those left; a forked child, without the parent's thread, gets its own.
TEST(BackgroundThread, AWorkerRunsItsJobsInTurnAndInTheBackground) {
  std::vector<int> order;
  std::thread::id poster = std::this_thread::get_id(), first, second;
  sPriority inJob;
  {
    cBackgroundWorker worker(eBackground::WhenIdle);
    for (int i = 0; i < 3; ++i) {
      std::function<void()> job = [&, i] {
        if (i == 0) first = std::this_thread::get_id();
        if (i == 2) second = std::this_thread::get_id();
        if (i == 1) inJob = priorityOfThisThread();
        order.push_back(i);
      };
      ASSERT_TRUE(worker.post(job));
    }
    std::promise<void> ran;
    std::function<void()> wait = [&] { ran.set_value(); };
    ASSERT_TRUE(worker.post(wait));
    ran.get_future().wait();
    std::function<void()> last = [&] { order.push_back(3); };
    ASSERT_TRUE(worker.post(last));
  }
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_NE(first, poster);
  EXPECT_EQ(first, second);
  EXPECT_EQ(inJob.policy, SCHED_IDLE);

  cBackgroundWorker shared;
  std::promise<void> started;
  std::function<void()> once = [&] { started.set_value(); };
  ASSERT_TRUE(shared.post(once));
  started.get_future().wait();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::atomic<int> ran = 0;
    std::function<void()> job = [&] { ran = 1; };
    if (!shared.post(job)) std::_Exit(2);
    for (int i = 0; i < 500 && !ran; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    std::_Exit(ran ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// The process's end ends every worker's thread after the jobs handed to it, a worker that a static
// object owns too; a job handed over afterwards is left to its caller. In a child of its own,
// since the end is for good.
TEST(BackgroundThread, EveryWorkersThreadEndsBeforeTheProcessExits) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    static cBackgroundWorker kept(eBackground::WhenIdle);  // outlives main, as the log's does
    cBackgroundWorker local;
    std::atomic<int> ran = 0;
    std::function<void()> slow = [&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      ++ran;
    };
    std::function<void()> quick = [&] { ++ran; };
    std::function<void()> other = [&] { ++ran; };
    if (!kept.post(slow) || !kept.post(quick) || !local.post(other)) std::_Exit(2);
    endBackgroundThreads();
    if (ran != 3) std::_Exit(3);
    if (threadsOfThisProcess() != 1) std::_Exit(4);
    std::function<void()> late = [&] { ++ran; };
    if (kept.post(late) || local.post(late) || ran != 3) std::_Exit(5);
    std::_Exit(0);
  }
  int status = -1;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}
