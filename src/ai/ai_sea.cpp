// Sea zones and fleet forming: the zones along the country's coast, patrols given up under
// enemy bombers, the advantage test for entering a zone, the naval deficit, one fleet per
// patrol zone, and the targets around a fleet.
#include "ai/ai_sea.h"

#include <algorithm>
#include <map>

#include "ai/country_ai.h"
#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {
// A null unit counts as not visible, so the result of enemyUnitAt can be passed in unchecked.
bool visible(const cUnit* u) { return u && (u->spottedLevel == SL_SHORT_FULL || u->spottedLevel == SL_FULL); }
}  // namespace

// The text goes both into the record's list of sea stages and into the log; without a country the
// log line just has an empty name.
void cCountryAI::noteSeaStage(const std::wstring& text) {
  record_.seaStages.push_back(text);
  logLine(L"[AI] %s: %s", country ? country->getDisplayName() : std::wstring(), text);
}

// ------------------------------------------------------------------ pure rules

int computeNavalDeficit(const cCountry* country, int minimum) {
  // The result is how many hit points our ships lack against those of all countries at war with
  // us, over the whole game and not per zone. Ships of neutral or allied owners count on neither
  // side.
  cModel* game = gModel();
  if (!game || !country) return 0;
  int own = 0, enemy = 0;
  for (const cJednostkaMorska* s : pointers(game->ships)) {
    if (s->ownerId == country->id)
      own += s->hp;
    else if (countriesAtWar(country->id, s->ownerId))
      enemy += s->hp;
  }
  // The minimum stands in for a weak or absent enemy. With 30 own hit points, 20 enemy ones and a
  // minimum of 40, the deficit is 40 - 30 = 10; with a minimum of 0 it would be 0.
  enemy = std::max(enemy, minimum);
  return std::max(enemy - own, 0);
}

bool seaAdvantage(float attack, float defence, size_t ownShips, size_t enemyShips, int transports) {
  // Nothing of our own to fight with is never an advantage; the ratio below would be infinite.
  if (ownShips == 0 || !(attack > 0.0f)) return false;
  // Against at most one enemy ship the strengths and transports no longer matter.
  if (enemyShips <= 1) return true;
  // Both divisors are known to be above zero from the first test. For an attack of 100, a defence
  // of 40 gives 0.4 and passes with up to 2 transports; a defence of 20 gives 0.2, where 4 own
  // ships may have 1 transport (0.25) but not 2 (0.5). A defence equal to the attack already
  // fails.
  const float ratio = defence / attack;
  const float density = static_cast<float>(transports) / static_cast<float>(ownShips);
  if (ratio >= 1.0f) return false;
  if (ratio >= 0.3f && transports > 2) return false;
  if (ratio < 0.3f && density >= 0.5f) return false;
  return true;
}

// Returns the nine category indices, highest priority first. The stable sort keeps equal
// priorities in index order: 1, 5, 5 and then zeros gives 1, 2, 0, 3 and so on.
std::array<int, 9> carrierCategoryOrder(const std::array<int, 9>& priorities) {
  std::array<int, 9> order{};
  for (int i = 0; i < 9; ++i) order[static_cast<size_t>(i)] = i;
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return priorities[static_cast<size_t>(a)] > priorities[static_cast<size_t>(b)];
  });
  return order;
}

// The most alarming ship type decides; chances don't add up, so 20 and 60 give 60. Types outside
// the ship range are ignored because they would index outside the table, and -1 means no ship type
// was found.
int coastalPatrolChance(const sCountryAiData& data, const std::vector<int>& enemyShipTypes) {
  int chance = -1;
  for (int t : enemyShipTypes) {
    if (t < UT_FIRST_SHIP || t > UT_LAST_SHIP) continue;
    chance = std::max(
        chance,
        data.CoastDefense_ChanceForPatrolWhenEnemyShipPresent[static_cast<size_t>(t - UT_FIRST_SHIP)]);
  }
  return chance;
}

