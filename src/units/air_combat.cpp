// Air combat: the air fight one owner orders against an enemy air unit, the interception of an
// air mission by a fighter or a carrier, the commander rolls of air and naval combat, and the
// computer's weakest air target. Both fights read one small table (column -4..4, die 1..6).
// They run on the caller's thread; the kills take the locks they need themselves.
#include "units/air_combat.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "world/combat_result.h"
#include "world/model.h"
#include "world/report.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr std::wstring_view kStyle = L"air combat";
constexpr float kCaptionDelayMs = 600.0f;

std::wstring text(const char* key) { return stringBase().getText(key); }

const sGameConsts* globalConsts() {
  cModel* g = gModel();
  return g ? &g->consts : nullptr;
}

// Truncation that cannot overflow for the small values the constants hold.
int truncInt(double v) {
  if (std::isnan(v)) return 0;
  return static_cast<int>(std::clamp(v, -2147483647.0, 2147483647.0));
}

void playIf(bool condition, int slot) {
  if (condition) playSoundEffect(slot);
}

bool isCarrier(const cUnit& u) { return u.type == UT_AIRCRAFT_CARRIER; }

int tableLoss(int firstSlot, int column, int die) {
  const sGameConsts* k = globalConsts();
  if (!k) return 0;
  const int c = clampAirCombatColumn(column) - kAirCombatMinColumn;
  const int d = std::clamp(die, 1, 6) - 1;
  return k->getInt(firstSlot + c + kStride_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4 * d);
}

void addComposition(std::wstring& out, const char* key, const sUnitComposition& lost) {
  if (lost.isEmpty()) return;
  std::wstring lines;
  formatComposition(lines, lost, false);
  out += text(key) + lines + L"\n";
}

const cCommander* rollingCommander(const cUnit& u) {
  return u.commander ? u.commander : u.getCommanderInRange();
}

// truncate(skill × constant × influence), the first product taken as an integer.
int commanderChance(const cUnit& u, int slot) {
  const cCommander* cmd = rollingCommander(u);
  const sGameConsts* k = ownerRuleConsts(u);
  if (!cmd || !k) return -1;
  const int product = cmd->skill * k->getInt(slot);
  return truncInt(static_cast<double>(product) * static_cast<double>(u.getCommanderInfluenceFactor()));
}

bool commanderRoll(const cUnit& u, int slot) {
  const int chance = commanderChance(u, slot);
  if (chance < 0) return false;
  return randomInt(1, 100) < chance;
}

void composition(const cUnit* u, sUnitComposition& out) {
  out.clear();
  if (auto* j = dynamic_cast<const cJednostka*>(u)) j->getComposition(out);
}

void addReport(int type, int countryId, int col, int row, std::wstring body) {
  cModel* g = gModel();
  if (!g) return;
  sReport r;
  r.type = type;
  r.countryId = countryId;
  r.col = col;
  r.row = row;
  r.text = std::move(body);
  g->addReport(r);
}

}  // namespace

const sGameConsts* ownerRuleConsts(const cUnit& u) {
  if (const cCountry* c = u.getCountry()) return &c->consts;
  return globalConsts();
}

int ownerNavyLevel(const cUnit& u) {
  const cCountry* c = u.getCountry();
  return c ? c->getTechLevel(TB_NAVY) : 0;
}

// --- the table

int clampAirCombatColumn(int column) { return std::clamp(column, kAirCombatMinColumn, kAirCombatMaxColumn); }

int airCombatAttackerLoss(int column, int die) {
  return tableLoss(kSlot_CRTAttackerLossesInAirCombatForDiceRolls_ColumnM4, column, die);
}

int airCombatDefenderLoss(int column, int die) {
  return tableLoss(kSlot_CRTDefenderLossesInAirCombatForDiceRolls_ColumnM4, column, die);
}

