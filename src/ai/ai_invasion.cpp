// Sea invasions: the choice of an enemy port, the units sent to the embarkation ports (orders 14
// and 15, kept from turn to turn), the amphibious points, the loading onto landing ships, and
// the landing itself with the shore bombardment and the artificial harbour.
#include <algorithm>
#include <climits>

#include "ai/ai_sea.h"
#include "ai/country_ai.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

constexpr const char* kInvasionTrace = "ai_invasion.cpp";
constexpr int kPurchaseAmphibiousPoints = 0;  // the purchase queue's code for one AIP

bool pauseInvasion(eDelay which, int line) {
  return sleepTraced(static_cast<int>(getDelay(which)), kInvasionTrace, line);
}

float strengthOf(const cUnit* u) {
  const auto* j = dynamic_cast<const cJednostka*>(u);
  return j ? j->getEffectiveStrength() : 0.0f;
}

bool fleetExists(const cModel& game, const cFleet* f) {
  return std::any_of(game.fleets.begin(), game.fleets.end(), [f](const auto& p) { return p.get() == f; });
}

// The port a unit of order 14 or 15 marches to: its final target when routed, else its next hex.
sMapPos embarkationTargetOf(const cJednostkaLadowa& u) {
  if (u.aiUltimateTargetCol != -1 && u.aiUltimateTargetRow != -1)
    return {u.aiUltimateTargetCol, u.aiUltimateTargetRow};
  return {u.aiTargetCol, u.aiTargetRow};
}

// What the planning of one invasion shares between its steps.
struct sInvasionPlan {
  cModel& game;
  cMap& map;
  sCountryAiData& data;
  int me;
  cCity* target = nullptr;
  std::vector<cCity*> ports;
};

// The idle land units that can reach one of the embarkation ports; units sent on earlier turns
// are counted into the force already assigned.
std::vector<cJednostkaLadowa*> collectInvasionCandidates(cCountryAI& ai, const sInvasionPlan& p,
                                                         float* assigned) {
  std::vector<cJednostkaLadowa*> candidates;
  for (cJednostkaLadowa* u : ai.ownLandUnits) {
    // Units sent on earlier turns count toward the force, so it does not grow without end.
    if (u->aiOrder == AIO_TO_INVASION_PORT || u->aiOrder == AIO_AT_INVASION_PORT) {
      *assigned += u->getEffectiveStrength();
      continue;
    }
    if (u->aiOrder != AIO_NONE && u->aiOrder != AIO_IDLE) continue;
    cCity* home = u->getRegionCity();
    if (!home) continue;
    std::vector<cCity*> route;
    if (std::any_of(p.ports.begin(), p.ports.end(), [&](cCity* port) {
          return port == home || p.game.citiesDiagram.findLandRoute(port, home, p.me, route);
        }))
      candidates.push_back(u);
  }
  return candidates;
}

// The embarkation port nearest to the unit's home city by land; null when none is reachable.
cCity* nearestEmbarkationPort(const sInvasionPlan& p, const cCity* home, int* distance) {
  cCity* best = nullptr;
  int bestDistance = INT_MAX;
  for (cCity* port : p.ports) {
    const int d = port->landDistanceTo(*home);
    if (d == -1 || d >= bestDistance) continue;
    bestDistance = d;
    best = port;
  }
  *distance = bestDistance;
  return best;
}

// The candidates, strongest first by the sort, march to their nearest port until the force is
// twelve times the defence of the target.
void sendForceToEmbarkationPorts(cCountryAI& ai, const sInvasionPlan& p,
                                 const std::vector<cJednostkaLadowa*>& candidates, float assigned,
                                 float defence) {
  for (cJednostkaLadowa* u : candidates) {
    if (!(assigned < 12.0f * defence)) break;
    int bestDistance = INT_MAX;
    cCity* best = nearestEmbarkationPort(p, u->getRegionCity(), &bestDistance);
    if (!best) continue;
    u->giveAiOrder(AIO_TO_INVASION_PORT, best->col, best->row, bestDistance);
    if (u->aiOrder != AIO_TO_INVASION_PORT) continue;
    assigned += u->getEffectiveStrength();
    ai.noteSeaStage(wformat(L"%s assigned to the invasion, marching to %s", u->name, best->name));
  }
}

