// The land battle: odds of the planned assault, two dice, the combat result tables, losses on
// both sides, overrun, retreat or surrender, captions, two reports and the result record.
// It runs on the thread of its caller; killing a unit takes the locks it needs itself.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/log.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "platform/audio.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/land_battle_detail.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

using namespace battle;

namespace {

constexpr std::wstring_view kStyle = L"land combat";

std::wstring text(const char* key) { return stringBase().getText(key); }

// Truncation toward zero that cannot overflow: values beyond the int range stop at its ends.
int truncToInt(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483520.0f) return 2147483647;
  if (v <= -2147483520.0f) return -2147483647;
  return static_cast<int>(v);
}

// A country plays by the computer when nobody at this screen or by e-mail plays it.
bool isComputerRun(int countryId) {
  cModel* g = gModel();
  const cCountry* c = g ? g->country(countryId) : nullptr;
  return c && !c->isHumanControlled() && c->pbemPlayerId <= 0;
}

void gainCommanderExperience(cUnit* unit, int chanceSlot) {
  cCommander* cmd = unit->commander ? unit->commander : unit->getCommanderInRange();
  if (!cmd) return;
  const sGameConsts& k = constsOf(unit);
  if (cmd->experience >= k.getInt(kSlot_Commander_MaximumExperience)) return;
  if (randomInt(1, 100) <= k.getInt(chanceSlot)) cmd->experience += 1;
}

// The caption, the removal and the plan's empty slot of a destroyed unit; the unit no longer
// exists afterwards.
void destroyUnit(cModel& g, cUnit*& slot, const char* captionKey) {
  cUnit* u = slot;
  g.addCaption(kStyle, stringBase().getText(captionKey), nullptr, u->col, u->row, 0.0f);
  slot = nullptr;
  u->kill();
}

}  // namespace

sAssaultOdds sAssaultPlan::battleOdds() const {
  sAssaultOdds o;
  float infantry = 0.0f, mechanised = 0.0f, armour = 0.0f;
  for (cUnit* a : attackers) {
    if (!a) continue;
    if (a->type == UT_INFANTRY_DIVISION || a->type == UT_INFANTRY_CORPS) infantry += effectiveStrength(a);
    if (a->type == UT_MECHANIZED_DIVISION || a->type == UT_MECHANIZED_CORPS)
      mechanised += effectiveStrength(a);
    if (a->type == UT_ARMOURED_DIVISION || a->type == UT_ARMOURED_CORPS) armour += effectiveStrength(a);
  }
  const float mArmourInCity = hasArmourAgainstCity() ? getArmourInCityModifier() : 1.0f;
  const float mArmour = getArmourModifier(), mDirections = getDirectionsModifier(),
              mWeather = getAttackerWeatherModifier(), mFortification = getFortificationModifier(),
              mRiver = getRiverModifier();
  o.attack = (armour * mArmourInCity + mechanised + infantry) * mArmour * mDirections * mWeather *
             mFortification * mRiver;
  // The strength and the modifier that give this attack, for the attack panel and the result.
  o.attackStrength = sumAttackStrength();
  o.attackModifier = o.attackStrength > 0.0f ? o.attack / o.attackStrength
                                             : mArmour * mDirections * mWeather * mFortification * mRiver;
  const float mTerrain = getTerrainModifier(), mCity = getCityModifier(),
              mDefenderWeather = getDefenderWeatherModifier(), mEntrenchment = getEntrenchmentModifier();
  o.defenceStrength = getDefenderBaseStrength();
  o.defence = o.defenceStrength * mTerrain * mCity * mDefenderWeather * mEntrenchment;
  o.defenceModifier = mTerrain * mCity * mDefenderWeather * mEntrenchment;
  if (o.defence == 0.0f) o.defence = 0.001f;
  o.odds = o.attack / o.defence;
  o.column = truncToInt(o.odds);
  if (o.column < 1) {
    o.column = 1;
    o.weakerThanOneToOne = true;
  }
  return o;
}

int sAssaultPlan::computeColumn() const { return std::clamp(battleOdds().column, 1, 7); }

