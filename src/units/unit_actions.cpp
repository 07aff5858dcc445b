// The rules of the human player's unit actions that the unit panel and its dialogs carry out.
#include "units/unit_actions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

// --- split

sSplitShare splitShareLimits(const cJednostka& unit) {
  // For land units the lower bound grows as the maximum strength shrinks: 2.0 gives floor(10 /
  // 2.0) = 5, so the minimum share is 6 and the maximum 94. Other categories keep v at 10, which
  // gives 11 to 89.
  const float maxStrength = unit.getMaxStrength();
  int v = 10;
  if (unit.category == UC_LAND)
    v = maxStrength > 0.0f ? static_cast<int>(std::floor(10.0f / maxStrength)) : 99;
  sSplitShare s;
  // Capped at 100, where the maximum falls to 0 and the range is empty.
  s.minimum = v + 1 > 99 ? 100 : v + 1;
  s.maximum = 100 - s.minimum;
  if (maxStrength > 0.0f) {
    // The unit must also keep the minimum share for itself. With strength 1.0 of 2.0 and a minimum
    // of 6, the most is 50 - 6 = 44, which replaces 94.
    const double most = static_cast<double>(unit.getStrength()) * 100.0 / maxStrength - s.minimum;
    s.maximum = std::min(s.maximum, static_cast<int>(most));
  } else {
    // With no maximum strength there is nothing to divide by, so the maximum goes negative and the
    // range stays empty.
    s.maximum = std::min(s.maximum, -s.minimum);
  }
  return s;
}

std::wstring defaultSplitName(const cUnit& unit) {
  const int number = rawRandom() % 90;
  const cCountry* owner = unit.getCountry();
  // Without an owner or a pattern the name is just the number and a space.
  const std::wstring* pattern = owner ? owner->getUnitNamePattern(unit.type) : nullptr;
  return wformat(L"%d %s", number, pattern ? *pattern : std::wstring());
}

int splitAmount(const cJednostka& unit, int share) {
  if (unit.category == UC_LAND) return share;
  // Adding 0.5 before the floor rounds to the nearest point: a maximum of 40 at 34 percent is 13.6
  // and gives 14, at 33 percent 13.2 gives 13.
  return static_cast<int>(std::floor(unit.getMaxStrength() * static_cast<float>(share) * 0.01f + 0.5f));
}

// --- disband

double disbandRefund(const cJednostka& unit, const cCountry* paying) {
  if (!paying) return 0.0;
  const sGameConsts& k = paying->consts;
  // The price slot is found by adding the type to the first slot, so the range test also keeps the
  // index inside the price rows. Other types fall through to 0.
  if (unit.category == UC_LAND && unit.type >= UT_INFANTRY_DIVISION && unit.type <= UT_AIRBORNE_DIVISION)
    return static_cast<double>(unit.getStrength()) * 0.5 *
           k.getReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0 + unit.type);
  if (unit.category == UC_AIR && unit.type >= UT_FIGHTER && unit.type <= UT_STRATEGIC_BOMBER)
    return static_cast<double>(unit.getStrength()) * 0.5 *
           k.getReal(kSlot_CostOfRepairingOneStrengthPointInAirUnit_UnitType20 + unit.type - UT_FIGHTER);
  return 0.0;
}

namespace {
template <class List>
bool listHolds(const List& list, const cUnit* unit) {
  // Compares addresses only and never reads through the unit pointer, so it can be asked about a
  // unit that has already been removed.
  return std::any_of(list.begin(), list.end(), [unit](const auto& owned) { return owned.get() == unit; });
}
}  // namespace

bool modelOwnsUnit(const cModel& m, const cUnit* unit) {
  return listHolds(m.landUnits, unit) || listHolds(m.seaTransportedUnits, unit) ||
         listHolds(m.amphibiousUnits, unit) || listHolds(m.airUnits, unit) ||
         listHolds(m.reservePool, unit) || listHolds(m.ships, unit) || listHolds(m.navalReserve, unit);
}

double disbandUnit(cJednostka* unit, const cCountry* paying) {
  cModel* game = gModel();
  if (!unit || !game) return 0.0;
  // Refund, owner and name are read before kill(), because the unit may not exist after it.
  const double refund = disbandRefund(*unit, paying);
  cCountry* owner = unit->getCountry();
  const std::wstring name = unit->name;
  unit->kill();
  // A unit that some list still holds was not removed: nothing is paid for it.
  if (modelOwnsUnit(*game, unit)) {
    logLine(L"Player action: Disband / %s was not removed, no refund", name);
    return 0.0;
  }
  logLine(L"Player action: Disband / %s, refund %.2f PP", name, refund);
  // The refund is priced with the paying country's constants but credited to the unit's owner.
  if (owner && refund != 0.0) owner->addProductionPoints(refund);
  return owner ? refund : 0.0;
}

// --- replacements

