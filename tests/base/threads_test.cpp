// Threads in the background give the processor up to the playing thread, and work split over
// threads counts only the processors the process may use.
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>

#include <thread>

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