namespace {

// What the steps of one battle share.
struct sBattle {
  sAssaultPlan& plan;
  cModel& g;
  sCombatResult& result;
  sReport attackerReport;
  sReport defenderReport;
  int defenderCountry = 0;
  int attackingCountry = -1;
  int attackerCount = 0;
  float totalStrength = 0.0f;  // the attackers' strength before the battle
  sUnitComposition attackersBefore, defenderBefore;
  sAssaultOdds planned;
  int column = 1;
  int attackerDie = 0;
  int defenderDie = 0;
  bool overrun = false;
  float defenderLossPercent = 0.0f;
  float attackerLossFactor = 0.0f;
  float defenderLossPoints = 0.0f;  // computed also when not inflicted: the attackers pay by it
  bool attackersLose = true;

  sBattle(sAssaultPlan& p, cModel& model, sCombatResult& r) : plan(p), g(model), result(r) {
    attackerReport.type = RT_LAND_COMBAT_ATTACK;
    attackerReport.flag = 1;
    defenderReport.type = RT_LAND_COMBAT_DEFENCE;
    defenderReport.flag = 1;
  }

  void addToBothReports(const std::wstring& t) {
    attackerReport.text += t;
    defenderReport.text += t;
  }
};

// The modifiers of both sides, each taken once.
struct sBattleModifiers {
  float armour = 0.0f;
  float directions = 0.0f;
  float attackerWeather = 0.0f;
  float fortification = 0.0f;
  float river = 0.0f;
  bool armourAgainstCity = false;
  float armourInCity = 1.0f;
  float terrain = 0.0f;
  float city = 0.0f;
  float defenderWeather = 0.0f;
  float entrenchment = 0.0f;
  float alliesBonus = 0.0f;
};

void placeReportsAtDefender(sBattle& b) {
  const cUnit* defender = b.plan.defender;
  b.attackerReport.col = b.defenderReport.col = b.result.col = defender->col;
  b.attackerReport.row = b.defenderReport.row = b.result.row = defender->row;
}

// Heard only where the defender is seen.
void playBattleSound(const cUnit* defender) {
  if (defender->spottedLevel == 5 || defender->spottedLevel == 6)
    if (plat::Sound* s = soundBank().get(kSoundLandCombat)) {
      s->stop();
      s->play(sfxVolumeToHundredthsDb(sfxVolume()));
    }
}

// The commanders first, then the units: the defender before the attackers.
void gainBattleExperience(const sAssaultPlan& plan) {
  for (cUnit* a : plan.attackers)
    if (a) gainCommanderExperience(a, kSlot_Commander_ChanceToGainExpWhenAttacking);
  cUnit* defender = plan.defender;
  gainCommanderExperience(defender, kSlot_Commander_ChanceToGainExpWhenDefending);
  defender->addExperience(truncToInt(constsOf(defender).getReal(kSlot_UnitExperience_Land_PointsForCombat)));
  for (cUnit* a : plan.attackers)
    if (a) a->addExperience(truncToInt(constsOf(a).getReal(kSlot_UnitExperience_Land_PointsForCombat)));
}

// Every attacker pays the attack; the last filled slot names the attacking country.
void payAttackCosts(sBattle& b) {
  for (cUnit* a : b.plan.attackers) {
    if (!a) continue;
    ++b.attackerCount;
    b.attackingCountry = a->ownerId;
    if (auto* j = dynamic_cast<cJednostka*>(a)) {
      const cCountry* c = a->getCountry();
      const int level = std::clamp(c ? c->getTechLevel(TB_LAND_DOCTRINE) : 0, 0, 5);
      j->addActionPoints(-constsOf(a).getInt(kSlot_AttackCost_WarfareLevel0 + level));
      if (j->actionPoints < 0) j->setActionPoints(0);
    }
  }
}

void logAttack(const sBattle& b) {
  const bool armourPresent =
      std::any_of(std::begin(b.plan.attackers), std::end(b.plan.attackers), isArmouredUnit);
  logLine(L"%s is attacked. Directions=%i, Armor present in attack=%i", b.plan.defender->name,
          b.attackerCount, armourPresent ? 1 : 0);
}

sBattleModifiers takeModifiers(const sAssaultPlan& plan) {
  sBattleModifiers m;
  m.armour = plan.getArmourModifier();
  m.directions = plan.getDirectionsModifier();
  m.attackerWeather = plan.getAttackerWeatherModifier();
  m.fortification = plan.getFortificationModifier();
  m.river = plan.getRiverModifier();
  m.armourAgainstCity = plan.hasArmourAgainstCity();
  m.armourInCity = m.armourAgainstCity ? plan.getArmourInCityModifier() : 1.0f;
  m.terrain = plan.getTerrainModifier();
  m.city = plan.getCityModifier();
  m.defenderWeather = plan.getDefenderWeatherModifier();
  m.entrenchment = plan.getEntrenchmentModifier();
  m.alliesBonus = plan.getAlliesBonus();
  return m;
}

std::wstring attackerInfoText(const sBattleModifiers& m) {
  return formatText(m.armourAgainstCity ? "combatresult_land_battle_att_info_with_armouredincity"
                                        : "combatresult_land_battle_att_info",
                    m.armour * 100.0, m.directions * 100.0, m.attackerWeather * 100.0,
                    m.fortification * 100.0, m.river * 100.0, m.armourInCity * 100.0);
}

std::wstring defenderInfoText(const sAssaultPlan& plan, const sBattleModifiers& m) {
  return plan.isDefenderArmoured()
             ? formatText("combatresult_land_battle_def_info_with_armouredincity", m.terrain * 100.0,
                          m.city * 100.0, m.defenderWeather * 100.0, m.entrenchment * 100.0,
                          m.armourInCity * 100.0, static_cast<double>(m.alliesBonus))
             : formatText("combatresult_land_battle_def_info", m.terrain * 100.0, m.city * 100.0,
                          m.defenderWeather * 100.0, m.entrenchment * 100.0,
                          static_cast<double>(m.alliesBonus));
}

// Each attacker with its strength, as both reports list them.
std::wstring attackerListText(const sAssaultPlan& plan) {
  std::wstring list;
  for (cUnit* a : plan.attackers) {
    if (!a) continue;
    if (!list.empty()) list += L", ";
    list += wformat(L"%s [%.2f]", a->name, static_cast<double>(strength(a)));
  }
  return list;
}

// The modifiers and the column into the result's texts, and the heads of both reports.
void writeModifierTexts(sBattle& b, const sBattleModifiers& m) {
  const sAssaultPlan& plan = b.plan;
  const cUnit* defender = plan.defender;
  const std::wstring attackerInfo = attackerInfoText(m);
  b.result.attackerInfoText += attackerInfo + L"\n";
  // The column, and beside it a warning of an attack too weak to cost the defender anything.
  std::wstring columnLine = wformat(L"\nColumn: %i\n", plan.computeColumn());
  if (plan.battleOdds().weakerThanOneToOne)
    columnLine += std::wstring(text("combatresult_weaker_than_one_to_one")) + L"\n";
  b.result.attackerInfoText += columnLine;
  const std::wstring defenderInfo = defenderInfoText(plan, m);
  b.result.defenderInfoText += defenderInfo + L"\n";
  const std::wstring attackerList = attackerListText(plan);
  const cCountry* defenderCountryObj = b.g.country(b.defenderCountry);
  const cCountry* firstAttackerCountry = plan.getAttackerCountry();
  b.attackerReport.text +=
      formatText("combatresult_land_battle_attacker", defender->name,
                 defenderCountryObj ? defenderCountryObj->getDisplayName() : std::wstring(),
                 static_cast<double>(strength(defender)), defender->col, defender->row, attackerList);
  b.attackerReport.text += attackerInfo + L"\n";
  b.attackerReport.text += columnLine;
  b.defenderReport.text +=
      formatText("combatresult_land_battle_defender", defender->name, static_cast<double>(strength(defender)),
                 defender->col, defender->row, attackerList,
                 firstAttackerCountry ? firstAttackerCountry->getDisplayName() : std::wstring());
  b.defenderReport.text += defenderInfo + L"\n";
  b.defenderReport.text += columnLine;
}

// The same figures the attack panel showed.
void writeStrengths(sBattle& b) {
  b.planned = b.plan.battleOdds();
  b.result.attackerInfoText +=
      formatText("combatresult_land_battle_eff_strength", static_cast<double>(b.planned.attack));
  b.result.defenderInfoText +=
      formatText("combatresult_land_battle_eff_strength", static_cast<double>(b.planned.defence));
  b.addToBothReports(formatText("combatresult_land_battle_att_eff_strength",
                                static_cast<double>(b.planned.attackStrength),
                                static_cast<double>(b.planned.defenceStrength)));
}

// The computer's side gets one pip more nine times in ten against a human side, as the rules
// have it.
void rollDice(sBattle& b) {
  int attackerDie = randomInt(1, 6);
  int defenderDie = randomInt(1, 6);
  if (randomUnitFloat() > 0.1f) {
    const bool attackerComputer = isComputerRun(b.attackingCountry);
    const bool defenderComputer = isComputerRun(b.defenderCountry);
    if (attackerComputer && !defenderComputer) ++attackerDie;
    if (defenderComputer && !attackerComputer) ++defenderDie;
  }
  b.attackerDie = std::min(attackerDie, 6);
  b.defenderDie = std::min(defenderDie, 6);
}

void traceBattle(const sBattle& b) {
  const sAssaultOdds& p = b.planned;
  lastLandBattle() = {
      p.attack,    p.defence, p.odds, p.column, b.attackerDie, b.defenderDie, p.weakerThanOneToOne,
      p.column > 7};
}

// Odds of 8 and more destroy the defender before the tables are read at column 7.
void overrunDefender(sBattle& b) {
  b.overrun = true;
  logLine(L"Defender destroyed by overrun!");
  cUnit* dead = b.plan.defender;
  b.result.defenderLosses += strength(dead);
  b.result.defenderDestroyed = true;
  b.g.addCaption(kStyle, text("destroyed_!_"), nullptr, dead->col, dead->row, 0.0f);
  b.plan.defender = nullptr;
  dead->kill();
  b.column = 7;
  const std::wstring t =
      formatText("combatresult_land_battle_def_destroyed_by_overrun", static_cast<double>(b.planned.odds));
  b.result.defenderInfoText += t;
  b.addToBothReports(t);
}

// The global tables, column by die.
void readCombatTables(sBattle& b) {
  const sGameConsts& global = globalConsts();
  b.defenderLossPercent =
      global.getReal(kSlot_CRTDefenderLossesInLandCombatForDiceRolls_Odds1to1 + (b.column - 1) +
                     kStride_CRTDefenderLossesInLandCombatForDiceRolls_Odds1to1 * (b.attackerDie - 1));
  b.attackerLossFactor =
      global.getReal(kSlot_CRTAttackerLossesInLandCombatForDiceRolls_Odds1to1 + (b.column - 1) +
                     kStride_CRTAttackerLossesInLandCombatForDiceRolls_Odds1to1 * (b.defenderDie - 1));
}

// A defender that is not a land unit loses a quarter of its strength at most; the attackers
// lose nothing.
void airDefenderSuffers(sBattle& b) {
  b.attackersLose = false;
  logLine(L"%s", text("air_unit_defense_check"));
  double loss = 0.0;
  if (b.planned.weakerThanOneToOne) {
    logLine(L"%s", text("attack_was_weaker_than_1:1!_no_effect!"));
  } else {
    // In double, so that a loss percent of exactly 60 leaves the unit alive.
    loss = static_cast<double>(b.defenderLossPercent) * 0.25 / 100.0;
    if (0.25 - loss < 0.1) {
      b.result.defenderDestroyed = true;
      destroyUnit(b.g, b.plan.defender, "destroyed_!_");
    }
  }
  b.result.defenderLosses += static_cast<float>(loss);
  b.result.defenderLossText += formatText("report_looses_land_combat", loss) + L"\n";
}

// A land defender's losses are computed also when the attack was too weak to inflict them.
void landDefenderSuffers(sBattle& b, cJednostkaLadowa* land) {
  int t = truncToInt(static_cast<float>(land->strengthValue) * b.defenderLossPercent / 100.0f);
  t = std::min(t, land->strengthValue);
  b.defenderLossPoints = land->getMaxStrength() * static_cast<float>(t) / 100.0f;
  const float before = land->getStrength();
  if (b.planned.weakerThanOneToOne) {
    logLine(L"attack_was_weaker_than_1:1,_losses_will_be_calculated_for_defender_but_won't_be_inflicted!");
  } else {
    b.g.relations.addLosses(b.attackingCountry, b.defenderCountry, b.defenderLossPoints);
    b.g.addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(b.defenderLossPoints)), land, -1, -1, 0.0f);
    land->strengthValue -= t;
  }
  const float lost = before - land->getStrength();
  b.result.defenderLosses += lost;
  b.result.defenderLossText +=
      formatText("combatresult_land_battle_strength_lost", static_cast<double>(lost));
  b.addToBothReports(
      formatText("combatresult_land_battle_losses_strength", land->name, static_cast<double>(lost)));
  if (land->getStrength() < 0.1f) {
    logLine(L"%s", text("defender_destroyed!"));
    b.result.defenderDestroyed = true;
    destroyUnit(b.g, b.plan.defender, "destroyed_!_");
    b.addToBothReports(text("combatresult_land_battle_def_destroyed"));
  }
}