int airCombatSupplyShift(int supply) {
  const sGameConsts* k = globalConsts();
  return k ? k->supplyRow(ST_AIR_COLUMN_SHIFT, std::clamp(supply, 0, kSupplyLevels - 1)) : 0;
}

sAirCombatTerms airFightAttackerTerms(const cUnit& attacker) {
  sAirCombatTerms t;
  if (auto* ship = dynamic_cast<const cJednostkaMorska*>(&attacker)) {
    t.strength = ship->hp;
    t.level = ownerNavyLevel(*ship) - 1;
    t.supply = airCombatSupplyShift(30);
  } else if (auto* j = dynamic_cast<const cJednostka*>(&attacker)) {
    t.strength = j->strengthValue;
    t.level = j->level - 1;
    t.supply = airCombatSupplyShift(j->supply);
  }
  return t;
}

sAirCombatTerms airFightDefenderTerms(const cUnit& defender) {
  sAirCombatTerms t;
  if (auto* j = dynamic_cast<const cJednostka*>(&defender)) {
    t.strength = j->strengthValue;
    t.level = j->level;
    t.supply = airCombatSupplyShift(j->supply);
  }
  return t;
}

sAirCombatTerms interceptorTerms(const cUnit& interceptor) {
  sAirCombatTerms t;
  if (interceptor.type == UT_FIGHTER) {
    if (auto* j = dynamic_cast<const cJednostka*>(&interceptor)) {
      t.strength = j->strengthValue;
      t.level = j->level;
    }
  } else if (isCarrier(interceptor)) {
    if (auto* s = dynamic_cast<const cJednostkaMorska*>(&interceptor)) {
      t.strength = s->hp;
      t.level = ownerNavyLevel(*s);
    }
  }
  return t;
}

// --- commander rolls

bool cUnit::rollAvoidAirDamage() const {
  return commanderRoll(*this, kSlot_PortStrike_AvoidingDamageInAirCombatForEachSkillPoint);
}

bool cUnit::rollDoubleDamage() const {
  return commanderRoll(*this, kSlot_PortStrike_DoubleDamageToLandUnitForEachSkillPoint);
}

int cUnit::getShipHitBonus() const {
  return std::max(0, commanderChance(*this, kSlot_PortStrike_HittingShipBonusForEachSkillPoint));
}

// --- the air fight

