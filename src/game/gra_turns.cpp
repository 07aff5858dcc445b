// The game object's side of the turn machinery: its computer players and the game screen's input
// handlers, in the extent built so far (the end of an impulse: gra_endimpulse.cpp, gra_endturn.cpp).
#include "base/locks.h"
#include "base/log.h"
#include "game/gra.h"
#include "platform/messages.h"

namespace vh {

iCountryPlayer* cGra::aiPlayerOf(int countryId) const {
  if (countryId < 1 || countryId > static_cast<int>(countryAIs.size())) return nullptr;
  return countryAIs[static_cast<size_t>(countryId - 1)].get();
}

void cGra::setUnitsButtonVisible(bool visible) { unitsButtonVisible = visible; }

}  // namespace vh
