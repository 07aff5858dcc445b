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

// Falls back to a default-constructed set when there is no model, so callers can hold the
// reference without a null test. The fallback is static, and so it outlives every call.
const sGameConsts& globalConsts() {
  static const sGameConsts kEmpty;
  cModel* g = gModel();
  return g ? g->consts : kEmpty;
}

// Rules can differ per country, so a value read here follows the unit's own country; a unit
// without one gets the model's set. Steps that must be equal for both sides read globalConsts
// instead.
const sGameConsts& ownConsts(const cUnit& u) {
  if (const cCountry* c = u.getCountry()) return c->consts;
  return globalConsts();
}

// Naval units carry their own kind name; the others go through the text key of their type.
std::wstring typeName(const cUnit& u) {
  return u.category == UC_NAVAL ? u.getNavalKindName() : unitTypeTextKey(u.type);
}

// A plain cast of NaN or of a value outside the int range is undefined behaviour, hence the two
// guards. The cast drops the fraction toward zero: 7.9 gives 7 and -7.9 gives -7.
int truncInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

// The output is cleared first, so a null unit or one that is not a cJednostka yields an empty
// composition instead of leftovers from the caller.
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

// Gives a percentage, with 100 meaning no effect; a missing hex and water both count as that.
int terrainTerm(const sGameConsts& k, const sHex* h) {
  if (!h || h->terrain == HT_WATER) return 100;
  // Terrain codes above desert are refused when the map loads.
  if (h->terrain > HT_DESERT) return 100;
  // The slots follow the order of the terrain codes from HT_PLAIN on, so the two lists must be
  // kept in step.
  return k.getInt(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainPlain + h->terrain - HT_PLAIN);
}

// Weather codes 0 to 2 index three consecutive slots; any other code, or no hex, is neutral at
// 100.
int weatherTerm(const sGameConsts& k, const sHex* h) {
  if (!h || h->weather < 0 || h->weather > 2) return 100;
  return k.getInt(kSlot_AirStrikeEffectivenessModifiers_WeatherClear + h->weather);
}

}  // namespace

// One trace per thread, handed out by reference: the next strike on a land unit or a ship resets
// it, so copy what must be kept.
sAirStrikeTrace& lastAirStrike() {
  thread_local sAirStrikeTrace trace;
  return trace;
}

// --- land units

