// What a unit suffers from an air strike by an air unit or a carrier: a land unit loses strength
// by an attack effectiveness, effectiveness and entrenchment and fires back; an air unit fights
// a carrier's strike; a ship loses hit points and its anti-aircraft fire may cost the attacker.
// The callers choose the target, run the interception and remove a destroyed attacker.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/fatal.h"
#include "base/format.h"
#include "base/log.h"
#include "base/random.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/air_combat.h"
#include "units/air_strike.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/report.h"
#include "world/world_links.h"

namespace vh {

namespace {

std::wstring text(const char* key) { return stringBase().getText(key); }

const sGameConsts& globalConsts() {
  static const sGameConsts kEmpty;
  cModel* g = gModel();
  return g ? g->consts : kEmpty;
}

const sGameConsts& ownConsts(const cUnit& u) {
  if (const cCountry* c = u.getCountry()) return c->consts;
  return globalConsts();
}

std::wstring typeName(const cUnit& u) {
  return u.category == UC_NAVAL ? u.getNavalKindName() : unitTypeTextKey(u.type);
}

int truncInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

void composition(const cUnit* u, sUnitComposition& out) {
  out.clear();
  if (auto* j = dynamic_cast<const cJednostka*>(u)) j->getComposition(out);
}

void addReport(int countryId, int col, int row, std::wstring body) {
  cModel* g = gModel();
  if (!g) return;
  sReport r;
  r.type = RT_AIR_STRIKES;
  r.countryId = countryId;
  r.col = col;
  r.row = row;
  r.text = std::move(body);
  g->addReport(r);
}

// The level entries are indexed by level - 1; a level outside 1..5 reads its nearest end.
int levelIndex(int level) { return std::clamp(level - 1, 0, 4); }

int terrainTerm(const sGameConsts& k, const sHex* h) {
  if (!h || h->terrain == HT_WATER) return 100;
  // Terrain codes above desert are refused when the map loads.
  if (h->terrain > HT_DESERT) return 100;
  return k.getInt(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainPlain + h->terrain - HT_PLAIN);
}

int weatherTerm(const sGameConsts& k, const sHex* h) {
  if (!h || h->weather < 0 || h->weather > 2) return 100;
  return k.getInt(kSlot_AirStrikeEffectivenessModifiers_WeatherClear + h->weather);
}

}  // namespace

sAirStrikeTrace& lastAirStrike() {
  thread_local sAirStrikeTrace trace;
  return trace;
}

// --- land units

sAirStrikeTerms landAirStrikeTerms(const cJednostkaLadowa& target, const cUnit& attacker) {
  sAirStrikeTerms t;
  const sGameConsts& ak = ownConsts(attacker);
  const sGameConsts& dk = ownConsts(target);
  if (auto* ship = dynamic_cast<const cJednostkaMorska*>(&attacker)) {
    t.strength =
        ship->maxHp > 0 ? 100.0f * static_cast<float>(ship->hp) / static_cast<float>(ship->maxHp) : 0.0f;
    t.level = static_cast<float>(
        ak.getInt(kSlot_AirStrikeEffectivenessModifiers_AttackerLevel1 + levelIndex(ownerNavyLevel(*ship))));
    t.supply = static_cast<float>(ak.supplyRow(ST_AIR_STRIKE, 30));
  } else if (auto* air = dynamic_cast<const cJednostka*>(&attacker)) {
    const int maximum = ak.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType21);
    t.strength =
        maximum != 0 ? 100.0f * static_cast<float>(air->strengthValue) / static_cast<float>(maximum) : 0.0f;
    t.level = static_cast<float>(
        ak.getInt(kSlot_AirStrikeEffectivenessModifiers_AttackerLevel1 + levelIndex(air->level)));
    t.supply = static_cast<float>(ak.supplyRow(ST_AIR_STRIKE, std::clamp(air->supply, 0, kSupplyLevels - 1)));
  }
  cModel* g = gModel();
  const sHex* h = g && g->map ? g->map->getHex(target.col, target.row) : nullptr;
  t.terrain = static_cast<float>(terrainTerm(dk, h));
  t.weather = static_cast<float>(weatherTerm(dk, h));
  t.city = h && h->city
               ? static_cast<float>(dk.getInt(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainCity))
               : 100.0f;
  t.fortLevel = h ? h->fortification : 0;
  t.fort = static_cast<float>(
      100LL - static_cast<long long>(t.fortLevel) *
                  dk.getInt(kSlot_AirStrikeEffectivenessModifiers_PercentagePenaltyForEachFortLevel));
  t.entrenchment = 100.0f - dk.getReal(kSlot_Trenches_TrenchBonusMultiplier) *
                                static_cast<float>(target.trenchBonusMultiplier);
  return t;
}

