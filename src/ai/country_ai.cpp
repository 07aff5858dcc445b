#include "ai/country_ai.h"

#include "game/gra.h"
#include "shell/helpers.h"
#include "shell/locks.h"
#include "world/temp.h"

namespace vh {

void cCountryAI::playTurn() {
  std::vector<sPlannedMove> moves;
  moves.swap(planned_);
  cGra* game = gGame();
  if (!game) return;
  for (const sPlannedMove& m : moves) {
    {
      // One computer action: the path is built and handed over in one step.
      AppLockGuard lock(nullptr, 0);
      game->temp.buildMovementPath(m.unit, m.column, m.row);
      game->setGameState(GS_COMPUTER_MOVING);
    }
    // The main thread animates the move and drops the state back to 9.
    while (game->getGameState() == GS_COMPUTER_MOVING)
      if (!sleepTraced(25, "theads.cpp", 75)) return;
  }
}

}  // namespace vh