sAirStrikeTerms landAirStrikeTerms(const cJednostkaLadowa& target, const cUnit& attacker) {
  // Strength, level and supply start at 0, so an attacker that is neither a ship nor a cJednostka
  // keeps zeros and effectiveness() falls to its minimum of 1.
  sAirStrikeTerms t;
  // The attacker's country supplies the constants for strength, level and supply; the defender's
  // supplies those for terrain, weather, city, fort and entrenchment.
  const sGameConsts& ak = ownConsts(attacker);
  const sGameConsts& dk = ownConsts(target);
  if (auto* ship = dynamic_cast<const cJednostkaMorska*>(&attacker)) {
    // Hit points as a percentage: 6 of 8 gives 75. A ship with no maximum counts as 0 instead of
    // dividing by zero.
    t.strength =
        ship->maxHp > 0 ? 100.0f * static_cast<float>(ship->hp) / static_cast<float>(ship->maxHp) : 0.0f;
    t.level = static_cast<float>(
        ak.getInt(kSlot_AirStrikeEffectivenessModifiers_AttackerLevel1 + levelIndex(ownerNavyLevel(*ship))));
    // A ship uses a fixed supply row, while an aircraft's row below follows its own supply,
    // clamped to the table.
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
  // The terms come from the hex the target stands on, not from the targetHex given to
  // sufferAirStrike. Without a map the hex stays null and the hex terms are neutral.
  const sHex* h = g && g->map ? g->map->getHex(target.col, target.row) : nullptr;
  t.terrain = static_cast<float>(terrainTerm(dk, h));
  t.weather = static_cast<float>(weatherTerm(dk, h));
  t.city = h && h->city
               ? static_cast<float>(dk.getInt(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainCity))
               : 100.0f;
  t.fortLevel = h ? h->fortification : 0;
  // Each fort level takes off a fixed percentage: level 3 at 10 per level leaves 70. The product
  // is formed in 64 bits so that large constants cannot overflow an int. The result may be zero or
  // negative here; strikeTerms deals with that before a strike uses it.
  t.fort = static_cast<float>(
      100LL - static_cast<long long>(t.fortLevel) *
                  dk.getInt(kSlot_AirStrikeEffectivenessModifiers_PercentagePenaltyForEachFortLevel));
  // A multiplier of 2 with a trench bonus of 5 leaves 90 percent.
  t.entrenchment = 100.0f - dk.getReal(kSlot_Trenches_TrenchBonusMultiplier) *
                                static_cast<float>(target.trenchBonusMultiplier);
  return t;
}

// Each term is a percentage, so each is divided by 100 except one, which keeps the result a
// percentage too. Strength 80 and supply 50 with the rest at 100 give 40. The lower bound also
// catches a zero or negative product.
float sAirStrikeTerms::effectiveness() const {
  const float e = strength * level / 100.0f * supply / 100.0f * terrain / 100.0f * weather / 100.0f * city /
                  100.0f * fort / 100.0f * entrenchment / 100.0f;
  return std::max(e, 1.0f);
}

// Integer division drops the remainder: strength 55 lacks 45, a penalty of 2, so level 4 lands in
// column 2. Strength of 120 or more makes the penalty negative and moves the column up. The
// penalty is handed back unclamped.
int airStrikeColumn(int level, int strengthValue, int* penalty) {
  const int p = (100 - strengthValue) / 20;
  if (penalty) *penalty = p;
  return std::clamp(level - p, 1, 5);
}

namespace {

// What the steps of one strike on a land unit share.
struct sLandStrike {
  // The references are borrowed from the running sufferAirStrike call, so the struct must not
  // outlive it.
  cJednostkaLadowa& unit;
  cUnit& attacker;
  sCombatResult& result;
  cModel& g;
  // At most one of these two is expected to be set; the steps branch on them, and both are null
  // for any other kind of attacker.
  cJednostkaLotnicza* airAttacker = nullptr;
  cJednostkaMorska* shipAttacker = nullptr;
  int attackerOwner = 0;
  int landOwner = 0;
  // Taken before any loss is applied; countCasualties compares them with the state afterwards.
  sUnitComposition landBefore, attackerBefore;
  sAirStrikeTerms t;
  float effectiveness = 0.0f;
  int attackerDie = 0;
  int defenderDie = 0;
  float loss = 0.0f;  // the land unit's loss in strength points
  int levelMod = 0;   // percent more loss for the unit's size and level
  // Set by holdLossAboveFloor and read by defenderTakesLoss, which therefore has to run later.
  float maxStrength = 0.0f;
  int column = 1;
  int penalty = 0;
  int attackerLoss = 0;
  float effectivenessPenalty = 0.0f;
  int lossPercent = 0;

  sLandStrike(cJednostkaLadowa& u, cUnit& a, sCombatResult& r, cModel& model)
      : unit(u),
        attacker(a),
        result(r),
        g(model),
        airAttacker(dynamic_cast<cJednostkaLotnicza*>(&a)),
        shipAttacker(dynamic_cast<cJednostkaMorska*>(&a)) {}
};

// A ship's men and machines are not counted.
void takeCompositions(const sLandStrike& s, sUnitComposition& land, sUnitComposition& attacker) {
  composition(&s.unit, land);
  if (!s.shipAttacker) composition(&s.attacker, attacker);
}

// The terms as the strike uses them, with the fort term forced above zero. The stored copy also
// feeds the trace and the report texts, so these show the held value.
sAirStrikeTerms strikeTerms(const sLandStrike& s) {
  sAirStrikeTerms t = landAirStrikeTerms(s.unit, s.attacker);
  if (t.fort <= 0.0f) {
    // Rule constants whose penalty per level reaches 100 at this level: logged, and the term held at
    // its least (1) rather than ending the game in the middle of a turn.
    logLine(formatText("error:_fort_in_hex_(%i,%i)_is_%i_which_exceeds_max._allowed_value!", s.unit.col,
                       s.unit.row, t.fortLevel));
    t.fort = 1.0f;
  }
  return t;
}

float attackEffectiveness(const sAirStrikeTerms& t) {
  logLine(
      L"Modifiers: Strength(%.1f) Level(%.0f) Supply(%.0f) Terrain(%.0f) Weather(%.0f) City(%.0f) Fort(%.0f) "
      L"Enforcement(%.0f)",
      static_cast<double>(t.strength), static_cast<double>(t.level), static_cast<double>(t.supply),
      static_cast<double>(t.terrain), static_cast<double>(t.weather), static_cast<double>(t.city),
      static_cast<double>(t.fort), static_cast<double>(t.entrenchment));
  const float e = t.effectiveness();
  logLine(L"Attack effectiveness = %.1f", static_cast<double>(e));
  return e;
}

// The table's loss by the defender's die, doubled by a lucky attacker, raised for a division's or a
// corps's level.
void defenderStrengthLoss(sLandStrike& s, sAirStrikeTrace& trace) {
  const sGameConsts& gk = globalConsts();
  const cJednostkaLadowa& u = s.unit;
  // The die picks one of six consecutive entries, and the entry is scaled by effectiveness: 10 at
  // 40 percent gives 4. Doubling makes it 8, and a level modifier of 25 then makes it 10.
  s.loss = gk.getReal(kSlot_CRTInAirStrikeForDiceRolls_DefenderLosses + (s.defenderDie - 1)) *
           s.effectiveness / 100.0f;
  // Only an air attacker can roll for double damage; the null test comes first so that a ship
  // makes no such roll.
  if (s.airAttacker && s.airAttacker->rollDoubleDamage()) {
    s.loss *= 2.0f;
    trace.doubled = true;
  }
  // Divisions and corps read separate rows by level. Any other type keeps a modifier of 0, so its
  // loss is unchanged.
  if (u.type == UT_INFANTRY_DIVISION || u.type == UT_MECHANIZED_DIVISION || u.type == UT_ARMOURED_DIVISION ||
      u.type == UT_AIRBORNE_DIVISION)
    s.levelMod =
        gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModSmall + levelIndex(u.level));
  else if (u.isCorps())
    s.levelMod =
        gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModLarge + levelIndex(u.level));
  s.loss *= 1.0f + static_cast<float>(s.levelMod) / 100.0f;
}

