#include "base/threads.h"

#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

#include "base/log.h"

namespace vh {

namespace {
// About a tenth of a processor shared with a busy playing thread.
constexpr int kBackgroundNice = 10;
}  // namespace

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0)
    return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
  return std::max(1u, std::thread::hardware_concurrency());
}

void runThisThreadInBackground() {
  // Batch: its wake-ups do not preempt the playing thread. Linux keeps a nice for each thread.
  const sched_param none{};
  (void)::sched_setscheduler(0, SCHED_BATCH, &none);
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), kBackgroundNice);
}

}  // namespace vh
