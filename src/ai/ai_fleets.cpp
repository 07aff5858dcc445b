// Fleets, carriers and sea transport: the fleet step (patrol zones, carrier strikes, transport,
// invasion and escort fleets, the landing), the tactical bombers against ships at sea, and the
// sea transport of idle land units to ports near the fronts.
#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

#include "ai/ai_sea.h"
#include "ai/country_ai.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/random.h"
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

constexpr const char* kTrace = "ai_fleets.cpp";

// The delay is cut to whole milliseconds' worth of an int before sleeping, so a fraction in the
// setting is lost. The result is that of sleepTraced; bombFleets treats false as a reason to leave
// before its strike, while showResult and the loading of transports ignore it.
bool pause(eDelay which, int line) { return sleepTraced(static_cast<int>(getDelay(which)), kTrace, line); }

// Accepts null, so callers can pass the unit of an empty hex directly. Just the two listed levels
// count as seen; a unit spotted at another level stays hidden from the player.
bool seen(const cUnit* u) { return u && (u->spottedLevel == SL_SHORT_FULL || u->spottedLevel == SL_FULL); }

// The combat result dialog of a computer strike, when the player may see it.
void showResult(const sCombatResult& result, bool mayShow) {
  // A zero delay switches the dialog off as well as the wait, so both tests come before the pause.
  const float delay = getDelay(DELAY_AI_COMBAT_RESULT);
  if (!mayShow || delay == 0.0f) return;
  pause(DELAY_AI_COMBAT_AFTER, __LINE__);
  combatResultView().showCombatResult(result, delay, true);
}

// Both the type and the cargo count: an amphibious ship that carries nothing does not keep an
// invasion going. fleetActions uses this to decide whether a sailing invasion still has anything
// to land.
bool hasCarriedAmphibious(const cFleet& f) {
  return std::any_of(f.ships.begin(), f.ships.end(),
                     [](const cJednostkaMorska* s) { return s->type == UT_AMPHIBIOUS && s->carriedUnit; });
}

}  // namespace

// A ship counts when it belongs to a fleet at this node and its owner is at war with this country.
// The whole ship list is walked until the first match, so a call for a node without enemies costs
// a full pass.
bool cCountryAI::hasEnemyShipAt(int nodeId) const {
  cModel* game = gModel();
  if (!game || !country) return false;
  for (const cJednostkaMorska* s : pointers(game->ships))
    if (s->fleet && s->fleet->seaNodeId == nodeId && countriesAtWar(country->id, s->ownerId)) return true;
  return false;
}

// The output is emptied first, so a caller may reuse one vector. The set hands out zones in
// ascending order and the result keeps that order, at the price of one scan of the ships per zone.
void cCountryAI::filterZonesWithEnemyShips(const std::set<uint16_t>& zones, std::vector<int>& out) const {
  out.clear();
  for (uint16_t z : zones)
    if (hasEnemyShipAt(z)) out.push_back(z);
}

// ------------------------------------------------------------------ patrol zones

