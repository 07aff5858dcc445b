// What the start of a country's turn asks of the country: its view of the units on the map.
#include <algorithm>

#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

void cCountry::recalculateUnitsVisibility() {
  logLine(L"Recalculating units visibility");
  cModel* game = gModel();
  if (!game) return;
  recalculateLandAndAirVisibility(*game);
  game->seaGraph.updateAllVisibility(id, false);
}

void cCountry::restoreUnitsVisibility() {
  logLine(L"Recalculating units visibility");
  cModel* game = gModel();
  if (!game) return;
  recalculateLandAndAirVisibility(*game);
  game->seaGraph.recountAllVisibility(id);
}

// None of the land and air view is rolled.
void cCountry::recalculateLandAndAirVisibility(cModel& model) {
  cModel* game = &model;
  if (fogOfWarRange() == 0) {
    for (cUnit* u : pointers(game->landUnits))
      if (u->isOnMap()) u->spottedLevel = SL_FULL;
    for (cUnit* u : pointers(game->airUnits)) u->spottedLevel = SL_FULL;
  } else {
    for (cUnit* u : pointers(game->landUnits)) u->spottedLevel = SL_NOT_SEEN;
    for (cUnit* u : pointers(game->airUnits)) u->spottedLevel = SL_NOT_SEEN;
    auto ownSight = [&](cUnit* u) {
      if (u->ownerId != id && !isAlliedWith(u->ownerId)) return;
      u->spottedLevel = SL_FULL;
      u->spotAround(false);
    };
    for (cUnit* u : pointers(game->landUnits)) ownSight(u);
    for (cUnit* u : pointers(game->airUnits)) ownSight(u);
    // The remembered sightings are looked up from the live lists: a remembered unit that has
    // died since is simply not met.
    auto remembered = [&](cUnit* u) {
      auto it = spottedEnemies.find(u);
      if (it != spottedEnemies.end()) u->spottedLevel = std::max(u->spottedLevel, it->second);
    };
    if (!spottedEnemies.empty()) {
      for (cUnit* u : pointers(game->landUnits)) remembered(u);
      for (cUnit* u : pointers(game->airUnits)) remembered(u);
    }
  }
}

}  // namespace vh
