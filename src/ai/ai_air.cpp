// Air operations of the computer player: its fighters against enemy air units, tactical bombers
// against enemy land units, strategic bombers against enemy cities, and airborne drops onto
// enemy cities. The strikes and fights are the units' own air rules; this file chooses who
// strikes what and shows the results to the player.
#include <algorithm>
#include <climits>
#include <numeric>

#include "ai/ai_attack.h"
#include "ai/country_ai.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr const char* kTrace = "ai5";

// The delay is cut to a whole number before the sleep. The callers pass their own __LINE__, so the
// trace names the waiting place and not this helper.
bool pause(eDelay which, int line) { return sleepTraced(static_cast<int>(getDelay(which)), kTrace, line); }

// Wider than humanControlled: a country with a pbemPlayerId above 0 counts too, even when
// isHumanControlled is false. It decides who gets the bombardment and drop reports. An unknown
// country gives false.
bool humanPlayers(int countryId) {
  const cCountry* c = countryById(countryId);
  return c && (c->pbemPlayerId > 0 || c->isHumanControlled());
}

// The narrower test, used for marking and centering on a target while the computer's turn is
// running.
bool humanControlled(int countryId) {
  const cCountry* c = countryById(countryId);
  return c && c->isHumanControlled();
}

// Opens its own worker step, so the fights and strikes call it between their steps, not inside
// one. A position without a live hex is passed over.
void mark(int column, int row, bool on) {
  sHex* h = liveHex(column, row);
  if (!h) return;
  cWorkerStep step;
  if (on)
    h->setHighlight(HL_AI_SCRATCH, 0);
  else
    h->clearHighlight(HL_AI_SCRATCH, true);
}

bool showsActions() {
  cModel* game = gModel();
  return game && game->temp.showActions;
}

// A delay of exactly zero turns the combat result dialogs off altogether instead of showing them
// without a wait.
bool resultDialogs() { return getDelay(DELAY_AI_COMBAT_RESULT) != 0.0f; }

// Half the full strength of the land unit's type and level in its own country's rules.
float halfFullStrength(const cJednostkaLadowa& u) {
  const cCountry* c = u.getCountry();
  // The checks keep the slot sum below inside the table. They return 0, so a unit that fails them
  // counts as strong enough for the caller's "below half" test.
  if (!c || u.type < 0 || u.type > UT_AIRBORNE_DIVISION || u.level < 1 || u.level > 5) return 0.0f;
  // The table holds one row per level and one column per type: level 3 of type 2 is read at the
  // base slot + 2 + 2 strides.
  return 0.5f * c->consts.getReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0 + u.type +
                                  kStride_MaxStrengthOfLandUnitsOnLevels_UnitType0 * (u.level - 1));
}

int rangeWithAircraft(const cCountry& c, int basicSlot) {
  // The clamp keeps the table index at 0 to 4: a technology level of 0 reads the first multiplier,
  // a level of 6 the fifth.
  const int level = std::clamp(c.getTechLevel(TB_AIRCRAFT), 1, 5);
  const float multiplier =
      c.consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                       kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  // The fraction is dropped, not rounded: a multiplier of 1.5 on a basic range of 5 gives 7 hexes.
  return static_cast<int>(multiplier * static_cast<float>(c.consts.getInt(basicSlot)));
}

}  // namespace

// --- air fights

void cCountryAI::airFights() {
  // One full walk of the fighters for each enemy type, fighters first. The lists are rebuilt
  // between the walks, so the next type is not fought with units lost in this one.
  for (int enemyType : {UT_FIGHTER, UT_STRATEGIC_BOMBER, UT_TACTICAL_BOMBER})
    if (fightAirUnitsOfType(ownAirUnits, enemyType)) buildUnitLists();
}