void cCountryAI::chooseCoastalPatrolZones() {
  // Zones come from three sources in turn: enemy warships off the own coast, the routes of enemy
  // convoys, and the routes of own convoys. The first two depend on a die roll, the third does
  // not. It reads borderingSeaZones, so updateBorderingSeaZones has to run first, as it does in
  // fleetActions.
  cGra* game = gGame();
  if (!game || !country) return;
  cWorkerStep step;
  const int me = country->id;
  auto& zones = country->aiData.SeaZonesToPatrol;
  std::map<int, std::vector<int>> enemyTypes;  // sea zone -> types of the enemy ships there
  for (const cJednostkaMorska* s : pointers(game->ships)) {
    const sWezelGrafuMorz* n = s->fleet ? s->fleet->getSeaNode() : nullptr;
    // A ship without a fleet has no node and drops out here, as do ships at nodes that are not sea
    // zones.
    if (n && n->kind == SNK_SEA_ZONE && countriesAtWar(me, s->ownerId)) enemyTypes[n->id].push_back(s->type);
  }
  logLine(L"%d stref morskich z okretami wroga", static_cast<int>(enemyTypes.size()));
  logLine(L"Obrona wybrzeża - wyszukiwanie stref przy wlasnym wybrzezu z wrogimi okretami");
  for (int zone : borderingSeaZones) {
    auto it = enemyTypes.find(zone);
    // A zone without enemy ships gets -1, which is below the lowest roll of 1 and therefore fails.
    // With a chance of 30 the zone passes on rolls 1 to 30 and is skipped on 31 to 100.
    const int chance = it == enemyTypes.end() ? -1 : coastalPatrolChance(country->aiData, it->second);
    if (chance < randomInt(1, 100)) continue;
    const sWezelGrafuMorz* node = game->seaGraph.getNode(zone);
    const std::wstring name = node ? node->name : std::wstring();
    // A zone already in the list is not added twice, whatever value its entry carries.
    if (std::none_of(zones.begin(), zones.end(), [&](const sAiPair& p) { return p.key == zone; })) {
      zones.push_back({zone, 0});
      logLine(L"AI of %s w ramach obrony wybrzeża dodaje strefę %s do patrolowanych",
              country->getDisplayName(), name);
      noteSeaStage(wformat(L"coastal defence: sea zone %i (%s) patrolled against enemy ships", zone, name));
    } else {
      logLine(L"AI of %s w ramach obrony wybrzeża ma już strefę %s w patrolowanych",
              country->getDisplayName(), name);
    }
  }
  // Entries with value 1 stay only while enemy convoys used the node last turn; entries with
  // another value are left alone. This comes before the convoy weights below, so a dropped node
  // can be chosen again in the same call.
  zones.remove_if([&](const sAiPair& p) {
    const sWezelGrafuMorz* n = game->seaGraph.getNode(p.key);
    return p.value == 1 && !(n && n->hadEnemyConvoysLastTurn(me));
  });
  // Without convoy data both the enemy and the own routes are skipped; the coastal zones chosen
  // above remain.
  if (!game->convoys) return;
  std::map<int, int> weight;
  for (const cCountry* other : pointers(game->countries)) {
    if (other->id == me || !countriesAtWar(me, other->id)) continue;
    const std::vector<cKonwoj>* list = game->convoys->of(other->id);
    if (!list) continue;
    for (const cKonwoj& k : *list) {
      if (k.value <= 0) continue;
      const int length = static_cast<int>(k.route.size());
      // Weights add up over the convoys and countries that share a node. If two routes give a node
      // 20 and 15, it holds 35 and is taken on rolls 1 to 35 below; a sum of 100 or more is
      // certain to pass.
      for (int j = 0; j < length; ++j)
        weight[k.route[static_cast<size_t>(j)]] += convoyRouteWeight(j, length);
    }
  }
  for (const auto& [node, w] : weight)
    if (w >= randomInt(1, 100)) addPatrolZone(1, country, node);
  // Own routes need no roll: each of their nodes is handed to addPatrolZone, including those of
  // convoys with no value left.
  if (const std::vector<cKonwoj>* own = game->convoys->of(me))
    for (const cKonwoj& k : *own)
      for (int node : k.route) addPatrolZone(0, country, node);
}

// ------------------------------------------------------------------ carriers

namespace {

// The limit counts ship IDs looked at, not strikes. With 600 IDs and no target found, the work is
// split into steps of 256, 256 and 88.
constexpr size_t kCarriersPerStep = 256;

// The game's first ship of an ID (findShip), the ships indexed once the step asks for a second:
// the ships do not change while a step looks for a carrier's target.
class cShipsById {
 public:
  // Keeps a reference to the model and pointers to its ships, so an instance must not outlive the
  // step in which it was made; carrierStrikes builds a new one for each batch.
  explicit cShipsById(const cModel& game) : game_(game) {}
  cJednostkaMorska* find(int id) {
    // One lookup alone is cheaper through the model than building an index, so the map waits for
    // the second request. Because emplace keeps the first entry of a repeated ID, both ways return
    // the same ship.
    if (++asked_ == 1) return game_.findShip(id);
    if (byId_.empty())
      for (cJednostkaMorska* s : pointers(game_.ships)) byId_.emplace(s->id, s);
    const auto it = byId_.find(id);
    return it == byId_.end() ? nullptr : it->second;
  }