// Only a weakened land defender out of a city and a fortification may fall back.
bool mayRetreat(const sBattle& b, const cJednostkaLadowa* stands, const sHex* here) {
  return !b.planned.weakerThanOneToOne && stands && here && !here->city && here->fortification == 0 &&
         stands->strengthValue <= 50 && stands->type != UT_MULBERRY;
}

int retreatChance(const sBattle& b, const cJednostkaLadowa* stands, const sHex* here) {
  const sGameConsts& k = constsOf(stands);
  const float base = std::max(
      static_cast<float>(k.getInt(kSlot_LandUnitRetreat_BasicRetreatChance) - stands->strengthValue), 1.0f);
  const float columnFactor =
      k.getReal(kSlot_LandUnitRetreat_AfterBattleRetreatModifierColumn1 + b.column - 1);
  const float terrainFactor = here->terrain <= HT_DESERT
                                  ? k.getReal(kSlot_LandUnitRetreat_WaterRetreatModifier + here->terrain)
                                  : 1.0f;
  const int chance = truncToInt(columnFactor * base * terrainFactor);
  logLine(L"Retreat chance: Base=%.2f%% Modifiers: Column=%.2f Terrain=%.2f. CHANCE=%i%%",
          static_cast<double>(base), static_cast<double>(columnFactor), static_cast<double>(terrainFactor),
          chance);
  return chance;
}