// Returns whether the caller must rebuild the unit lists; it does not rebuild them itself. Each
// fighter gets at most one target per call: it may meet an interceptor first, and the direct fight
// follows only if that did not stop it.
bool cCountryAI::fightAirUnitsOfType(const std::vector<cJednostka*>& list, int enemyType) {
  cModel* game = gModel();
  if (!game || !country) return false;
  std::vector<cJednostka*> fighters;
  for (cJednostka* u : list)
    if (u->type == UT_FIGHTER) fighters.push_back(u);
  bool rebuild = false;
  for (cJednostka* f : fighters) {
    cJednostka* target = nullptr;
    int tc = -1, tr = -1;
    bool visibleBefore = false, shown = false;
    cUnit* interceptor = nullptr;
    {
      cWorkerStep step;
      // A fighter that died in an earlier fight of this walk is not read again.
      auto* fighter = dynamic_cast<cJednostkaLotnicza*>(f);
      // A fighter needs an action point and a strength above 4: 5 still fights, 4 stays out.
      if (!fighter || !landOrAirUnitInGame(fighter) || fighter->actionPoints <= 0 ||
          fighter->getStrengthValue() <= 4)
        continue;
      target = fighter->aiFindWeakestTarget(enemyType);
      if (!target) continue;
      // The position is copied because the target may be gone by the time its hex is unmarked at
      // the end of the round.
      tc = target->col;
      tr = target->row;
      visibleBefore = fighter->isFullySpotted() || target->isFullySpotted();
      // A fight the player can see is shown only with the show-actions setting on; an attack on a
      // human-controlled country is shown regardless of it.
      shown = (visibleBefore && showsActions()) || humanControlled(target->ownerId);
      if (shown)
        if (cMap* map = liveMap()) map->centerAtHex(tc, tr, true);
    }
    // Pauses and result dialogs run outside the worker steps throughout these functions. That is
    // why the blocks are split into small scopes; keep new waits out of them.
    if (shown) {
      pause(DELAY_AI_COMBAT_BEFORE, __LINE__);
      mark(tc, tr, true);
      pause(DELAY_AI_COMBAT_BEFORE, __LINE__);
    }
    bool intercepted = false, interceptionFought = false;
    sCombatResult interception;
    {
      cWorkerStep step;
      if (cCountry* owner = target->getCountry()) interceptor = owner->findBestInterceptor(tc, tr);
      // Against enemy fighters the interceptor is ignored and the target fights for itself. Only
      // bombers are covered by another unit of their owner.
      if (interceptor && enemyType != UT_FIGHTER) {
        interceptionFought = true;
        // True means the attack was stopped, and the direct fight below is skipped. After false
        // the fighter goes on to its target if both are still in the game.
        intercepted = f->tryIntercept(interceptor, &interception);
        ++record_.airFights;
      }
    }
    if (interceptionFought) {
      // Either unit may have died in the interception, so each is confirmed to be in the game
      // before its spotting is read.
      const bool fighterSeen =
          !interception.attackerUnitDestroyed && landOrAirUnitInGame(f) && f->isFullySpotted();
      const bool targetSeen = landOrAirUnitInGame(target) && target->isFullySpotted();
      if ((fighterSeen || targetSeen) && showsActions() && resultDialogs()) {
        pause(DELAY_AI_COMBAT_AFTER, __LINE__);
        showAiCombatResult(interception);
      }
      // Set after every interception, whether or not a unit was lost, unlike the direct fight,
      // which asks for a rebuild only after a loss.
      rebuild = true;
    }
    if (!intercepted && landOrAirUnitInGame(f) && landOrAirUnitInGame(target)) {
      sCombatResult fight;
      {
        cWorkerStep step;
        // The call is made on the defender with the fighter as argument, so in the result
        // "attacker" is the computer's own unit.
        if (auto* defender = dynamic_cast<cJednostkaLotnicza*>(target)) defender->airFight(&fight, f);
        ++record_.airFights;
      }
      if (fight.attackerUnitDestroyed || fight.defenderDestroyed) rebuild = true;
      if (resultDialogs()) {
        pause(DELAY_AI_COMBAT_AFTER, __LINE__);
        showAiCombatResult(fight);
      }
    }
    if (visibleBefore || shown) mark(tc, tr, false);
  }
  return rebuild;
}

// --- tactical bombers against land units ("bu 3")

