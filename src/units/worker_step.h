#pragma once
// One step of the computer's work on the worker: the unit rules change shared game state under
// the application lock (when the program has one) and never hold it while they sleep or wait.
#include "base/locks.h"

namespace vh {

class cWorkerStep {
 public:
  cWorkerStep() : held_(appLockExists()) {
    if (held_) enterAppLock(nullptr, 0);
  }
  ~cWorkerStep() {
    if (held_) leaveAppLock(nullptr, 0);
  }
  cWorkerStep(const cWorkerStep&) = delete;
  cWorkerStep& operator=(const cWorkerStep&) = delete;

 private:
  bool held_;
};

}  // namespace vh