// The directions to an empty neighbour held by the defender's side or by its enemies.
int freeRetreatDirections(const sBattle& b, const cJednostkaLadowa* stands, const cCountry* own,
                          int free[6]) {
  int freeCount = 0;
  for (int d = 0; d < 6; ++d) {
    const sHex* n = b.g.map->getNeighbour(stands->col, stands->row, d);
    if (!n || n->unit || n->controllerId == 0) continue;
    const int ctl = n->controllerId;
    if (ctl == b.defenderCountry || (own && own->isAlliedWith(ctl)) || (own && own->isAtWarWith(ctl)))
      free[freeCount++] = d;
  }
  return freeCount;
}

// The direction most opposite the attackers; a tie goes to the later one on a coin toss.
int bestRetreatDirection(const sBattle& b, const int free[6], int freeCount) {
  const sAssaultPlan& plan = b.plan;
  int best = -1, bestValue = 0;
  for (int i = 0; i < freeCount; ++i) {
    const int d = free[i];
    int value = 0;
    for (int s = 0; s < 6; ++s) {
      if (s == d || !plan.attackers[s] || !b.g.map->hasNeighbour(plan.targetCol, plan.targetRow, s)) continue;
      const int diff = std::abs(s - d);
      value += diff == 3 ? 100 : (diff == 2 || diff == 4) ? 10 : 1;
    }
    // The text keeps its mis-decoded characters on purpose: the log's own.
    logLine(L"Prawid\u010F\u017C\u02DDowe pole na kier %i ma wartosc %i", d, value);
    if (value > bestValue) {
      best = d;
      bestValue = value;
    } else if (value == bestValue && randomInt(1, 2) == 1) {
      best = d;
    }
  }
  // Every free hex is worth at least 1 while an attacker stands next to the defender; should
  // none have been taken, the first free one is.
  return best < 0 ? free[0] : best;
}