void cCountryAI::airAttacks() {
  // Each bomber strikes until it runs out of points, strength or targets. A loss on either side
  // makes the unit pointers stale, so the lists are rebuilt and the walk begins again. This comes
  // to an end because every strike, intercepted or not, costs an action point, and bombers without
  // points are passed over at once.
  cModel* game = gModel();
  if (!game || !country) return;
  auto strongestTarget = [&](const cJednostkaLotnicza& b) -> cJednostkaLadowa* {
    const int range = b.getAttackRange();
    cJednostkaLadowa* best = nullptr;
    float bestStrength = 0.0f;
    for (cJednostkaLadowa* e : enemyLandUnits) {
      // The range is exclusive: with a range of 6, a target 5 hexes away can be struck and one 6
      // away cannot.
      if (!e->isOnMap() || hexDistance(b.col, b.row, e->col, e->row) >= range) continue;
      const float s = e->getEffectiveStrength();
      // Units already worn below half of their full strength are left alone. Of the rest the
      // strongest is taken, and between equals the first in the list.
      if (s < halfFullStrength(*e)) continue;
      if (!best || s > bestStrength) {
        best = e;
        bestStrength = s;
      }
    }
    return best;
  };
  bool stop = enemyLandUnits.empty();
  for (size_t i = 0; !stop && i < ownAirUnits.size() && !threadStopRequested(); ++i) {
    bool restart = false;
    // The same bomber strikes again while nothing was destroyed; every strike spends a point.
    for (int strikes = 0; strikes < 64 && !threadStopRequested(); ++strikes) {
      // Looked up again for every strike, since the strike before may have cost the bomber its
      // strength or its last point.
      auto* bomber = dynamic_cast<cJednostkaLotnicza*>(ownAirUnits[i]);
      if (!bomber || bomber->actionPoints < 1 || bomber->getStrengthValue() < 4 ||
          bomber->type != UT_TACTICAL_BOMBER)
        break;
      cJednostkaLadowa* target;
      int tc, tr;
      bool visible;
      {
        cWorkerStep step;
        // The target is chosen anew for every strike: the last one may have pushed it below half
        // strength or below another unit.
        target = strongestTarget(*bomber);
        // Leaves the whole strike loop, not just this scope: without a target in range the walk
        // goes on to the next unit.
        if (!target) break;
        tc = target->col;
        tr = target->row;
        // Remembered before the strike, because the target may not be there to ask when the result
        // is shown.
        visible = target->spottedLevel != 0;
        if (visible && (showsActions() || humanControlled(target->ownerId))) {
          if (sHex* h = liveHex(tc, tr)) h->setHighlight(HL_AI_SCRATCH, 0);
          if (cMap* map = liveMap()) map->centerAtHex(tc, tr, true);
        }
      }
      logLine(L"bu bu bu petla 2.5");
      cUnit* interceptor = nullptr;
      {
        cWorkerStep step;
        if (cCountry* owner = target->getCountry()) interceptor = owner->findBestInterceptor(tc, tr);
      }
      logLine(L"bu bu bu petla 3");
      sCombatResult interception, strike;
      bool destroyed;
      if (interceptor) {
        bool intercepted;
        {
          cWorkerStep step;
          // The point is paid before the interception is settled, so a strike that is turned back
          // costs as much as one that gets through.
          bomber->addActionPoints(-1);
          intercepted = bomber->tryIntercept(interceptor, &interception);
          ++record_.airFights;
        }
        if (intercepted) {
          logLine(L"bu bu bu petla 4");
          logLine(L"Przechwycenie udane, nici z ataku!");
          if (resultDialogs()) {
            logLine(L"bu bu bu petla 5");
            logLine(L"bu bu bu petla 6");
            showAiCombatResult(interception);
            logLine(L"bu bu bu petla 7");
            logLine(L"bu bu bu petla 8");
          }
        } else {
          logLine(L"bu bu bu petla 9");
          {
            cWorkerStep step;
            target->sufferAirStrike(&strike, bomber, liveHex(tc, tr));
            // The strike reports the bomber's loss in its result; removing the bomber is left to
            // the caller, and the check avoids removing it twice.
            if (strike.attackerUnitDestroyed && landOrAirUnitInGame(bomber)) bomber->kill();
            ++record_.airStrikes;
          }
          logLine(L"bu bu bu petla 10");
          if (visible && resultDialogs()) {
            logLine(L"bu bu bu petla 11");
            logLine(L"bu bu bu petla 12");
            showAiCombatResult(strike);
            logLine(L"bu bu bu petla 13");
            logLine(L"bu bu bu petla 14");
          }
        }
        mark(tc, tr, false);
        logLine(L"bu bu bu petla 15");
        // Either report can name a loss. After a successful interception no strike took place, and
        // its result still holds its starting values.
        destroyed = interception.attackerUnitDestroyed || interception.defenderDestroyed ||
                    strike.attackerUnitDestroyed || strike.defenderDestroyed;
      } else {
        logLine(L"bu bu bu petla 20");
        {
          cWorkerStep step;
          bomber->addActionPoints(-1);
          target->sufferAirStrike(&strike, bomber, liveHex(tc, tr));
          if (strike.attackerUnitDestroyed && landOrAirUnitInGame(bomber)) bomber->kill();
          ++record_.airStrikes;
        }
        if (visible && resultDialogs()) {
          showAiCombatResult(strike);
          logLine(L"bu bu bu petla 27");
        }
        logLine(L"bu bu bu petla 28");
        mark(tc, tr, false);
        logLine(L"bu bu bu petla 29");
        destroyed = strike.attackerUnitDestroyed || strike.defenderDestroyed;
      }
      if (destroyed) {
        if (interceptor) logLine(L"bu bu bu petla 16");
        // Must come before any further use of ownAirUnits or enemyLandUnits, which may still name
        // the destroyed unit.
        buildUnitLists();
        if (interceptor) logLine(L"bu bu bu petla 17");
        if (ownAirUnits.empty() || enemyLandUnits.empty()) {
          stop = true;
        } else {
          // The restart sets i to the largest size_t value, and the loop's ++i wraps it round to
          // 0.
          restart = true;
          if (interceptor) logLine(L"bu bu bu petla 18");
        }
        break;
      }
      if (interceptor) logLine(L"bu bu bu petla 19");
    }
    // The walk starts again at the first own air unit after the lists were rebuilt.
    if (restart) i = static_cast<size_t>(-1);
  }
  logLine(L"bu bu bu koniec");
}

