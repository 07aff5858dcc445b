#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <mutex>

namespace vh {

// The processors this process may run on (its affinity), at least 1: what threads working side
// by side can use, which may be fewer than the machine has.
unsigned usableProcessors();

// The calling thread yields the processor to the process's other threads: for work in the
// background the playing thread must not wait behind (a save's disk steps, freeing a log's
// pages). Its nice is the playing thread's plus a step (at most the weakest), so that it stays
// behind the playing thread however nice the process was started; it counts within the process's
// own share of the machine, so other programs do not starve it.
void runThisThreadInBackground();
// Further back: the calling thread runs only while no other thread of the process can (the
// playing thread waits or sleeps between frames), for work that may wait longest and that nothing
// waits for. Its disk requests keep the background's priority.
void runThisThreadWhenIdle();

enum class eBackground { Batch, WhenIdle };

// A thread of its own that runs the jobs handed to it one after another, in the background (as
// how says). It is made with the first job and sleeps between jobs: a thread made for each job
// would start at the priority of the thread that made it, and a new thread takes the processor
// from its maker before it can yield. A forked child, which has no such thread, makes its own.
class cBackgroundWorker {
 public:
  explicit cBackgroundWorker(eBackground how = eBackground::Batch);
  ~cBackgroundWorker();  // the jobs handed over are run before the thread ends
  cBackgroundWorker(const cBackgroundWorker&) = delete;
  cBackgroundWorker& operator=(const cBackgroundWorker&) = delete;

  // Hands the job over; false, the job left untaken, when no thread can be had (none can after
  // endBackgroundThreads).
  bool post(std::function<void()>& job);

  struct sShared;

 private:
  std::mutex lock_;  // jobs may be handed over from several threads
  std::shared_ptr<sShared> shared_;
  eBackground how_;
};

// Ends every worker's thread, each after the jobs handed to it, and the platform's picture
// threads: the last work of the playing thread before the process exits (the game's, vhtool's,
// the tests' and the benchmarks' ends), so that no thread outlives main, whoever owns its worker. A job
// handed over afterwards is left to its caller (post returns false).
void endBackgroundThreads();

}  // namespace vh
