#pragma once
// The worker thread: it plays the computer countries' turns, runs the end of every impulse and
// hands the game back to the main thread when a human country's turn begins. The two threads
// meet only through the game state, the flags below, the dialog stack and the application
// lock. Stopping is cooperative: every wait of the worker watches the stop flag, and stopping
// joins the thread.

namespace vh {

// Starts the worker of a freshly loaded game. Returns 0.
int startAiThread();
// Stops the worker and joins it. Returns 0 when it ended within the grace period, 1 when it
// took longer (it is still joined, never killed). On the worker itself it only asks it to stop.
int stopAiThread();
// The thread procedure.
int TheadAIProc();
// The seed of the next worker's random generator (1, as every new thread starts, unless set):
// self-play runs choose theirs.
void setWorkerSeed(unsigned seed);
// Where the last worker's generator stopped: a run that restarts the worker continues its draws
// with setWorkerSeed(lastWorkerRandomState()).
unsigned lastWorkerRandomState();
// Self-play: the worker hands the game back (state 7) at the end of every impulse, the next
// impulse's first country already chosen; state 9 lets it play on.
void setWorkerHandsBackEveryImpulse(bool on);

// The end-of-turn event check, requested by the main thread and served by the worker.
void requestEndOfTurnCheck();
bool endOfTurnCheckRequested();

// The worker's thread id from its first computer turns on; 0 before and after.
int workerThreadId();
bool onWorkerThread();
bool workerRunning();

}  // namespace vh