// --- strategic bombers against cities

void cCountryAI::strategicBombardments() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  const float needed =
      game->consts.getReal(kSlot_AirSuperiority_SuperiorityNeededToPerformStrategicBombardmentByAI);
  // Lost bombers are only noted during the walk and removed together after it. Each bomber is
  // visited once, so none is noted twice.
  std::vector<cJednostka*> doomed;
  for (cJednostka* u : std::vector<cJednostka*>(ownAirUnits)) {
    auto* b = dynamic_cast<cJednostkaLotnicza*>(u);
    if (!b || b->type != UT_STRATEGIC_BOMBER || b->actionPoints < 1 || !b->isOnMap()) continue;
    const cCountry* owner = b->getCountry();
    const int maximum = owner ? owner->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType22) : 0;
    // Whole-number division: with a maximum of 15 the limit is 7, so a bomber of strength 7 still
    // flies.
    if (b->getStrengthValue() < maximum / 2) continue;
    cCity* target = nullptr;
    sCombatResult result;
    {
      cWorkerStep step;
      const int range = b->getAttackRange();
      for (cCity* c : pointers(game->cities)) {
        if (c->productionPoints <= 0.0f || !countriesAtWar(country->id, c->getControllerId())) continue;
        const float ratio = country->getAirSuperiorityRatio(c->col, c->row);
        // A ratio that truncates to -1 is let through whatever the threshold; any other ratio must
        // reach the needed value. With 2.0 needed, 1.5 rules the city out and 2.0 does not.
        if (static_cast<int>(ratio) != -1 && ratio < needed) continue;
        if (hexDistance(b->col, b->row, c->col, c->row) >= range) continue;
        // The city with the most production points wins; on a tie the first in the city list
        // stays.
        if (!target || c->productionPoints > target->productionPoints) target = c;
      }
      if (!target) continue;
      target->strategicBombardment(result, b);
      if (result.attackerUnitDestroyed) doomed.push_back(b);
      ++record_.bombardments;
    }
    if (resultDialogs() && humanPlayers(target->getControllerId())) showAiCombatResult(result);
  }
  if (doomed.empty()) return;
  {
    cWorkerStep step;
    // Each bomber dies through its own removal, the last remembered first.
    for (auto it = doomed.rbegin(); it != doomed.rend(); ++it)
      if (landOrAirUnitInGame(*it)) (*it)->kill();
  }
  buildUnitLists();
}

// --- airborne drops

bool compareParadropTargets(const sParadropTarget& a, const sParadropTarget& b) {
  // More victory points come first, then more production points, then less strength already
  // assigned. The list position settles what is left, so no two targets compare equal and the
  // unstable std::sort still gives one fixed order.
  if (a.city->victoryPoints != b.city->victoryPoints) return a.city->victoryPoints > b.city->victoryPoints;
  if (a.city->productionPoints != b.city->productionPoints)
    return a.city->productionPoints > b.city->productionPoints;
  if (a.assignedStrength != b.assignedStrength) return a.assignedStrength < b.assignedStrength;
  return a.order < b.order;
}