void cJednostkaLotnicza::airFight(sCombatResult* result, cUnit* attacker, sHex* /*target*/) {
  cModel* g = gModel();
  if (!g || !result || !attacker) return;
  // Let the computer's captions finish, then take both sides' aircraft before the fight.
  g->waitBeforeAiAction();
  auto* airAttacker = dynamic_cast<cJednostkaLotnicza*>(attacker);
  auto* shipAttacker = dynamic_cast<cJednostkaMorska*>(attacker);
  sUnitComposition defenderBefore, attackerBefore;
  composition(this, defenderBefore);
  if (airAttacker) composition(airAttacker, attackerBefore);
  // Both sides' column terms; an attacking air unit spends an action point.
  const sAirCombatTerms at = airFightAttackerTerms(*attacker);
  const sAirCombatTerms dt = airFightDefenderTerms(*this);
  if (airAttacker) airAttacker->addActionPoints(-1);
  // Both sides gain experience for the fight, the defender first.
  if (const sGameConsts* k = ownerRuleConsts(*this))
    addExperience(truncInt(k->getReal(kSlot_UnitExperience_Air_PointsForAirCombat)));
  if (const sGameConsts* k = ownerRuleConsts(*attacker))
    attacker->addExperience(truncInt(k->getReal(kSlot_UnitExperience_Air_PointsForAirCombat)));
  // The dogfight is heard when either unit is seen.
  playIf(spottedLevel != 0 || attacker->spottedLevel != 0, kSoundAirToAirCombat);
  // Who fought whom.
  const int attackerOwner = attacker->ownerId;
  const int defenderOwner = ownerId;
  result->attackerCountryId = attackerOwner;
  result->defenderCountryId = defenderOwner;
  result->kind = CK_AIR_FIGHT;
  // Both sides' terms in the log.
  logLine(L"%s (strength:%i, level:%i, supply:%i) airfight with %s (strength:%i, level:%i, supply: %i)",
          attacker->name, at.strength, at.level, at.supply, name, dt.strength, dt.level, dt.supply);
  // The column from the difference of the terms and one die give both sides' losses.
  const int column = clampAirCombatColumn(at.sum() - dt.sum());
  const int die = randomInt(1, 6);
  int a = airCombatAttackerLoss(column, die);
  int d = airCombatDefenderLoss(column, die);
  // A commander may spare either side its losses; the attacker's roll comes first.
  if (airAttacker && airAttacker->rollAvoidAirDamage()) a = 0;
  if (rollAvoidAirDamage()) d = 0;
  // Each country counts the losses it inflicted on the other.
  g->relations.addLosses(attackerOwner, defenderOwner, static_cast<float>(d));
  g->relations.addLosses(defenderOwner, attackerOwner, static_cast<float>(a));
  logLine(L"Column = %+i, D6=%i, att losses=%i, def losses=%i", column, die, a, d);
  // The fight's caption over the defender.
  const int hexCol = col, hexRow = row;
  g->addCaption(kStyle, text("air_combat"), nullptr, hexCol, hexRow, 0.0f);
  // The attacker's losses: strength for an air unit, hit points for a carrier.
  if (airAttacker) {
    if (a != 0)
      g->addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(a)), nullptr, airAttacker->col,
                    airAttacker->row, 0.0f);
    airAttacker->strengthValue -= a;
    if (airAttacker->getStrength() <= 0.1f) {
      result->attackerInfoText += text("report_unit_killed");
      result->attackerUnitDestroyed = true;
    }
  } else if (shipAttacker) {
    shipAttacker->addHp(-a);
    if (shipAttacker->hp <= 0) {
      result->attackerInfoText += text("report_unit_killed");
      result->attackerUnitDestroyed = true;
    }
  }
  // The attacker's losses in the result.
  result->attackerLosses += static_cast<float>(a);
  result->attackerLossText += formatText("report_looses_air_fight", static_cast<double>(a)) + L"\n";
  // The defender's report shows its strength before its losses.
  result->defenderInfoText +=
      formatText("report_air_fight", unitTypeTextKey(type), name, countryDisplayName(defenderOwner),
                 static_cast<double>(getEffectiveStrength()), static_cast<double>(d)) +
      L"\n";
  // The defender's losses.
  if (d > 0) g->addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(d)), this, -1, -1, kCaptionDelayMs);
  strengthValue -= d;
  result->defenderLosses += static_cast<float>(d);
  result->defenderLossText += formatText("report_looses_air_fight", static_cast<double>(d)) + L"\n";
  // Each side's report of the fight.
  const std::wstring attackerName = attacker->name;
  addReport(RT_AIR_TO_AIR_COMBAT, attackerOwner, hexCol, hexRow,
            formatText("air_combat_attacked", attackerName, name, countryDisplayName(defenderOwner),
                       static_cast<double>(a), static_cast<double>(d)));
  addReport(RT_AIR_TO_AIR_COMBAT_DEFENDER, defenderOwner, hexCol, hexRow,
            formatText("air_combat_was_attacked", name, attackerName, countryDisplayName(attackerOwner),
                       static_cast<double>(a), static_cast<double>(d)));
  // The aircraft each side lost, for the casualty counts and the detailed losses.
  sUnitComposition defenderAfter, attackerAfter;
  composition(this, defenderAfter);
  if (airAttacker) composition(airAttacker, attackerAfter);
  const sUnitComposition defenderLost = defenderAfter.difference(defenderBefore);
  const sUnitComposition attackerLost =
      airAttacker ? attackerAfter.difference(attackerBefore) : sUnitComposition{};
  g->relations.addCasualties(defenderOwner, attackerOwner, attackerLost);
  g->relations.addCasualties(attackerOwner, defenderOwner, defenderLost);
  addComposition(result->defenderInfoText, "air_combat_detailed_losses_air_fight", defenderLost);
  addComposition(result->attackerInfoText, "air_combat_detailed_losses_air_fight", attackerLost);
  // A defender shot down is removed; this unit no longer exists after its kill.
  if (getStrength() <= 0.1f) {
    g->addCaption(kStyle, text("destroyed_!_"), nullptr, hexCol, hexRow, kCaptionDelayMs);
    result->defenderInfoText += text("report_unit_killed");
    result->defenderDestroyed = true;
    result->defenderInfoText += L"\n\n";
    kill();
  } else {
    result->defenderInfoText += L"\n\n";
  }
  // An attacking air unit shot down is removed; a destroyed attacking ship is removed by its caller.
  if (airAttacker && result->attackerUnitDestroyed) airAttacker->kill();
  // Let the computer's captions finish.
  g->waitAfterAiAction();
}