// The first three and last three steps of a route weigh 100, the middle 25. For a length of 10,
// steps 3 to 6 get 25; a route of 6 or fewer has no middle and weighs 100 throughout.
int convoyRouteWeight(int j, int length) { return (2 < j && j < length - 3) ? 25 : 100; }

// ------------------------------------------------------------------ lists

void cCountryAI::collectOwnFleets(std::vector<cFleet*>* out) const {
  // Appends without clearing, so the caller has to pass an empty list if it wants only these
  // fleets. The same holds for collectOwnShips.
  cModel* game = gModel();
  if (!game || !country || !out) return;
  for (cFleet* f : pointers(game->fleets))
    if (f->ownerId == country->id) out->push_back(f);
}

void cCountryAI::collectOwnShips(std::vector<cJednostkaMorska*>* out) const {
  cModel* game = gModel();
  if (!game || !country || !out) return;
  for (cJednostkaMorska* s : pointers(game->ships))
    if (s->ownerId == country->id) out->push_back(s);
}

void cCountryAI::collectReachableOwnPorts(int countryId, const cCity* start, std::vector<cCity*>* out) const {
  cModel* game = gModel();
  // Ports of allies count as well as those of countryId. Ownership and the path search go by
  // countryId, while alliance is asked of this object's country.
  if (!game || !country || !start || !out) return;
  const int from = start->getSeaNodeId();
  if (from == -1) return;
  std::vector<int> path;
  for (cCity* c : pointers(game->cities)) {
    if (!c->isPort()) continue;
    const int ctl = c->getControllerId();
    // A controller of 0 is turned away before the alliance question is asked.
    if (ctl == 0 || (ctl != countryId && !country->isAlliedWith(ctl))) continue;
    const int node = c->getSeaNodeId();
    if (node == -1) continue;
    // Only whether a path exists matters; the path itself is overwritten by the next search.
    if (game->seaGraph.findPath(from, node, countryId, true, path)) out->push_back(c);
  }
}

// ------------------------------------------------------------------ zones

void cCountryAI::updateBorderingSeaZones() {
  cModel* game = gModel();
  // Cleared before the checks, so a call that returns early leaves an empty set and not the zones
  // of an earlier turn.
  borderingSeaZones.clear();
  if (!game || !country || !game->map) return;
  cWorkerStep step;
  logLine(L"AI of %s: updating bordering sea zones", country->getDisplayName());
  cMap& map = *game->map;
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) {
      if (map.getHex(c, r)->controllerId != country->id) continue;
      for (int d = 0; d < 6; ++d) {
        const sHex* n = map.getNeighbour(c, r, d);
        // Land hexes carry the id of the sea zone they border, and 0 means none. The neighbour may
        // belong to any country; only the hex in the outer loop has to be ours.
        if (n && n->isLand() && n->seaZoneId != 0) borderingSeaZones.insert(n->seaZoneId);
      }
    }
  logLine(L"Found %d bordering sea zones", static_cast<int>(borderingSeaZones.size()));
}

