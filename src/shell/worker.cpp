#include "shell/worker.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "ai/country_ai.h"
#include "base/change_signal.h"
#include "base/fatal.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "game/gra.h"
#include "shell/dialog_stack.h"
#include "world/temp.h"

namespace vh {

namespace {

// The traces name the worker's source as the system's log names it, misspelling and all.
constexpr const char* kTrace = "theads.cpp";

std::atomic<bool> g_stop{false};     // the run flag, inverted: the worker's waits watch it
std::atomic<bool> g_running{false};  // from the start until the procedure returns
std::atomic<int> g_workerId{0};
std::atomic<bool> g_endTurnRequest{false};
std::atomic<bool> g_go{false};  // the creation has been logged
std::mutex g_handleLock;        // guards g_thread between start and stop
std::thread g_thread;
std::atomic<std::thread::id> g_workerStdId{};
std::atomic<unsigned> g_seed{1};
std::atomic<unsigned> g_lastState{1};
std::atomic<bool> g_everyImpulse{false};  // hand the game back after each impulse (self-play)  // the
                                          // generator state the last worker stopped at

// One step of the worker's work under the application lock, untraced.
struct Step {
  Step() { enterAppLock(nullptr, 0); }
  Step(const Step&) = delete;
  Step& operator=(const Step&) = delete;
  ~Step() { leaveAppLock(nullptr, 0); }
};

bool stopping() { return g_stop.load(); }

// Every country closes its turn here; false when the worker must stop.
bool waitWhileComputerMoveAnimates(cGra* game) {
  for (;;) {
    const uint64_t seen = changeSignalCount();
    if (game->getGameState() != GS_COMPUTER_MOVING) return true;
    if (!sleepUntilChange(seen, 25)) return false;
  }
}

// The computer's turns from the current country up to the next human one. False when the
// worker must stop.
bool playComputerTurns(cGra* game) {
  cTemp& temp = game->temp;
  cCountry* country = temp.currentCountry;
  while (country) {
    if (stopping()) return false;
    if (country->politicalStrength != -1 && country->isActive) {
      // The loader gives every country its computer player; a list that lacks one skips the turn.
      if (iCountryPlayer* ai = game->aiPlayerOf(country->id))
        ai->playTurn();
      else
        logLine(L"No computer player for country %i; its turn is skipped", country->id);
    } else {
      logLine(stringBase().getText("dummy_country,_ending_sequence"));
    }
    if (!waitWhileComputerMoveAnimates(game)) return false;
    // A turn cut short by the stop is not closed: the game is being left, not played on.
    if (stopping()) return false;
    {
      Step step;
      country->finishedTurn = true;
      cCountry* next = temp.determineCurrentCountry(game->countries);
      if (next) temp.startTurnOf(next);
      country = next;
    }
    if (!country) {
      // The impulse is over.
      cCountry* first;
      {
        Step step;
        for (auto& c : game->countries) c->finishedTurn = false;
        first = temp.determineCurrentCountry(game->countries);
        temp.startTurnOf(first);
      }
      game->setGameState(GS_BETWEEN_TURNS);
      game->endImpulse(true);  // takes the application lock per phase itself
      if (stopping()) return false;
      {
        Step step;
        // A country that surrendered or was annexed at the end of the impulse is skipped.
        if (first && !first->isActive) temp.startTurnOf(temp.determineCurrentCountry(game->countries));
        logLine(L"Updatuje minimape po koncu impulsu");
        if (gMinimapPanel) gMinimapPanel->refreshDate();
      }
      // Self-play looks at the game between impulses; it sets state 9 again to go on.
      if (g_everyImpulse.load() && !game->gameOver) return true;
      game->setGameState(GS_COMPUTER_TURNS);
      while (game->getGameState() == GS_BETWEEN_TURNS) {
        if (game->gameOver) return true;
        if (!sleepTraced(200, kTrace, 112)) return false;
      }
      country = temp.currentCountry;
    }
    if (game->gameOver) return true;
    if (country && country->isHumanControlled()) return true;
  }
  return true;
}

// The game goes to the human player (also when it is over).
void handOverToHuman(cGra* game) {
  cTemp& temp = game->temp;
  logLine(L"==== AI THREAD FINISHED =====");
  logLine(L"rekalkuluje fog of war");
  cCountry* current;
  {
    Step step;
    temp.resetMap(true);
    current = temp.currentCountry;
    if (current) current->recalculateUnitsVisibility();
    temp.lastPlayerCountry = current;
  }
  if (current && current->specialFlags == 1) {
    game->checkEvents();
  } else {
    {
      Step step;
      temp.centerOnCapital(true);
    }
    if (current && current->isHumanControlled()) {
      enterAppLock(kTrace, 157);
      game->setUnitsButtonVisible(game->hasReadyReserveUnits(current->id));
      // Beneath what is open: a loaded game's chat message, read first.
      cDialogStack::push(new cDialogNowejTury(current->id), cDialogStack::kBottom);
      leaveAppLock(kTrace, 162);
    }
  }
  // The human turn begins in one step with its selection and panels, so the main thread never
  // sees state 7 with the computer's panels still up. The panels' steps are the ones of a turn
  // handed over on the main thread.
  Step step;
  temp.resetSelection();
  game->enterHumanTurnState();
}

// The fatal path may run on either thread.
void fatalStopWorker() {
  if (onWorkerThread())
    g_stop.store(true);
  else
    stopAiThread();
}

}  // namespace

int TheadAIProc() {
  setThreadStopFlag(&g_stop);
  seedRandom(g_seed.load());
  while (!stopping()) {
    // Read before the state: a change made after the look below ends the wait at once.
    const uint64_t seen = changeSignalCount();
    cGra* game = gGame();
    if (!game) {
      sleepTraced(100, kTrace, 52);
      continue;
    }
    if (game->getGameState() == GS_COMPUTER_TURNS) {
      logLine(L"==== STARTING AI THREAD =====");
      g_workerId.store(currentThreadId());
      if (!playComputerTurns(game)) break;
      handOverToHuman(game);
      continue;
    }
    if (g_endTurnRequest.load()) {
      game->checkEvents();
      g_endTurnRequest.store(false);
    }
    // Woken by the state change (a human end of turn) or the end-of-turn request; the bound
    // only covers a state set quietly.
    sleepUntilChange(seen, 100);
  }
  g_workerId.store(0);
  g_lastState.store(randomState());
  setThreadStopFlag(nullptr);
  return 0;
}

int startAiThread() {
  std::lock_guard<std::mutex> guard(g_handleLock);
  if (g_thread.joinable()) return 0;  // one worker per game
  g_stop.store(false);
  g_running.store(true);
  std::atomic<int> newId{0};
  g_go.store(false);
  g_thread = std::thread([&newId] {
    g_workerStdId.store(std::this_thread::get_id());
    newId.store(currentThreadId());
    // The creation is logged before the worker's first line.
    while (!g_go.load()) std::this_thread::yield();
    TheadAIProc();
    g_running.store(false);
  });
  while (newId.load() == 0) std::this_thread::yield();
  setFatalStopWorkerHook(&fatalStopWorker);
  logLine(L"CreateThread: %s [%d]\n", L"TheadAIProc", newId.load());
  g_go.store(true);
  return 0;
}

int stopAiThread() {
  if (onWorkerThread()) {
    g_stop.store(true);
    return 0;
  }
  std::lock_guard<std::mutex> guard(g_handleLock);
  if (!g_thread.joinable()) return 0;
  g_stop.store(true);
  // The worker may be waiting for the application lock: let it in while we wait.
  AppLockReleaseForWait release;
  sleepTraced(200, kTrace, 30);
  int result = 0;
  auto start = std::chrono::steady_clock::now();
  while (g_running.load()) {
    if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(5000)) {
      logLine(L"Worker thread still busy after 5000 ms; waiting for it to stop");
      result = 1;
      break;
    }
    sleepTraced(50, kTrace, 36);
  }
  g_thread.join();
  g_workerStdId.store(std::thread::id{});
  return result;
}

void setWorkerSeed(unsigned seed) { g_seed.store(seed); }
unsigned lastWorkerRandomState() { return g_lastState.load(); }
void setWorkerHandsBackEveryImpulse(bool on) { g_everyImpulse.store(on); }
void requestEndOfTurnCheck() {
  g_endTurnRequest.store(true);
  signalChange();
}
bool endOfTurnCheckRequested() { return g_endTurnRequest.load(); }
int workerThreadId() { return g_workerId.load(); }
bool onWorkerThread() { return g_workerStdId.load() == std::this_thread::get_id(); }
bool workerRunning() { return g_running.load(); }

}  // namespace vh