 private:
  const cModel& game_;
  int asked_ = 0;
  std::unordered_map<int, cJednostkaMorska*> byId_;
};

// The first category in the country's order with a target in the carrier's reach, and of its
// targets the one whose land unit is weakest; column -1 when none.
sFleetTarget carrierTarget(const cJednostkaMorska& carrier, const std::array<int, 9>& order) {
  cModel* game = gModel();
  logLine(L"[AI] Carrier %s is bombarding targets.", carrier.name);
  sFleetTarget target;
  std::vector<sFleetTarget> found;
  for (int category : order) {
    // Categories 1 to 4 are passed over; 0 and those from 5 upward are searched, in the order
    // given.
    if (category != 0 && category < 5) continue;
    collectFleetTargets(carrier.fleet, found, category);
    float weakest = 0.0f;
    for (const sFleetTarget& t : found) {
      const auto* u = dynamic_cast<const cJednostka*>(game->map->getHex(t.column, t.row)->unit);
      const float s = u ? u->getStrength() : 0.0f;
      // The column test accepts the first target found, since weakest starts at zero and could not
      // be undercut. After that only a strictly weaker one replaces it: strengths 8, 3, 5 end with
      // 3, and of equals the earlier stays. A hex without a land unit counts as 0 and so beats one
      // with positive strength.
      if (target.column == -1 || s < weakest) {
        target = t;
        weakest = s;
      }
    }
    // A later category is not looked at once one has given a target, even if it would hold a
    // weaker unit.
    if (target.column != -1) break;
  }
  return target;
}

}  // namespace

// Works through the own ships in batches: each step searches for the next carrier with a target,
// then the strike and its dialog run after that step has closed. fleetActions calls this twice,
// and airstrikeDone keeps a carrier that struck in the first call from striking in the second.
void cCountryAI::carrierStrikes() {
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  const std::array<int, 9> order = carrierCategoryOrder(country->aiData.CarrierTargetsPriorities);
  const int minimum = country->consts.getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack);
  // By ID: a strike may cost a carrier, and the list must not point at a ship that is gone.
  std::vector<int> ids;
  {
    cWorkerStep step;
    std::vector<cJednostkaMorska*> ships;
    collectOwnShips(&ships);
    for (const cJednostkaMorska* s : ships) ids.push_back(s->id);
  }
  for (size_t next = 0; next < ids.size();) {
    if (threadStopRequested()) return;
    int id = 0;
    sFleetTarget target;
    bool mayShow = false;
    cJednostkaMorska* carrier = nullptr;
    {
      // A carrier that finds no target changes nothing but the sightings its search repeats, so
      // one step goes on to the next carrier that strikes, a few hundred carriers at most, so that
      // the frames go on between steps.
      cWorkerStep step;
      cSeaGraph::cRepeatedSightings repeats(game->seaGraph);
      cShipsById ships(*game);
      const size_t last = std::min(ids.size(), next + kCarriersPerStep);
      // When a target is found the increment still runs before the loop condition ends the search.
      // So next already points past the striking carrier, and each ID is examined once per call.
      for (; next < last && target.column == -1; ++next) {
        if (threadStopRequested()) return;
        id = ids[next];
        carrier = ships.find(id);
        // A missing ship is tested first because an earlier strike may have removed it. Weak
        // carriers below the configured minimum are held back, and one without a fleet has no
        // position to search from.
        if (!carrier || carrier->type != UT_AIRCRAFT_CARRIER || carrier->airstrikeDone ||
            carrier->hp < minimum || !carrier->fleet)
          continue;
        target = carrierTarget(*carrier, order);
      }
      // The batch ran out without a target; the outer loop goes on with the next batch or ends if
      // no IDs are left.
      if (target.column == -1) continue;
      // Visibility is read before the strike, which may change or remove the unit on the hex.
      mayShow = seen(game->map->getHex(target.column, target.row)->unit);
    }
    sCombatResult result;
    game->map->getHex(target.column, target.row)->airStrike(&result, carrier);
    {
      cWorkerStep step;
      // The carrier pointer may be stale after the strike, so the ship is looked up again by ID
      // before it is marked.
      if (cJednostkaMorska* still = game->findShip(id)) still->airstrikeDone = true;
      noteSeaStage(wformat(L"carrier strike on (%i, %i)", target.column, target.row));
    }
    showResult(result, mayShow);
  }
}