void cCountryAI::cancelThreatenedPatrols() {
  cModel* game = gModel();
  if (!game || !country) return;
  cWorkerStep step;
  logLine(L"Cancelling patrols of sea zones in range of too many enemy bombers...");
  auto& zones = country->aiData.SeaZonesToPatrol;
  const float limit = country->aiData.SeaZoneToPatrolEnemyBomberMaxValue;
  for (auto it = zones.begin(); it != zones.end();) {
    int count = 0;
    float sum = 0.0f;
    for (const cJednostkaLotnicza* a : pointers(game->airUnits)) {
      // Only tactical bombers of countries at war with us weigh against a zone.
      if (a->type != UT_TACTICAL_BOMBER || !countriesAtWar(country->id, a->ownerId)) continue;
      if (!a->isSeaZoneInRange(it->key)) continue;
      ++count;
      sum += static_cast<float>(a->level) * a->getEffectiveStrength();
    }
    // Reaching the limit is enough. With a limit of 50, two bombers of level 3 and effective
    // strength 6 add up to 36 and the zone stays; a third makes 54 and it goes. A limit of 0 drops
    // every zone, even one without bombers in range.
    if (limit <= sum) {
      const sWezelGrafuMorz* node = game->seaGraph.getNode(it->key);
      logLine(
          L"Sea zone '%s' ID=%d is in range of %d enemy bombers of total value %.2f, AI of %s withdraws from "
          L"this zone",
          node ? node->name : std::wstring(), it->key, count, static_cast<double>(sum),
          country->getDisplayName());
      // The log line above still reads the entry, so the erase comes last; it returns the next
      // entry, which is why the loop header doesn't advance.
      it = zones.erase(it);
    } else {
      ++it;
    }
  }
  logLine(L"Cancelling patrols of sea zones in range of too many enemy bombers DONE");
}

bool cCountryAI::hasSeaZoneAdvantage(int nodeId) {
  cGra* game = gGame();
  if (!game || !country) return false;
  cWorkerStep step;
  std::vector<cJednostkaMorska*> own, enemy;
  int transports = 0;
  // This call also fills in our ships and the number of transports, which the test at the end
  // needs beside the two strengths.
  const float attack = game->friendlyNavySupport(country->id, nodeId, &own, &transports);
  const float defence = game->enemyNavyReaction(country->id, nodeId, &enemy);
  // The log shows 0 for a ratio or density that has no own side to divide by.
  const float ratio = attack > 0.0f ? defence / attack : 0.0f;
  const float density = own.empty() ? 0.0f : static_cast<float>(transports) / static_cast<float>(own.size());
  logLine(
      L"AID:Sprawdzanie przewagi - Power ataku: %f, Power obrony: %f, Przewaga (Power obrony/power ataku): "
      L"%f,Gestosc celow miekkich (Ilosc miekkich celow/Liczba atakujacych): %f",
      static_cast<double>(attack), static_cast<double>(defence), static_cast<double>(ratio),
      static_cast<double>(density));
  return seaAdvantage(attack, defence, own.size(), enemy.size(), transports);
}

void cCountryAI::addPatrolZone(int flag, cCountry* target, int zoneId) {
  if (!target) return;
  auto& zones = target->aiData.SeaZonesToPatrol;
  // Zone and flag are compared together, so the same zone can stand in the list twice with
  // different flags.
  const sAiPair pair{zoneId, flag};
  if (std::find(zones.begin(), zones.end(), pair) != zones.end()) return;
  // New zones go to the front, and formPatrolFleets hands out ships from the front, so the latest
  // zone is served first.
  zones.push_front(pair);
}

// ------------------------------------------------------------------ fleets