// --- interception

namespace {

// What both mission kinds record once the losses are known: the losses between the countries,
// the result's losses and each side's account of the interception.
void recordInterceptionLosses(sCombatResult* result, const cUnit& mission, const cUnit& interceptor, float a,
                              float d, double missionRemaining, double interceptorRemaining) {
  cModel* g = gModel();
  g->relations.addLosses(mission.ownerId, interceptor.ownerId, a);
  g->relations.addLosses(interceptor.ownerId, mission.ownerId, d);
  result->attackerLosses += d;
  result->interceptionFought = true;
  result->defenderLosses += a;
  result->attackerLossText += formatText("report_looses_interception", static_cast<double>(d)) + L"\n";
  result->attackerCountryId = mission.ownerId;
  result->defenderLossText += formatText("report_looses_interception", static_cast<double>(a)) + L"\n";
  result->defenderCountryId = interceptor.ownerId;
  result->attackerInfoText +=
      formatText("report_details_interception_att", mission.name, countryDisplayName(mission.ownerId),
                 static_cast<double>(d), std::max(missionRemaining, 0.0), static_cast<double>(a)) +
      L"\n";
  result->defenderInfoText +=
      formatText("report_details_interception", interceptor.name, countryDisplayName(interceptor.ownerId),
                 static_cast<double>(a), std::max(interceptorRemaining, 0.0), static_cast<double>(d)) +
      L"\n";
}

// The interceptor's loss a: a fighter loses whole strength points; a carrier loses hit points
// but never drops below its minimum health, and a becomes what it actually lost.
float applyInterceptorLoss(cUnit& interceptor, float a) {
  if (auto* ship = dynamic_cast<cJednostkaMorska*>(&interceptor)) {
    const int before = ship->hp;
    ship->addHp(-static_cast<int>(a));
    ship->ensureMinimumHealth();
    return static_cast<float>(before - ship->hp);
  }
  if (interceptor.type == UT_FIGHTER)
    if (auto* j = dynamic_cast<cJednostka*>(&interceptor)) j->strengthValue -= static_cast<int>(a);
  return a;
}

double remainingOf(const cUnit& u) {
  if (auto* s = dynamic_cast<const cJednostkaMorska*>(&u)) return s->hp;
  if (auto* j = dynamic_cast<const cJednostka*>(&u)) return j->strengthValue;
  return 0.0;
}

// The intercepting fighter shot down, which lets the mission through; true when it died (the caller
// returns false).
bool fighterDied(sCombatResult* result, cUnit& interceptor, bool log) {
  auto* fighter = dynamic_cast<cJednostkaLotnicza*>(&interceptor);
  if (!fighter || fighter->type != UT_FIGHTER || fighter->getStrength() > 0.1f) return false;
  result->defenderDestroyed = true;
  result->defenderInfoText += text("report_unit_killed") + L"\n";
  result->defenderInfoText += text("report_details_interception_failed") + L"\n";
  result->attackerInfoText += text("report_details_interception_failed_att") + L"\n";
  if (log) logLine(L"Intercepcja nieudana, interceptor zdechl");
  fighter->kill();
  return true;
}

}  // namespace