std::vector<sParadropTarget> cCountryAI::paradropTargets() const {
  std::vector<sParadropTarget> targets;
  cModel* game = gModel();
  if (!game || !country) return targets;
  for (size_t i = 0; i < game->cities.size(); ++i) {
    cCity* c = game->cities[i].get();
    // The index i ties the city list to cityCapturable and cityAssignedStrength. Where those are
    // shorter, the city counts as capturable with no strength assigned.
    if (i < cityCapturable.size() && !cityCapturable[i]) continue;
    if (!countriesAtWar(country->id, c->getControllerId())) continue;
    const float assigned = i < cityAssignedStrength.size() ? cityAssignedStrength[i] : 0.0f;
    targets.push_back({c, assigned, static_cast<int>(i)});
  }
  std::sort(targets.begin(), targets.end(), compareParadropTargets);
  return targets;
}

// Targets and divisions are listed once, before anything moves. Each division then either drops on
// the best city it can reach or marches toward the nearest front city, never both in one call.
void cCountryAI::paratroopActions() {
  cGra* game = gGame();
  if (!game || !country || !game->map) return;
  std::vector<sParadropTarget> targets;
  std::vector<cJednostkaLadowa*> airborne;
  int range = 0, between = 0;
  {
    cWorkerStep step;
    targets = paradropTargets();
    // Divisions carried by a transporter or off the map can neither drop nor march, so they are
    // left out here.
    for (cJednostkaLadowa* u : pointers(game->landUnits))
      if (u->type == UT_AIRBORNE_DIVISION && u->ownerId == country->id && u->isOnMap() && !u->transporter)
        airborne.push_back(u);
    range = rangeWithAircraft(*country, kSlot_RangesBasicValue_StrategicAttack);
    between = country->consts.getInt(kSlot_Paratroopers_NumberOfTurnsBetweenParadrop);
  }
  bool lost = false;
  for (cJednostkaLadowa* u : airborne) {
    if (threadStopRequested()) break;
    cCity* target = nullptr;
    bool fresh;
    {
      cWorkerStep step;
      u->computeMovementRange(true);
      // Fresh means that no action point has been spent yet; the second test keeps out a unit that
      // starts its turn with none.
      fresh = u->actionPoints == u->startingActionPoints && u->actionPoints != 0;
      if (!targets.empty() && u->turnsSinceParadrop >= between && fresh)
        for (const sParadropTarget& t : targets) {
          const sHex* h = liveHex(t.city->col, t.city->row);
          // The hex is read live, so a city where an earlier division has just landed is passed
          // over. The range is inclusive here, unlike the bombers': with a range of 7, a city 7
          // hexes away can be reached.
          if (h && !h->unit && hexDistance(u->col, u->row, t.city->col, t.city->row) <= range) {
            target = t.city;
            break;
          }
        }
    }
    if (target) {
      std::wstring report;
      bool landed = false;
      const std::wstring title = wformat(L"Paratroop drop - %.150s", target->name);
      // Read before the assault, which may change who holds the city: the report goes to the
      // country that held it when the drop began.
      const int controller = target->getControllerId();
      {
        cWorkerStep step;
        u->airborneAssault(target->col, target->row, &report, &landed);
        ++record_.paradrops;
        if (landed) {
          u->turnsSinceParadrop = 0;
        } else {
          u->kill();  // this unit no longer exists
          // The rebuild waits until after the loop, which walks its own list of divisions and
          // visits each one once.
          lost = true;
        }
      }
      if (humanPlayers(controller)) game->showTextDialog("ai5", report, title, 21, 0, 0);
      continue;
    }
    // No drop this turn: toward the nearest front city.
    cCity* nearest = nullptr;
    {
      cWorkerStep step;
      int best = INT_MAX;
      for (const sAIFront& f : fronts)
        for (int node : f.nodes) {
          // Front nodes are indices into the cities diagram; one outside it, or a node without a
          // city, is skipped.
          if (node < 0 || node >= static_cast<int>(game->citiesDiagram.nodes.size())) continue;
          cCity* c = game->citiesDiagram.nodes[static_cast<size_t>(node)].city;
          if (!c) continue;
          const int d = hexDistance(u->col, u->row, c->col, c->row);
          if (d < best) {
            best = d;
            nearest = c;
          }
        }
    }
    // Without any usable front city the division stays where it is.
    if (nearest) moveTo(u, nearest->col, nearest->row);
  }
  if (lost) buildUnitLists();
}

}  // namespace vh