// The target of this turn's invasion and the force sent to its ports; false when this country
// plans none now.
bool chooseTargetAndForce(cCountryAI& ai, sInvasionPlan& p) {
  cWorkerStep step;
  p.data.CurrentSeaInvasionTarget = -1;
  if (!p.data.MakesSeaInvasions || !p.data.CurrentTargets.empty() ||
      static_cast<int>(ai.fronts.size()) > p.data.MaxNumberOfFrontsForSeaInvasion)
    return false;
  const int me = p.me;
  p.data.ObligatorySeaInvasionTargets.remove_if([me](const cCity* c) {
    const int ctl = c->getControllerId();
    return ctl == me || !countriesAtWar(me, ctl);
  });
  logLine(L"%s plannning sea invasion. Determining target", ai.country->getDisplayName());  // sic
  p.target = ai.chooseInvasionTarget();
  if (!p.target) return false;
  ai.noteSeaStage(
      wformat(L"invasion target: %s (sea node %i)", p.target->name, p.data.CurrentSeaInvasionTarget));
  const cUnit* defender = p.map.getHex(p.target->col, p.target->row)->unit;
  const float defence = defender ? strengthOf(defender) : 0.1f;
  ai.collectReachableOwnPorts(me, p.target, &p.ports);
  float assigned = 0.0f;
  std::vector<cJednostkaLadowa*> candidates = collectInvasionCandidates(ai, p, &assigned);
  if (candidates.empty()) logLine(L"No land units applicable for invasion. Exiting sea invasion procedure.");
  std::stable_sort(candidates.begin(), candidates.end(), compareByEffectiveStrength);
  sendForceToEmbarkationPorts(ai, p, candidates, assigned, defence);
  return true;
}

// On a stage of its route the unit goes on toward the port; true when it has arrived at the port.
bool arrivesAtEmbarkationPort(cCountryAI& ai, cJednostkaLadowa* u) {
  if (u->col != u->aiTargetCol || u->row != u->aiTargetRow) return false;
  cWorkerStep step;
  if (u->aiUltimateTargetCol != -1 &&
      (u->aiUltimateTargetCol != u->col || u->aiUltimateTargetRow != u->row)) {
    u->aiTargetCol = u->aiUltimateTargetCol;
    u->aiTargetRow = u->aiUltimateTargetRow;
    return false;
  }
  u->aiOrder = AIO_AT_INVASION_PORT;
  ai.noteSeaStage(wformat(L"%s waits in its embarkation port", u->name));
  return true;
}

// The amphibious points the whole force needs to embark.
int amphibiousCostOf(const cCountry& country, const std::vector<cJednostkaLadowa*>& ready) {
  int cost = 0;
  for (const cJednostkaLadowa* u : ready)
    cost += country.consts.getInt(kSlot_AmphibiousInvasionCost_UnitType0 + std::clamp(u->type, 0, 6));
  return cost;
}

// The force is ready when none still marches, the amphibious points pay for it (else they are
// bought first) and the target has a coast; the units waiting in their ports go to *ready.
bool invasionForceReady(cCountryAI& ai, sInvasionPlan& p, std::vector<cJednostkaLadowa*>* ready) {
  cWorkerStep step;
  for (cJednostkaLadowa* u : pointers(p.game.landUnits)) {
    if (u->ownerId != p.me) continue;
    if (u->aiOrder == AIO_TO_INVASION_PORT) {
      logLine(L"Invasion forces of %s are still marching to their ports", ai.country->getDisplayName());
      return false;
    }
    if (u->aiOrder == AIO_AT_INVASION_PORT) ready->push_back(u);
  }
  if (ready->empty()) return false;
  logLine(L"All units ready for invasion!");
  const int cost = amphibiousCostOf(*ai.country, *ready);
  if (ai.country->amphibiousPoints < cost) {
    auto& queue = p.data.PurchaseQueue;
    queue.remove(kPurchaseAmphibiousPoints);
    queue.push_front(kPurchaseAmphibiousPoints);
    logLine(L"Need to buy more AIP for invasion! Exiting sea invasion procedure");
    ai.noteSeaStage(
        wformat(L"amphibious points short (%i of %i): bought first", ai.country->amphibiousPoints, cost));
    return false;
  }
  logLine(L"We have enough AIP. Starting loading units.");
  // The landing needs a coast; such a target is dropped, never ends the program.
  if (!p.map.getHex(p.target->col, p.target->row)->isCoastal()) {
    logLine(L"Error! Hex(%i,%i) was targeted for amphib invasion but tasksIt has no seazone attribute",
            p.target->col, p.target->row);
    p.data.CurrentSeaInvasionTarget = -1;
    return false;
  }
  return true;
}