bool cJednostkaLotnicza::tryIntercept(cUnit* interceptor, sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !interceptor || !result) return false;
  // The interceptor's terms; both sides' aircraft before the fight (a carrier's are not counted).
  const sAirCombatTerms it = interceptorTerms(*interceptor);
  const bool fighter = interceptor->type == UT_FIGHTER;
  sUnitComposition missionBefore, interceptorBefore;
  composition(this, missionBefore);
  if (fighter) composition(interceptor, interceptorBefore);
  // The fight is heard when either unit is fully seen; only the interceptor gains experience.
  playIf(isFullySpotted() || interceptor->isFullySpotted(), kSoundAirToAirCombat);
  if (const sGameConsts* k = ownerRuleConsts(*interceptor))
    interceptor->addExperience(truncInt(k->getReal(kSlot_UnitExperience_Air_PointsForInterception)));
  result->kind = CK_INTERCEPTION;
  logLine(L"%s", formatText("air_combat_tries_to_intercept", interceptor->name, name));
  // The column and the die: the interceptor takes the attacker's losses, the mission unit the defender's.
  const int column = clampAirCombatColumn(level + strengthValue - it.level - it.strength);
  const int die = randomInt(1, 6);
  float a = static_cast<float>(airCombatAttackerLoss(column, die));
  const float d = static_cast<float>(airCombatDefenderLoss(column, die));
  // Both sides take their losses; a carrier keeps its minimum health.
  a = applyInterceptorLoss(*interceptor, a);
  strengthValue -= static_cast<int>(d);
  // The losses between the countries and in the result.
  recordInterceptionLosses(result, *this, *interceptor, a, d, strengthValue, remainingOf(*interceptor));
  // The aircraft each side lost, for the casualty counts and the detailed losses.
  sUnitComposition missionAfter, interceptorAfter;
  composition(this, missionAfter);
  if (fighter) composition(interceptor, interceptorAfter);
  const sUnitComposition missionLost = missionAfter.difference(missionBefore);
  const sUnitComposition interceptorLost =
      fighter ? interceptorAfter.difference(interceptorBefore) : sUnitComposition{};
  g->relations.addCasualties(ownerId, interceptor->ownerId, interceptorLost);
  g->relations.addCasualties(interceptor->ownerId, ownerId, missionLost);
  addComposition(result->attackerInfoText, "air_combat_detailed_losses", missionLost);
  addComposition(result->defenderInfoText, "air_combat_detailed_losses", interceptorLost);
  // An intercepting fighter reports the fight; shot down, it lets the mission through.
  if (fighter) {
    addReport(RT_AIR_TO_AIR_COMBAT, interceptor->ownerId, interceptor->col, interceptor->row,
              formatText("air_combat_intercepted", interceptor->name, name, countryDisplayName(ownerId),
                         static_cast<double>(a), static_cast<double>(d)));
    addReport(
        RT_AIR_TO_AIR_COMBAT_DEFENDER, ownerId, interceptor->col, interceptor->row,
        formatText("air_combat_was_intercepted", name, interceptor->name,
                   countryDisplayName(interceptor->ownerId), static_cast<double>(a), static_cast<double>(d)));
    if (fighterDied(result, *interceptor, true)) return false;
  }
  // A mission unit shot down is stopped; this unit no longer exists after its kill.
  if (getStrength() <= 0.1f) {
    result->interceptionDecided = true;
    result->attackerUnitDestroyed = true;
    result->attackerInfoText += text("report_unit_killed") + L"\n";
    result->attackerInfoText += text("report_details_interception_succeeded_att") + L"\n";
    result->defenderInfoText += text("report_details_interception_succeeded") + L"\n";
    logLine(L"Intercepcja udana, ataker zabity");
    kill();
    return true;
  }
  // The mission is stopped only when it lost more than the interceptor; equal losses let it through.
  if (d > a) {
    result->attackerInfoText += text("report_details_interception_succeeded_att") + L"\n\n";
    result->defenderInfoText += text("report_details_interception_succeeded") + L"\n\n";
    // The characters of this line are the log's own, mis-decoded letters kept on purpose.
    logLine(L"Intercepcja udana, interceptor straci\u0139\u201a mniej ni\u0139\u013d ataker");
    result->interceptionDecided = true;
    return true;
  }
  result->defenderInfoText += text("report_details_interception_failed") + L"\n\n";
  result->attackerInfoText += text("report_details_interception_failed_att") + L"\n\n";
  logLine(L"Intercepcja nieudana, interceptor straci\u0139\u201a wi\u00c4\u2122cej ni\u0139\u013d ataker");
  return false;
}

