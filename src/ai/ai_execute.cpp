// Attack execution: the air units that support or intercept a plan, and the carrying out of a
// chosen plan (shore bombardment, supporting air strikes while the odds are poor, the moves that
// clear and occupy the hexes around the target, and the land battle through the current
// player's assault plan, the same battle the human player fights).
#include <algorithm>

#include "ai/ai_attack.h"
#include "ai/country_ai.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "units/worker_step.h"
#include "world/assault_plan.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/temp.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr const char* kExecuteTrace = "ai2";

bool pauseExecute(eDelay which, int line) {
  return sleepTraced(static_cast<int>(getDelay(which)), kExecuteTrace, line);
}

// The interception range of the plan's country: its aircraft multiplier times the fighters'.
int supportRange(const cCountry& c) {
  const int level = std::clamp(c.getTechLevel(TB_AIRCRAFT), 1, 5);
  const float multiplier =
      c.consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                       kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  return static_cast<int>(multiplier *
                          static_cast<float>(c.consts.getInt(kSlot_RangesBasicValue_FightersIntercept)));
}

void markTarget(sHex* hex, bool on) {
  if (!hex) return;
  cWorkerStep step;
  if (on)
    hex->setHighlight(HL_AI_SCRATCH, 0);
  else
    hex->clearHighlight(HL_AI_SCRATCH, true);
}

// A move of the execution: the range recomputed, the unit handed to the main thread for its
// walk. Counted in the turn's record when the unit went.
bool stepTo(cCountryAI* ai, cUnit* unit, int column, int row) {
  auto* u = dynamic_cast<cJednostkaLadowa*>(unit);
  if (!u || !landOrAirUnitInGame(u) || (u->col == column && u->row == row)) return false;
  {
    cWorkerStep step;
    u->computeMovementRange(true);
  }
  if (!u->handOverMove(column, row)) return false;
  ++ai->turnRecord().moves;
  return true;
}

}  // namespace

int& aiBattlePauseMs() {
  static int ms = 1000;
  return ms;
}

void showAiCombatResult(const sCombatResult& result) {
  const float delay = getDelay(DELAY_AI_COMBAT_RESULT);
  if (delay != 0.0f) combatResultView().showCombatResult(result, delay, true);
}

// --- supporters, interceptors, good raids

void sAIAttackPlan::findAirSupporters(cCountryAI* ai) {
  supporters.clear();
  if (!ai || !ai->country || !target || target->category != UC_LAND) return;
  const int range = supportRange(*ai->country);
  for (cJednostka* a : ai->ownAirUnits) {
    if (a->type != UT_TACTICAL_BOMBER || a->actionPoints <= 0 || a->getStrengthValue() <= 2 || !a->isOnMap())
      continue;
    if (hexDistance(a->col, a->row, target->col, target->row) <= range) supporters.push_back(a);
  }
  std::stable_sort(supporters.begin(), supporters.end(), compareByStrengthAndLevel);
}

void sAIAttackPlan::findInterceptors(cCountryAI* ai) {
  interceptors.clear();
  if (!ai || !ai->country || !target || target->category != UC_LAND) return;
  const int range = supportRange(*ai->country);
  for (cJednostka* e : ai->enemyAirUnits) {
    if (e->type != UT_FIGHTER || !e->isOnMap()) continue;
    const cCountry* owner = e->getCountry();
    const int maximum = owner ? owner->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20) : 0;
    if (e->getStrengthValue() <= maximum / 2) continue;
    if (hexDistance(e->col, e->row, target->col, target->row) <= range) interceptors.push_back(e);
  }
  std::stable_sort(interceptors.begin(), interceptors.end(), compareByStrengthAndLevel);
}