sReplacementOffer replacementOffer(const cJednostka& unit) {
  sReplacementOffer o;
  const cCountry* owner = unit.getCountry();
  if (!owner) return o;
  const sGameConsts& k = owner->consts;
  // Supply serves as an index into the supply rows, so it is forced into 0..kSupplyLevels - 1.
  const int supply = std::clamp(unit.supply, 0, kSupplyLevels - 1);
  const double pp = owner->productionPoints;
  // The hex's controller is the unit's country or its ally.
  bool friendlyHex = true;
  // Without a map, or with the unit off it, the hex counts as friendly and the enemy territory cap
  // does not apply.
  if (cModel* game = gModel(); game && game->map && game->map->isInside(unit.col, unit.row)) {
    const int controller = game->map->getHex(unit.col, unit.row)->controllerId;
    friendlyHex = controller == unit.ownerId || (controller > 0 && owner->isAlliedWith(controller));
  }
  const int level = unit.level;
  // Starts unbounded; each rule below can only lower it, so the tightest one wins.
  int limit = std::numeric_limits<int>::max();
  if (unit.category != UC_LAND) {
    const int t = std::clamp(unit.type, static_cast<int>(UT_FIGHTER), static_cast<int>(UT_STRATEGIC_BOMBER)) -
                  UT_FIGHTER;
    // Each level above the first adds its percentage: at 10 percent per level, a level 3 unit pays
    // 1.2 times the base price.
    o.price = k.getReal(kSlot_CostOfRepairingOneStrengthPointInAirUnit_UnitType20 + t) *
              (1.0f + static_cast<float>(k.getInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_AirUnits) *
                                         (level - 1)) /
                          100.0f);
    limit = std::min(limit, k.supplyRow(ST_AIR_REPLACEMENTS, supply));
    // Only whole points are sold: 17 PP at a price of 5 buys 3. A price of 0 skips the test and
    // avoids the division.
    if (o.price > 0.0f) limit = std::min(limit, static_cast<int>(pp / o.price));
    const float maxStrength = unit.getMaxStrength();
    const int enemyCap = k.getInt(kSlot_SupplyLevels_AirUnitMaxSupplyAtEnemyTerritory);
    // Here the constant divides the maximum strength, while for land units below it is the cap
    // itself. Zero means no cap.
    if (!friendlyHex && enemyCap != 0) limit = std::min(limit, static_cast<int>(maxStrength / enemyCap));
    limit = std::min(limit, static_cast<int>(maxStrength - static_cast<float>(unit.getStrengthValue())));
  } else {
    const int t =
        std::clamp(unit.type, static_cast<int>(UT_INFANTRY_DIVISION), static_cast<int>(UT_AIRBORNE_DIVISION));
    // A land point is one percent of the maximum strength, so the price per strength point is
    // scaled by maximum strength / 100 before the level surcharge.
    o.price =
        unit.getMaxStrength() * k.getReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0 + t) /
        100.0f *
        (1.0f + static_cast<float>(k.getInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits) *
                                   (level - 1)) /
                    100.0f);
    limit = std::min(limit, k.supplyRow(ST_LAND_REPLACEMENTS, supply));
    if (o.price > 0.0f) limit = std::min(limit, static_cast<int>(pp / o.price));
    if (!friendlyHex) limit = std::min(limit, k.getInt(kSlot_SupplyLevels_LandUnitMaxSupplyAtEnemyTerritory));
    limit = std::min(limit, 100 - unit.getStrengthValue());
  }
  // Negative production points or strength above the maximum would push the limit below 0.
  o.limit = std::max(limit, 0);
  return o;
}

void buyReplacements(cJednostka& unit, int points, float price) {
  // Only the lower bound is tested here; the caller must keep points within the offer's limit and
  // pass that offer's price.
  if (points < 1) return;
  cModel* game = gModel();
  unit.setActionPoints(0);
  if (game) game->waitBeforeAiAction();
  // Effective strength is taken before and after, so the caption shows the real gain and not the
  // number of points bought.
  const float before = unit.getEffectiveStrength();
  unit.addStrengthValue(points);
  const float after = unit.getEffectiveStrength();
  if (game) {
    game->addCaption(L"reinforce", wformat(L"+%.1f", static_cast<double>(after - before)), &unit, -1, -1);
    game->waitAfterAiAction();
  }
  unit.clearReachableHexes();
  if (cCountry* owner = unit.getCountry()) {
    owner->addProductionPoints(-static_cast<double>(price) * points);
    const int slot = unit.category == UC_LAND  ? kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Land
                     : unit.category == UC_AIR ? kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Air
                                               : kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Sea;
    // The loss is truncated toward zero: 3 points at 0.5 each cost 1 experience.
    unit.addExperience(-static_cast<int>(owner->consts.getReal(slot) * static_cast<float>(points)));
  }
}

// --- commanders

bool compareCommandersBySkill(const cCommander* a, const cCommander* b) { return a->skill > b->skill; }

std::vector<cCommander*> commandersOfKind(const cModel& model, int countryId, int kind) {
  std::vector<cCommander*> out;
  for (cCommander* c : pointers(model.commanders))
    if (c->countryId == countryId && c->kind == kind) out.push_back(c);
  // Only a stable sort keeps commanders of equal skill in the model's order.
  std::stable_sort(out.begin(), out.end(), compareCommandersBySkill);
  return out;
}

void assignCommander(cUnit& unit, cCommander* commander) {
  if (!commander) {
    if (cCommander* c = unit.commander) {
      // The recalled commander gets its new state and loses its unit before the unit drops its own
      // pointer to it.
      c->state = CS_ON_WAY_TO_HQ;
      c->assignUnit(nullptr);
    }
    unit.commander = nullptr;
  } else {
    commander->assignUnit(&unit);
    commander->state = CS_ASSIGNED;
  }
  // Both paths reset this id and then recompute effectiveness, which must come after the change of
  // commander.
  unit.commanderInRangeId = -1;
  unit.updateEffectiveness();
}

}  // namespace vh
