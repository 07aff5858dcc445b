#include "base/threads.h"

#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "base/log.h"
#include "platform/image.h"

namespace vh {

namespace {
// About a tenth of a processor shared with a busy playing thread: this many steps of nice behind
// the playing thread, whatever nice the process was started with.
constexpr int kBackgroundNiceStep = 10;
constexpr int kWeakestNice = 19;

// The nice of the process's first thread, the playing thread: a thread started by a background
// thread inherits the background's nice, which must not add up.
int backgroundNice() {
  errno = 0;
  const int playing = ::getpriority(PRIO_PROCESS, static_cast<id_t>(::getpid()));
  return std::min(kWeakestNice, (errno == 0 ? playing : 0) + kBackgroundNiceStep);
}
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
  (void)::setpriority(PRIO_PROCESS, static_cast<id_t>(currentThreadId()), backgroundNice());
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
                  (kBestEffort << kClassShift) | ((backgroundNice() + 20) / 5));
}

struct cBackgroundWorker::sShared {
  std::mutex lock;
  std::condition_variable wake;
  std::deque<std::function<void()>> jobs;
  bool ending = false;
  std::thread thread;
  pid_t owner = ::getpid();  // a forked child has the object, not the thread
  std::once_flag joined;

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

  // Runs the jobs left, then ends and joins the thread; once, whoever asks first.
  void end() {
    {
      std::lock_guard<std::mutex> l(lock);
      ending = true;
    }
    wake.notify_one();
    // A job that ends the process (its fatal path) cannot wait for its own thread.
    if (thread.get_id() == std::this_thread::get_id()) return;
    std::call_once(joined, [this] { thread.join(); });
  }
};

namespace {
// Every worker's thread of this process, for endBackgroundThreads. Never destroyed: a static
// object's destructor may still hand a job over, and is then told no thread can be had.
struct sLiveThreads {
  std::mutex lock;
  std::vector<std::shared_ptr<cBackgroundWorker::sShared>> threads;
  bool ended = false;
};
sLiveThreads& liveThreads() {
  static auto* const live = new sLiveThreads();
  return *live;
}

void forget(const std::shared_ptr<cBackgroundWorker::sShared>& shared) {
  sLiveThreads& live = liveThreads();
  std::lock_guard<std::mutex> l(live.lock);
  std::erase(live.threads, shared);
}

// The workers a forked child inherits without their threads: their locks and waits are as the
// parent's thread left them, so they are never touched again, nor ended. Kept reachable.
void abandon(std::shared_ptr<cBackgroundWorker::sShared> shared) {
  static auto* const abandoned = new std::vector<std::shared_ptr<cBackgroundWorker::sShared>>();
  abandoned->push_back(std::move(shared));
}
}  // namespace

void endBackgroundThreads() {
  plat::endPictureThreads();  // the exit waits for no decoder: those decoding are killed
  std::vector<std::shared_ptr<cBackgroundWorker::sShared>> ending;
  {
    sLiveThreads& live = liveThreads();
    std::lock_guard<std::mutex> l(live.lock);
    live.ended = true;
    ending.swap(live.threads);
  }
  for (const auto& shared : ending)
    if (shared->owner == ::getpid()) shared->end();
}

cBackgroundWorker::cBackgroundWorker(eBackground how) : how_(how) {}

cBackgroundWorker::~cBackgroundWorker() {
  if (!shared_) return;
  if (shared_->owner != ::getpid()) {
    abandon(std::move(shared_));
    return;
  }
  shared_->end();
  forget(shared_);
}

bool cBackgroundWorker::post(std::function<void()>& job) {
  std::lock_guard<std::mutex> held(lock_);
  if (shared_ && shared_->owner != ::getpid()) abandon(std::move(shared_));
  if (!shared_) {
    auto made = std::make_shared<sShared>();
    sLiveThreads& live = liveThreads();
    std::lock_guard<std::mutex> l(live.lock);
    if (live.ended) return false;
    try {
      made->thread = std::thread([s = made.get(), how = how_] { s->run(how); });
    } catch (const std::system_error&) {
      return false;
    }
    live.threads.push_back(made);
    shared_ = std::move(made);
  }
  {
    std::lock_guard<std::mutex> l(shared_->lock);
    if (shared_->ending) return false;  // the threads' end came first: the caller runs the job
    shared_->jobs.push_back(std::move(job));
  }
  // A thread in the background woken takes the processor from nobody.
  shared_->wake.notify_one();
  return true;
}

}  // namespace vh
