// Strength, effectiveness and action points of land and air units, from the owner's rule
// constants.
#include <algorithm>

#include "base/helpers.h"
#include "base/log.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/model.h"

namespace vh {

namespace {

constexpr int kLandTypes = 7;  // types 0..6 have rows in the land tables

bool isLandTableType(int type) { return type >= 0 && type < kLandTypes; }
bool isAirType(int type) { return type >= UT_FIGHTER && type <= UT_STRATEGIC_BOMBER; }
bool isLevel(int level) { return level >= 1 && level <= 5; }

int doctrineLevelOf(const cUnit& u) {
  const cCountry* owner = u.getCountry();
  return owner ? std::clamp(owner->getTechLevel(TB_LAND_DOCTRINE), 0, 5) : 0;
}

int supplyIndex(int supply) { return std::clamp(supply, 0, kSupplyLevels - 1); }

// The share a unit keeps after turns without supply: 1 - turns / NoSupply. A modifier of 0 or
// less would divide by nothing; such a unit is worth nothing once it is cut off.
float noSupplyShare(int turnsWithoutSupply, const sGameConsts& k) {
  int limit = k.getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply);
  if (limit <= 0) return 0.0f;
  return 1.0f - static_cast<float>(turnsWithoutSupply) / static_cast<float>(limit);
}

// A float truncated toward zero into an int, saturating instead of overflowing.
int truncToInt(float v) {
  if (!(v == v)) return 0;
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483648.0f) return -2147483647 - 1;
  return static_cast<int>(v);
}

}  // namespace

// --- level and effectiveness

void cJednostka::updateEffectiveness() {
  computeEffectiveness();
  const sGameConsts* k = ownerConsts();
  if (!k) return;
  auto cap = static_cast<uint32_t>(k->getInt(kSlot_UnitConstraints_MaxUnitEffectiveness));
  // Compared unsigned: a negative cap (the default -1) never caps.
  if (static_cast<uint32_t>(effectiveness) > cap) effectiveness = static_cast<int>(cap);
}

void cJednostka::changeLevel(int delta) {
  if (level + delta <= 0) return;
  level += delta;
  updateEffectiveness();
}

void cJednostkaLadowa::computeEffectiveness() {
  const sGameConsts* k = ownerConsts();
  if (!k) return;
  // 1. doctrine
  // The product in double: a constant near the int range times the level would overflow an int.
  double bonusProduct = static_cast<double>(k->getInt(
                            kSlot_EffectivityBonusForEachWarfareDoctrineLevel_EffectivityBonusPercentage)) *
                        doctrineLevelOf(*this);
  float factor = static_cast<float>(1.0 + bonusProduct / 100.0);
  // 2. commander
  if (commander)
    factor *= commander->getBonus(0);
  else if (getCommanderInRange())
    factor *= 1.0f + getCommanderInRangeBonus();
  // 3. supply, 4. events
  factor *= static_cast<float>(k->supplyRow(ST_EFFECTIVITY, supplyIndex(supply))) / 100.0f;
  // Events and files may take eventsEffect and experience anywhere in the int range: the sums
  // saturate there.
  factor *= static_cast<float>(addSaturated(eventsEffect, 100)) / 100.0f;
  // 5. the penalties, each step truncated
  int a = truncToInt(factor * -100.0f);
  int b = truncToInt(static_cast<float>(a) + shoreBombardmentEffect);
  int c = truncToInt(static_cast<float>(b) + airStrikeEffect);
  // 6. from the experience
  int e = addSaturated(experience, -static_cast<int64_t>(c));
  // 7. turns without supply
  if (turnsWithoutSupply > 0) e = truncToInt(noSupplyShare(turnsWithoutSupply, *k) * static_cast<float>(e));
  // 8.
  effectiveness = std::max(e, 1);
}

