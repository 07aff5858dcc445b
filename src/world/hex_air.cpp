// The air war over a land hex: the fighter that intercepts a mission over it, and the hex air
// strike. The strike here is the unit part: the unit on the hex suffers it; interception by
// the defender's best fighter and the hits on cities and ports grow here with those rules.
#include <climits>

#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "units/air_combat.h"
#include "units/unit.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

cUnit* sHex::findInterceptor(int attackerCountryId) const {
  cModel* g = gModel();
  if (!g) return nullptr;
  logLine(L"Searching for interceptor while attacking hex (%i, %i / land)", static_cast<int>(column),
          static_cast<int>(row));
  cUnit* best = nullptr;
  int bestPower = -1;
  for (cJednostkaLotnicza* u : pointers(g->airUnits)) {
    if (u->type != UT_FIGHTER || u->interceptionLocked || !countriesAtWar(u->ownerId, attackerCountryId))
      continue;
    if (hexDistance(u->col, u->row, column, row) > u->getAttackRange()) continue;
    const cCountry* owner = u->getCountry();
    const int half = owner ? owner->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20) / 2 : 0;
    const int strength = static_cast<int>(u->getStrength());
    if (strength <= half) continue;
    const int power = strength + airCombatSupplyShift(u->supply) + u->level;
    logLine(L"Possible interceptor: %s, power: %i", u->name, power);
    if (power > bestPower) {
      best = u;
      bestPower = power;
      logLine(L"Interceptor above is best so far!");
    }
  }
  logLine(best ? L"Searching for interceptor finished"
               : L"Searching for interceptor finished, no interceptor found");
  return best;
}

void sHex::airStrike(sCombatResult* result, cUnit* attacker) {
  cModel* g = gModel();
  if (!g || !result || !attacker) return;
  g->waitBeforeAiAction();
  auto* air = dynamic_cast<cJednostkaLotnicza*>(attacker);
  const cCountry* owner = attacker->getCountry();
  if (owner)
    attacker->addExperience(
        static_cast<int>(owner->consts.getReal(kSlot_UnitExperience_Air_PointsForAirStrike)));
  if (air) {
    air->addActionPoints(-1);
    result->kind = isLand() ? CK_AIR_STRIKE_LAND : CK_AIR_STRIKE_SEA_ZONE;
  } else {
    if (auto* ship = dynamic_cast<cJednostkaMorska*>(attacker)) ship->airstrikeDone = true;
    result->kind = isLand() ? CK_CARRIER_AIR_STRIKE_LAND : CK_CARRIER_AIR_STRIKE_SEA_ZONE;
  }
  result->attackerCountryId = attacker->ownerId;
  result->defenderCountryId = unit ? unit->ownerId : controllerId;
  if (isLand() && unit && unit != attacker) {
    unit->sufferAirStrike(result, attacker, this);
    if (result->attackerUnitDestroyed) {
      logLine(L"Attacker zabity podczas nalotu na hex (jednostke na heksie)");
      if (auto* ship = dynamic_cast<cJednostkaMorska*>(attacker))
        ship->kill(true);
      else
        attacker->kill();
    }
  }
  g->waitAfterAiAction();
}

}  // namespace vh