// The floor below which a strike cannot push the unit.
void holdLossAboveFloor(sLandStrike& s, sAirStrikeTrace& trace) {
  const int floorPct = ownConsts(s.unit).getInt(kSlot_AirStrike_MinLandUnitBaseStrengthAfterAirStrike);
  const int p0 = s.unit.strengthValue;
  s.maxStrength = s.unit.getMaxStrength();
  // The percentage the unit would keep after the loss, truncated.
  const int p1 =
      s.maxStrength > 0.0f ? truncInt((s.unit.getStrength() - s.loss) * 100.0f / s.maxStrength) : 0;
  // A unit already at or under the floor loses nothing, which also keeps the next branch from
  // producing a negative loss.
  if (p0 <= floorPct) {
    s.loss = 0.0f;
    trace.floored = true;
  } else if (p1 < floorPct) {
    // Cuts the loss to the distance from the floor, turned from percent into strength points. At
    // 60 percent with a floor of 40 and a maximum strength of 10, the loss becomes 2.
    s.loss = static_cast<float>(p0 - floorPct) * s.maxStrength * 0.01f;
    trace.floored = true;
  }
}

// From the strength before the strike.
void chooseColumn(sLandStrike& s) {
  const int level = s.unit.level;
  s.column = airStrikeColumn(level, s.unit.strengthValue, &s.penalty);
  logLine(L"Wyznaczenie kolumny. Poziom obroncy(%i)-Kara(%i) = KOLUMNA %i", level, s.penalty, s.column);
}

