// The assault plan's slots and the factors that favour or hinder each side of a land battle.
// Constants come from the country of the unit they belong to (the global record for an owner
// no country has); the "first attacker" is the unit in the lowest filled slot.
#include <algorithm>

#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/hex.h"
#include "world/land_battle_detail.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

namespace battle {

// Falls back in steps: the country's record, then the model's record for a null unit or an owner
// without a country, then an empty record while no model exists. The empty record is static, so
// the returned reference never points at a temporary.
const sGameConsts& constsOf(const cUnit* unit) {
  static const sGameConsts kEmpty{};
  if (unit)
    if (const cCountry* c = unit->getCountry()) return c->consts;
  if (cModel* g = gModel()) return g->consts;
  return kEmpty;
}

const sGameConsts& globalConsts() {
  static const sGameConsts kEmpty{};
  if (cModel* g = gModel()) return g->consts;
  return kEmpty;
}

// Gives null both for a null unit and for one of another class, so the two strength helpers below
// count either as 0.
const cJednostka* asUnit(const cUnit* u) { return dynamic_cast<const cJednostka*>(u); }

float effectiveStrength(const cUnit* u) {
  const cJednostka* j = asUnit(u);
  return j ? j->getEffectiveStrength() : 0.0f;
}

float strength(const cUnit* u) {
  const cJednostka* j = asUnit(u);
  return j ? j->getStrength() : 0.0f;
}

// The bounds test comes first because getHex answers an outside cell with the map's first hex.
// Callers get null here instead and choose their own neutral result.
sHex* hexAt(int col, int row) {
  cModel* g = gModel();
  if (!g || !g->map || !g->map->isInside(col, row)) return nullptr;
  return g->map->getHex(col, row);
}

}  // namespace battle

using namespace battle;

bool isArmouredUnit(const cUnit* unit) {
  return unit && unit->category == UC_LAND &&
         (unit->type == UT_ARMOURED_DIVISION || unit->type == UT_ARMOURED_CORPS);
}

// Only the lowest slot holding the unit is cleared. A slot stands for a direction, so the later
// slots are not moved down to fill the gap.
void sAssaultPlan::removeAttacker(const cUnit* unit) {
  for (cUnit*& a : attackers)
    if (a == unit) {
      a = nullptr;
      return;
    }
}

bool sAssaultPlan::hasAttacker(const cUnit* unit) const {
  // Without the null test, a null unit would match the first empty slot and count as present.
  return unit && std::find(std::begin(attackers), std::end(attackers), unit) != std::end(attackers);
}

cUnit* sAssaultPlan::firstAttacker() const {
  for (cUnit* a : attackers)
    if (a) return a;
  return nullptr;
}

cCountry* sAssaultPlan::getAttackerCountry() const {
  cUnit* a = firstAttacker();
  return a ? a->getCountry() : nullptr;
}

// --- attacker modifiers

float sAssaultPlan::getArmourModifier() const {
  if (!defender) return 1.0f;
  const float noPanzers = constsOf(defender).getReal(kSlot_LandCombatAttackerModifiers_NoPanzersVsPanzers);
  // A defender outside the land category gives the no-panzers factor whatever the attackers are.
  // An armoured land defender gives it only when no attacker is armoured.
  if (defender->category != UC_LAND) return noPanzers;
  if (!isArmouredUnit(defender)) return 1.0f;
  for (cUnit* a : attackers)
    if (isArmouredUnit(a)) return 1.0f;
  return noPanzers;
}

float sAssaultPlan::getDirectionsModifier() const {
  // No direction is counted twice, because countAlliedNeighbours skips the filled slots.
  int n = std::min(countAttackers() + countAlliedNeighbours(), 6);
  if (n == 0) return 1.0f;
  // The constants for one to six directions lie in consecutive slots. Two attackers and one allied
  // neighbour make n = 3 and read the slot two after the first.
  return constsOf(firstAttacker()).getReal(kSlot_LandCombatAttackerModifiers_1DirectionAttack + n - 1);
}

float sAssaultPlan::getAttackerWeatherModifier() const {
  const sHex* h = (targetCol == -1 || targetRow == -1) ? nullptr : hexAt(targetCol, targetRow);
  const int weather = h ? h->weather : 0;
  // The strength of the weather effect comes from the first attacker's constants, while the
  // country modifier below is taken from each attacker's own country.
  const sGameConsts& first = constsOf(firstAttacker());
  float sum = 0.0f;
  int n = 0;
  for (cUnit* a : attackers) {
    if (!a) continue;
    ++n;
    const cCountry* c = a->getCountry();
    // With a country modifier of 50 and a constant of 40, the unit adds 1 - 0.5 * 0.4 = 0.8. A
    // unit without a country adds 1.
    if (weather == 1)
      sum += 1.0f - ((c ? c->winterBattleModifier : 0.0f) / 100.0f) *
                        (first.getReal(kSlot_Weather_WinterBattleEffectivityDecreaseModifier) / 100.0f);
    else if (weather == 2)
      sum += 1.0f - ((c ? c->mudBattleModifier : 0.0f) / 100.0f) *
                        (first.getReal(kSlot_Weather_MudBattleEffectivityDecreaseModifier) / 100.0f);
    else
      sum += 1.0f;
  }
  // A plain mean over the units, not weighted by strength: 0.8 and 1.0 give 0.9.
  return n == 0 ? 1.0f : sum / static_cast<float>(n);
}

