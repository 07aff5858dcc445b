// Type upgrades, corps upgrades, level-ups and the price of a split.
#include <algorithm>
#include <cmath>

#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

// Every bit but the lowest; clearRangeAndMarks passes it to the map as the mask of highlights to
// clear.
constexpr uint32_t kAllButSelection = 0xFFFFFFFEu;
constexpr const char* kLevelTrace = "jednostka_ladowa.cpp";

bool isLandTableType(int t) { return t >= 0 && t <= UT_AIRBORNE_DIVISION; }
bool isAirType(int t) { return t >= UT_FIGHTER && t <= UT_STRATEGIC_BOMBER; }

// The owner's constants come first and the model's stand in for a unit without an owner; null is
// left for the case where there is neither, so callers must check.
const sGameConsts* constsOf(const cUnit& u) {
  if (const cCountry* c = u.getCountry()) return &c->consts;
  cModel* game = gModel();
  return game ? &game->consts : nullptr;
}

// Naval units, and units that are no cJednostka, count as level 1, which makes the per-level
// surcharge in landValue nothing.
int levelOf(const cUnit& u) {
  const auto* j = dynamic_cast<const cJednostka*>(u.category == UC_NAVAL ? nullptr : &u);
  return j ? j->level : 1;
}

float landMaximum(const sGameConsts& k, int t, int level) {
  // The table has one row per level and one column per type; anything outside it yields 0, which
  // levelUpStrength and upgradeToCorps test before they divide.
  if (!isLandTableType(t) || level < 1 || level > 5) return 0.0f;
  return k.getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + t +
                   kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1));
}

float landPointCost(const sGameConsts& k, int t) {
  return isLandTableType(t) ? k.getReal(kSlot_CostOfNewStrengthPointForLandUnit_UnitType0 + t) : 0.0f;
}

// V(t, L): what a land unit of the type at the level is worth.
float landValue(const sGameConsts& k, int t, int level) {
  // The surcharge starts above level 1: with 10 percent per level, level 3 gives 2 * 10 / 100 + 1
  // = 1.2. A maximum of 50 at 2 points each is then worth 50 * 2 * 1.2 = 120.
  float perLevel =
      static_cast<float>((level - 1) * k.getInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits)) /
          100.0f +
      1.0f;
  return landMaximum(k, t, level) * landPointCost(k, t) * perLevel;
}

// W(t, L): the same for an air unit.
float airValue(const sGameConsts& k, int t, int level) {
  if (!isAirType(t)) return 0.0f;
  float perLevel =
      static_cast<float>((level - 1) * k.getInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_AirUnits)) /
          100.0f +
      1.0f;
  // The air maximum has no level in its slot, so between two levels of one type the value differs
  // by the surcharge alone.
  return static_cast<float>(k.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + t - UT_FIGHTER)) *
         k.getReal(kSlot_CostOfNewStrengthPointForAirUnit_UnitType20 + t - UT_FIGHTER) * perLevel;
}

int buildTime(const sGameConsts& k, int t) {
  if (isLandTableType(t)) return k.getInt(kSlot_UnitsBuildTime_UnitType0 + t);
  if (isAirType(t)) return k.getInt(kSlot_UnitsBuildTime_UnitType20 + t - UT_FIGHTER);
  if (t >= UT_AIRCRAFT_CARRIER && t <= UT_SUBMARINE)
    return k.getInt(kSlot_UnitsBuildTime_UnitType40 + t - UT_AIRCRAFT_CARRIER);
  // Types outside the three tables take no build time, so they add nothing to the differences
  // formed from it.
  return 0;
}

// The technology a land type's level is measured against.
int landTechOf(const cCountry& owner, int t) {
  return owner.getTechLevel(t == UT_ARMOURED_DIVISION || t == UT_ARMOURED_CORPS ? TB_TANKS : TB_ARTILLERY);
}

// The cost is not compared with what the owner has; that is up to the caller. A negative cost
// would credit the owner, so the -1 of an unavailable upgrade must be refused before it gets here.
// A unit without an owner pays nothing.
void payUpgrade(cUnit& u, float cost) {
  if (cCountry* owner = u.getCountry()) owner->addProductionPoints(-static_cast<double>(cost));
}

// The stored reach was worked out for the unit as it was; after an upgrade has taken its action
// points, neither the list nor its marks on the map hold any more.
void clearRangeAndMarks(cJednostka& u) {
  u.reachableHexes.clear();
  cModel* game = gModel();
  if (game && game->map) game->map->clearHighlights(kAllButSelection, false);
}

