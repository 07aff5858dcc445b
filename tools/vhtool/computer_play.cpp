// The computer playing every country of a game headless, through the game's own worker thread and
// turn code, as selfplay, soak and impulses play it. The calling thread stands in for the main
// thread: it finishes each handed-over move at once and closes any dialog.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "ai/country_ai.h"
#include "base/locks.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "shell/dialog_stack.h"
#include "shell/worker.h"
#include "vhtool.h"

namespace vhtool {

namespace fs = std::filesystem;

namespace {

// Plays the game until the worker hands it back (the end of an impulse, or of the game). This
// thread acts as the main thread: under the application lock it completes each computer move and
// closes any dialog. False when the worker did not finish in time.
bool playUntilHandedBack(vh::cGra& game) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  uint32_t clock = 1;
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    {
      vh::AppLockGuard lock(nullptr, 0);
      const int state = game.getGameState();
      if (state == vh::GS_COMPUTER_MOVING) {
        while (game.getGameState() == vh::GS_COMPUTER_MOVING && game.paceUnitMovement(clock += 1000)) {
        }
        continue;
      }
      if (vh::cDialogStack::top()) vh::cDialogStack::closeTop(1);
      done = state == vh::GS_HUMAN_TURN || !vh::workerRunning();
    }
    if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return done;
}

}  // namespace

void prepareComputerPlay() {
  vh::createAppLock();
  for (auto& d : vh::settings().delays) d.store(0.0f);
  vh::aiBattlePauseMs() = 0;
}

std::unique_ptr<vh::cGra> loadComputerPlayed(const fs::path& folder, bool saved, std::string& error) {
  vh::sLoadRequest request;
  request.folderFormat = folderFormatOf(folder);
  request.mode = saved ? vh::LM_SAVED_GAME : vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    error = vh::toUtf8(r.message);
    return nullptr;
  }
  vh::setGame(game.get());
  game->computerOnly = true;
  game->countryAIs.clear();
  for (vh::cCountry* c : vh::pointers(game->countries)) {
    c->humanControlled = false;
    game->countryAIs.push_back(std::make_unique<vh::cCountryAI>(c->id));
  }
  if (saved)
    game->startLoadedGame();
  else
    game->startGame();
  return game;
}

void startComputerPlay(unsigned seed) {
  vh::setWorkerSeed(seed);
  vh::setWorkerHandsBackEveryImpulse(true);
  vh::startAiThread();
}

bool playComputerImpulse(vh::cGra& game) {
  {
    // Only a game handed back is sent on: state 9 set over a move's state 10 would end the move's
    // animation before it ran.
    vh::AppLockGuard lock(nullptr, 0);
    if (game.getGameState() == vh::GS_HUMAN_TURN) game.setGameState(vh::GS_COMPUTER_TURNS);
  }
  return playUntilHandedBack(game);
}

void stopComputerPlay() {
  vh::stopAiThread();
  vh::setWorkerHandsBackEveryImpulse(false);
}

std::vector<sComputerTurn> computerTurnsOf(const vh::cGra& game, int turn) {
  std::vector<sComputerTurn> out;
  for (const vh::cCountry* c : vh::pointers(game.countries)) {
    const auto* ai = dynamic_cast<const vh::cCountryAI*>(game.aiPlayerOf(c->id));
    if (!ai) continue;
    for (const vh::sAITurnRecord& r : ai->history())
      if (r.turn == turn) out.push_back({c, &r});
  }
  return out;
}

}  // namespace vhtool