void cJednostkaLadowa::getEffectivenessHint(std::wstring* out) const {
  if (!out) return;
  const sGameConsts* k = ownerConsts();
  if (!k) return;
  double doctrine = k->getInt(kSlot_EffectivityBonusForEachWarfareDoctrineLevel_EffectivityBonusPercentage) *
                    doctrineLevelOf(*this);
  double commanderBonus = 0.0;
  if (commander)
    commanderBonus = (commander->getBonus(0) - 1.0f) * 100.0f;
  else if (getCommanderInRange())
    commanderBonus = getCommanderInRangeBonus() * 100.0f;
  double supplyTerm = k->supplyRow(ST_EFFECTIVITY, supplyIndex(supply)) - 100.0;
  double noSupply = 0.0;
  int limit = k->getInt(kSlot_TurnsWithoustSupplyModifier_NoSupply);
  if (turnsWithoutSupply > 0 && limit > 0) noSupply = -static_cast<double>(turnsWithoutSupply) / limit;
  double penalties = -shoreBombardmentEffect - airStrikeEffect;
  *out = formatText("unitpanel_effectiveness_land_hint", doctrine, commanderBonus,
                    static_cast<double>(experience), supplyTerm, noSupply, penalties,
                    static_cast<double>(eventsEffect));
}

void cJednostkaLotnicza::getEffectivenessHint(std::wstring* out) const {
  if (out) *out = stringBase().getText("unitpanel_effectiveness_air_hint");
}

// --- strength

float cJednostkaLadowa::getMaxStrength() const {
  const sGameConsts* k = ownerConsts();
  if (!k || !isLandTableType(type) || !isLevel(level)) return 0.0f;
  return k->getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + type +
                    kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (level - 1));
}

float cJednostkaLadowa::getStrength() const {
  return getMaxStrength() * static_cast<float>(strengthValue) / 100.0f;
}

float cMulberry::getMaxStrength() const {
  const sGameConsts* k = ownerConsts();
  return k ? k->getReal(kSlot_Mulberry_MulberryStrength) : 0.0f;
}

float cMulberry::getStrength() const { return static_cast<float>(strengthValue) * getMaxStrength() * 0.01f; }

float cJednostkaLotnicza::getMaxStrength() const {
  const sGameConsts* k = ownerConsts();
  if (!k || !isAirType(type)) return 0.0f;
  return static_cast<float>(k->getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20 + type - UT_FIGHTER));
}

// --- supply of the harbour

void cJednostka::setSupply(int level) { supply = std::clamp(level, 0, kSupplyLevels - 1); }

void cMulberry::setSupply(int) {
  const sGameConsts* k = ownerConsts();
  supply = k ? k->getInt(kSlot_SupplyLevels_MaximumSupply) : 0;
}

// --- action points

void cJednostkaLadowa::resetActionPoints() {
  if (freezeTime > 0) {
    actionPoints = 0;
    return;
  }
  const sGameConsts* k = ownerConsts();
  int base = 0;
  if (k && isLandTableType(type))
    base = k->getInt(kSlot_MovementPointsForLandUnitOnWarfareLevels_UnitType0 + type +
                     kStride_MovementPointsForLandUnitOnWarfareLevels_UnitType0 * doctrineLevelOf(*this));
  int penalty = k ? k->supplyRow(ST_ACTION_POINTS, supplyIndex(supply)) : 0;
  int points = (100 - penalty) * base / 100;
  if (turnsWithoutSupply > 0 && k)
    points = truncToInt(noSupplyShare(turnsWithoutSupply, *k) * static_cast<float>(points));
  if (points < 0) points = 0;
  if (points == 0 &&
      (type == UT_INFANTRY_DIVISION || type == UT_INFANTRY_CORPS || type == UT_AIRBORNE_DIVISION))
    points = 1;
  actionPoints = points;
  startingActionPoints = points;
  specialMoveUsed = false;
}

void cJednostkaLadowa::unfreeze() {
  freezeTime = 0;
  resetActionPoints();
}

void cJednostkaLotnicza::resetActionPoints() {
  const sGameConsts* k = ownerConsts();
  actionPoints =
      k && isAirType(type) ? k->getInt(kSlot_BasicActionPointsForAirUnit_UnitType20 + type - UT_FIGHTER) : 0;
  if (supply == 0) {
    actionPoints = 0;
    startingActionPoints = 0;
  } else {
    startingActionPoints = actionPoints;
  }
}

}  // namespace vh
