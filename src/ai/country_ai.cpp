#include "ai/country_ai.h"

#include "base/helpers.h"
#include "base/locks.h"
#include "base/settings.h"
#include "game/gra.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/temp.h"

namespace vh {

// A turn cut short by the worker's stop drops the messages never shown with its moves.
cCountryAI::~cCountryAI() = default;

void cCountryAI::playTurn() {
  std::vector<sPlannedMove> moves;
  moves.swap(planned_);
  cGra* game = gGame();
  if (!game) return;
  for (size_t i = 0; i < moves.size(); ++i) {
    sPlannedMove& m = moves[i];
    if (m.message) {
      const iModalDialog* shown = m.message.get();
      {
        AppLockGuard lock(VH_APP_LOCK_HERE);
        modalStack().pushModal(std::move(m.message), 0);
      }
      if (!modalStack().waitUntilClosed(shown)) return;
      continue;
    }
    if (auto* land = dynamic_cast<cJednostkaLadowa*>(m.unit)) {
      {
        AppLockGuard lock(nullptr, 0);
        land->aiOrder = 5;
      }
      // The unit's own hand-over: one step under the lock, the wait without it.
      if (!land->handOverMove(m.column, m.row)) {
        if (threadStopRequested()) return;
        continue;
      }
    } else {
      // One computer action: the path is built and handed over in one step.
      AppLockGuard lock(nullptr, 0);
      // The unit leaves its hex for the animation; the last step puts it down again.
      if (game->map) {
        sHex* from = game->map->getHex(m.unit->col, m.unit->row);
        if (from->unit == m.unit) from->unit = nullptr;
      }
      game->temp.buildMovementPath(m.unit, m.column, m.row);
      game->setGameState(GS_COMPUTER_MOVING);
    }
    // The main thread animates the move and drops the state back to 9.
    while (game->getGameState() == GS_COMPUTER_MOVING) {
      if (!sleepTraced(25, "theads.cpp", 75)) return;
    }
    // The player gets a moment to see where the unit went.
    if (!sleepTraced(static_cast<int>(getDelay(DELAY_AI_MOVE_AFTER)), __FILE_NAME__, __LINE__)) return;
  }
}

}  // namespace vh
