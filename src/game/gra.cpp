#include "game/gra.h"

#include <atomic>

#include "shell/log.h"

namespace vh {

namespace {
std::atomic<cGra*> g_game{nullptr};
}

cGra* gGame() { return g_game.load(); }
void setGame(cGra* game) { g_game.store(game); }

cGra::cGra(eLoadMode mode) : loadMode_(mode) {}

cGra::~cGra() {
  logLine(L"----- Ending game ----");
  setGameState(GS_ENDING);
  logLine(L"---- Destroying done");
}

void cGra::render(float /*elapsed*/) { ++renderedFrames_; }

void cGra::setGameState(int state) {
  state_.store(state);
  logLine(L"---- Game state = %i", state);
}

}  // namespace vh