// ------------------------------------------------------------------ bombers

void cCountryAI::bombFleets() {
  // Each strike can change the air units, so the loop handles one bomber, rebuilds the lists and
  // starts again from the first entry. It ends because a bomber that struck has no action points
  // left and is then passed over.
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  logLine(L"bu bu bu bu 1");
  buildUnitLists();
  for (size_t i = 0; i < ownAirUnits.size();) {
    if (threadStopRequested()) return;
    auto* bomber = dynamic_cast<cJednostkaLotnicza*>(ownAirUnits[i]);
    if (!bomber || bomber->type != UT_TACTICAL_BOMBER || bomber->actionPoints < 1) {
      ++i;
      continue;
    }
    std::vector<int> zones;
    int zone = -1;
    bool shown = false;
    sHex* hex = nullptr;
    {
      cWorkerStep step;
      std::set<uint16_t> inReach;
      bomber->listSeaZonesInRange(inReach);
      filterZonesWithEnemyShips(inReach, zones);
      if (!zones.empty()) {
        // The cast to unsigned keeps the remainder from being negative, so it is a valid index.
        // With three zones a raw value of 10 picks index 1. The division needs the check above
        // that the list is not empty.
        zone = zones[static_cast<unsigned>(rawRandom()) % static_cast<unsigned>(zones.size())];
        sWezelGrafuMorz* node = game->seaGraph.getNode(zone);
        if (node && game->map->isInside(node->mainColumn, node->mainRow)) {
          hex = game->map->getHex(node->mainColumn, node->mainRow);
          // The strike is shown if the bomber is spotted or the node reports own ships, and only
          // while the option to show actions is on.
          shown = (seen(bomber) || node->countOwnShips() > 0) && game->temp.showActions;
          if (shown) game->map->centerAtHex(node->mainColumn, node->mainRow, true);
        }
      }
    }
    if (!hex) {
      ++i;
      continue;
    }
    logLine(L"bu bu bu bu 11");
    // An interrupted pause leaves the function before the strike, so the bomber keeps its action
    // points.
    if (shown && !(pause(DELAY_AI_COMBAT_BEFORE, __LINE__) && pause(DELAY_AI_COMBAT_BEFORE, __LINE__)))
      return;
    sCombatResult result;
    hex->airStrike(&result, bomber);
    {
      cWorkerStep step;
      // Spent whatever happened, so the bomber is not chosen again after the lists are rebuilt.
      if (std::any_of(game->airUnits.begin(), game->airUnits.end(),
                      [bomber](const auto& p) { return p.get() == bomber; }))
        bomber->setActionPoints(0);
      noteSeaStage(wformat(L"tactical bomber strikes enemy ships in sea zone %i", zone));
    }
    buildUnitLists();
    if (ownAirUnits.empty()) break;
    showResult(result, shown);
    // The rebuilt list may have another order or length, so the old index means nothing any more.
    i = 0;
  }
  logLine(L"bu bu bu bu 21");
}

// ------------------------------------------------------------------ sea transport

