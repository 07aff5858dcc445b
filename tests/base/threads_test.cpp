// Threads in the background give the processor up to the playing thread, and work split over
// threads counts only the processors the process may use.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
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
  EXPECT_GT(background.nice, before.nice);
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