float sAssaultPlan::getFortificationModifier() const {
  if (!defender || defender->category != UC_LAND) return 1.0f;
  const sHex* h = hexAt(targetCol, targetRow);
  const float level = h ? static_cast<float>(h->fortification) : 0.0f;
  // The penalty grows linearly with the level: 10 per level at level 3 gives 1 - 10 * 3 / 100 =
  // 0.7. A target off the map counts as level 0 and gives 1.
  return 1.0f -
         constsOf(defender).getReal(kSlot_LandCombatAttackerModifiers_PercentagePenaltyForEachFortLevel) *
             level / 100.0f;
}

float sAssaultPlan::getRiverModifier() const {
  // With no attackers the result is 0, not the neutral 1 that the other attacker factors return.
  if (countAttackers() == 0) return 0.0f;
  const sHex* h = hexAt(targetCol, targetRow);
  // The slot index is also the hex side. A single attacker without a river on its side lifts the
  // penalty for all, so the constant applies only when every filled slot attacks across a river.
  for (int d = 0; d < 6; ++d)
    if (attackers[d] && !(h && h->hasRiverOnSide(d))) return 1.0f;
  return constsOf(firstAttacker()).getReal(kSlot_LandCombatAttackerModifiers_RiverPenalty);
}

bool sAssaultPlan::hasArmourAgainstCity() const {
  const sHex* h = hexAt(targetCol, targetRow);
  if (!h || !h->city) return false;
  return std::any_of(std::begin(attackers), std::end(attackers), isArmouredUnit);
}

float sAssaultPlan::getArmourInCityModifier() const {
  const sHex* h = hexAt(targetCol, targetRow);
  float m = 1.0f;
  if (!h || !h->city) return m;
  // Each armoured attacker overwrites the value, so the one in the highest slot decides, and not
  // the first attacker.
  for (cUnit* a : attackers)
    if (isArmouredUnit(a)) m = constsOf(a).getReal(kSlot_LandCombatAttackerModifiers_ArmoredCityModifier);
  return m;
}

float sAssaultPlan::getAttackerTotalModifier() const { return battleOdds().attackModifier; }

// --- defender modifiers

float sAssaultPlan::getTerrainModifier() const {
  const sHex* h = hexAt(targetCol, targetRow);
  if (!h || !defender || h->terrain < HT_PLAIN || h->terrain > HT_DESERT) return 1.0f;
  // The terrain constants follow Plain in the order of the terrain types, and the range test above
  // keeps the computed slot within that block.
  return constsOf(defender).getReal(kSlot_LandCombatDefenderModifiers_Plain + h->terrain - HT_PLAIN);
}

float sAssaultPlan::getCityModifier() const {
  const sHex* h = hexAt(targetCol, targetRow);
  if (!h || !h->city || !defender) return 1.0f;
  return constsOf(defender).getReal(kSlot_LandCombatDefenderModifiers_City);
}

float sAssaultPlan::getDefenderWeatherModifier() const {
  const sHex* h = hexAt(targetCol, targetRow);
  if (!h || !defender) return 1.0f;
  const cCountry* c = defender->getCountry();
  // Both the country modifier and the constant belong to the defender's side here; the formula is
  // the one used for each attacker.
  const sGameConsts& k = constsOf(defender);
  if (h->weather == 1)
    return 1.0f - ((c ? c->winterBattleModifier : 0.0f) / 100.0f) *
                      (k.getReal(kSlot_Weather_WinterBattleEffectivityDecreaseModifier) / 100.0f);
  if (h->weather == 2)
    return 1.0f - ((c ? c->mudBattleModifier : 0.0f) / 100.0f) *
                      (k.getReal(kSlot_Weather_MudBattleEffectivityDecreaseModifier) / 100.0f);
  return 1.0f;
}

float sAssaultPlan::getEntrenchmentModifier() const {
  const auto* land = dynamic_cast<const cJednostkaLadowa*>(defender);
  // The cast also yields null for a null defender, so the category is read only when there is one.
  if (!land || defender->category != UC_LAND) return 1.0f;
  // A constant of 5 and a unit value of 4 give 1 + 5 * 4 / 100 = 1.2.
  return 1.0f + constsOf(defender).getReal(kSlot_Trenches_TrenchBonusMultiplier) *
                    static_cast<float>(land->trenchBonusMultiplier) / 100.0f;
}