// The corps a division grows into; -1 for a type that has none.
int corpsOf(int t) {
  // Relies on each of these corps having the number right after its division.
  return t == UT_INFANTRY_DIVISION || t == UT_MECHANIZED_DIVISION || t == UT_ARMOURED_DIVISION ? t + 1 : -1;
}

// The new strength value of a level-up, in percent of the new maximum.
int levelUpStrength(const sGameConsts& k, int t, int level, int strengthValue) {
  float a = landMaximum(k, t, level + 1), b = landMaximum(k, t, level);
  if (a <= 0.0f) return strengthValue;
  // The growth of the maximum arrives as fresh strength, and the old points are rescaled to the
  // new maximum. From 50 to 60 at 80 percent: gained 10 * 100 / 60 = 16.67, kept 50 * 80 / 60 =
  // 66.67, together 83.33, rounded up to 84.
  float gained = (a - b) * 100.0f / a;
  float kept = b * static_cast<float>(strengthValue) / a;
  return static_cast<int>(std::ceil(gained + kept));
}

// To be asked before anything is paid or changed, since the level-up methods do not test the level
// again afterwards.
bool levelUpPossible(const cJednostka& u) {
  if (u.category == UC_AIR && u.level >= 1 && u.level < 5) return true;
  if (isLandTableType(u.type) && u.level >= 1 && u.level < 5) return true;
  // The strength table has no row above level 5 (nor any for other types): refused.
  logLine(L"Level-up of %s refused: no strength for level %i of type %i", u.name, u.level + 1, u.type);
  return false;
}

}  // namespace

// --- type upgrades

float cUnit::getTypeUpgradeCost(int targetType) const {
  const sGameConsts* k = constsOf(*this);
  if (!k) return 0.0f;
  // The price is based on the target type's full worth at the unit's present level; the worth of
  // the present type is not deducted.
  float value = landValue(*k, targetType, levelOf(*this));
  return value * k->getReal(kSlot_UnitUpgrade_CostModifierOfTypeUpgrade);
}

int cUnit::getTypeUpgradeBuildTime(int targetType) const {
  const sGameConsts* k = constsOf(*this);
  // Going to a type that builds faster costs no time rather than negative time: from 5 to 3 gives
  // 0.
  return k ? std::max(0, buildTime(*k, targetType) - buildTime(*k, type)) : 0;
}

void cUnit::upgradeType(int targetType) {
  // The list is built anew at the moment of the order, so a choice that has since become too dear
  // or was made before the unit moved is refused. typeUpgrade itself does not check again.
  sTypeUpgradeList list;
  getTypeUpgrades(list);
  auto* self = dynamic_cast<cJednostka*>(this);
  if (!self || targetType < 0 || targetType >= static_cast<int>(list.allowed.size()) ||
      !list.allowed[targetType]) {
    logLine(L"ERROR trying to execute invalid upgrade from %d to %d", type, targetType);
    return;
  }
  self->typeUpgrade(targetType);
}

void cJednostkaLadowa::getTypeUpgrades(sTypeUpgradeList& out) const {
  // Reset before the first return, so a refused unit hands back an empty list and not what the
  // caller had in it.
  out = {};
  out.unitType = type;
  // The unit must not have spent any points: 6 of 6 passes, 4 of 6 does not. With 0 of 0 it passes
  // only while it is frozen.
  if (actionPoints != startingActionPoints || (actionPoints == 0 && freezeTime == 0)) return;
  const cCountry* owner = getCountry();
  if (!owner || !isLandTableType(type)) return;
  for (int t = 0; t <= UT_AIRBORNE_DIVISION; ++t) {
    if (!owner->consts.upgradeFlag(type, t)) continue;
    // The owner's technology for the target type has to reach the unit's level, because the unit
    // keeps that level through the change.
    if (landTechOf(*owner, t) < level) continue;
    float cost = getTypeUpgradeCost(t);
    // A cost equal to the owner's points is still affordable. At 120 against 90 the type is not
    // allowed, and the missing 30 are noted for it.
    if (cost <= owner->productionPoints) {
      out.allowed[t] = true;
      ++out.availableCount;
    } else {
      out.missingPP[t] = static_cast<float>(cost - owner->productionPoints);
      ++out.unaffordableCount;
    }
  }
}