bool cJednostkaMorska::tryIntercept(cUnit* interceptor, sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !interceptor || !result) return false;
  const sAirCombatTerms it = interceptorTerms(*interceptor);
  playIf(isFullySpotted() || interceptor->isFullySpotted(), kSoundAirToAirCombat);
  if (const sGameConsts* k = ownerRuleConsts(*interceptor))
    interceptor->addExperience(truncInt(k->getReal(kSlot_UnitExperience_Air_PointsForInterception)));
  result->kind = CK_INTERCEPTION;
  logLine(L"%s tries to intercept %s", interceptor->name, name);
  const int column = clampAirCombatColumn(hp + ownerNavyLevel(*this) - it.level - it.strength);
  const int die = randomInt(1, 6);
  float a = static_cast<float>(airCombatAttackerLoss(column, die));
  float d = static_cast<float>(airCombatDefenderLoss(column, die));
  a = applyInterceptorLoss(*interceptor, a);
  // The carrier on the mission keeps its minimum health too; d is what it actually lost.
  const int before = hp;
  addHp(-static_cast<int>(d));
  ensureMinimumHealth();
  d = static_cast<float>(before - hp);
  recordInterceptionLosses(result, *this, *interceptor, a, d, hp, remainingOf(*interceptor));
  if (fighterDied(result, *interceptor, false)) return false;
  // A destroyed mission ship is removed by the caller.
  if (static_cast<float>(hp) < 0.1f) {
    result->interceptionDecided = true;
    result->attackerUnitDestroyed = true;
    result->attackerInfoText += text("report_unit_killed") + L"\n";
    result->attackerInfoText += text("report_details_interception_succeeded_att") + L"\n";
    result->defenderInfoText += text("report_details_interception_succeeded") + L"\n";
    return true;
  }
  if (d > a) {
    result->attackerInfoText += text("report_details_interception_succeeded_att") + L"\n\n";
    result->defenderInfoText += text("report_details_interception_succeeded") + L"\n\n";
    result->interceptionDecided = true;
    return true;
  }
  result->defenderInfoText += text("report_details_interception_failed") + L"\n\n";
  result->attackerInfoText += text("report_details_interception_failed_att") + L"\n\n";
  return false;
}

// --- the computer's weakest target

cJednostka* cJednostkaLotnicza::aiFindWeakestTarget(int unitType) const {
  cModel* g = gModel();
  if (!g) return nullptr;
  const int range = getAttackRange();
  cJednostka* best = nullptr;
  int bestScore = 0;
  for (cJednostkaLotnicza* u : pointers(g->airUnits)) {
    if (u->type != unitType || !g->relations.isAtWar(u->ownerId, ownerId)) continue;
    if (hexDistance(col, row, u->col, u->row) > range) continue;
    const int score = airCombatSupplyShift(u->supply) + u->strengthValue + u->level;
    if (!best || score < bestScore) {
      best = u;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace vh
