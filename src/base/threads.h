#pragma once

namespace vh {

// The processors this process may run on (its affinity), at least 1: what threads working side
// by side can use, which may be fewer than the machine has.
unsigned usableProcessors();

// The calling thread yields the processor to the process's other threads: for work in the
// background the playing thread must not wait behind (a save's disk steps, freeing a log's
// pages). Its nice counts within the process's own share of the machine, so other programs do not
// starve it.
void runThisThreadInBackground();

}  // namespace vh