// What the unit's fire costs the attacker, by column and the attacker's die.
void attackerStrengthLoss(sLandStrike& s, sAirStrikeTrace& trace) {
  const sGameConsts& gk = globalConsts();
  // Here the columns lie side by side and each die result is one stride further on: column 2 with
  // die 3 is offset 1 plus two strides.
  s.attackerLoss = gk.getInt(kSlot_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 + (s.column - 1) +
                             kStride_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 * (s.attackerDie - 1));
  // The roll is made even when the table loss is already 0, so trace.avoided does not prove that a
  // loss was prevented.
  if (s.airAttacker && s.airAttacker->rollAvoidAirDamage()) {
    s.attackerLoss = 0;
    trace.avoided = true;
  }
  // The characters of this line are the log's own, mis-decoded letters kept on purpose.
  logLine(L"Atakujacy: D6=%i, stracone pkty si\u0139\u201ay = %i", s.attackerDie, s.attackerLoss);
}

// The strike costs the unit effectiveness and digs it out of its trenches.
void disruptDefender(sLandStrike& s) {
  const sGameConsts& ak = ownConsts(s.attacker);
  cJednostkaLadowa& u = s.unit;
  // This table is laid out the other way round, six die entries per column: column 2 with die 3 is
  // offset 8. It uses the defender's die, and the constants are those of the attacker's country.
  s.effectivenessPenalty =
      static_cast<float>(ak.getInt(kSlot_CRTInAirStrikeForDiceRolls_DefenderEffectivenessLossesColumn1 +
                                   6 * (s.column - 1) + (s.defenderDie - 1)));
  // Shore bombardment and air strikes add up in separate fields, so the kind of attacker decides
  // which one grows.
  float& lost = s.shipAttacker ? u.shoreBombardmentEffect : u.airStrikeEffect;
  lost = std::clamp(lost + s.effectivenessPenalty, static_cast<float>(-kMostStrikePenalty),
                    static_cast<float>(kMostStrikePenalty));
  // The modifier is added, so a negative constant is what reduces the trenches; the result is held
  // at 0. The entrenchment term of this strike was taken earlier and is not affected.
  u.trenchBonusMultiplier += ak.getInt(kSlot_CRTInAirStrikeForDiceRolls_FortsOrDigModifier);
  if (u.trenchBonusMultiplier <= 0) u.trenchBonusMultiplier = 0;
  u.updateEffectiveness();
}

// An air unit is judged by strength and a ship by hit points; an attacker of another kind never
// counts as destroyed.
bool attackerDestroyed(const sLandStrike& s) {
  if (s.airAttacker) return s.airAttacker->strengthValue < 0.1f;
  return s.shipAttacker && s.shipAttacker->hp <= 0;
}

// Applies the loss and marks the result, but does not remove the attacker, whose fields the later
// steps still read.
void attackerTakesLoss(sLandStrike& s) {
  const int a = s.attackerLoss;
  if (s.airAttacker) {
    s.airAttacker->strengthValue -= a;
  } else if (s.shipAttacker) {
    s.shipAttacker->addHp(-a);
  }
  if (attackerDestroyed(s)) {
    s.result.attackerInfoText += L"\n" + text("report_unit_killed") + L"\n";
    s.result.attackerUnitDestroyed = true;
  }
  s.result.attackerLosses += static_cast<float>(a);
  s.result.attackerLossText += formatText("report_looses_bombardment", static_cast<double>(a)) + L"\n";
  // The side that inflicted the loss comes first and the side that suffered it second, the same
  // order as for the land unit's loss.
  s.g.relations.addLosses(s.landOwner, s.attackerOwner, static_cast<float>(a));
}