// The sea node of the port the unit waits in; false (with a log line) when it waits in none.
bool findEmbarkationNode(const sInvasionPlan& p, const cJednostkaLadowa* u, int* node) {
  const sMapPos at = embarkationTargetOf(*u);
  const cCity* port = p.map.isInside(at.column, at.row) ? p.map.getHex(at.column, at.row)->city : nullptr;
  if (!port) {
    logLine(L"ERROR: No target for unit!");
    return false;
  }
  if (!port->isPort()) {
    logLine(L"ERROR: cannot load %s, %s is not a port (!)", u->name, port->name);
    return false;
  }
  *node = port->getSeaNodeId();
  return true;
}

// One unit goes aboard a landing ship in its port, its fleet sailing for the target.
void embarkOnLandingShip(cCountryAI& ai, sInvasionPlan& p, cJednostkaLadowa* u) {
  bool shown = false;
  int node = -1;
  {
    cWorkerStep step;
    if (!findEmbarkationNode(p, u, &node)) return;
    shown = u->isFullySpotted() && p.game.temp.showActions;
    if (shown) {
      logLine(L"[AI] %s: Loading %s onto amphib", ai.country->getDisplayName(), u->name);
      p.map.centerAtHex(u->col, u->row, true);
    }
  }
  if (shown) pauseInvasion(DELAY_AI_MOVE_BEFORE, __LINE__);
  {
    cWorkerStep step;
    const std::wstring name = u->name;
    cFleet* f = u->embark(UT_AMPHIBIOUS, node, FAM_INVASION_SAILING);
    if (f) {
      f->destinationNodeId = p.map.getHex(p.target->col, p.target->row)->seaZoneId;
      f->invasionColumn = p.target->col;
      f->invasionRow = p.target->row;
      ai.noteSeaStage(wformat(L"%s embarks on landing fleet %s for %s", name, f->name, p.target->name));
    }
  }
  if (shown) pauseInvasion(DELAY_AI_MOVE_AFTER, __LINE__);
}

// What the landings of one turn share between their steps.
struct sLandingContext {
  cGra& game;
  cMap& map;
  const std::wstring me;
  int lastHarbourNode = -1;
};

// The sea node of a landing fleet and the hex it is to land on.
struct sLandingArea {
  int node = -1, tc = -1, tr = -1;
};

// A fleet sailing to land, or landing at its destination, with a hex on the map; a fleet whose
// hex lies off the map ends its plan.
bool readLandingOrder(sLandingContext& c, cFleet* f, sLandingArea* a) {
  cWorkerStep step;
  if (!fleetExists(c.game, f)) return false;
  const bool sailing = f->order == FAM_INVASION_SAILING;
  if (!sailing && !(f->order == FAM_INVASION && f->seaNodeId == f->destinationNodeId)) return false;
  a->node = f->seaNodeId;
  a->tc = f->invasionColumn;
  a->tr = f->invasionRow;
  if (!c.map.isInside(a->tc, a->tr)) {
    logLine(L"ERROR Amphibious invasion of %s (ID=%i) destination hex (%i, %i) out of map!", f->name, f->id,
            a->tc, a->tr);
    // Without a hex on the map there is nowhere to land: the fleet's plan ends.
    f->order = FAM_NONE;
    f->destinationNodeId = -1;
    return false;
  }
  return true;
}