void cCountryAI::formPatrolFleets() {
  // Patrolling fleets are released, their ships are dealt out to the zones in list order, and
  // fleets are split until the ships of each share a zone. Only then do the fleets sail, each in a
  // step of its own, so that a stop request can end the work between two of them.
  cModel* game = gModel();
  if (!game || !country) return;
  std::map<const cFleet*, int> before;  // the patrols of the last fleet step
  {
    cWorkerStep step;
    std::vector<cFleet*> fleets;
    std::vector<cJednostkaMorska*> ships;
    collectOwnFleets(&fleets);
    collectOwnShips(&ships);
    for (cFleet* f : fleets)
      if (f->order == FAM_PATROL) {
        before[f] = f->patrolZone;
        // Last turn's patrols go back into the pool here; fleets with any other order keep it and
        // their ships are left out below.
        f->order = FAM_NONE;
      }
    const auto& zones = country->aiData.SeaZonesToPatrol;
    // Also guards the division by the number of zones below. The old patrols have already been
    // released at this point.
    if (zones.empty()) return;
    int total = 0;
    for (cFleet* f : fleets)
      if (f->order == FAM_NONE) total += f->totalStrengthPoints();
    // Whole-number division: 100 points over 3 zones give 33. The share serves as the least enemy
    // strength the deficit is measured against.
    const int share = total / static_cast<int>(zones.size());
    auto zone = zones.begin();
    int need = computeNavalDeficit(country, share);
    int sum = 0;
    for (cJednostkaMorska* s : ships) {
      if (!s->fleet || s->fleet->order != FAM_NONE) continue;
      s->assignedSeaZoneId = zone->key;
      sum += s->hp;
      // A zone is full once its ships exceed the need: with a need of 10 and ships of 6 hit
      // points, two go to each zone. The last zone has no successor and takes all that remain.
      if (need < sum && std::next(zone) != zones.end()) {
        ++zone;
        need = computeNavalDeficit(country, share);
        sum = 0;
      }
    }
    // Taking in a new fleet changes the list being walked, so the walk breaks off and starts
    // again. Fleets already given a patrol are skipped then, and the new one, still without an
    // order, gets its turn, so a fleet spread over three zones is split twice.
    for (bool split = true; split;) {
      split = false;
      for (cFleet* f : pointers(game->fleets)) {
        if (f->ownerId != country->id || f->ships.empty() || f->order != FAM_NONE) continue;
        int other = -1;
        // The new fleet takes ships over from this one: asked before any moves.
        if (!f->shipsShareZone(other) && game->roomFor(eMadeKind::Fleet)) {
          f->clearShipMarks();
          f->markShipsInZone(other);
          std::unique_ptr<cFleet> made = f->createFromMarkedShips();
          made->order = FAM_NONE;
          f->removeMarkedShips();
          f->clearShipMarks();
          made->clearShipMarks();
          logLine(L"AI of %s: fleet %s splits, %s takes the ships of sea zone %i", country->getDisplayName(),
                  f->name, made->name, other);
          game->takeIn(std::move(made));
          split = true;
          break;
        }
        // The first ship speaks for the whole fleet. If there was no room for another fleet, the
        // ships stay together and all follow its zone, whatever they were assigned.
        const int z = f->ships.front()->assignedSeaZoneId;
        f->order = FAM_PATROL;
        f->patrolZone = z;
        // A submarine in front makes the fleet a raider; otherwise the zone's entry in the
        // country's list sets the mode.
        f->patrolMode = f->ships.front()->type == UT_SUBMARINE ? 1 : country->aiData.findListValue(z);
      }
      std::vector<cFleet*> empty;
      // The empty fleets are gathered first and destroyed afterwards, so that the list isn't
      // changed while it is being walked.
      for (cFleet* f : pointers(game->fleets))
        if (f->ownerId == country->id && f->ships.empty()) empty.push_back(f);
      for (cFleet* f : empty) f->destroy();
    }
  }
  // Listed afresh because fleets were made and destroyed above. The pointers kept in before serve
  // only as keys and are never followed.
  std::vector<cFleet*> fleets;
  {
    cWorkerStep step;
    collectOwnFleets(&fleets);
  }
  for (cFleet* f : fleets) {
    if (threadStopRequested()) return;
    cWorkerStep step;
    if (f->order != FAM_PATROL || f->patrolZone == -1) continue;
    const int from = f->seaNodeId;
    f->moveTo(f->patrolZone);
    // The report names a patrol when it sails or takes a new zone, not every turn it stays.
    const auto was = before.find(f);
    if (f->seaNodeId != from || was == before.end() || was->second != f->patrolZone)
      noteSeaStage(wformat(L"fleet %s patrols sea zone %i (%s, now at node %i)", f->name, f->patrolZone,
                           f->patrolMode == 1 ? L"raiding" : L"coastal defence", f->seaNodeId));
  }
}

