// Spotting: how well the other countries see a unit under the fog of war. One level per unit,
// shared by every viewer; each country's recomputation of its view starts again from 0.
#include <algorithm>
#include <cstdlib>

#include "base/helpers.h"
#include "base/settings.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"
#include "world/temp.h"

namespace vh {

int fogOfWarRange() {
  cModel* game = gModel();
  if (game && game->playByEmail) return game->pbemFogOfWar;
  return settings().fogOfWar.load();
}

int spottedLevelAtDistance(int distance) {
  if (distance == 1) return SL_FULL;
  if (distance == 2) return SL_NEAR;
  return SL_FAR;
}

namespace {

bool friendlyTo(const cUnit* unit, const cCountry* viewer) {
  return unit->ownerId == viewer->id || viewer->isAlliedWith(unit->ownerId);
}

// The first own or allied unit of the list within range of the target; -1 when none.
template <class T>
int firstFriendlyDistance(const std::vector<std::unique_ptr<T>>& list, const cUnit* target,
                          const cCountry* viewer, int range) {
  for (const auto& u : list) {
    if (!u || !friendlyTo(u.get(), viewer)) continue;
    int d = hexDistance(u->col, u->row, target->col, target->row);
    if (d <= range) return d;
  }
  return -1;
}

void spotOne(cUnit* spotter, cUnit* unit, bool record, int range, bool advanced) {
  const int d = hexDistance(spotter->col, spotter->row, unit->col, unit->row);
  if (range > 0 && d > range) return;
  cCountry* owner = spotter->getCountry();
  if (record && unit->ownerId != spotter->ownerId && !unit->isFullySpotted() &&
      !(owner && owner->isAlliedWith(unit->ownerId))) {
    if (auto* mover = dynamic_cast<cJednostka*>(spotter)) mover->spottedNewEnemy = true;
  }
  if (!advanced) {
    unit->spottedLevel = SL_FULL;
    return;
  }
  const int level = spottedLevelAtDistance(d);
  if (unit->spottedLevel < level) {
    unit->spottedLevel = level;
    // An existing sighting stays as it was recorded.
    if (record && owner) owner->spottedEnemies.emplace(unit, level);
  }
}

}  // namespace

void cUnit::refreshSpottedLevel(const cCountry* viewer) {
  if (isFullySpotted()) return;
  const int range = fogOfWarRange();
  if (range == 0) {
    spottedLevel = SL_FULL;
    return;
  }
  cModel* game = gModel();
  if (!viewer || !game) return;
  int d = firstFriendlyDistance(game->landUnits, this, viewer, range);
  if (d < 0) d = firstFriendlyDistance(game->airUnits, this, viewer, range);
  if (d < 0) return;
  if (settings().advancedRecon.load())
    spottedLevel = std::max(spottedLevel, spottedLevelAtDistance(d));
  else
    spottedLevel = SL_FULL;
}

template <class T>
void spotUnitsInList(cUnit* spotter, const std::vector<std::unique_ptr<T>>& list, bool record, int range) {
  const bool advanced = settings().advancedRecon.load();
  for (const auto& u : list) {
    if (!u) continue;
    // A hex distance is at least the columns' and the rows' difference: a unit outside this box
    // is out of range, and spotOne would leave it as it is.
    if (range > 0 && (std::abs(u->col - spotter->col) > range || std::abs(u->row - spotter->row) > range))
      continue;
    spotOne(spotter, u.get(), record, range, advanced);
  }
}
template void spotUnitsInList(cUnit*, const std::vector<std::unique_ptr<cJednostkaLadowa>>&, bool, int);
template void spotUnitsInList(cUnit*, const std::vector<std::unique_ptr<cJednostkaLotnicza>>&, bool, int);

void cUnit::spotAround(bool moved) {
  cModel* game = gModel();
  if (!game) return;
  const int range = fogOfWarRange();
  if (range > 0) game->temp.discoverHexesInRange(col, row, range, moved ? 2 : 3);
  spotUnitsInList(this, game->landUnits, moved, range);
  spotUnitsInList(this, game->airUnits, moved, range);
}

}  // namespace vh