// Every own fleet at the node with a battleship or cruiser that has not fired yet bombards the
// defended hex of the landing area; true when one did.
bool bombardLandingArea(cCountryAI& ai, sLandingContext& c, const sLandingArea& a, int* bc, int* br,
                        sCombatResult* result) {
  cWorkerStep step;
  bool bombarded = false;
  if (c.map.findLandingHexNear(ai.country, a.tc, a.tr, a.node, 6, bc, br)) {
    sHex* hex = c.map.getHex(*bc, *br);
    for (cFleet* g : pointers(c.game.fleets)) {
      if (g->ownerId != ai.country->id || g->seaNodeId != a.node) continue;
      const bool guns = std::any_of(g->ships.begin(), g->ships.end(), [](const cJednostkaMorska* s) {
        return (s->type == UT_BATTLESHIP || s->type == UT_CRUISER) && !s->shoreBombardmentDone;
      });
      if (guns && hex->unit && g->bombardShore(hex, result, true)) bombarded = true;
    }
    if (bombarded) ai.noteSeaStage(wformat(L"shore bombardment of (%i, %i) before the landing", *bc, *br));
  }
  return bombarded;
}

// The bombardment's result for the player to see when the bombarded unit may be seen.
void showShoreBombardment(sLandingContext& c, int bc, int br, sCombatResult& result) {
  cMap& map = c.map;
  const cUnit* target = map.getHex(bc, br)->unit;
  const cCountry* owner = target ? target->getCountry() : nullptr;
  const bool shown = target && target->isFullySpotted() &&
                     (c.game.temp.showActions || (owner && owner->isHumanControlled()));
  if (shown) {
    map.centerAtHex(bc, br, true);
    pauseInvasion(DELAY_AI_COMBAT_BEFORE, __LINE__);
    {
      cWorkerStep step;
      map.getHex(bc, br)->setHighlight(HL_AI_SCRATCH, 0);
    }
    pauseInvasion(DELAY_AI_COMBAT_BEFORE, __LINE__);
    const float delay = getDelay(DELAY_AI_COMBAT_RESULT);
    if (delay != 0.0f) {
      pauseInvasion(DELAY_AI_COMBAT_AFTER, __LINE__);
      combatResultView().showCombatResult(result, delay, true);
    }
  }
  cWorkerStep step;
  result = sCombatResult{};
  map.getHex(bc, br)->clearHighlight(HL_AI_SCRATCH, true);
}

// The unit on the fleet's first landing ship that still carries one, and the free coast near
// the target where it may land ((-1, -1) when none).
struct sLandingParty {
  cJednostkaLadowa* unit = nullptr;
  int shipId = -1;
  int lc = -1, lr = -1;
};

// False when the fleet is gone or carries no unit any more.
bool findLandingParty(cCountryAI& ai, sLandingContext& c, cFleet* f, const sLandingArea& a,
                      sLandingParty* l) {
  cWorkerStep step;
  if (!fleetExists(c.game, f)) return false;
  for (cJednostkaMorska* s : f->ships) {
    if (s->type != UT_AMPHIBIOUS || !s->carriedUnit) continue;
    logLine(L"[AI] %s: Amphibious invasion - finding hex to land...", c.me);
    l->unit = s->carriedUnit;
    l->shipId = s->id;
    if (!c.map.findCoastalHexNear(ai.country, a.tc, a.tr, a.node, 4, &l->lc, &l->lr, false))
      l->lc = l->lr = -1;
    break;
  }
  return l->unit != nullptr;
}

// The unit lands and heads for the target; true when the pass unloaded the ship (landed, or
// lost with it), *landed when it is ashore.
bool landParty(cCountryAI& ai, sLandingContext& c, const sLandingArea& a, const sLandingParty& l,
               bool* landed) {
  cJednostkaLadowa* unit = l.unit;
  const int lc = l.lc, lr = l.lr;
  bool unloaded = false;
  logLine(L"[AI] %s: Amphibious invasion - unloading %s", c.me, unit->name);
  const std::wstring name = unit->name;
  if (unit->aiAmphibiousLanding(lc, lr)) {
    {
      cWorkerStep step;
      unit->aiOrder = AIO_NONE;
      unit->aiTargetCol = unit->aiTargetRow = -1;
      unit->aiUltimateTargetCol = unit->aiUltimateTargetRow = -1;
      ai.noteSeaStage(wformat(L"%s lands at (%i, %i)", name, lc, lr));
      ++ai.turnRecord().invasions;
    }
    unit->aiApproach(a.tc, a.tr);
    unloaded = *landed = true;
  } else {
    cWorkerStep step;
    ai.noteSeaStage(wformat(L"%s fails to land at (%i, %i)", name, lc, lr));
    // A unit lost in the landing took its ship along; one still aboard was refused and stays.
    const cJednostkaMorska* ship = c.game.findShip(l.shipId);
    unloaded = !(ship && ship->carriedUnit);
  }
  return unloaded;
}