void writeAttackerTexts(sLandStrike& s) {
  // Read after attackerTakesLoss, so the text gives the strength that is left.
  const double remaining = s.airAttacker    ? static_cast<double>(s.airAttacker->getStrength())
                           : s.shipAttacker ? static_cast<double>(s.shipAttacker->hp)
                                            : 0.0;
  std::wstring& info = s.result.attackerInfoText;
  info += formatText("report_bombardment_land_unit_attacker", typeName(s.attacker), s.attacker.name,
                     std::max(remaining, 0.0), static_cast<double>(s.attackerLoss)) +
          L"\n";
  info += formatText("report_bombardment_land_unit_attacker_parameters", static_cast<double>(s.t.strength),
                     static_cast<double>(s.t.level), static_cast<double>(s.t.supply));
  // The loss above already said the attacker was killed: once in the report is enough.
  if (attackerDestroyed(s)) s.result.attackerUnitDestroyed = true;
  info += L"\n\n";
}

void defenderTakesLoss(sLandStrike& s) {
  // Turns strength points back into the percentage that strengthValue holds: 2 of 10 costs 20. The
  // fraction is dropped, so a loss below one percent takes nothing off.
  s.lossPercent = s.maxStrength > 0.0f ? truncInt(s.loss * 100.0f / s.maxStrength) : 0;
  s.unit.addStrengthValue(-s.lossPercent);
}

// Runs after defenderTakesLoss, so getStrength() is the remaining strength, while the terms are
// those from before the strike.
void writeDefenderTexts(sLandStrike& s) {
  const cJednostkaLadowa& u = s.unit;
  const sAirStrikeTerms& t = s.t;
  s.result.defenderInfoText +=
      formatText("report_bombardment_land_unit", typeName(u), u.name, countryDisplayName(s.landOwner),
                 static_cast<double>(u.getStrength()), static_cast<double>(s.loss)) +
      L"\n";
  s.result.defenderInfoText +=
      formatText("report_bombardment_land_unit_parameters", static_cast<double>(t.terrain),
                 static_cast<double>(t.city), static_cast<double>(t.fort), static_cast<double>(t.weather),
                 static_cast<double>(t.entrenchment), static_cast<double>(s.levelMod) / 100.0);
}

void addDetailedLosses(std::wstring& info, const sUnitComposition& lost) {
  if (lost.isEmpty()) return;
  std::wstring lines;
  formatComposition(lines, lost, false);
  info += L"\nDetailed losses:\n" + lines + L"\n";
}

// The men and machines each side lost, for the relations and both texts.
void countCasualties(sLandStrike& s) {
  sUnitComposition landAfter, attackerAfter;
  takeCompositions(s, landAfter, attackerAfter);
  const sUnitComposition landLost = landAfter.difference(s.landBefore);
  const sUnitComposition attackerLost =
      s.shipAttacker ? sUnitComposition{} : attackerAfter.difference(s.attackerBefore);
  s.g.relations.addCasualties(s.landOwner, s.attackerOwner, attackerLost);
  s.g.relations.addCasualties(s.attackerOwner, s.landOwner, landLost);
  addDetailedLosses(s.result.defenderInfoText, landLost);
  addDetailedLosses(s.result.attackerInfoText, attackerLost);
}

// Copies the figures once they are final; the doubled, avoided and floored flags were already set
// by the steps themselves.
void fillTrace(const sLandStrike& s, sAirStrikeTrace& trace) {
  trace.effectiveness = s.effectiveness;
  trace.attackerDie = s.attackerDie;
  trace.defenderDie = s.defenderDie;
  trace.column = s.column;
  trace.penalty = s.penalty;
  trace.loss = s.loss;
  trace.lossPercent = s.lossPercent;
  trace.attackerLoss = s.attackerLoss;
  trace.effectivenessPenalty = s.effectivenessPenalty;
}

