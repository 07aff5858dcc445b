// Air cover asked of a country: its fighters' cover over a hex against the enemy's defence,
// and the unit that intercepts an air attack on a hex.
#include <algorithm>

#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// The hex the question is about: a place outside the map stands for the first hex.
const sHex* hexOf(const cModel& game, int column, int row) {
  return game.map ? game.map->getHex(column, row) : nullptr;
}

// The strength of the fighters the test accepts within range of the hex; the running sum is
// truncated after each addition.
template <class Accept>
int sumFighters(const cModel& game, int column, int row, int range, Accept accept) {
  int sum = 0;
  for (const cJednostkaLotnicza* u : pointers(game.airUnits)) {
    if (u->type != UT_FIGHTER || !accept(u->ownerId)) continue;
    if (hexDistance(u->col, u->row, column, row) > range) continue;
    sum = static_cast<int>(static_cast<float>(sum) + u->getStrength());
  }
  return sum;
}

}  // namespace

int cCountry::getFighterInterceptRange() const {
  // Level 0 (no aircraft research yet) flies with the first level's multiplier; the reader
  // keeps every level within the five.
  const int level = std::max(techLevels[TB_AIRCRAFT], 1);
  const float multiplier =
      consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                     kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  return static_cast<int>(static_cast<float>(consts.getInt(kSlot_RangesBasicValue_FightersIntercept)) *
                          multiplier);
}

int cCountry::sumInterceptorStrength(int column, int row) const {
  cModel* game = gModel();
  if (!game) return 0;
  return sumFighters(*game, column, row, getFighterInterceptRange(),
                     [&](int owner) { return owner == id || isAlliedWith(owner); });
}

int cCountry::sumEnemyAirDefence(int column, int row) const {
  cModel* game = gModel();
  if (!game) return 0;
  const sHex* hex = hexOf(*game, column, row);
  if (!hex) return 0;
  if (!hex->isWater())
    return sumFighters(*game, column, row, getFighterInterceptRange(),
                       [&](int owner) { return game->relations.isAtWar(id, owner); });
  if (hex->seaZoneId == 0) return 0;
  // Carriers reach every sea zone: where they lie does not matter.
  const int minimum = consts.getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack);
  int sum = 0;
  for (const cJednostkaMorska* s : pointers(game->ships))
    if (s->type == UT_AIRCRAFT_CARRIER && s->hp >= minimum && game->relations.isAtWar(id, s->ownerId))
      sum += s->hp;
  return sum;
}

float cCountry::getAirSuperiorityRatio(int column, int row) const {
  const int defence = sumEnemyAirDefence(column, row);
  if (defence == 0) return -1.0f;
  return static_cast<float>(sumInterceptorStrength(column, row)) / static_cast<float>(defence);
}

cUnit* cCountry::findBestInterceptor(int column, int row) const {
  cModel* game = gModel();
  if (!game) return nullptr;
  const sHex* hex = hexOf(*game, column, row);
  cUnit* best = nullptr;
  int bestPower = 0;
  auto consider = [&](cUnit* u, int power) {
    logLine(L"Possible interceptor: %s, power: %i", u->name, power);
    if (best && power <= bestPower) return;  // a tie keeps the earlier unit
    best = u;
    bestPower = power;
    logLine(L"Interceptor above is best so far!");
  };
  if (hex && !hex->isWater()) {
    // The country defends the hex with its own and its allies' fighters.
    const int threshold = consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20) / 2;
    logLine(L"Searching for interceptor while attacking hex (%i, %i / land)", column, row);
    for (cJednostkaLotnicza* u : pointers(game->airUnits)) {
      if (u->type != UT_FIGHTER || (u->ownerId != id && !isAlliedWith(u->ownerId))) continue;
      if (hexDistance(u->col, u->row, column, row) > u->getAttackRange()) continue;
      const int strength = static_cast<int>(u->getStrength());
      if (strength <= threshold || u->interceptionLocked) continue;
      // The supply level was checked against the table's rows when it was read or set.
      const sGameConsts* k = u->ownerConsts();
      const int shift = k ? k->supplyRow(ST_AIR_COLUMN_SHIFT, u->supply) : 0;
      consider(u, strength + u->level + shift);
    }
  } else if (hex && hex->seaZoneId != 0) {
    // The country attacks: the enemy's carriers of that sea zone rise against it.
    const sWezelGrafuMorz* node = game->seaGraph.getNode(hex->seaZoneId);
    logLine(L"Searching for interceptor while attacking hex (%i, %i / sea node: %s)", column, row,
            node ? node->name : std::wstring());
    const int minimum = consts.getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack);
    for (cJednostkaMorska* s : pointers(game->ships)) {
      if (s->type != UT_AIRCRAFT_CARRIER || s->hp < minimum || !game->relations.isAtWar(id, s->ownerId))
        continue;
      if (!s->fleet || s->fleet->seaNodeId != hex->seaZoneId) continue;
      consider(s, s->hp);
    }
  }
  logLine(best ? L"Searching for interceptor finished"
               : L"Searching for interceptor finished, no interceptor found");
  return best;
}

}  // namespace vh