void sAIAttackPlan::countGoodRaids() {
  goodRaids = 0;
  const auto* first = interceptors.empty() ? nullptr : dynamic_cast<const cJednostka*>(interceptors.front());
  for (const cUnit* u : supporters) {
    const auto* s = dynamic_cast<const cJednostka*>(u);
    if (!s) continue;
    if (first) {
      const cCountry* owner = s->getCountry();
      const float needed =
          owner ? owner->consts.getReal(kSlot_AirstrikeConsideredEffective_StrengthAndLevel) : 0.0f;
      const float reference = static_cast<float>(first->getStrengthValue() + first->level);
      const float own = static_cast<float>(s->level + s->getStrengthValue());
      // A reference of no strength at all stops nothing.
      if (reference > 0.0f && own / reference < needed) continue;
    }
    goodRaids += s->actionPoints;
  }
}

void sAIAttackPlan::computeAirSupport(cCountryAI* ai) {
  findAirSupporters(ai);
  findInterceptors(ai);
  countGoodRaids();
}

// --- the execution

namespace {

// What the steps of one execution share: the plan, its country, the live map and the target's
// hex, whether the player watches, and the last strike's and interception's results.
struct sExecution {
  sAIAttackPlan& plan;
  cCountryAI* ai = nullptr;
  cModel* game = nullptr;
  cMap* map = nullptr;
  sHex* targetHex = nullptr;
  int tc = 0, tr = 0;
  bool show = false;
  bool resultDialogs = false;
  sCombatResult strike{}, interception{};
};

bool isApproachUnit(const sAIAttackPlan& plan, const cUnit* u) {
  return std::any_of(std::begin(plan.approaches), std::end(plan.approaches),
                     [&](const sAIMove& m) { return m.unit == u; });
}

// An approach unit that must also step aside for another approach unit would block it.
bool approachesBlockEachOther(sExecution& x) {
  cWorkerStep step;
  for (const sAIMove& a : x.plan.approaches) {
    if (!a.unit) continue;
    const bool alsoWithdraws = std::any_of(std::begin(x.plan.withdrawals), std::end(x.plan.withdrawals),
                                           [&](const sAIMove& w) { return w.unit == a.unit; });
    const sHex* h = liveHex(a.column, a.row);
    if (alsoWithdraws && h && h->unit && h->unit != a.unit && isApproachUnit(x.plan, h->unit)) {
      x.targetHex->clearHighlight(HL_AI_SCRATCH, true);
      return true;
    }
  }
  return false;
}

// The player sees the attack when the target is fully spotted and actions are shown or the
// target is a human player's.
void showTarget(sExecution& x) {
  {
    cWorkerStep step;
    const cCountry* owner = x.plan.target->getCountry();
    x.show = x.plan.target->isFullySpotted() &&
             (x.game->temp.showActions || (owner && owner->isHumanControlled()));
    if (x.show) x.map->centerAtHex(x.tc, x.tr, true);
  }
  if (x.show) {
    pauseExecute(DELAY_AI_COMBAT_BEFORE, __LINE__);
    markTarget(x.targetHex, true);
    pauseExecute(DELAY_AI_COMBAT_BEFORE, __LINE__);
  }
}

void bombardShore(sExecution& x) {
  const cUnit* target = x.plan.target;
  if (x.plan.column < 7 && x.targetHex->seaZoneId != 0 && x.targetHex->isLand() &&
      target->category == UC_LAND) {
    bool fired = false;
    {
      cWorkerStep step;
      if (cFleet* fleet = x.game->fleetWithMostBattleships(x.ai->country->id, x.targetHex->seaZoneId))
        fired = fleet->bombardShore(x.targetHex, &x.strike, true);
    }
    if (fired) {
      pauseExecute(DELAY_AI_COMBAT_AFTER, __LINE__);
      if (x.resultDialogs) showAiCombatResult(x.strike);
    }
  }
}

// One bomber's strike, intercepted first by the strongest enemy fighter if there is one;
// true when the interception stopped it.
bool flyStrike(sExecution& x, sAssaultPlan& assault, cJednostka* bomber, cUnit* interceptor) {
  bool stopped = false;
  cWorkerStep step;
  assault.defender = x.plan.target;
  assault.targetCol = x.tc;
  assault.targetRow = x.tr;
  for (int d = 0; d < 6; ++d)
    if (x.plan.approaches[d].unit && landOrAirUnitInGame(x.plan.approaches[d].unit))
      assault.setAttacker(d, x.plan.approaches[d].unit);
  x.strike.reset();
  x.interception.reset();
  bomber->addActionPoints(-1);
  if (interceptor) {
    stopped = bomber->tryIntercept(interceptor, &x.interception);
    logLine(stopped ? L"Przechwycenie udane, nici z ataku!" : L"Przechwycenie nieudane, bombardujemy!");
  }
  if (stopped) {
    x.strike.defenderDestroyed = false;
  } else if (landOrAirUnitInGame(bomber)) {
    x.plan.target->sufferAirStrike(&x.strike, bomber, x.targetHex);
    // A bomber shot down by the defence dies through its own removal.
    if (x.strike.attackerUnitDestroyed && landOrAirUnitInGame(bomber)) bomber->kill();
  }
  ++x.ai->turnRecord().airStrikes;
  if (interceptor) ++x.ai->turnRecord().airFights;
  return stopped;
}

// Supporting air strikes while the odds are poor; true when the defender is gone.
bool supportingAirStrikes(sExecution& x) {
  sAIAttackPlan& plan = x.plan;
  // Every strike spends a bomber's action point, so the loop ends; the bound guards the rest.
  for (int guard = 0; guard < 64 && plan.target->category == UC_LAND && plan.column < 7 &&
                      !plan.supporters.empty() && plan.goodRaids > 0 && !threadStopRequested();
       ++guard) {
    sAssaultPlan assault;
    auto* bomber = dynamic_cast<cJednostka*>(plan.supporters.front());
    if (!bomber || !landOrAirUnitInGame(bomber)) break;
    cUnit* interceptor = plan.interceptors.empty() ? nullptr : plan.interceptors.front();
    const bool stopped = flyStrike(x, assault, bomber, interceptor);
    if (x.show && x.resultDialogs) showAiCombatResult(stopped ? x.interception : x.strike);
    if (x.strike.defenderDestroyed) {
      logLine(L"Obronca nie przezyl bombardowania... koniec ataku");
      return true;
    }
    x.ai->buildUnitLists();
    cWorkerStep step;
    if (!landOrAirUnitInGame(plan.target)) return true;
    plan.column = assault.computeColumn();
    plan.computeAirSupport(x.ai);
  }
  return false;
}

// Approaches whose hex is free (or already theirs); each unit is tried once, so a move that
// does not arrive is not started again.
void approachFreeHexes(sExecution& x) {
  std::vector<const cUnit*> tried;
  for (bool moved = true; moved && !threadStopRequested();) {
    moved = false;
    for (int d = 0; d < 6; ++d) {
      sAIMove& a = x.plan.approaches[d];
      if (!a.unit || !landOrAirUnitInGame(a.unit)) continue;
      const bool there = a.unit->col == a.column && a.unit->row == a.row;
      if (x.plan.withdrawals[d].unit && !there) continue;
      if (!there && std::find(tried.begin(), tried.end(), a.unit) == tried.end()) {
        tried.push_back(a.unit);
        moved |= stepTo(x.ai, a.unit, a.column, a.row);
      }
      for (sAIMove& w : x.plan.withdrawals)
        if (w.unit == a.unit) w = {nullptr, -1, -1, w.extra, -1};
    }
  }
}

void withdrawThenApproach(sExecution& x) {
  for (int d = 0; d < 6 && !threadStopRequested(); ++d) {
    const sAIMove& a = x.plan.approaches[d];
    const sAIMove& w = x.plan.withdrawals[d];
    if (!a.unit || !w.unit || w.unit == a.unit || isApproachUnit(x.plan, w.unit)) continue;
    if (landOrAirUnitInGame(w.unit) && (w.unit->col != w.column || w.unit->row != w.row))
      stepTo(x.ai, w.unit, w.column, w.row);
    if (landOrAirUnitInGame(a.unit) && (a.unit->col != a.column || a.unit->row != a.row))
      stepTo(x.ai, a.unit, a.column, a.row);
  }
}

// A second try for the approaches that waited for a withdrawal.
void approachAfterWithdrawals(sExecution& x) {
  for (int d = 0; d < 6 && !threadStopRequested(); ++d) {
    const sAIMove& a = x.plan.approaches[d];
    if (a.unit && x.plan.withdrawals[d].unit && landOrAirUnitInGame(a.unit) &&
        (a.unit->col != a.column || a.unit->row != a.row))
      stepTo(x.ai, a.unit, a.column, a.row);
  }
}

// The current player's assault plan with the attackers that stand next to the target in
// their direction.
void placeAttackers(sExecution& x) {
  cUnit* attackers[6] = {};
  cWorkerStep step;
  for (int d = 0; d < 6; ++d) {
    cUnit* u = x.plan.approaches[d].unit;
    if (!u || !landOrAirUnitInGame(u)) continue;
    int nc = -1, nr = -1;
    if (!cMap::neighbourPosition(x.tc, x.tr, d, nc, nr) || u->col != nc || u->row != nr) continue;
    attackers[d] = u;
    if (x.show && !u->isFullySpotted()) u->spottedLevel = SL_FULL;
  }
  if (landOrAirUnitInGame(x.plan.target))
    x.game->temp.createAssaultPlan(x.plan.target, x.tc, x.tr, attackers);
}

void fightTheBattle(sExecution& x) {
  placeAttackers(x);
  sleepTraced(aiBattlePauseMs(), kExecuteTrace, __LINE__);
  sCombatResult battle;
  bool fought = false;
  {
    AppLockGuard lock(kExecuteTrace, __LINE__);
    if (sAssaultPlan* plan = x.game->temp.assaultPlan) {
      // The battle runs on a copy: a destroyed defender takes the current player's plan with it.
      sAssaultPlan copy = *plan;
      const bool airTarget = copy.defender && copy.defender->category == UC_AIR;
      const int defenderCountry = copy.defender ? copy.defender->ownerId : 0;
      fought = copy.countAttackers() > 0 && copy.defender && copy.resolveBattle(&battle);
      x.game->temp.deleteAssaultPlan();
      if (fought) {
        sAITurnRecord& record = x.ai->turnRecord();
        record.attackColumns.push_back(battle.oddsColumn);
        if (airTarget && battle.defenderDestroyed) record.destroyedOnGround.push_back(defenderCountry);
      }
    }
  }
  if (fought && x.show) {
    if (x.resultDialogs) showAiCombatResult(battle);
    if (getDelay(DELAY_AI_COMBAT_AFTER) > 0.0f) pauseExecute(DELAY_AI_COMBAT_AFTER, __LINE__);
  }
}

}  // namespace

