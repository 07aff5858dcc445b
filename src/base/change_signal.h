#pragma once
// The worker's waits on the main thread (a move's animation): every end of a move's animation is
// signalled, so such a wait ends as soon as the state moves rather than at its next poll. Read
// the count before looking at the state, then wait with it: a change in between is not missed.
#include <cstdint>

namespace vh {

uint64_t changeSignalCount();
void signalChange();
// Sleeps up to the milliseconds or until a change after `seen`, watching the thread's stop flag
// as sleepTraced does; false when the thread was told to stop.
bool sleepUntilChange(uint64_t seen, int milliseconds);

}  // namespace vh