void cJednostkaLadowa::typeUpgrade(int targetType) {
  // The log text keeps the log's own mis-decoded letters on purpose.
  logLine(L"Wykonuj\u00C4\u2122 upgrade jednostki %s ID=%i z typu %d do %d", name, id, type, targetType);
  // Must come before setType, as the time is the difference from the type the unit still has. It
  // is added to a freeze already running: 2 left and 3 more make 5.
  freezeTime += getTypeUpgradeBuildTime(targetType);
  float cost = getTypeUpgradeCost(targetType);
  payUpgrade(*this, cost);
  setType(targetType);
  // The starting points stay as they were, so a unit that had any no longer matches them and
  // getTypeUpgrades offers it nothing more until they are reset.
  actionPoints = 0;
  logLine(L"Koszt upgrade'u: %.2f", static_cast<double>(cost));
  clearRangeAndMarks(*this);
}

// --- corps upgrades

float cJednostkaLadowa::getCorpsUpgradeCost() const {
  const sGameConsts* k = ownerConsts();
  int corps = corpsOf(type);
  if (corps < 0) {
    // Only divisions have a corps; the caller gets a negative cost and offers nothing.
    logLine(formatText("error:_wrong_land_unit_type_(%i)_while_calculating_upgrade_to_corps_cost", type));
    return -1.0f;
  }
  if (!k) return 0.0f;
  // Two parts are priced: the strength the unit has now, at the difference of the point costs, and
  // the added maximum, at the full corps cost. With 40 points, costs 2 and 3, maxima 50 and 80: 40
  // * 1 + 3 * 30 = 130.
  float dPoint = landPointCost(*k, corps) - landPointCost(*k, type);
  float dMax = landMaximum(*k, corps, level) - landMaximum(*k, type, level);
  float a = getStrength() * dPoint;
  float b = landPointCost(*k, corps) * dMax;
  float s = a + b;
  // The level surcharge goes on the sum: 130 at level 3 with 10 percent per level becomes 130 + 10
  // * 130 * 2 / 100 = 156.
  s = s + static_cast<float>(k->getInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits)) * s *
              static_cast<float>(level - 1) / 100.0f;
  // The fraction is cut off after the modifier, so the price is a whole number of points.
  return std::trunc(s * k->getReal(kSlot_UnitsBuildTime_UpgradeCostModifier));
}

void cJednostkaLadowa::upgradeToCorps() {
  const sGameConsts* k = ownerConsts();
  int corps = corpsOf(type);
  // Taken while the unit is still a division: after setType, corpsOf would find no corps and the
  // cost would be -1.
  float cost = getCorpsUpgradeCost();
  if (corps < 0 || !k) return;  // logged by the cost
  float b = landMaximum(*k, corps, level), c = landMaximum(*k, type, level);
  payUpgrade(*this, cost);
  int old = type;
  setType(corps);
  if (b > 0.0f) {
    // The same split as in levelUpStrength, but truncated: from 50 to 80 at 80 percent, 37.5
    // gained and 50 kept give 87. A corps maximum of 0 leaves the percentage alone.
    float gained = (b - c) * 100.0f / b;
    float kept = c * static_cast<float>(strengthValue) / b;
    strengthValue = static_cast<int>(gained + kept);
  }
  actionPoints = 0;
  // The old type was saved because the unit's own type is already the corps here.
  freezeTime = std::max(0, buildTime(*k, corps) - buildTime(*k, old));
  clearRangeAndMarks(*this);
}

float cJednostkaLotnicza::getCorpsUpgradeCost() const {
  logLine(L"Error: jednostek lotniczych nie da sie upgradeowac na korpus");
  return 0.0f;
}

void cJednostkaLotnicza::upgradeToCorps() {
  logLine(L"Error: jednostek lotniczych nie da sie upgradeowac na korpus");
}

// --- level-ups

// The tables of both kinds end at this level; a unit there has no level-up, and its cost is -1 (not
// available), as a type without a corps has no corps cost: read on, a land unit's cost fell to
// minus its worth and an air unit went on to level 6.
constexpr int kLastLevel = 5;

float cJednostkaLadowa::getLevelUpCost() const {
  const sGameConsts* k = ownerConsts();
  if (level >= kLastLevel) return -1.0f;
  if (!k) return 0.0f;
  // With maxima 50 and 60, a point cost of 2 and 10 percent per level, going from level 1 to 2
  // costs 60 * 2 * 1.1 - 50 * 2 = 32.
  return landValue(*k, type, level + 1) - landValue(*k, type, level);
}

