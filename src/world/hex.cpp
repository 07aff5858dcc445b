/*
 * Answers who holds a hex and who may enter it, reads its river bits, and passes changes that
 * reach beyond the hex to the map that holds it. The country tests settle equal IDs and a
 * controller of 0 first, so the alliance and war lookups run only for a hex that somebody holds.
 * Without a map the owner and controller are still written to the hex, but borders, rail and the
 * list of marked hexes stay untouched.
 */
#include "world/hex.h"

#include "world/map.h"
#include "world/world_links.h"

namespace vh {

cCountry* sHex::getController() const { return countryById(controllerId); }
cCountry* sHex::getOwner() const { return countryById(ownerId); }
cCountry* sHex::getOriginalOwner() const { return countryById(originalOwnerId); }

bool sHex::isFriendlyTo(int countryId) const { return controllerFriendlyTo(controllerId, countryId); }

// Equality is tested before zero, so country 0 counts as friendly to a hex without a controller.
bool sHex::controllerFriendlyTo(int controller, int countryId) {
  if (controller == countryId) return true;
  if (controller == 0) return false;
  return countryAlliedWith(controller, countryId);
}

bool sHex::isFullyFriendlyTo(int countryId) const {
  if (controllerId == countryId && ownerId == countryId) return true;
  if (controllerId == 0 || ownerId == 0) return false;
  return countryAlliedWith(controllerId, countryId) && countryAlliedWith(ownerId, countryId);
}

bool sHex::isFriendlyOrHostileTo(const cCountry* country) const {
  if (isWater() || !country) return false;
  int id = countryIdOf(country);
  if (controllerId == id) return true;
  if (controllerId == 0) return false;
  return countryAlliedWith(controllerId, id) || countriesAtWar(controllerId, id);
}

// A neutral country's hex is closed, while an enemy's is open because entering it is an act of war
// already declared.
bool sHex::isEnterableBy(const cCountry* country) const {
  cUnit* u = unit;
  if (u && unitIsOnMap(u)) return false;
  if (isWater() || terrain == HT_MOUNTAIN) return false;
  if (controllerId == 0) return true;
  int id = countryIdOf(country);
  if (controllerId == id) return true;
  return countryAlliedWith(controllerId, id) || countriesAtWar(controllerId, id);
}

// Bit n stands for direction n: rivers = 5 has bits 0 and 2 set, so sides 0 and 2 answer true.
// From 64 up the bits are river mouths and every side answers false.
bool sHex::hasRiverOnSide(int side) const {
  if (rivers >= kRiverMouthFlag || side < 0 || side > 5) return false;
  return (rivers >> side) & 1;
}

void sHex::ZwrocWektorRzek(bool out[6]) const {
  for (int i = 0; i < 6; ++i) out[i] = rivers < kRiverMouthFlag && ((rivers >> i) & 1);
}

// The test for no marks must come before the mask is added: a second mark on a marked hex then
// does not list it again.
void sHex::setHighlight(uint32_t mask, int value) {
  if (highlight == 0)
    if (cMap* m = mapOfHex(this)) m->listMarkedHex(this);
  highlight |= mask;
  highlightValue = value;
}

// The marks share one value, so it returns to -1 even when other bits stay set.
void sHex::clearHighlight(uint32_t mask, bool unlist) {
  if (unlist)
    if (cMap* m = mapOfHex(this)) m->unlistMarkedHex(this);
  highlight &= ~mask;
  highlightValue = -1;
}

void sHex::updateBorderFlags() {
  if (cMap* m = mapOfHex(this)) m->updateBorderFlags(*this);
}

void sHex::setOwner(int countryId) {
  if (cMap* m = mapOfHex(this))
    m->setHexOwner(*this, countryId);
  else
    ownerId = static_cast<uint8_t>(countryId);
}

void sHex::setController(int countryId) {
  if (cMap* m = mapOfHex(this))
    m->setHexController(*this, countryId);
  else
    controllerId = static_cast<uint8_t>(countryId);
}

void sHex::updateRailConnections() {
  if (cMap* m = mapOfHex(this)) m->updateRailConnections(*this);
}

}  // namespace vh