float sAirStrikeTerms::effectiveness() const {
  const float e = strength * level / 100.0f * supply / 100.0f * terrain / 100.0f * weather / 100.0f * city /
                  100.0f * fort / 100.0f * entrenchment / 100.0f;
  return std::max(e, 1.0f);
}

int airStrikeColumn(int level, int strengthValue, int* penalty) {
  const int p = (100 - strengthValue) / 20;
  if (penalty) *penalty = p;
  return std::clamp(level - p, 1, 5);
}

void cJednostkaLadowa::sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* targetHex) {
  cModel* g = gModel();
  if (!g || !result || !attacker) return;
  auto* airAttacker = dynamic_cast<cJednostkaLotnicza*>(attacker);
  auto* shipAttacker = dynamic_cast<cJednostkaMorska*>(attacker);
  const sGameConsts& ak = ownConsts(*attacker);
  const sGameConsts& dk = ownConsts(*this);
  const sGameConsts& gk = globalConsts();
  // 1-2
  sUnitComposition landBefore, attackerBefore;
  composition(this, landBefore);
  if (!shipAttacker) composition(attacker, attackerBefore);
  logLine(L"%s is bombed by %s", name, attacker->name);
  // 3
  sAirStrikeTerms t = landAirStrikeTerms(*this, *attacker);
  if (t.fort <= 0.0f) {
    // Rule constants whose penalty per level reaches 100 at this level: logged, and the term held at
    // its least (1) rather than ending the game in the middle of a turn.
    logLine(formatText("error:_fort_in_hex_(%i,%i)_is_%i_which_exceeds_max._allowed_value!", col, row,
                       t.fortLevel));
    t.fort = 1.0f;
  }
  sAirStrikeTrace& trace = lastAirStrike();
  trace = {};
  trace.target = UC_LAND;
  trace.terms = t;
  // 4
  const int attackerOwner = attacker->ownerId;
  const int landOwner = ownerId;
  result->kind = CK_AIR_STRIKE_LAND;
  result->attackerCountryId = attackerOwner;
  result->defenderCountryId = landOwner;
  // 5-6
  logLine(
      L"Modifiers: Strength(%.1f) Level(%.0f) Supply(%.0f) Terrain(%.0f) Weather(%.0f) City(%.0f) Fort(%.0f) "
      L"Enforcement(%.0f)",
      static_cast<double>(t.strength), static_cast<double>(t.level), static_cast<double>(t.supply),
      static_cast<double>(t.terrain), static_cast<double>(t.weather), static_cast<double>(t.city),
      static_cast<double>(t.fort), static_cast<double>(t.entrenchment));
  const float e = t.effectiveness();
  logLine(L"Attack effectiveness = %.1f", static_cast<double>(e));
  // 7
  const int d1 = randomInt(1, 6);
  const int d2 = randomInt(1, 6);
  // 8
  float loss = gk.getReal(kSlot_CRTInAirStrikeForDiceRolls_DefenderLosses + (d2 - 1)) * e / 100.0f;
  if (airAttacker && airAttacker->rollDoubleDamage()) {
    loss *= 2.0f;
    trace.doubled = true;
  }
  int m = 0;
  if (type == UT_INFANTRY_DIVISION || type == UT_MECHANIZED_DIVISION || type == UT_ARMOURED_DIVISION ||
      type == UT_AIRBORNE_DIVISION)
    m = gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModSmall + levelIndex(level));
  else if (isCorps())
    m = gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModLarge + levelIndex(level));
  loss *= 1.0f + static_cast<float>(m) / 100.0f;
  // 9: the floor below which a strike cannot push the unit.
  const int floorPct = dk.getInt(kSlot_AirStrike_MinLandUnitBaseStrengthAfterAirStrike);
  const int p0 = strengthValue;
  const float maxStrength = getMaxStrength();
  const int p1 = maxStrength > 0.0f ? truncInt((getStrength() - loss) * 100.0f / maxStrength) : 0;
  if (p0 <= floorPct) {
    loss = 0.0f;
    trace.floored = true;
  } else if (p1 < floorPct) {
    loss = static_cast<float>(p0 - floorPct) * maxStrength * 0.01f;
    trace.floored = true;
  }
  // 10
  g->relations.addLosses(attackerOwner, landOwner, loss);
  logLine(L"Obronca: D6=%i Straty=%.2f", d2, static_cast<double>(loss));
  // 11: from the strength before the strike.
  int penalty = 0;
  const int column = airStrikeColumn(level, strengthValue, &penalty);
  logLine(L"Wyznaczenie kolumny. Poziom obroncy(%i)-Kara(%i) = KOLUMNA %i", level, penalty, column);
  // 12
  int a = gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 + (column - 1) +
                    kStride_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 * (d1 - 1));
  if (airAttacker && airAttacker->rollAvoidAirDamage()) {
    a = 0;
    trace.avoided = true;
  }
  // The characters of this line are kept as the log has always had them.
  logLine(L"Atakujacy: D6=%i, stracone pkty si\u0139\u201ay = %i", d1, a);
  // 13
  const float penaltyPoints = static_cast<float>(ak.getInt(
      kSlot_CRTInAirStrikeForDiceRolls_DefenderEffectivenessLossesColumn1 + 6 * (column - 1) + (d2 - 1)));
  if (shipAttacker)
    shoreBombardmentEffect += penaltyPoints;
  else
    airStrikeEffect += penaltyPoints;
  // 14
  trenchBonusMultiplier += ak.getInt(kSlot_CRTInAirStrikeForDiceRolls_FortsOrDigModifier);
  if (trenchBonusMultiplier <= 0) trenchBonusMultiplier = 0;
  updateEffectiveness();
  // 15
  auto attackerDestroyed = [&] {
    return airAttacker ? airAttacker->strengthValue < 0.1f : shipAttacker->hp <= 0;
  };
  if (airAttacker) {
    airAttacker->strengthValue -= a;
  } else if (shipAttacker) {
    shipAttacker->addHp(-a);
  }
  if ((airAttacker || shipAttacker) && attackerDestroyed()) {
    result->attackerInfoText += L"\n" + text("report_unit_killed") + L"\n";
    result->attackerUnitDestroyed = true;
  }
  // 16
  result->attackerLosses += static_cast<float>(a);
  result->attackerLossText += formatText("report_looses_bombardment", static_cast<double>(a)) + L"\n";
  g->relations.addLosses(landOwner, attackerOwner, static_cast<float>(a));
  // 17
  const double remaining = airAttacker    ? static_cast<double>(airAttacker->getStrength())
                           : shipAttacker ? static_cast<double>(shipAttacker->hp)
                                          : 0.0;
  result->attackerInfoText += formatText("report_bombardment_land_unit_attacker", typeName(*attacker),
                                         attacker->name, std::max(remaining, 0.0), static_cast<double>(a)) +
                              L"\n";
  result->attackerInfoText +=
      formatText("report_bombardment_land_unit_attacker_parameters", static_cast<double>(t.strength),
                 static_cast<double>(t.level), static_cast<double>(t.supply));
  // The loss above already said the attacker was killed: once in the report is enough.
  if ((airAttacker || shipAttacker) && attackerDestroyed()) result->attackerUnitDestroyed = true;
  result->attackerInfoText += L"\n\n";
  // 18
  const int pct = maxStrength > 0.0f ? truncInt(loss * 100.0f / maxStrength) : 0;
  trace.effectiveness = e;
  trace.attackerDie = d1;
  trace.defenderDie = d2;
  trace.column = column;
  trace.penalty = penalty;
  trace.loss = loss;
  trace.lossPercent = pct;
  trace.attackerLoss = a;
  trace.effectivenessPenalty = penaltyPoints;
  addStrengthValue(-pct);
  // 19
  result->defenderInfoText +=
      formatText("report_bombardment_land_unit", typeName(*this), name, countryDisplayName(landOwner),
                 static_cast<double>(getStrength()), static_cast<double>(loss)) +
      L"\n";
  result->defenderInfoText +=
      formatText("report_bombardment_land_unit_parameters", static_cast<double>(t.terrain),
                 static_cast<double>(t.city), static_cast<double>(t.fort), static_cast<double>(t.weather),
                 static_cast<double>(t.entrenchment), static_cast<double>(m) / 100.0);
  // 20
  sUnitComposition landAfter, attackerAfter;
  composition(this, landAfter);
  if (!shipAttacker) composition(attacker, attackerAfter);
  const sUnitComposition landLost = landAfter.difference(landBefore);
  const sUnitComposition attackerLost =
      shipAttacker ? sUnitComposition{} : attackerAfter.difference(attackerBefore);
  g->relations.addCasualties(landOwner, attackerOwner, attackerLost);
  g->relations.addCasualties(attackerOwner, landOwner, landLost);
  if (!landLost.isEmpty()) {
    std::wstring lines;
    formatComposition(lines, landLost, false);
    result->defenderInfoText += L"\nDetailed losses:\n" + lines + L"\n";
  }
  if (!attackerLost.isEmpty()) {
    std::wstring lines;
    formatComposition(lines, attackerLost, false);
    result->attackerInfoText += L"\nDetailed losses:\n" + lines + L"\n";
  }
  // 21
  const int reportCol = targetHex ? targetHex->column : col;
  const int reportRow = targetHex ? targetHex->row : row;
  const std::wstring summary =
      wformat(L"\n%s (%s) bombed %s (%s) on hex (%d, %d)\n\n", attacker->name,
              countryDisplayName(attackerOwner), name, countryDisplayName(landOwner), col, row);
  // 22: this unit no longer exists after its kill.
  const bool killed = getStrength() < 0.1f;
  if (killed) {
    logLine(L"ERROR: land unit %s (ID=%d owned by %s) killed in air strike from unit %s (ID=%d owned by %s)",
            name, id, countryDisplayName(landOwner), attacker->name, attacker->id,
            countryDisplayName(attackerOwner));
    result->defenderInfoText += text("report_unit_killed");
    result->defenderDestroyed = true;
    logLine(L"Defender killed");
  }
  // 23
  result->defenderInfoText += L"\n\n";
  result->defenderLosses += static_cast<float>(pct);
  result->defenderLossText += formatText("report_looses_bombardment", static_cast<double>(loss)) + L"\n";
  // 24
  addReport(attackerOwner, reportCol, reportRow, summary + result->attackerInfoText);
  addReport(landOwner, reportCol, reportRow, summary + result->defenderInfoText);
  logLine(L"Bombowanie skonczone");
  if (killed) kill();
}