bool sAIAttackPlan::execute(cCountryAI* ai) {
  cModel* game = gModel();
  cMap* map = liveMap();
  if (!ai || !game || !map || !landOrAirUnitInGame(target) || !map->isInside(target->col, target->row))
    return false;
  sExecution x{*this, ai, game, map, map->getHex(target->col, target->row), target->col, target->row};
  if (approachesBlockEachOther(x)) return false;
  showTarget(x);
  x.resultDialogs = getDelay(DELAY_AI_COMBAT_RESULT) != 0.0f;
  bombardShore(x);
  if (!supportingAirStrikes(x)) {
    print();
    approachFreeHexes(x);
    withdrawThenApproach(x);
    approachAfterWithdrawals(x);
    fightTheBattle(x);
  }
  markTarget(x.targetHex, false);
  return true;
}

void cCountryAI::showCombatResult(sCombatResult* result, sHex* hex, bool mayShow) {
  cModel* game = gModel();
  if (!result || !hex || !game) return;
  bool shown = false;
  if (mayShow && game->temp.showActions) {
    if (cMap* map = liveMap()) map->centerAtHex(hex->column, hex->row, true);
    pauseExecute(DELAY_AI_COMBAT_BEFORE, __LINE__);
    markTarget(hex, true);
    pauseExecute(DELAY_AI_COMBAT_BEFORE, __LINE__);
    shown = true;
  }
  pauseExecute(DELAY_AI_COMBAT_AFTER, __LINE__);
  if (shown && getDelay(DELAY_AI_COMBAT_RESULT) != 0.0f) showAiCombatResult(*result);
  result->reset();
  markTarget(hex, false);
}

}  // namespace vh