// The last texts and both reports at the target hex; a unit left without strength is killed last,
// and no longer exists afterwards.
void reportStrike(sLandStrike& s, const sHex* targetHex) {
  cJednostkaLadowa& u = s.unit;
  const int reportCol = targetHex ? targetHex->column : u.col;
  const int reportRow = targetHex ? targetHex->row : u.row;
  const std::wstring summary =
      wformat(L"\n%s (%s) bombed %s (%s) on hex (%d, %d)\n\n", s.attacker.name,
              countryDisplayName(s.attackerOwner), u.name, countryDisplayName(s.landOwner), u.col, u.row);
  // Decided once, before the reports are written, because the kill itself has to wait until
  // nothing reads the unit any more.
  const bool killed = u.getStrength() < 0.1f;
  if (killed) {
    logLine(L"ERROR: land unit %s (ID=%d owned by %s) killed in air strike from unit %s (ID=%d owned by %s)",
            u.name, u.id, countryDisplayName(s.landOwner), s.attacker.name, s.attacker.id,
            countryDisplayName(s.attackerOwner));
    s.result.defenderInfoText += text("report_unit_killed");
    s.result.defenderDestroyed = true;
    logLine(L"Defender killed");
  }
  s.result.defenderInfoText += L"\n\n";
  s.result.defenderLosses += static_cast<float>(s.lossPercent);
  s.result.defenderLossText += formatText("report_looses_bombardment", static_cast<double>(s.loss)) + L"\n";
  // Both owners get the same summary, but each is sent only its own side's details.
  addReport(s.attackerOwner, reportCol, reportRow, summary + s.result.attackerInfoText);
  addReport(s.landOwner, reportCol, reportRow, summary + s.result.defenderInfoText);
  logLine(L"Bombowanie skonczone");
  if (killed) u.kill();
}

}  // namespace

// Resolves the strike in a fixed order: terms and compositions from the untouched units, then
// dice, the land unit's loss and its floor, the column, the return fire, the losses with their
// texts, and the reports. The steps pass their figures through sLandStrike. After reportStrike the
// unit may be gone, so nothing may touch it there.
void cJednostkaLadowa::sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* targetHex) {
  cModel* g = gModel();
  if (!g || !result || !attacker) return;
  sLandStrike s(*this, *attacker, *result, *g);
  takeCompositions(s, s.landBefore, s.attackerBefore);
  logLine(L"%s is bombed by %s", name, attacker->name);
  s.t = strikeTerms(s);
  sAirStrikeTrace& trace = lastAirStrike();
  // Clears the figures of the previous strike, including the flags, which the steps only ever set
  // to true.
  trace = {};
  trace.target = UC_LAND;
  trace.terms = s.t;
  s.attackerOwner = attacker->ownerId;
  s.landOwner = ownerId;
  result->kind = CK_AIR_STRIKE_LAND;
  result->attackerCountryId = s.attackerOwner;
  result->defenderCountryId = s.landOwner;
  s.effectiveness = attackEffectiveness(s.t);
  s.attackerDie = randomInt(1, 6);
  s.defenderDie = randomInt(1, 6);
  defenderStrengthLoss(s, trace);
  holdLossAboveFloor(s, trace);
  // Recorded after the floor has been applied, so the relations count the reduced loss.
  g->relations.addLosses(s.attackerOwner, s.landOwner, s.loss);
  logLine(L"Obronca: D6=%i Straty=%.2f", s.defenderDie, static_cast<double>(s.loss));
  chooseColumn(s);
  attackerStrengthLoss(s, trace);
  disruptDefender(s);
  attackerTakesLoss(s);
  writeAttackerTexts(s);
  defenderTakesLoss(s);
  fillTrace(s, trace);
  writeDefenderTexts(s);
  countCasualties(s);
  reportStrike(s, targetHex);
}

