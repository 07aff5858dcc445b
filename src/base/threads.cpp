#include "base/threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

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

void runThisThreadWhenIdle() {
  // Where the system refuses the idle class, the background's.
  runThisThreadInBackground();
  const sched_param none{};
  if (::sched_setscheduler(0, SCHED_IDLE, &none) != 0) return;
  // An idle thread's disk requests would otherwise wait behind every other program's: they keep
  // the best-effort class, at the level of the background's nice.
  constexpr int kWhoThread = 1, kBestEffort = 2, kClassShift = 13;
  (void)::syscall(SYS_ioprio_set, kWhoThread, static_cast<int>(currentThreadId()),
                  (kBestEffort << kClassShift) | ((kBackgroundNice + 20) / 5));
}

struct cBackgroundWorker::sShared {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool ending = false;
  std::thread thread;

  void run(eBackground how) {
    if (how == eBackground::WhenIdle)
      runThisThreadWhenIdle();
    else
      runThisThreadInBackground();
    std::unique_lock<std::mutex> l(lock);
    for (;;) {
      wake.wait(l, [this] { return ending || !jobs.empty(); });
      if (jobs.empty()) return;
      std::function<void()> job = std::move(jobs.front());
      jobs.pop_front();
      l.unlock();
      job();
      job = nullptr;  // what the job holds goes with it, outside the lock
      l.lock();
    }
  }
};

namespace {
// The workers a forked child inherits without their threads: their locks and waits are as the
// parent's thread left them, so they are never touched again, nor ended. Kept reachable.
void abandon(std::unique_ptr<cBackgroundWorker::sShared> shared) {
  static auto* const abandoned = new std::vector<std::unique_ptr<cBackgroundWorker::sShared>>();
  abandoned->push_back(std::move(shared));
}
}  // namespace

cBackgroundWorker::cBackgroundWorker(eBackground how) : how_(how) {}

cBackgroundWorker::~cBackgroundWorker() {
  if (!shared_) return;
  if (owner_ != ::getpid()) {
    abandon(std::move(shared_));
    return;
  }
  {
    std::lock_guard<std::mutex> l(shared_->lock);
    shared_->ending = true;
  }
  shared_->wake.notify_one();
  shared_->thread.join();
}

bool cBackgroundWorker::post(std::function<void()>& job) {
  std::lock_guard<std::mutex> held(lock_);
  if (shared_ && owner_ != ::getpid()) abandon(std::move(shared_));
  if (!shared_) {
    auto made = std::make_unique<sShared>();
    try {
      made->thread = std::thread([s = made.get(), how = how_] { s->run(how); });
    } catch (const std::system_error&) {
      return false;
    }
    shared_ = std::move(made);
    owner_ = ::getpid();
  }
  {
    std::lock_guard<std::mutex> l(shared_->lock);
    shared_->jobs.push_back(std::move(job));
  }
  // A thread in the background woken takes the processor from nobody.
  shared_->wake.notify_one();
  return true;
}

}  // namespace vh