// --- air units: only a carrier's strike makes them fight.

void cJednostkaLotnicza::sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* hex) {
  if (attacker && attacker->type == UT_AIRCRAFT_CARRIER) airFight(result, attacker, hex);
}

// --- ships

int shipAntiAircraftChance(const cJednostkaMorska& ship, const cUnit& attacker) {
  float factor = 0.0f;
  if (auto* carrier = dynamic_cast<const cJednostkaMorska*>(&attacker))
    factor = carrier->maxHp > 0 ? static_cast<float>(carrier->hp / carrier->maxHp) : 0.0f;
  else if (auto* air = dynamic_cast<const cJednostka*>(&attacker))
    factor = air->getEffectiveStrength();
  // An attacker's navy level of 0 would divide by zero: it counts as 1.
  const float r =
      static_cast<float>(ownerNavyLevel(ship)) / static_cast<float>(std::max(1, ownerNavyLevel(attacker)));
  const float c = ship.type == UT_AIRCRAFT_CARRIER ? 1.0f : 0.0f;
  return truncInt((r + c) * factor * static_cast<float>(ship.hp));
}

void cJednostkaMorska::sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* /*hex*/) {
  cModel* g = gModel();
  if (!g || !result || !attacker) return;
  const sGameConsts& gk = globalConsts();
  auto* airAttacker = dynamic_cast<cJednostkaLotnicza*>(attacker);
  auto* shipAttacker = dynamic_cast<cJednostkaMorska*>(attacker);
  sAirStrikeTrace& trace = lastAirStrike();
  trace = {};
  trace.target = UC_NAVAL;
  // 2
  result->attackerCountryId = attacker->ownerId;
  result->defenderCountryId = ownerId;
  attacker->addExperience(
      truncInt(ownConsts(*attacker).getReal(kSlot_UnitExperience_Air_PointsForAirStrike)));
  // 3
  const int before = hp;
  addHp(-1);
  result->defenderLosses += 1.0f;
  if (hp >= 1 && randomInt(1, 100) <= gk.getInt(kSlot_SeaZoneStrike_ChanceForDoubleLosses)) {
    addHp(-1);
    result->defenderLosses += 1.0f;
  }
  if (hp >= 1 && randomInt(1, 100) <= gk.getInt(kSlot_SeaZoneStrike_ChanceForDestroyingShip)) {
    result->defenderLosses += static_cast<float>(hp);
    addHp(-hp);
  }
  // 4
  const std::wstring fleetName = fleet ? fleet->name : std::wstring();
  result->defenderInfoText +=
      wformat(L" - %s %s\n   (%s, %s)\n   Strength lost: %.2f", typeName(*this), name, fleetName,
              countryDisplayName(ownerId), static_cast<double>(before - hp));
  // 5: the attacker factor and the remaining hit points after the hits.
  const int chance = shipAntiAircraftChance(*this, *attacker);
  const int roll = randomInt(0, 100);
  trace.hitPoints = before - hp;
  trace.antiAircraftChance = chance;
  trace.antiAircraftRoll = roll;
  if (roll >= chance) return;
  const std::wstring aa = formatText("report_bombardment_naval_unit_attacker_losses_1_strength_point", name,
                                     typeName(*this), fleetName, countryDisplayName(ownerId));
  if (airAttacker) {
    if (airAttacker->rollAvoidAirDamage()) {
      trace.avoided = true;
      return;
    }
    airAttacker->strengthValue -= 1;
    result->attackerInfoText += L"\n" + aa;
    if (airAttacker->strengthValue < 0.1f) {
      result->attackerInfoText += L"\n" + text("report_unit_killed");
      result->attackerUnitDestroyed = true;
    }
  } else if (shipAttacker) {
    shipAttacker->addHp(-1);
    result->attackerInfoText += L"\n- " + aa;
    if (shipAttacker->hp <= 0) {
      result->attackerInfoText += L"\n" + text("report_unit_killed");
      result->attackerUnitDestroyed = true;
    }
  }
}

}  // namespace vh