// The artificial harbour beside the beachhead, on the landing hex when it is free, else on a
// free coast near the target, when the production points pay for it.
void buildArtificialHarbour(cCountryAI& ai, sLandingContext& c, const sLandingArea& a,
                            const std::vector<sMapPos>& landings) {
  cWorkerStep step;
  cCountry* country = ai.country;
  c.lastHarbourNode = a.node;
  int hc = -1, hr = -1;
  for (const sMapPos& p : landings)
    if (!c.map.getHex(p.column, p.row)->unit) {
      hc = p.column;
      hr = p.row;
      break;
    }
  if (hc == -1 && !c.map.findCoastalHexNear(country, a.tc, a.tr, a.node, 4, &hc, &hr, true)) hc = -1;
  if (hc != -1) {
    const auto cost = static_cast<double>(country->consts.getReal(kSlot_Mulberry_CostOfInstallingMulberry));
    if (country->productionPoints >= cost) {
      if (installMulberry(country->id, hc, hr, L"Artificial harbour")) {
        country->addProductionPoints(-cost);
        logLine(L"Mulberry created at (%d, %d) for country %s", hc, hr, c.me);
        ai.noteSeaStage(wformat(L"artificial harbour built at (%i, %i)", hc, hr));
      }
    } else {
      logLine(L"Not enough PP for Mulberry purcharse");  // sic
    }
  }
}

// One landing from the fleet: the shore bombardment, the landing of one unit, the artificial
// harbour; true when a unit was unloaded and a new pass over the fleets begins.
bool landFromFleet(cCountryAI& ai, sLandingContext& c, cFleet* f) {
  sLandingArea a;
  if (!readLandingOrder(c, f, &a)) return false;
  logLine(L"[AI] %s: Amphibious invasion - bombarding landing area...", c.me);
  int bc = -1, br = -1;
  sCombatResult result;
  if (bombardLandingArea(ai, c, a, &bc, &br, &result)) showShoreBombardment(c, bc, br, result);
  logLine(L"AI: Desanty, iteracja dla %s", f->name);
  sLandingParty l;
  if (!findLandingParty(ai, c, f, a, &l)) return false;
  std::vector<sMapPos> landings;
  bool landed = false;
  bool unloaded = false;
  if (l.lc != -1) {
    landings.push_back({l.lc, l.lr});
    unloaded = landParty(ai, c, a, l, &landed);
  } else {
    logLine(L"[AI] %s: no free coast near (%i, %i) to land %s", c.me, a.tc, a.tr, l.unit->name);
  }
  if (a.node != c.lastHarbourNode && landed) buildArtificialHarbour(ai, c, a, landings);
  return unloaded;
}

}  // namespace