// --- air units: only a carrier's strike makes them fight.

void cJednostkaLotnicza::sufferAirStrike(sCombatResult* result, cUnit* attacker, sHex* hex) {
  // Any other attacker, or none, leaves the unit, the result and the last trace as they were.
  if (attacker && attacker->type == UT_AIRCRAFT_CARRIER) airFight(result, attacker, hex);
}

// --- ships

int shipAntiAircraftChance(const cJednostkaMorska& ship, const cUnit& attacker) {
  float factor = 0.0f;
  if (auto* carrier = dynamic_cast<const cJednostkaMorska*>(&attacker)) {
    // In whole numbers: 1 when undamaged, else 0.
    const int undamaged = carrier->maxHp > 0 ? carrier->hp / carrier->maxHp : 0;
    factor = static_cast<float>(undamaged);
  } else if (auto* air = dynamic_cast<const cJednostka*>(&attacker)) {
    factor = air->getEffectiveStrength();
  }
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
  // Who struck whom; the attacker gains experience.
  result->attackerCountryId = attacker->ownerId;
  result->defenderCountryId = ownerId;
  // Granted before any roll, so the attacker earns it whatever the strike achieves.
  attacker->addExperience(
      truncInt(ownConsts(*attacker).getReal(kSlot_UnitExperience_Air_PointsForAirStrike)));
  // The ship's hits: one hit point, perhaps a second, perhaps the whole ship.
  const int before = hp;
  addHp(-1);
  result->defenderLosses += 1.0f;
  // The hp test comes first, so a ship sunk by the first hit makes neither of the further rolls.
  if (hp >= 1 && randomInt(1, 100) <= gk.getInt(kSlot_SeaZoneStrike_ChanceForDoubleLosses)) {
    addHp(-1);
    result->defenderLosses += 1.0f;
  }
  if (hp >= 1 && randomInt(1, 100) <= gk.getInt(kSlot_SeaZoneStrike_ChanceForDestroyingShip)) {
    // The remaining hit points must be counted before addHp takes them to zero.
    result->defenderLosses += static_cast<float>(hp);
    addHp(-hp);
  }
  // The ship's losses in the report.
  const std::wstring fleetName = fleet ? fleet->name : std::wstring();
  result->defenderInfoText +=
      wformat(L" - %s %s\n   (%s, %s)\n   Strength lost: %.2f", typeName(*this), name, fleetName,
              countryDisplayName(ownerId), static_cast<double>(before - hp));
  // The ship's anti-aircraft fire may cost the attacker a strength point; it reads the attacker's
  // strength and the hit points the ship has left after the hits.
  const int chance = shipAntiAircraftChance(*this, *attacker);
  const int roll = randomInt(0, 100);
  // Filled in before the early returns below, so the trace is complete even when the fire misses.
  trace.hitPoints = before - hp;
  trace.antiAircraftChance = chance;
  trace.antiAircraftRoll = roll;
  // The fire hits when the roll is below the chance: with 12, rolls 0 to 11 hit. A chance of 0 can
  // never hit, so a sunk ship does no damage.
  if (roll >= chance) return;
  const std::wstring aa = formatText("report_bombardment_naval_unit_attacker_losses_1_strength_point", name,
                                     typeName(*this), fleetName, countryDisplayName(ownerId));
  if (airAttacker) {
    // Rolled only after a hit; an avoided hit leaves neither a loss nor a line in the report.
    if (airAttacker->rollAvoidAirDamage()) {
      trace.avoided = true;
      return;
    }
    airAttacker->strengthValue -= 1;
    result->attackerInfoText += L"\n" + aa;
    // The attacker is only flagged as destroyed here; the object stays valid for the caller.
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
