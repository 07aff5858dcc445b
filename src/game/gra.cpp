#include "game/gra.h"

#include <atomic>

#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "gui/control.h"
#include "gui/hint_box.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vh {

namespace {
std::atomic<cGra*> g_game{nullptr};
}

cGra* gGame() { return g_game.load(); }
void setGame(cGra* game) {
  g_game.store(game);
  setModel(game);
}

cGra::cGra(eLoadMode mode) : loadMode_(mode) { setHost(this); }

cGra::~cGra() {
  logLine(L"----- Ending game ----");
  setGameState(GS_ENDING);
  if (auto stop = gameHooks().stopWorker) stop();
  aiPlayers.clear();
  tutorial.reset();
  releaseModel();
  // The hint box may show one of this game's objects, and the registry names its controls.
  hintBox().setHoverable(nullptr);
  controlRegistry().clear();
  logLine(L"---- Destroying done");
}

void cGra::render(float /*elapsed*/) { ++renderedFrames_; }

bool isAutoSeaBattleEnabled() {
  cGra* game = gGame();
  if (game && game->loadMode() == LM_TUTORIAL) return false;
  return settings().autoSeaBattle;
}

void cGra::setGameState(int state) {
  state_.store(state);
  logLine(L"---- Game state = %i", state);
}

}  // namespace vh