// An amount of strength, not a factor: with a value of 0.1, neighbours of strength 20 and 30 give
// 5. It uses the plain strength, not the effective one, and is 0 without allies.
float sAssaultPlan::getAlliesBonus() const {
  const float value = constsOf(defender).getReal(kSlot_LandCombatDefenderModifiers_NearbyDefendersValue);
  logLine(L" Bonus: %f", value);
  std::vector<cUnit*> allies;
  listDefenderAllies(allies);
  float bonus = 0.0f;
  for (cUnit* u : allies) {
    bonus += strength(u) * value;
    logLine(L" Sila sojusz: %f Current bonus: %f", strength(u), bonus);
  }
  logLine(L" Total bonus: %f", bonus);
  return bonus;
}

bool sAssaultPlan::isDefenderArmoured() const { return isArmouredUnit(defender); }

// Returns the constant without looking at the defender's type or the hex; isDefenderArmoured
// answers the first question.
float sAssaultPlan::getDefenderArmourInCityModifier() const {
  return constsOf(defender).getReal(kSlot_LandCombatAttackerModifiers_ArmoredCityModifier);
}

float sAssaultPlan::getDefenderTotalModifier() const { return battleOdds().defenceModifier; }

// --- strengths

float sAssaultPlan::getDefenderBaseStrength() const {
  if (!defender) return 0.0f;
  // A defender outside the land category fights with a fixed strength from the constants, whatever
  // its own strength is.
  if (defender->category != UC_LAND)
    return constsOf(defender).getReal(kSlot_AirUnitAttackedByLandUnit_EffectiveStrenghtModifier);
  return effectiveStrength(defender);
}

float sAssaultPlan::sumAttackStrength() const {
  float sum = 0.0f;
  // A type outside this range adds nothing. The sum runs type by type, and since float addition
  // depends on order, swapping the loops could change the last digits.
  for (int type = UT_INFANTRY_DIVISION; type <= UT_ARMOURED_CORPS; ++type)
    for (cUnit* a : attackers)
      if (a && a->type == type) sum += effectiveStrength(a);
  return sum;
}

int sAssaultPlan::countAlliedNeighbours() const {
  cUnit* first = firstAttacker();
  cModel* g = gModel();
  if (!first || !g || !g->map) return 0;
  const cCountry* attacker = first->getCountry();
  int n = 0;
  for (int d = 0; d < 6; ++d) {
    if (attackers[d]) continue;
    const sHex* h = g->map->getNeighbour(targetCol, targetRow, d);
    // Units of the first attacker's own country do not count here; only land units of its allies
    // do.
    if (!h || !h->unit || h->unit->category != UC_LAND || h->unit->ownerId == first->ownerId) continue;
    if (attacker && h->unit->ownerId > 0 && attacker->isAlliedWith(h->unit->ownerId)) ++n;
  }
  return n;
}

int sAssaultPlan::listDefenderAllies(std::vector<cUnit*>& out) const {
  out.clear();
  cModel* g = gModel();
  if (!defender || !g || !g->map) return 0;
  const cCountry* own = defender->getCountry();
  for (int dr = -1; dr <= 1; ++dr)
    for (int dc = -1; dc <= 1; ++dc) {
      if (dc == 0 && dr == 0) continue;
      // A cell outside the map reads as the map's first hex, as every out-of-range lookup does.
      const sHex* h = g->map->getHex(targetCol + dc, targetRow + dr);
      // The list stops growing at six units, so those met first in the row-by-row scan are kept.
      // Unlike countAlliedNeighbours, it takes units of any category.
      if (!h || !h->unit || h->unit == defender || out.size() >= 6) continue;
      const int owner = h->unit->ownerId;
      if (owner == defender->ownerId || (own && owner > 0 && own->isAlliedWith(owner)))
        out.push_back(h->unit);
    }
  return static_cast<int>(out.size());
}

// Adds to what the two records already hold, so the caller must pass them reset to get the totals
// of this battle alone. Empty slots and a null defender are skipped.
void sAssaultPlan::sumCompositions(sUnitComposition& attackerSum, sUnitComposition& defenderSum) const {
  for (cUnit* a : attackers)
    if (const cJednostka* j = asUnit(a)) {
      sUnitComposition c;
      j->getComposition(c);
      attackerSum = attackerSum.sum(c);
    }
  if (const cJednostka* j = asUnit(defender)) {
    sUnitComposition c;
    j->getComposition(c);
    defenderSum = defenderSum.sum(c);
  }
}

}  // namespace vh