void collectFleetTargets(const cFleet* fleet, std::vector<sFleetTarget>& out, int mode) {
  // Cleared first, so a missing map, an unknown node or a mode outside 0 to 8 yields no targets.
  out.clear();
  cModel* game = gModel();
  if (!game || !fleet || !game->map) return;
  cSeaGraph& graph = game->seaGraph;
  sWezelGrafuMorz* here = graph.getNode(fleet->seaNodeId);
  if (!here) return;
  const int me = fleet->ownerId;
  // What we can see is refreshed for the fleet's node and its neighbours first, since the counts
  // of spotted enemy ships below rely on it.
  here->updateVisibilityFor(me, false);
  for (const sSeaLink& l : here->links)
    if (sWezelGrafuMorz* n = graph.getNode(l.neighbourId)) n->updateVisibilityFor(me, false);
  cMap& map = *game->map;
  // Tells only whether the unit there is an enemy, not whether we see it; the cases that need
  // sight add visible().
  auto enemyUnitAt = [&](int c, int r) -> const cUnit* {
    if (!map.isInside(c, r)) return nullptr;
    const cUnit* u = map.getHex(c, r)->unit;
    return u && countriesAtWar(me, u->ownerId) ? u : nullptr;
  };
  // Targets made from a node carry its id, while targets aimed at a hex carry -1.
  auto nodeTarget = [](const sWezelGrafuMorz& n) { return sFleetTarget{n.mainColumn, n.mainRow, n.id}; };
  if (mode >= 0 && mode <= 4) {
    // The only one of modes 0 to 4 that looks at the fleet's own node; the others look at the
    // nodes linked to it.
    if (mode == 3) {
      if (here->kind == SNK_SEA_ZONE && here->countSpottedEnemyShips() > 0) out.push_back(nodeTarget(*here));
      return;
    }
    for (const sSeaLink& l : here->links) {
      const sWezelGrafuMorz* n = graph.getNode(l.neighbourId);
      if (!n) continue;
      const bool ships = n->countSpottedEnemyShips() > 0;
      if (mode == 4) {
        if (ships) out.push_back(nodeTarget(*n));
        continue;
      }
      if (n->kind != SNK_PORT) continue;
      const cUnit* u = enemyUnitAt(n->mainColumn, n->mainRow);
      // Any unit counts here, whoever owns it and whether or not we see it. A port with spotted
      // ships and an unseen garrison is therefore a target in neither mode 0 nor mode 1.
      const bool occupied =
          map.isInside(n->mainColumn, n->mainRow) && map.getHex(n->mainColumn, n->mainRow)->unit;
      if (mode == 0 && ships && visible(u)) out.push_back({n->mainColumn, n->mainRow, -1});
      if (mode == 1 && ships && !occupied) out.push_back(nodeTarget(*n));
      if (mode == 2 && !ships && visible(u)) out.push_back(nodeTarget(*n));
    }
    return;
  }
  // The remaining modes aim at units on land along the fleet's own sea zone, so a fleet lying in a
  // port finds none.
  if (mode < 5 || mode > 8 || here->kind != SNK_SEA_ZONE) return;
  for (int r = 0; r < map.getHeight(); ++r)
    for (int c = 0; c < map.getWidth(); ++c) {
      const sHex& h = *map.getHex(c, r);
      if (!h.isLand() || h.seaZoneId != fleet->seaNodeId || !h.unit) continue;
      const bool air = h.unit->category == UC_AIR;
      const bool enemyCity = h.city && countriesAtWar(me, h.controllerId);
      const cUnit* enemy = enemyUnitAt(c, r);
      bool take = false;
      // In cities the controller of the hex decides and the unit's visibility isn't asked; outside
      // them the unit itself has to be a visible enemy. Modes 5 and 6 take air units, 7 and 8 all
      // others.
      switch (mode) {
        case 5:
          take = enemyCity && air;
          break;
        case 6:
          take = !h.city && air && visible(enemy);
          break;
        case 7:
          take = enemyCity && !air;
          break;
        case 8:
          take = !h.city && !air && visible(enemy);
          break;
      }
      if (take) out.push_back({c, r, -1});
    }
}

}  // namespace vh