cCity* cCountryAI::chooseInvasionTarget() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return nullptr;
  cMap& map = *game->map;
  sCountryAiData& data = country->aiData;
  const int me = country->id;
  cCity* target = nullptr;
  // A scenario's obligatory target must be a coastal port on the map; any other is dropped with a
  // line in the log (it once ended the program during the computer's turn).
  auto usable = [&](const cCity* c) {
    if (!map.isInside(c->col, c->row)) {
      logLine(L"Invasion target %s (%i,%i) lies off the map: dropped", c->name, c->col, c->row);
      return false;
    }
    if (!map.getHex(c->col, c->row)->coastal || game->seaGraph.findNodeAtHex(c->col, c->row) == -1) {
      logLine(L"Invasion target %s (%i,%i) has no coast or port: dropped", c->name, c->col, c->row);
      return false;
    }
    return true;
  };
  while (!data.ObligatorySeaInvasionTargets.empty() && !target) {
    cCity* c = data.ObligatorySeaInvasionTargets.front();
    data.ObligatorySeaInvasionTargets.pop_front();
    if (usable(c)) target = c;
  }
  if (!target) {
    float best = -2147483648.0f;
    for (cCity* c : pointers(game->cities)) {
      logLine(L"Checking city %s", c->name);
      if (!c->isPort() || !map.isInside(c->col, c->row) || !countriesAtWar(me, c->getControllerId()))
        continue;
      logLine(L"Condition 1 passed");
      if (game->seaGraph.findNodeAtHex(c->col, c->row) == -1) continue;
      std::vector<cCity*> ports;
      collectReachableOwnPorts(me, c, &ports);
      if (ports.empty()) continue;
      logLine(L"Condition 2 passed");
      float score = 0.0f;
      logLine(L"Checking bonus for unit");
      if (const cUnit* u = map.getHex(c->col, c->row)->unit) score = -strengthOf(u);
      logLine(L"Checking bonus for sea connection");
      if (game->citiesDiagram.hasSeaLinkToFriendlyCity(c->diagramNode, me)) score += 10.0f;
      for (int d = 0; d < 5; ++d) {
        const sHex* n = map.getNeighbour(c->col, c->row, d);
        if (!n) continue;
        logLine(L"Checking bonus for empty hexes");
        if (n->terrain != HT_WATER && !n->unit) score += 2.0f;
        logLine(L"Checking bonus for nearby units");
        if (n->unit && n->unit->category == UC_LAND) score -= 0.5f * strengthOf(n->unit);
      }
      logLine(L"Getting node");
      if (c->diagramNode >= 0 && c->diagramNode < static_cast<int>(nodeForces.size()))
        score += static_cast<float>(nodeForces[static_cast<size_t>(c->diagramNode)].ownAirStrength);
      logLine(L"----- Sofar the best! :)");
      if (score > best && map.getHex(c->col, c->row)->coastal) {
        best = score;
        target = c;
      }
    }
  }
  data.CurrentSeaInvasionTarget = target ? target->getSeaNodeId() : -1;
  logLine(L"Target for invasion: %i", data.CurrentSeaInvasionTarget);
  return target;
}

void cCountryAI::planSeaInvasion() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  sInvasionPlan plan{*game, *game->map, country->aiData, country->id, nullptr, {}};
  if (!chooseTargetAndForce(*this, plan)) return;
  // The march to the embarkation ports.
  for (cJednostkaLadowa* u : std::vector<cJednostkaLadowa*>(ownLandUnits)) {
    if (threadStopRequested()) return;
    if (u->aiOrder != AIO_TO_INVASION_PORT) continue;
    if (arrivesAtEmbarkationPort(*this, u)) continue;
    const int before = u->actionPoints;
    const sMapPos port = embarkationTargetOf(*u);
    if (tryStrategicMove(u, port.column, port.row, 1)) continue;
    if (u->aiMoveTowardTarget()) {
      ++record_.moves;
      continue;
    }
    {
      cWorkerStep step;
      u->computeMovementRange(true);
    }
    moveTo(u, u->aiTargetCol, u->aiTargetRow);
    cWorkerStep step;
    if (before > 0 && u->actionPoints == before) {
      u->aiOrder = AIO_AT_INVASION_PORT;
      noteSeaStage(wformat(L"%s waits by its embarkation port", u->name));
    }
  }
  std::vector<cJednostkaLadowa*> ready;
  if (!invasionForceReady(*this, plan, &ready)) return;
  for (cJednostkaLadowa* u : ready) {
    if (threadStopRequested()) return;
    embarkOnLandingShip(*this, plan, u);
  }
}

void cCountryAI::executeAmphibiousInvasion() {
  cGra* game = gGame();
  if (!game || !country || !game->map) return;
  sLandingContext c{*game, *game->map, country->getDisplayName()};
  for (bool unloaded = true; unloaded;) {
    unloaded = false;
    if (threadStopRequested()) return;
    std::vector<cFleet*> fleets;
    {
      cWorkerStep step;
      collectOwnFleets(&fleets);
    }
    for (cFleet* f : fleets)
      if (landFromFleet(*this, c, f)) {
        unloaded = true;
        break;  // a new pass
      }
  }
  buildUnitLists();
  landAttacks();
}

}  // namespace vh