void cCountryAI::transportUnitsToFronts() {
  // Runs in three passes: idle units get orders to march to an embarkation port, units with that
  // order march, and units at a port are loaded. A unit that has reached its port with action
  // points left can thus be loaded in the same call. It relies on fronts and ownLandUnits being
  // filled beforehand.
  cModel* game = gModel();
  if (!game || !country || !game->map) return;
  const int me = country->id;
  logLine(L"Transporting sea units to fronts");
  if (fronts.empty()) {
    logLine(L"No open fronts... aborting procedure.");
    return;
  }
  if (std::none_of(ownLandUnits.begin(), ownLandUnits.end(),
                   [](const cJednostkaLadowa* u) { return u->aiOrder == AIO_IDLE; })) {
    logLine(L"No own idle land units (idle = no order). Aborting procedure.");
    return;
  }
  // The sort works on a copy, so the order of the member list stays as other methods left it. The
  // stable sort keeps fronts that compare equal in their former order.
  std::vector<sAIFront> sorted = fronts;
  logLine(L"Fronts before sort:");
  for (const sAIFront& f : sorted) logFrontSummary(f);
  std::stable_sort(sorted.begin(), sorted.end(), compareFrontsByRatio);
  logLine(L"Fronts after sort:");
  for (const sAIFront& f : sorted) logFrontSummary(f);

  std::vector<cCity*> friendlyPorts, frontPorts, embarkation;
  cCity* firstFrontPort = nullptr;
  {
    cWorkerStep step;
    for (cCity* c : pointers(game->cities)) {
      if (!c->isPort()) continue;
      const int ctl = c->getControllerId();
      // A controller of 0 is ruled out explicitly, so such a port is not offered to units.
      if (ctl != 0 && (ctl == me || country->isAlliedWith(ctl))) friendlyPorts.push_back(c);
    }
    std::vector<int> path;
    for (const sAIFront& front : sorted) {
      for (cCity* port : friendlyPorts) {
        if (std::find(frontPorts.begin(), frontPorts.end(), port) != frontPorts.end()) continue;
        for (int n : front.nodes) {
          if (n < 0 || n >= static_cast<int>(game->citiesDiagram.nodes.size())) continue;
          cCity* c = game->citiesDiagram.nodes[static_cast<size_t>(n)].city;
          std::vector<cCity*> route;
          // A port serves a front when it is itself a front city or has a land route to one of
          // them. The first such city is enough, hence the break.
          if (c && (c == port || game->citiesDiagram.findLandRoute(port, c, me, route))) {
            frontPorts.push_back(port);
            break;
          }
        }
      }
      for (cCity* port : friendlyPorts) {
        if (std::find(embarkation.begin(), embarkation.end(), port) != embarkation.end()) continue;
        for (cCity* fp : frontPorts) {
          if (fp == port) continue;
          // An embarkation port needs a sea path to a different front port. The lists grow from
          // front to front, so ports found for an earlier front remain usable for the later ones.
          if (game->seaGraph.findPath(port->getSeaNodeId(), fp->getSeaNodeId(), me, true, path)) {
            logLine(L"tempus7 %s: polaczenie %s -> %s jest!", country->getDisplayName(), port->name,
                    fp->name);
            embarkation.push_back(port);
            // Set once, from the first link found while the fronts are taken in sorted order.
            // Every transport fleet loaded below gets this port as its destination.
            if (!firstFrontPort) firstFrontPort = fp;
            break;
          }
        }
      }
      if (frontPorts.empty() || embarkation.empty() || ownLandUnits.empty()) continue;
      for (cJednostkaLadowa* u : ownLandUnits) {
        if (u->aiOrder != AIO_IDLE) continue;
        const cCity* home = u->getRegionCity();
        if (!home) continue;
        cCity* best = nullptr;
        int bestDistance = INT_MAX;
        for (cCity* port : embarkation) {
          if (!game->strategicMoves.canMoveStrategically(u, port)) continue;
          const int d = port->landDistanceTo(*home);
          // A distance of -1 means no land connection and is dropped before it could pass as the
          // shortest. With distances 4, -1 and 2 the third port wins; of equal distances the
          // earlier port stays.
          if (d == -1 || d >= bestDistance) continue;
          bestDistance = d;
          best = port;
        }
        if (best) u->giveAiOrder(AIO_TO_TRANSPORT_PORT, best->col, best->row, bestDistance);
      }
    }
  }
  // The march to the ports.
  for (cJednostkaLadowa* u : std::vector<cJednostkaLadowa*>(ownLandUnits)) {
    if (threadStopRequested()) return;
    if (u->aiOrder != AIO_TO_TRANSPORT_PORT) continue;
    const int before = u->actionPoints;
    // A column of -1 means no farther goal is set; the strategic move then aims at the ordinary
    // target instead.
    const bool ultimate = u->aiUltimateTargetCol != -1;
    if (tryStrategicMove(u, ultimate ? u->aiUltimateTargetCol : u->aiTargetCol,
                         ultimate ? u->aiUltimateTargetRow : u->aiTargetRow, 1))
      continue;
    if (u->aiMoveTowardTarget()) continue;
    {
      cWorkerStep step;
      // The range is computed anew right before the move, which depends on the unit's present
      // position and points.
      u->computeMovementRange(true);
    }
    moveTo(u, u->aiTargetCol, u->aiTargetRow);
    // Unchanged action points mean the unit did not move, so it passes to the loading stage. That
    // stage still asks findEmbarkPort before it loads anything.
    if (u->actionPoints == before) u->aiOrder = AIO_AT_TRANSPORT_PORT;
  }
  // Loading.
  std::vector<cJednostkaLadowa*> loaded;
  for (cJednostkaLadowa* u : std::vector<cJednostkaLadowa*>(ownLandUnits)) {
    if (threadStopRequested()) return;
    if (u->aiOrder != AIO_AT_TRANSPORT_PORT || u->actionPoints <= 0 || !firstFrontPort) continue;
    int pc = -1, pr = -1;
    bool shown = false;
    int node = -1;
    {
      cWorkerStep step;
      if (!u->findEmbarkPort(&pc, &pr)) continue;
      const cCity* port = game->map->getHex(pc, pr)->city;
      node = port ? port->getSeaNodeId() : -1;
      if (node == -1) continue;
      // The type is used as an offset from the first cost slot, so it is held to 0 to 6; a type of
      // 9 would read the cost of type 6.
      const int type = std::clamp(u->type, 0, 6);
      if (country->seaTransportPoints < country->consts.getInt(kSlot_SeaTransportCost_UnitType0 + type)) {
        auto& queue = country->aiData.PurchaseQueue;
        // Removing before adding leaves a single entry at the head: a queue of 4, 1, 2 becomes 1,
        // 4, 2, however many units are waiting.
        queue.remove(1);  // SeaTransportPoints
        queue.push_front(1);
        noteSeaStage(
            wformat(L"%s waits at %s: sea transport points short, bought first", u->name, port->name));
        continue;
      }
      logLine(L"%s meets all conditions and will be loaded onto transport to go to front", u->name);
      shown = u->isFullySpotted() && game->temp.showActions;
      if (shown) {
        logLine(L"[AI] %s: Loading %s onto transport", country->getDisplayName(), u->name);
        game->map->centerAtHex(u->col, u->row, true);
      }
    }
    if (shown) pause(DELAY_AI_MOVE_BEFORE, __LINE__);
    {
      cWorkerStep step;
      const std::wstring name = u->name;
      if (cFleet* f = u->embark(UT_CARGO, node, FAM_TRANSPORT)) {
        f->destinationNodeId = firstFrontPort->getSeaNodeId();
        noteSeaStage(
            wformat(L"%s embarks on transport fleet %s for %s", name, f->name, firstFrontPort->name));
      }
      loaded.push_back(u);
    }
    if (shown) pause(DELAY_AI_MOVE_AFTER, __LINE__);
  }
  // Units are taken out after the loading loop, by comparing addresses alone, so later steps on
  // land no longer find them in the list.
  std::erase_if(ownLandUnits, [&](const cJednostkaLadowa* u) {
    return std::find(loaded.begin(), loaded.end(), u) != loaded.end();
  });
}