// The defender moves; an enemy hex it enters changes hands.
void moveRetreatingUnit(const sBattle& b, cJednostkaLadowa* stands, const cCountry* own, int direction) {
  sHex* from = b.g.map->getHex(stands->col, stands->row);
  sHex* to = b.g.map->getNeighbour(stands->col, stands->row, direction);
  if (from->unit == stands) from->unit = nullptr;
  to->unit = stands;
  stands->col = to->column;
  stands->row = to->row;
  if (own && own->isAtWarWith(to->controllerId)) {
    const int owner = to->ownerId;
    if (owner != to->controllerId && owner != b.defenderCountry && owner > 0 && own->isAlliedWith(owner))
      to->setController(owner);
    else
      to->setController(b.defenderCountry);
  }
}

// A defender that must fall back and finds no hex surrenders.
void retreatOrSurrender(sBattle& b, cJednostkaLadowa* stands) {
  const cCountry* own = stands->getCountry();
  int free[6];
  const int freeCount = freeRetreatDirections(b, stands, own, free);
  if (freeCount == 0) {
    logLine(L"%s", formatText("retreat_check_passed,_but_retreat_impossible._%s_surrenders!", stands->name));
    b.result.defenderSurrendered = true;
    destroyUnit(b.g, b.plan.defender, "surrendered_!_");
    return;
  }
  const std::wstring retreats = wformat(L"\n%s retreats!\n", stands->name);
  logLine(L"%s", retreats);
  b.addToBothReports(retreats);
  b.result.defenderInfoText += retreats;
  b.result.defenderRetreated = true;
  moveRetreatingUnit(b, stands, own, bestRetreatDirection(b, free, freeCount));
}

