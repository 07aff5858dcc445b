// The game object's side of the turn machinery: its computer players, the end of an impulse,
// the event check and the game screen's input handlers, in the extent built so far.
#include "base/locks.h"
#include "base/log.h"
#include "game/gra.h"

namespace vh {

iCountryPlayer* cGra::aiPlayerOf(int countryId) const {
  if (countryId < 1 || countryId > static_cast<int>(countryAIs.size())) return nullptr;
  return countryAIs[static_cast<size_t>(countryId - 1)].get();
}

void cGra::endImpulse(bool) {
  AppLockGuard lock(nullptr, 0);
  ++turn;
}

void cGra::checkEvents() { logLine(L"CHECKING EVENTS..."); }

void cGra::setUnitsButtonVisible(bool visible) { unitsButtonVisible = visible; }

}  // namespace vh