// ------------------------------------------------------------------ the fleet step

void cCountryAI::fleetActions() {
  // The order matters: zones and threatened patrols first, then carrier strikes, then the sailing
  // of transports and invasions, then escorts, then the landing. The last two calls give carriers
  // a second chance from their new positions and form patrols once escorts have been released.
  cModel* game = gModel();
  if (!game || !country) return;
  std::vector<cFleet*> fleets;
  {
    cWorkerStep step;
    collectOwnFleets(&fleets);
  }
  updateBorderingSeaZones();
  chooseCoastalPatrolZones();
  cancelThreatenedPatrols();
  carrierStrikes();
  int invasionNode = -1;
  bool anyInvasion = false;
  for (cFleet* f : fleets) {
    if (threadStopRequested()) return;
    cWorkerStep step;
    // The list was gathered before the strikes and other moves, so a pointer in it may be stale.
    // Its address is compared with the living fleets before the fleet is read.
    if (std::none_of(game->fleets.begin(), game->fleets.end(), [f](const auto& p) { return p.get() == f; }))
      continue;  // destroyed by an earlier step
    if (f->order == FAM_TRANSPORT) {
      if (f->destinationNodeId != -1 && f->destinationNodeId != f->seaNodeId) {
        f->moveTo(f->destinationNodeId);
        noteSeaStage(wformat(L"transport fleet %s sails toward node %i (at %i)", f->name,
                             f->destinationNodeId, f->seaNodeId));
      }
      // Tested again after the move, so a fleet that arrives now unloads in the same step; one
      // still under way waits for a later turn.
      if (f->seaNodeId != f->destinationNodeId) continue;
      bool restart = true;
      while (restart && !f->ships.empty()) {
        restart = false;
        // Noted before the kill, because the fleet itself may vanish with its last ship. With
        // three loaded ships the loop restarts after the first and second; after the third,
        // restart is false and the condition stops before it reads the fleet.
        const bool last = f->ships.size() == 1;
        for (cJednostkaMorska* s : f->ships) {
          // The unloading is first asked for with true and then carried out with false; the ship
          // is removed only if both succeed. The unit's name is copied in between, while the ship
          // still carries it.
          if (s->type != UT_CARGO || !s->carriedUnit || !s->aiUnloadTo(true)) continue;
          const std::wstring unitName = s->carriedUnit->name;
          if (!s->aiUnloadTo(false)) continue;
          noteSeaStage(wformat(L"transport fleet %s unloads %s", f->name, unitName));
          s->kill(false);  // the fleet may be gone with its last ship
          restart = !last;
          // The kill changes the ship list being walked, so the loop must be left at once and
          // started afresh.
          break;
        }
      }
    } else if (f->order == FAM_INVASION_SAILING) {
      // A plan whose landing ships are all lost ends here; it would otherwise wait for ever.
      if (!hasCarriedAmphibious(*f)) {
        noteSeaStage(wformat(L"invasion fleet %s has no landing ship left: its invasion ends", f->name));
        f->order = FAM_NONE;
        f->destinationNodeId = -1;
        f->invasionColumn = f->invasionRow = -1;
        continue;
      }
      anyInvasion = true;
      if (f->seaNodeId != f->destinationNodeId) {
        f->moveTo(f->destinationNodeId);
        noteSeaStage(wformat(L"invasion fleet %s sails toward sea zone %i (at %i)", f->name,
                             f->destinationNodeId, f->seaNodeId));
      }
      // Serves as the goal of the escorts and the zone tested for advantage. With several invasion
      // fleets, the last one visited sets it.
      invasionNode = f->destinationNodeId;
    }
  }
  if (anyInvasion) {
    cWorkerStep step;
    // Transports may have disappeared while unloading, so the fleets are collected again before
    // escorts are chosen.
    fleets.clear();
    collectOwnFleets(&fleets);
    std::vector<int> path;
    for (cFleet* f : fleets) {
      if (f->order == FAM_INVASION || f->order == FAM_INVASION_SAILING || f->order == FAM_TRANSPORT) continue;
      // A fleet without a sea path to the landing zone keeps its present order and is not made an
      // escort.
      if (!game->seaGraph.findPath(f->seaNodeId, invasionNode, country->id, true, path)) continue;
      f->order = FAM_ESCORT;
      f->destinationNodeId = invasionNode;
      f->moveTo(invasionNode);
      noteSeaStage(wformat(L"fleet %s escorts the invasion toward sea zone %i (at %i)", f->name, invasionNode,
                           f->seaNodeId));
    }
  }
  // The override skips the test of naval advantage. If no invasion fleet is sailing, the node
  // passed is still -1.
  if (country->aiData.OverrideNavalSupremacy || hasSeaZoneAdvantage(invasionNode)) {
    executeAmphibiousInvasion();
    cWorkerStep step;
    // Escorts are released after the landing was attempted, so they are without an order when
    // formPatrolFleets runs below. If the landing waits, they stay escorts.
    for (cFleet* f : pointers(game->fleets))
      if (f->ownerId == country->id && f->order == FAM_ESCORT) {
        f->order = FAM_NONE;
        f->destinationNodeId = -1;
      }
  } else if (anyInvasion) {
    noteSeaStage(wformat(L"no naval advantage at sea zone %i: the landing waits", invasionNode));
  }
  carrierStrikes();
  formPatrolFleets();
}

}  // namespace vh