void retreatCheck(sBattle& b) {
  auto* stands = dynamic_cast<cJednostkaLadowa*>(b.plan.defender);
  const sHex* here = stands ? hexAt(stands->col, stands->row) : nullptr;
  if (!mayRetreat(b, stands, here)) return;
  const int chance = retreatChance(b, stands, here);
  if (randomInt(1, 100) < chance)
    retreatOrSurrender(b, stands);
  else
    logLine(L"%s", text("retreat_check_failed._defender_stands_fast."));
}

// The defender's losses and retreat; its effectiveness scales what the attackers lose.
void defenderSuffers(sBattle& b) {
  cUnit* defender = b.plan.defender;
  if (const cJednostka* j = asUnit(defender))
    b.attackerLossFactor *= static_cast<float>(std::min(j->effectiveness, 100)) / 100.0f;
  if (defender->category != UC_LAND) {
    airDefenderSuffers(b);
  } else if (auto* land = dynamic_cast<cJednostkaLadowa*>(defender)) {
    landDefenderSuffers(b, land);
    retreatCheck(b);
  }
}

// One attacker's loss: the relations, the line in the log and both reports, the caption, and
// its destruction when too little is left.
void attackerLoses(sBattle& b, cUnit*& slot, cJednostka* a, float points, int pct, const std::wstring& line) {
  b.g.relations.addLosses(b.defenderCountry, b.attackingCountry, points);
  logLine(L"%s", line);
  b.addToBothReports(line + L"\n");
  b.g.addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(points)), a, -1, -1, 0.0f);
  a->strengthValue -= pct;
  if (a->getStrength() < 0.1f) {
    b.addToBothReports(formatText("combatresult_land_battle_unit_destroyed", a->name));
    logLine(L"%s", text("attacker_destroyed!"));
    b.result.attackerUnitDestroyed = true;
    destroyUnit(b.g, slot, "destroyed_!_");
  }
}

// The attackers share the computed loss by strength.
void attackersShareLoss(sBattle& b) {
  const float total = b.attackerLossFactor * b.defenderLossPoints;
  for (cUnit*& slot : b.plan.attackers) {
    auto* a = dynamic_cast<cJednostka*>(slot);
    if (!a || a->category != UC_LAND) continue;
    const float share = b.totalStrength > 0.0f ? a->getStrength() / b.totalStrength * total : 0.0f;
    const float maxStrength = a->getMaxStrength();
    const int pct = maxStrength > 0.0f ? std::max(truncToInt(share * 100.0f / maxStrength), 0) : 0;
    attackerLoses(b, slot, a, share, pct,
                  wformat(L"%s losses %.2f strength", a->name, static_cast<double>(share)));
  }
  b.result.attackerLosses += total;
  b.result.attackerLossText +=
      formatText("combatresult_land_battle_strength_lost", static_cast<double>(total));
}

// After an overrun every attacker loses a fixed part of its maximum strength.
void attackersPayOverrun(sBattle& b) {
  const int p = constsOf(b.plan.firstAttacker())
                    .getInt(kSlot_LandCombatAttackerModifiers_PercentageOverrunLossesForAttackers);
  for (cUnit*& slot : b.plan.attackers) {
    auto* a = dynamic_cast<cJednostka*>(slot);
    if (!a || a->category != UC_LAND) continue;
    const float points = static_cast<float>(p) * a->getMaxStrength() / 100.0f;
    attackerLoses(
        b, slot, a, points, p,
        formatText("combatresult_land_battle_losses_strength", a->name, static_cast<double>(points)));
  }
}

