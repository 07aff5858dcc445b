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
  o.attack = (armour * mArmourInCity + mechanised + infantry) * getArmourModifier() *
             getDirectionsModifier() * getAttackerWeatherModifier() * getFortificationModifier() *
             getRiverModifier();
  o.defence = getDefenderBaseStrength() * getTerrainModifier() * getCityModifier() *
              getDefenderWeatherModifier() * getEntrenchmentModifier();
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

bool sAssaultPlan::resolveBattle(sCombatResult* result) {
  cModel* g = gModel();
  if (!g || !result) return false;
  // 1-2
  g->waitBeforeAiAction();
  sReport attackerReport;
  attackerReport.type = RT_LAND_COMBAT_ATTACK;
  attackerReport.flag = 1;
  sReport defenderReport;
  defenderReport.type = RT_LAND_COMBAT_DEFENCE;
  defenderReport.flag = 1;
  if (!defender) {
    g->waitAfterAiAction();
    return false;
  }
  // 3
  attackerReport.col = defenderReport.col = result->col = defender->col;
  attackerReport.row = defenderReport.row = result->row = defender->row;
  // 4
  if (defender->spottedLevel == 5 || defender->spottedLevel == 6)
    if (plat::Sound* s = soundBank().get(kSoundLandCombat)) {
      s->stop();
      s->play(sfxVolumeToHundredthsDb(sfxVolume()));
    }
  // 5-6
  for (cUnit* a : attackers)
    if (a) gainCommanderExperience(a, kSlot_Commander_ChanceToGainExpWhenAttacking);
  gainCommanderExperience(defender, kSlot_Commander_ChanceToGainExpWhenDefending);
  defender->addExperience(truncToInt(constsOf(defender).getReal(kSlot_UnitExperience_Land_PointsForCombat)));
  for (cUnit* a : attackers)
    if (a) a->addExperience(truncToInt(constsOf(a).getReal(kSlot_UnitExperience_Land_PointsForCombat)));
  // 7
  result->kind = CK_LAND_BATTLE;
  result->defenderCountryId = defender->ownerId;
  const int defenderCountry = defender->ownerId;
  // 8-9: every attacker pays the attack; the last filled slot names the attacking country.
  int count = 0;
  int attackingCountry = -1;
  for (cUnit* a : attackers) {
    if (!a) continue;
    ++count;
    attackingCountry = a->ownerId;
    if (auto* j = dynamic_cast<cJednostka*>(a)) {
      const cCountry* c = a->getCountry();
      const int level = std::clamp(c ? c->getTechLevel(TB_LAND_DOCTRINE) : 0, 0, 5);
      j->addActionPoints(-constsOf(a).getInt(kSlot_AttackCost_WarfareLevel0 + level));
      if (j->actionPoints < 0) j->setActionPoints(0);
    }
  }
  if (count == 0) {
    g->waitAfterAiAction();
    return false;
  }
  // 10-11
  result->attackerCountryId = attackingCountry;
  sUnitComposition attackersBefore, defenderBefore;
  sumCompositions(attackersBefore, defenderBefore);
  const bool armourPresent = std::any_of(std::begin(attackers), std::end(attackers), isArmouredUnit);
  logLine(L"%s is attacked. Directions=%i, Armor present in attack=%i", defender->name, count,
          armourPresent ? 1 : 0);

  // 12: sums and the modifiers, each taken once.
  float totalStrength = 0.0f;
  for (cUnit* a : attackers)
    if (a) totalStrength += strength(a);
  const float mArmour = getArmourModifier();
  const float mDirections = getDirectionsModifier();
  const float mAttackerWeather = getAttackerWeatherModifier();
  const float mFort = getFortificationModifier();
  const float mRiver = getRiverModifier();
  const bool armourAgainstCity = hasArmourAgainstCity();
  const float mArmourInCity = armourAgainstCity ? getArmourInCityModifier() : 1.0f;
  const float mTerrain = getTerrainModifier();
  const float mCity = getCityModifier();
  const float mDefenderWeather = getDefenderWeatherModifier();
  const float mTrench = getEntrenchmentModifier();
  const float alliesBonus = getAlliesBonus();

  // 13: the texts of the modifiers.
  const std::wstring attackerInfo =
      formatText(armourAgainstCity ? "combatresult_land_battle_att_info_with_armouredincity"
                                   : "combatresult_land_battle_att_info",
                 mArmour * 100.0, mDirections * 100.0, mAttackerWeather * 100.0, mFort * 100.0,
                 mRiver * 100.0, mArmourInCity * 100.0);
  result->attackerInfoText += attackerInfo + L"\n";
  result->attackerInfoText += wformat(L"\nColumn: %i\n", computeColumn());
  const std::wstring defenderInfo =
      isDefenderArmoured()
          ? formatText("combatresult_land_battle_def_info_with_armouredincity", mTerrain * 100.0,
                       mCity * 100.0, mDefenderWeather * 100.0, mTrench * 100.0, mArmourInCity * 100.0,
                       static_cast<double>(alliesBonus))
          : formatText("combatresult_land_battle_def_info", mTerrain * 100.0, mCity * 100.0,
                       mDefenderWeather * 100.0, mTrench * 100.0, static_cast<double>(alliesBonus));
  result->defenderInfoText += defenderInfo + L"\n";
  std::wstring attackerList;
  for (cUnit* a : attackers) {
    if (!a) continue;
    if (!attackerList.empty()) attackerList += L", ";
    attackerList += wformat(L"%s [%.2f]", a->name, static_cast<double>(strength(a)));
  }
  const cCountry* defenderCountryObj = g->country(defenderCountry);
  const cCountry* firstAttackerCountry = getAttackerCountry();
  attackerReport.text +=
      formatText("combatresult_land_battle_attacker", defender->name,
                 defenderCountryObj ? defenderCountryObj->getDisplayName() : std::wstring(),
                 static_cast<double>(strength(defender)), defender->col, defender->row, attackerList);
  attackerReport.text += attackerInfo + L"\n";
  const std::wstring columnLine = wformat(L"\nColumn: %i\n", computeColumn());
  attackerReport.text += columnLine;
  defenderReport.text +=
      formatText("combatresult_land_battle_defender", defender->name, static_cast<double>(strength(defender)),
                 defender->col, defender->row, attackerList,
                 firstAttackerCountry ? firstAttackerCountry->getDisplayName() : std::wstring());
  defenderReport.text += defenderInfo + L"\n";
  defenderReport.text += columnLine;

  // 14-16: the same figures the attack panel showed.
  const sAssaultOdds planned = battleOdds();
  const float attack = planned.attack;
  const float attackShown = sumAttackStrength();
  const float defenderStrength = getDefenderBaseStrength();
  result->attackerInfoText +=
      formatText("combatresult_land_battle_eff_strength", static_cast<double>(attack));
  result->defenderInfoText +=
      formatText("combatresult_land_battle_eff_strength", static_cast<double>(planned.defence));
  const std::wstring strengths =
      formatText("combatresult_land_battle_att_eff_strength", static_cast<double>(attackShown),
                 static_cast<double>(defenderStrength));
  attackerReport.text += strengths;
  defenderReport.text += strengths;
  const float defence = planned.defence;

  // 17: the dice. The computer's side gets one pip more nine times in ten against a human
  // side; kept as the game has always played.
  int attackerDie = randomInt(1, 6);
  int defenderDie = randomInt(1, 6);
  if (randomUnitFloat() > 0.1f) {
    const bool attackerComputer = isComputerRun(attackingCountry);
    const bool defenderComputer = isComputerRun(defenderCountry);
    if (attackerComputer && !defenderComputer) ++attackerDie;
    if (defenderComputer && !attackerComputer) ++defenderDie;
  }
  attackerDie = std::min(attackerDie, 6);
  defenderDie = std::min(defenderDie, 6);

  // 18-20
  const float odds = planned.odds;
  int column = planned.column;
  const bool weaker = planned.weakerThanOneToOne;
  sLandBattleTrace& trace = lastLandBattle();
  trace = {attack, defence, odds, column, attackerDie, defenderDie, weaker, column > 7};
  bool overrun = false;
  if (column > 7) {
    overrun = true;
    logLine(L"Defender destroyed by overrun!");
    result->defenderLosses += strength(defender);
    result->defenderDestroyed = true;
    g->addCaption(kStyle, text("destroyed_!_"), nullptr, defender->col, defender->row, 0.0f);
    cUnit* dead = defender;
    defender = nullptr;
    dead->kill();
    column = 7;
    const std::wstring t =
        formatText("combatresult_land_battle_def_destroyed_by_overrun", static_cast<double>(odds));
    result->defenderInfoText += t;
    attackerReport.text += t;
    defenderReport.text += t;
  }

  // 21: the global tables, column by die.
  const sGameConsts& global = globalConsts();
  const float defenderLossPercent =
      global.getReal(kSlot_CRTDefenderLossesInLandCombatForDiceRolls_Odds1to1 + (column - 1) +
                     kStride_CRTDefenderLossesInLandCombatForDiceRolls_Odds1to1 * (attackerDie - 1));
  float attackerLossFactor =
      global.getReal(kSlot_CRTAttackerLossesInLandCombatForDiceRolls_Odds1to1 + (column - 1) +
                     kStride_CRTAttackerLossesInLandCombatForDiceRolls_Odds1to1 * (defenderDie - 1));

  bool attackersLose = !overrun;
  float defenderLossPoints = 0.0f;
  if (defender) {
    // 22
    if (const cJednostka* j = asUnit(defender))
      attackerLossFactor *= static_cast<float>(std::min(j->effectiveness, 100)) / 100.0f;
    if (defender->category != UC_LAND) {
      attackersLose = false;
      logLine(L"%s", text("air_unit_defense_check"));
      double loss = 0.0;
      if (weaker) {
        logLine(L"%s", text("attack_was_weaker_than_1:1!_no_effect!"));
      } else {
        // In double, so that a loss percent of exactly 60 leaves the unit alive.
        loss = static_cast<double>(defenderLossPercent) * 0.25 / 100.0;
        if (0.25 - loss < 0.1) {
          result->defenderDestroyed = true;
          destroyUnit(*g, defender, "destroyed_!_");
        }
      }
      result->defenderLosses += static_cast<float>(loss);
      result->defenderLossText += formatText("report_looses_land_combat", loss) + L"\n";
    } else if (auto* land = dynamic_cast<cJednostkaLadowa*>(defender)) {
      int t = truncToInt(static_cast<float>(land->strengthValue) * defenderLossPercent / 100.0f);
      t = std::min(t, land->strengthValue);
      defenderLossPoints = land->getMaxStrength() * static_cast<float>(t) / 100.0f;
      const float before = land->getStrength();
      if (weaker) {
        logLine(
            L"attack_was_weaker_than_1:1,_losses_will_be_calculated_for_defender_but_won't_be_inflicted!");
      } else {
        g->relations.addLosses(attackingCountry, defenderCountry, defenderLossPoints);
        g->addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(defenderLossPoints)), land, -1, -1, 0.0f);
        land->strengthValue -= t;
      }
      const float lost = before - land->getStrength();
      result->defenderLosses += lost;
      result->defenderLossText +=
          formatText("combatresult_land_battle_strength_lost", static_cast<double>(lost));
      const std::wstring lossLine =
          formatText("combatresult_land_battle_losses_strength", land->name, static_cast<double>(lost));
      attackerReport.text += lossLine;
      defenderReport.text += lossLine;
      if (land->getStrength() < 0.1f) {
        logLine(L"%s", text("defender_destroyed!"));
        result->defenderDestroyed = true;
        destroyUnit(*g, defender, "destroyed_!_");
        attackerReport.text += text("combatresult_land_battle_def_destroyed");
        defenderReport.text += text("combatresult_land_battle_def_destroyed");
      }
      // 23: retreat.
      auto* stands = dynamic_cast<cJednostkaLadowa*>(defender);
      const sHex* here = stands ? hexAt(stands->col, stands->row) : nullptr;
      if (!weaker && stands && here && !here->city && here->fortification == 0 &&
          stands->strengthValue <= 50 && stands->type != UT_MULBERRY) {
        const sGameConsts& k = constsOf(stands);
        const float base = std::max(
            static_cast<float>(k.getInt(kSlot_LandUnitRetreat_BasicRetreatChance) - stands->strengthValue),
            1.0f);
        const float columnFactor =
            k.getReal(kSlot_LandUnitRetreat_AfterBattleRetreatModifierColumn1 + column - 1);
        const float terrainFactor =
            here->terrain <= HT_DESERT ? k.getReal(kSlot_LandUnitRetreat_WaterRetreatModifier + here->terrain)
                                       : 1.0f;
        const int chance = truncToInt(columnFactor * base * terrainFactor);
        logLine(L"Retreat chance: Base=%.2f%% Modifiers: Column=%.2f Terrain=%.2f. CHANCE=%i%%",
                static_cast<double>(base), static_cast<double>(columnFactor),
                static_cast<double>(terrainFactor), chance);
        if (randomInt(1, 100) < chance) {
          const cCountry* own = stands->getCountry();
          int free[6];
          int freeCount = 0;
          for (int d = 0; d < 6; ++d) {
            const sHex* n = g->map->getNeighbour(stands->col, stands->row, d);
            if (!n || n->unit || n->controllerId == 0) continue;
            const int ctl = n->controllerId;
            if (ctl == defenderCountry || (own && own->isAlliedWith(ctl)) || (own && own->isAtWarWith(ctl)))
              free[freeCount++] = d;
          }
          if (freeCount > 0) {
            const std::wstring retreats = wformat(L"\n%s retreats!\n", stands->name);
            logLine(L"%s", retreats);
            attackerReport.text += retreats;
            defenderReport.text += retreats;
            result->defenderInfoText += retreats;
            result->defenderRetreated = true;
            int best = -1, bestValue = 0;
            for (int i = 0; i < freeCount; ++i) {
              const int d = free[i];
              int value = 0;
              for (int s = 0; s < 6; ++s) {
                if (s == d || !attackers[s] || !g->map->hasNeighbour(targetCol, targetRow, s)) continue;
                const int diff = std::abs(s - d);
                value += diff == 3 ? 100 : (diff == 2 || diff == 4) ? 10 : 1;
              }
              // The text keeps its mis-decoded characters: it is logged as it always was.
              logLine(L"Prawid\u010F\u017C\u02DDowe pole na kier %i ma wartosc %i", d, value);
              if (value > bestValue) {
                best = d;
                bestValue = value;
              } else if (value == bestValue && randomInt(1, 2) == 1) {
                best = d;
              }
            }
            // Every free hex is worth at least 1 while an attacker stands next to the defender;
            // should none have been taken, the first free one is.
            if (best < 0) best = free[0];
            sHex* from = g->map->getHex(stands->col, stands->row);
            sHex* to = g->map->getNeighbour(stands->col, stands->row, best);
            if (from->unit == stands) from->unit = nullptr;
            to->unit = stands;
            stands->col = to->column;
            stands->row = to->row;
            if (own && own->isAtWarWith(to->controllerId)) {
              const int owner = to->ownerId;
              if (owner != to->controllerId && owner != defenderCountry && owner > 0 &&
                  own->isAlliedWith(owner))
                to->setController(owner);
              else
                to->setController(defenderCountry);
            }
          } else {
            logLine(L"%s",
                    formatText("retreat_check_passed,_but_retreat_impossible._%s_surrenders!", stands->name));
            result->defenderSurrendered = true;
            destroyUnit(*g, defender, "surrendered_!_");
          }
        } else {
          logLine(L"%s", text("retreat_check_failed._defender_stands_fast."));
        }
      }
    }
  }

  // 24: the attackers' share of the computed loss, by strength.
  if (attackersLose) {
    const float total = attackerLossFactor * defenderLossPoints;
    for (cUnit*& slot : attackers) {
      auto* a = dynamic_cast<cJednostka*>(slot);
      if (!a || a->category != UC_LAND) continue;
      const float share = totalStrength > 0.0f ? a->getStrength() / totalStrength * total : 0.0f;
      const float maxStrength = a->getMaxStrength();
      const int pct = maxStrength > 0.0f ? std::max(truncToInt(share * 100.0f / maxStrength), 0) : 0;
      g->relations.addLosses(defenderCountry, attackingCountry, share);
      const std::wstring line = wformat(L"%s losses %.2f strength", a->name, static_cast<double>(share));
      logLine(L"%s", line);
      attackerReport.text += line + L"\n";
      defenderReport.text += line + L"\n";
      g->addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(share)), a, -1, -1, 0.0f);
      a->strengthValue -= pct;
      if (a->getStrength() < 0.1f) {
        const std::wstring t = formatText("combatresult_land_battle_unit_destroyed", a->name);
        attackerReport.text += t;
        defenderReport.text += t;
        logLine(L"%s", text("attacker_destroyed!"));
        result->attackerUnitDestroyed = true;
        destroyUnit(*g, slot, "destroyed_!_");
      }
    }
    result->attackerLosses += total;
    result->attackerLossText +=
        formatText("combatresult_land_battle_strength_lost", static_cast<double>(total));
  } else if (overrun) {
    // 25: after an overrun every attacker loses a fixed part of its maximum strength.
    const int p = constsOf(firstAttacker())
                      .getInt(kSlot_LandCombatAttackerModifiers_PercentageOverrunLossesForAttackers);
    for (cUnit*& slot : attackers) {
      auto* a = dynamic_cast<cJednostka*>(slot);
      if (!a || a->category != UC_LAND) continue;
      const float points = static_cast<float>(p) * a->getMaxStrength() / 100.0f;
      g->relations.addLosses(defenderCountry, attackingCountry, points);
      const std::wstring line =
          formatText("combatresult_land_battle_losses_strength", a->name, static_cast<double>(points));
      logLine(L"%s", line);
      attackerReport.text += line + L"\n";
      defenderReport.text += line + L"\n";
      g->addCaption(kStyle, wformat(L"-%.1f", static_cast<double>(points)), a, -1, -1, 0.0f);
      a->strengthValue -= p;
      if (a->getStrength() < 0.1f) {
        const std::wstring t = formatText("combatresult_land_battle_unit_destroyed", a->name);
        attackerReport.text += t;
        defenderReport.text += t;
        logLine(L"%s", text("attacker_destroyed!"));
        result->attackerUnitDestroyed = true;
        destroyUnit(*g, slot, "destroyed_!_");
      }
    }
  }

  // 26-27
  sUnitComposition attackersAfter, defenderAfter;
  sumCompositions(attackersAfter, defenderAfter);
  const sUnitComposition attackersLost = attackersAfter.difference(attackersBefore);
  const sUnitComposition defenderLost = defenderAfter.difference(defenderBefore);
  if (attackingCountry > 0 && defenderCountry > 0) {
    g->relations.addCasualties(attackingCountry, defenderCountry, defenderLost);
    g->relations.addCasualties(defenderCountry, attackingCountry, attackersLost);
  }
  if (settings().showLossesInMen) {
    std::wstring lines;
    formatComposition(lines, defenderLost, false);
    result->defenderLossText += text("combatresult_land_battle_detailed_losses") + lines;
    formatComposition(lines, attackersLost, false);
    result->attackerLossText += text("combatresult_land_battle_detailed_losses") + lines;
  }
  // 28: the flags that keep a unit out of further assaults this impulse.
  if (count > 1) {
    if (auto* d = dynamic_cast<cJednostka*>(defender)) d->wasAttacked = true;
    for (cUnit* a : attackers)
      if (auto* j = dynamic_cast<cJednostka*>(a)) j->attacked = true;
  }
  // 29
  logLine(L"===BATTLE END===");
  g->temp.moveUndo.clear();
  logLine(L"===UNDO WYCZYSZCZONE===");
  attackerReport.countryId = attackingCountry;
  defenderReport.countryId = defenderCountry;
  g->addReport(attackerReport);
  g->addReport(defenderReport);
  logLine(L"===REPORTS ADDED===");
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
