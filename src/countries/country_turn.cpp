// What the start of a country's turn asks of the country: its view of the units on the map.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/map.h"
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

namespace {

// What every own and allied unit's look round itself (spotAround without recording) gives the
// units, for a fog-of-war range above 0: each friendly unit is seen fully and discovers its
// hexes, in list order; a look only raises levels, so every unit ends at the best level any
// friendly unit within range gives it. A look at every unit by every friendly unit grows with the
// square of the units; here each unit looks for friendly units in the hexes within range of it
// instead. False, with nothing done, when the model is not the live one spotAround works on.
bool seeFromFriendlyHexes(const cCountry& viewer, cModel& game) {
  const int range = fogOfWarRange();
  const cMap* map = game.map.get();
  if (range <= 0 || !map || gModel() != &game) return false;
  const int width = map->getWidth(), height = map->getHeight();
  auto onGrid = [&](const cUnit* u) {
    return u->col >= 0 && u->col < width && u->row >= 0 && u->row < height;
  };
  std::vector<uint8_t> friendlyAt(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  std::vector<const cUnit*> friends, offGrid;  // off the grid: looked at one by one
  auto see = [&](cUnit* u) {
    if (u->ownerId != viewer.id && !viewer.isAlliedWith(u->ownerId)) return;
    u->spottedLevel = SL_FULL;
    game.temp.discoverHexesInRange(u->col, u->row, range, 3);
    friends.push_back(u);
    if (onGrid(u))
      friendlyAt[static_cast<size_t>(u->row) * static_cast<size_t>(width) + static_cast<size_t>(u->col)] = 1;
    else
      offGrid.push_back(u);
  };
  for (cUnit* u : pointers(game.landUnits)) see(u);
  for (cUnit* u : pointers(game.airUnits)) see(u);
  const bool advanced = settings().advancedRecon.load();
  auto levelFrom = [&](int spotterCol, int spotterRow, const cUnit& t) {
    const int d = hexDistance(spotterCol, spotterRow, t.col, t.row);
    if (d > range) return int{SL_NOT_SEEN};
    return advanced ? spottedLevelAtDistance(d) : int{SL_FULL};
  };
  auto raise = [&](cUnit* t) {
    int best = SL_NOT_SEEN;
    // A hex distance is at least the column and the row differences: no friendly unit within
    // range stands outside this box.
    if (onGrid(t)) {
      const int c0 = std::max(0, t->col - range), c1 = std::min(width - 1, t->col + range);
      const int r0 = std::max(0, t->row - range), r1 = std::min(height - 1, t->row + range);
      for (int r = r0; r <= r1 && best < SL_FULL; ++r)
        for (int c = c0; c <= c1; ++c)
          if (friendlyAt[static_cast<size_t>(r) * static_cast<size_t>(width) + static_cast<size_t>(c)])
            best = std::max(best, levelFrom(c, r, *t));
      for (const cUnit* s : offGrid) best = std::max(best, levelFrom(s->col, s->row, *t));
    } else {
      for (const cUnit* s : friends) best = std::max(best, levelFrom(s->col, s->row, *t));
    }
    t->spottedLevel = std::max(t->spottedLevel, best);
  };
  for (cUnit* u : pointers(game.landUnits)) raise(u);
  for (cUnit* u : pointers(game.airUnits)) raise(u);
  return true;
}

}  // namespace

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
    if (!seeFromFriendlyHexes(*this, *game)) {
      auto ownSight = [&](cUnit* u) {
        if (u->ownerId != id && !isAlliedWith(u->ownerId)) return;
        u->spottedLevel = SL_FULL;
        u->spotAround(false);
      };
      for (cUnit* u : pointers(game->landUnits)) ownSight(u);
      for (cUnit* u : pointers(game->airUnits)) ownSight(u);
    }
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