// The men and machines each side lost, for the relations and, when asked for, the result.
void countCasualties(sBattle& b) {
  sUnitComposition attackersAfter, defenderAfter;
  b.plan.sumCompositions(attackersAfter, defenderAfter);
  const sUnitComposition attackersLost = attackersAfter.difference(b.attackersBefore);
  const sUnitComposition defenderLost = defenderAfter.difference(b.defenderBefore);
  if (b.attackingCountry > 0 && b.defenderCountry > 0) {
    b.g.relations.addCasualties(b.attackingCountry, b.defenderCountry, defenderLost);
    b.g.relations.addCasualties(b.defenderCountry, b.attackingCountry, attackersLost);
  }
  if (settings().showLossesInMen) {
    std::wstring lines;
    formatComposition(lines, defenderLost, false);
    b.result.defenderLossText += text("combatresult_land_battle_detailed_losses") + lines;
    formatComposition(lines, attackersLost, false);
    b.result.attackerLossText += text("combatresult_land_battle_detailed_losses") + lines;
  }
}

// The flags that keep a unit out of further assaults this impulse.
void markAttackedUnits(const sBattle& b) {
  if (b.attackerCount <= 1) return;
  if (auto* d = dynamic_cast<cJednostka*>(b.plan.defender)) d->wasAttacked = true;
  for (cUnit* a : b.plan.attackers)
    if (auto* j = dynamic_cast<cJednostka*>(a)) j->attacked = true;
}

// The last move can no longer be undone; both reports go out.
void closeBattle(sBattle& b) {
  logLine(L"===BATTLE END===");
  b.g.temp.moveUndo.clear();
  logLine(L"===UNDO WYCZYSZCZONE===");
  b.attackerReport.countryId = b.attackingCountry;
  b.defenderReport.countryId = b.defenderCountry;
  b.g.addReport(b.attackerReport);
  b.g.addReport(b.defenderReport);
  logLine(L"===REPORTS ADDED===");
}

// The battle's opening: the hex, the sound, experience and the attack's cost. False without an
// attacker (what went before has taken effect).
bool openBattle(sBattle& b) {
  placeReportsAtDefender(b);
  playBattleSound(b.plan.defender);
  gainBattleExperience(b.plan);
  b.result.kind = CK_LAND_BATTLE;
  b.result.defenderCountryId = b.defenderCountry = b.plan.defender->ownerId;
  payAttackCosts(b);
  if (b.attackerCount == 0) return false;
  b.result.attackerCountryId = b.attackingCountry;
  b.plan.sumCompositions(b.attackersBefore, b.defenderBefore);
  logAttack(b);
  return true;
}

// Both sides' texts, the odds and the dice, and what the tables say they cost.
void decideBattle(sBattle& b) {
  for (cUnit* a : b.plan.attackers)
    if (a) b.totalStrength += strength(a);
  writeModifierTexts(b, takeModifiers(b.plan));
  writeStrengths(b);
  rollDice(b);
  b.column = b.result.oddsColumn = b.planned.column;
  traceBattle(b);
  if (b.column > 7) overrunDefender(b);
  readCombatTables(b);
}

}  // namespace

bool sAssaultPlan::resolveBattle(sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !result) return false;
  g->waitBeforeAiAction();
  sBattle b(*this, *g, *result);
  if (!defender || !openBattle(b)) {
    g->waitAfterAiAction();
    return false;
  }
  decideBattle(b);
  b.attackersLose = !b.overrun;
  if (defender) defenderSuffers(b);
  if (b.attackersLose)
    attackersShareLoss(b);
  else if (b.overrun)
    attackersPayOverrun(b);
  countCasualties(b);
  markAttackedUnits(b);
  closeBattle(b);
  g->waitAfterAiAction();
  return true;
}

sLandBattleTrace& lastLandBattle() {
  thread_local sLandBattleTrace trace;
  return trace;
}

const char* combatResultTitleKey(int kind) {
  static const char* const kTitles[] = {"combatresult_land_battle_title",
                                        "combatresult_air_fight_title",
                                        "combatresult_air_strike_land_title",
                                        "combatresult_air_strike_sea_zone_title",
                                        "combatresult_nuclear_title",
                                        "combatresult_recon_title",
                                        "combatresult_interception_title",
                                        "combatresult_shore_bombardment_title",
                                        "combatresult_carrier_airstrike_land_title",
                                        "combatresult_carrier_airstrike_sea_zone_title"};
  if (kind < 0 || kind > 9) return "combatresult_unknown_battle_title";
  return kTitles[kind];
}

}  // namespace vh