float cJednostkaLotnicza::getLevelUpCost() const {
  const sGameConsts* k = ownerConsts();
  if (level >= kLastLevel) return -1.0f;
  if (!k) return 0.0f;
  // Each step costs the same: a maximum of 100 at 2 points each with 10 percent per level gives
  // 20, whatever the level.
  return airValue(*k, type, level + 1) - airValue(*k, type, level);
}

void cJednostkaLadowa::levelUp() {
  const sGameConsts* k = ownerConsts();
  if (!k || !levelUpPossible(*this)) return;
  // Strength and cost both read the present level as the starting point, so they must be settled
  // before it is raised.
  int strength = levelUpStrength(*k, type, level, strengthValue);
  payUpgrade(*this, getLevelUpCost());
  ++level;
  strengthValue = strength;
  actionPoints = 0;
  clearRangeAndMarks(*this);
}

void cJednostkaLotnicza::levelUp() {
  if (!levelUpPossible(*this)) return;
  payUpgrade(*this, getLevelUpCost());
  // The strength percentage stays, since the maximum of an air unit does not depend on its level.
  ++level;
  actionPoints = 0;
}

// The level-up in two steps with a pause after the payment and another after the change. The
// result says whether the worker should go on: a refused level-up returns true, because it is no
// reason to stop, and false comes only from an interrupted sleep.
bool cJednostkaLadowa::aiLevelUp() {
  const sGameConsts* k = ownerConsts();
  if (!k || !levelUpPossible(*this)) return true;
  int strength;
  {
    // Each step object ends with its block, so none is held during the sleeps. The new strength is
    // computed here, at the old level, and carried over the pause to the second step.
    cWorkerStep step;
    strength = levelUpStrength(*k, type, level, strengthValue);
    payUpgrade(*this, getLevelUpCost());
    logLine(L"[AI]: %s - upgrading %s (level up)", countryDisplayName(ownerId), name);
    cModel* game = gModel();
    if (spottedLevel != 0 && game && game->temp.showActions && game->map)
      game->map->centerAtHex(col, row, true);
  }
  bool going = sleepTraced(static_cast<int>(getDelay(DELAY_AI_REPLACEMENT_BEFORE)), kLevelTrace, __LINE__);
  {
    // Paid for: the level-up completes even when the worker is stopping.
    cWorkerStep step;
    ++level;
    strengthValue = strength;
    actionPoints = 0;
  }
  // After an interrupted first pause the second is skipped, and the false result is passed on.
  if (going)
    going = sleepTraced(static_cast<int>(getDelay(DELAY_AI_REPLACEMENT_AFTER)), kLevelTrace, __LINE__);
  return going;
}

// Runs in the same order as the land version and returns the same answer, but carries no strength
// across the pause.
bool cJednostkaLotnicza::aiLevelUp() {
  if (!levelUpPossible(*this)) return true;
  {
    cWorkerStep step;
    payUpgrade(*this, getLevelUpCost());
    logLine(L"[AI]: %s - upgrading %s (level up)", countryDisplayName(ownerId), name);
    cModel* game = gModel();
    // The map moves to an air unit only at spotted levels 5 and 6, whereas a land unit needs just
    // a level other than 0.
    if ((spottedLevel == 5 || spottedLevel == 6) && game && game->temp.showActions && game->map)
      game->map->centerAtHex(col, row, true);
  }
  bool going = sleepTraced(static_cast<int>(getDelay(DELAY_AI_REPLACEMENT_BEFORE)), kLevelTrace, __LINE__);
  {
    cWorkerStep step;
    ++level;
    actionPoints = 0;
  }
  if (going)
    going = sleepTraced(static_cast<int>(getDelay(DELAY_AI_REPLACEMENT_AFTER)), kLevelTrace, __LINE__);
  return going;
}

// --- the price of a split

float cJednostkaLadowa::getSplitCost() const {
  const sGameConsts* k = ownerConsts();
  // Based on the worth at full strength, so losses do not make a split cheaper: a worth of 120
  // with a modifier of 0.25 costs 30.
  return k ? landValue(*k, type, level) * k->getReal(kSlot_UnitSplitting_CostModifierOfUnitSplit_Land) : 0.0f;
}

float cJednostkaLotnicza::getSplitCost() const {
  const sGameConsts* k = ownerConsts();
  return k ? airValue(*k, type, level) * k->getReal(kSlot_UnitSplitting_CostModifierOfUnitSplit_Air) : 0.0f;
}

}  // namespace vh
