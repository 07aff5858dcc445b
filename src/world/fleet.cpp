/*
 * Groups ships into fleets that lie at nodes of the sea graph, and covers their whole life:
 * loading and saving the fleets table, moving, splitting, and marking what they can attack or
 * scout. A move searches the graph outward from the fleet's node into the list of reachable nodes,
 * picks a target from it, then updates the old and new nodes. Splitting works through marks on the
 * ships (battleFlags[0]), which one method sets and others read. The target searches share one
 * scan of the land near the fleet's coast and leave their results as highlights on the map. Ships
 * are held as plain pointers, while the game's fleet list owns the fleets.
 */
#include "world/fleet.h"

#include <algorithm>
#include <atomic>
#include <unordered_map>

#include "base/csv_reader.h"
#include "base/csv_rows.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/record_table.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {

using FleetCol = sCsvColumn<cFleet>;

// fleets.csv in file order. Names are cut to 99 characters and cleaned of row breakers.
std::span<const FleetCol> fleetColumns() {
  // The reader and the writer both go through this table, so the order here is the order in the
  // file. A new column belongs at the end and must be allowed to be left out: a row with fewer
  // fields than the required columns is skipped on load, which would lose the fleets of older
  // saves.
  static const FleetCol kColumns[] = {
      FleetCol::member<&cFleet::id>(L"ID").only(0, limits::kLargestReadId),
      FleetCol::custom(
          L"Name", eCsvType::Text,
          [](cFleet& f, const sCsvValue& v) {
            f.name = rowSafeName(std::wstring_view(v.text).substr(0, 99));
          },
          [](const cFleet& f, const sNoWriteContext&) {
            sCsvValue v;
            v.text = rowNameField(f.name);
            return v;
          }),
      FleetCol::member<&cFleet::ownerId>(L"Country ID"),
      FleetCol::member<&cFleet::seaNodeId>(L"Sea node ID"),
      FleetCol::member<&cFleet::formation>(L"Formation [0=regular 1=raiders]"),
      FleetCol::member<&cFleet::hasMoved>(L"Has Moved? [0=false 1=true]"),
      FleetCol::member<&cFleet::order>(L"Order (AI)"),
      FleetCol::member<&cFleet::destinationNodeId>(L"Destination sea node ID (AI)"),
      FleetCol::member<&cFleet::invasionColumn>(L"Invasion hex X(AI)"),
      FleetCol::member<&cFleet::invasionRow>(L"Invasion hex Y (AI)"),
      FleetCol::member<&cFleet::active>(L"Is active? [0=false 1=true]"),
      // Added later: older saves leave them out and the computer's next fleet step sets them.
      FleetCol::member<&cFleet::patrolMode>(L"Patrol mode (AI)").leftOutAllowed(),
      FleetCol::member<&cFleet::patrolZone>(L"Patrol sea zone (AI)").leftOutAllowed(),
  };
  return kColumns;
}

// The country whose turn it is; with nobody current, the fleet's owner stands for it.
int sideOf(const cFleet& fleet) {
  cModel* game = gModel();
  // While another country is at turn, port access and links are judged for that country and not
  // for the fleet's owner.
  return game && game->temp.currentCountry ? game->temp.currentCountry->id : fleet.ownerId;
}

bool friendlyFleetController(int controller, int countryId) {
  // Controller 0 is nobody, so such a hex is friendly to no fleet. updateReachableNodes also
  // passes 0 when there is no map, which closes the ports.
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

}  // namespace

namespace {
// Raised after a fleet's node changes, so code that kept an earlier value can tell that some fleet
// has moved since. Relaxed order is enough for a bare count, but it orders no other data between
// threads.
std::atomic<uint64_t> g_fleetPlaceChanges{0};
}  // namespace

uint64_t fleetPlaceChanges() { return g_fleetPlaceChanges.load(std::memory_order_relaxed); }
void countFleetPlaceChange() { g_fleetPlaceChanges.fetch_add(1, std::memory_order_relaxed); }

// An index past the end gives the last fleet, so a selection kept from a longer list still finds
// one. With 3 fleets, index 5 gives the fleet at index 2.
cFleet* clampedFleetAt(const std::vector<cFleet*>& fleets, size_t index) {
  if (fleets.empty()) return nullptr;
  return index < fleets.size() ? fleets[index] : fleets.back();
}

// Makes a second fleet at the same node with the same orders, holding the marked ships. addShip
// already points those ships at the new fleet, but they also stay in this fleet's list until
// removeMarkedShips is called. The caller gets the only ownership: the new fleet is not yet in the
// game's list.
std::unique_ptr<cFleet> cFleet::createFromMarkedShips() const {
  auto f = std::make_unique<cFleet>();
  cModel* game = gModel();
  f->id = game ? handOutId(game->fleetIdCounter) : id + 1;
  f->ownerId = ownerId;
  f->seaNodeId = seaNodeId;
  f->formation = formation;
  f->hasMoved = hasMoved;
  f->active = active;
  f->order = order;
  f->destinationNodeId = destinationNodeId;
  f->invasionColumn = invasionColumn;
  f->invasionRow = invasionRow;
  f->name = formatText("fleet_#%i", f->id);
  for (cJednostkaMorska* s : ships)
    if (s->battleFlags[0]) f->addShip(s);
  return f;
}

namespace {
// Ignores the news, so destroy can report to the service without asking whether somebody listens.
class cNoFleetWatch final : public iFleetWatch {
 public:
  void fleetForgotten(cFleet*) override {}
};
}  // namespace

VH_DEFINE_SERVICE(iFleetWatch, fleetWatch, cNoFleetWatch)

void cFleet::destroy() {
  cModel* game = gModel();
  if (!game) return;
  // The watcher must hear of it first, while the pointer still leads to a living fleet.
  fleetWatch().fleetForgotten(this);
  auto it = std::find_if(game->fleets.begin(), game->fleets.end(),
                         [this](const auto& p) { return p.get() == this; });
  // The list owns the fleet, so after the erase neither this method nor its caller may touch a
  // member. Iterators into the fleet list become invalid too, so don't call this from a plain loop
  // over it.
  if (it != game->fleets.end()) game->fleets.erase(it);  // deletes this fleet
}

void cFleet::setName(std::wstring_view text) { name = rowSafeName(text.substr(0, kFleetNameMax)); }

sWezelGrafuMorz* cFleet::getSeaNode() const {
  cModel* game = gModel();
  return game ? game->seaGraph.getNode(seaNodeId) : nullptr;
}

int cFleet::distanceToFriendlyPort() const {
  const sWezelGrafuMorz* node = getSeaNode();
  // 0 also stands for a fleet without a node, so it doesn't prove that a port is near.
  if (seaNodeId == -1 || !node) return 0;
  return node->distanceToFriendlyPort(ownerId);
}

// Besides summing the strength it takes every ship out of its sea zone. Zones have to be assigned
// again before shipsShareZone, which logs an error when the first ship has -1.
int cFleet::totalStrengthPoints() {
  int sum = 0;
  for (cJednostkaMorska* s : ships) {
    sum += s->hp;
    s->assignedSeaZoneId = -1;
  }
  return sum;
}

int cFleet::totalMaxStrengthPoints() const {
  int sum = 0;
  for (const cJednostkaMorska* s : ships) sum += s->maxHp;
  return sum;
}

cCommander* cFleet::bestCommander() const {
  cCommander* best = nullptr;
  // Only a higher skill replaces the choice, so among equals the commander of the earlier ship
  // wins. The result is null when no ship has a commander.
  for (const cJednostkaMorska* s : ships)
    if (s->commander && (!best || s->commander->skill > best->skill)) best = s->commander;
  return best;
}

// Compares each ship with the first one and stops at the first that differs, giving that ship's
// zone. Ships in zones 4, 4 and 7 give false and 7. A fleet in one zone, or without ships, gives
// true and -1.
bool cFleet::shipsShareZone(int& outZone) const {
  outZone = -1;
  if (ships.empty()) return true;
  int first = ships.front()->assignedSeaZoneId;
  if (first == -1) logLine(L"ERROR: Unexpected assignment of ship to seazone (-1)");
  for (const cJednostkaMorska* s : ships)
    if (s->assignedSeaZoneId != first) {
      outZone = s->assignedSeaZoneId;
      return false;
    }
  return true;
}

// markShipsInZone only adds marks, so old ones must be cleared first or those ships would be split
// off as well.
void cFleet::clearShipMarks() {
  for (cJednostkaMorska* s : ships) s->battleFlags[0] = false;
}

void cFleet::markShipsInZone(int zoneId) {
  for (cJednostkaMorska* s : ships)
    if (s->assignedSeaZoneId == zoneId) s->battleFlags[0] = true;
}

void cFleet::removeMarkedShips() {
  // Drops the pointers only; the ships live on, and their own fleet pointer is not changed here.
  // They should therefore already have joined another fleet through addShip.
  std::erase_if(ships, [](const cJednostkaMorska* s) { return s->battleFlags[0]; });
}

// The target must be another fleet, because addShip grows the target's list while this one is
// being walked. Ships are added before they are removed, since the marks are what finds them both
// times. They arrive still marked.
void cFleet::transferMarkedShips(cFleet& target) {
  for (cJednostkaMorska* s : ships)
    if (s->battleFlags[0]) target.addShip(s);
  removeMarkedShips();
}

void cFleet::addShip(cJednostkaMorska* ship) {
  // Sets both sides of the link, list and pointer, but doesn't take the ship out of its former
  // fleet's list.
  ships.push_back(ship);
  ship->fleet = this;
}

// The port size the fleet needs is that of its most demanding ship: ships needing 1, 3 and 2 give
// 3. Ships without a country or with a type outside the ship range don't count, and an empty fleet
// needs 0.
int cFleet::sizeClass() const {
  int size = 0;
  for (const cJednostkaMorska* s : ships) {
    const cCountry* c = s->getCountry();
    if (!c || s->type < UT_FIRST_SHIP || s->type > UT_LAST_SHIP) continue;
    size =
        std::max(size, c->consts.getInt(kSlot_MinimumPortSizeToEnter_UnitType40 + (s->type - UT_FIRST_SHIP)));
  }
  return size;
}

int cFleet::updateReachableNodes() {
  reachable.clear();
  cModel* game = gModel();
  if (!game || !game->seaGraph.getNode(seaNodeId)) return 0;
  cSeaGraph& graph = game->seaGraph;
  int size = sizeClass();
  int side = sideOf(*this);
  int hops = game->consts.getInt(kSlot_MovementPointsForNavalUnit_Fleets);
  // The hops to each node reached, kept for those alone: a fleet's move costs what it reaches,
  // not the whole graph.
  std::unordered_map<int, int> hopsTo{{seaNodeId, 0}};
  reachable.push_back(seaNodeId);
  // The list is both the result and the queue of a breadth-first search. It grows inside the loop,
  // so it is walked by index; iterators would break when it reallocates.
  for (size_t i = 0; i < reachable.size(); ++i) {
    sWezelGrafuMorz& u = *graph.getNode(reachable[i]);
    const int uHops = hopsTo[u.id];
    // A node at the limit is kept but not expanded. With 2 hops allowed, the neighbours'
    // neighbours (2 hops) are reached and nothing beyond them.
    if (uHops >= hops) continue;
    for (const sSeaLink& link : u.links) {
      sWezelGrafuMorz* p = graph.getNode(link.neighbourId);
      // The search goes in order of hops, so the first visit to a node is the shortest and later
      // ones can be ignored.
      if (!p || hopsTo.count(p->id)) continue;
      if (p->kind == SNK_PORT) {
        int controller = game->map && game->map->hexCount()
                             ? game->map->getHex(p->mainColumn, p->mainRow)->controllerId
                             : 0;
        // A port must be large enough for the whole fleet and held by the side itself or an ally.
        // A fleet needing size 3 is refused at a port whose current size is 2.
        if (p->sizeCurrent < size || !friendlyFleetController(controller, side)) continue;
      } else if (p->kind != SNK_SEA_ZONE) {
        continue;
      }
      // A closed link leaves the node unrecorded, so it can still be reached by another link.
      if (!graph.isLinkOpen(link, side)) continue;
      hopsTo[p->id] = uHops + 1;
      reachable.push_back(p->id);
    }
  }
  // The start node stood first to seed the search and is no destination, so canReachNode is false
  // for the fleet's own node.
  reachable.erase(reachable.begin());
  return static_cast<int>(reachable.size());
}

// Searches afresh on each call, so the reachable list is up to date afterwards; moveTo relies on
// this when it looks for a stop on the way.
bool cFleet::canReachNode(int nodeId) {
  updateReachableNodes();
  return std::find(reachable.begin(), reachable.end(), nodeId) != reachable.end();
}

void cFleet::moveTo(int nodeId) {
  cModel* game = gModel();
  if (!game) return;
  if (hasMoved) {
    logLine(L"WARNING: Fleet %s wanted to go: node %i -> %i, but it already moved this turn.", name,
            seaNodeId, nodeId);
    return;
  }
  if (nodeId == seaNodeId) {
    // Staying put uses up the move for this turn.
    hasMoved = true;
    return;
  }
  std::vector<int> route;
  if (!game->seaGraph.findPath(seaNodeId, nodeId, ownerId, true, route)) {
    logLine(L"WARNING: fleet %s (at node %i) wants to go to node %i but there's no path", name, seaNodeId,
            nodeId);
    return;
  }
  int target = -1;
  if (canReachNode(nodeId)) {
    logLine(L"Fleet %s going: node %i -> %i, movement finished.", name, seaNodeId, nodeId);
    target = nodeId;
  } else {
    // The goal is too far for this turn, so the route is walked back from its end to the farthest
    // node within reach. With route 5, 8, 12, 20 and 8 and 12 reachable, the fleet stops at 12.
    // The start can't be chosen, as the reachable list leaves it out.
    for (auto it = route.rbegin(); it != route.rend(); ++it)
      if (std::find(reachable.begin(), reachable.end(), *it) != reachable.end()) {
        target = *it;
        break;
      }
    if (target == -1) {
      logLine(L"WARNING: Fleet %s wanted to go: node %i -> %i, but theres no path!", name, seaNodeId, nodeId);
      // The fleet stays and hasMoved remains false, so it can be given another goal this turn.
      return;
    }
    logLine(L"Fleet %s going: node %i -> %i, final destination = %i.", name, seaNodeId, target, nodeId);
  }
  // Fetched before seaNodeId changes, as afterwards the old node could no longer be found from the
  // fleet.
  sWezelGrafuMorz* old = game->seaGraph.getNode(seaNodeId);
  seaNodeId = target;
  countFleetPlaceChange();
  hasMoved = true;
  if (old) old->discountFleetShips(*this);
  if (sWezelGrafuMorz* now = game->seaGraph.getNode(target)) now->updateNavalVisibility(true);
}

// Puts the fleet into the sea zone next to its port, and returns false, leaving it there, when
// there is none. Whether the port is in enemy hands is for the caller to check. hasMoved is
// neither tested nor set, so this costs no move.
bool cFleet::leaveEnemyPort() {
  cModel* game = gModel();
  if (!game) return false;
  int zone = game->seaGraph.adjacentSeaZone(seaNodeId);
  if (zone == -1) return false;
  seaNodeId = zone;
  countFleetPlaceChange();
  logLine(L"%s left port which became enemy controlled and moved to %s", name,
          game->seaGraph.getNode(zone)->name);
  return true;
}

void cFleet::markReachableNodes() {
  cModel* game = gModel();
  if (!game || !game->map) return;
  cMap& map = *game->map;
  map.clearHighlights(HL_ROUTE | HL_SEA_ZONE, true);
  // Shows the list as the last search left it, so updateReachableNodes has to run first. A port is
  // shown on the hex for its own units, a sea zone on its main hex.
  for (int id : reachable) {
    const sWezelGrafuMorz* n = game->seaGraph.getNode(id);
    if (!n) continue;
    int c = n->kind == SNK_PORT ? n->ownUnitColumn : n->mainColumn;
    int r = n->kind == SNK_PORT ? n->ownUnitRow : n->mainRow;
    if (map.isInside(c, r)) map.getHex(c, r)->setHighlight(HL_ROUTE, 0);
  }
}

namespace {

// The land hexes within the carriers' reach of the fleet's sea-zone coast.
template <class Fn>
void forHexesInReach(const cFleet& fleet, int basicRangeSlot, Fn fn) {
  // Calls fn for land hexes within a radius of each coast hex. The circles overlap, so fn may get
  // the same hex more than once; when marking, the callbacks recognise a hex they have done by its
  // highlight.
  cModel* game = gModel();
  const cCountry* owner = countryById(fleet.ownerId);
  if (!game || !game->map || !owner) return;
  cMap& map = *game->map;
  // The multipliers are stored for levels 1 to 5, one stride apart, so the clamp keeps the slot
  // inside that table.
  int level = std::clamp(owner->getTechLevel(TB_AIRCRAFT), 1, 5);
  float multiplier =
      owner->consts.getReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                            kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * (level - 1));
  // The fraction is dropped: a basic range of 3 with a multiplier of 1.5 gives a radius of 4.
  int radius = static_cast<int>(multiplier * static_cast<float>(owner->consts.getInt(basicRangeSlot)));
  for (const sMapPos& coast : map.getZoneCoastHexes(fleet.seaNodeId))
    for (int c = std::max(0, coast.column - radius); c <= std::min(map.getWidth() - 1, coast.column + radius);
         ++c)
      for (int r = std::max(0, coast.row - radius); r <= std::min(map.getHeight() - 1, coast.row + radius);
           ++r) {
        sHex* h = map.getHex(c, r);
        if (h->isLand() && hexDistance(coast.column, coast.row, c, r) <= radius) fn(*h);
      }
}

void clearForMarking(bool mark) {
  cModel* game = gModel();
  // Old target highlights must go before marking, or the callbacks would take those hexes as
  // already counted. Without marking the map is left as it is.
  if (mark && game && game->map) game->map->clearHighlights(~static_cast<uint32_t>(HL_SELECTED), true);
}

}  // namespace

int cFleet::markAttackTargets(bool mark) {
  clearForMarking(mark);
  int count = 0;
  forHexesInReach(*this, kSlot_RangesBasicValue_CarriersToLandAttack, [&](sHex& h) {
    if (h.highlight & HL_FLEET_TARGET) return;
    // Air strikes need a unit spotted at level 3 to 6, while shore bombardment accepts any level
    // but 0.
    if (!h.unit || h.unit->spottedLevel < 3 || h.unit->spottedLevel > 6) return;
    if (!countriesAtWar(h.unit->ownerId, ownerId)) return;
    if (mark) h.setHighlight(HL_FLEET_TARGET, 0);
    ++count;
  });
  cModel* game = gModel();
  if (game && game->map) {
    if (const sWezelGrafuMorz* n = getSeaNode()) {
      // The fleet's own zone goes in first, which lets it be taken out again from the front below.
      // With own zone 4 empty of spotted enemies and neighbour 7 holding some, the list goes from
      // 4, 7 to just 7.
      std::vector<int> zones{n->id};
      for (const sSeaLink& l : n->links) {
        const sWezelGrafuMorz* p = game->seaGraph.getNode(l.neighbourId);
        if (p && p->countSpottedEnemyShips() > 0) zones.push_back(p->id);
      }
      // The fleet's own zone counts only with enemy ships spotted there.
      if (n->countSpottedEnemyShips() == 0) zones.erase(zones.begin());
      for (int z : zones) {
        // A zone counts as one target, however many hexes or enemy ships it has.
        ++count;
        if (mark) game->map->markSeaZoneHexes(z, HL_SEA_ZONE, false);
      }
    }
  }
  return count;
}

int cFleet::markShoreBombardmentTargets(bool mark) {
  clearForMarking(mark);
  int count = 0;
  forHexesInReach(*this, kSlot_RangesBasicValue_ShoreBombardment, [&](sHex& h) {
    if (h.highlight & HL_FLEET_TARGET) return;
    if (!h.unit || h.unit->spottedLevel == 0 || !countriesAtWar(h.unit->ownerId, ownerId)) return;
    if (mark) h.setHighlight(HL_FLEET_TARGET, 0);
    ++count;
  });
  return count;
}

bool cFleet::bombardShore(sHex* hex, sCombatResult* result, bool allShips) {
  playSoundEffect(kSoundShoreBombardment);
  auto* unit = hex && hex->unit && hex->unit->category == UC_LAND ? dynamic_cast<cJednostkaLadowa*>(hex->unit)
                                                                  : nullptr;
  // A unit that still bears the effect of an earlier bombardment can't be bombarded again. Nor can
  // an empty hex, a unit that isn't a land unit, or one of a country not at war with the owner.
  if (!unit || unit->shoreBombardmentEffect != 0.0f || !countriesAtWar(unit->ownerId, ownerId)) return false;
  unit->sufferShoreBombardment(this, result, allShips);
  // The whole fleet has now used its bombardment, whatever allShips says.
  for (cJednostkaMorska* s : ships) s->shoreBombardmentDone = true;
  return true;
}

int cFleet::markReconHexes(bool mark) {
  clearForMarking(mark);
  int count = 0;
  // Scouting needs no unit on the hex, so every land hex in reach qualifies.
  forHexesInReach(*this, kSlot_RangesBasicValue_CarriersToLandAttack, [&](sHex& h) {
    if (h.highlight & HL_RECON) return;
    if (mark) h.setHighlight(HL_RECON, 0);
    ++count;
  });
  cModel* game = gModel();
  if (game && game->map) {
    if (const sWezelGrafuMorz* n = getSeaNode()) {
      if (mark) game->map->markSeaZoneHexes(n->id, HL_SEA_ZONE, false);
      for (const sSeaLink& l : n->links) {
        ++count;
        if (mark) game->map->markSeaZoneHexes(l.neighbourId, HL_SEA_ZONE, false);
      }
    }
  }
  return count;
}

sLoadResult readFleetsText(std::string_view bytes, std::wstring_view fileName, int nodeCount,
                           int countryCount, std::vector<std::unique_ptr<cFleet>>& fleets,
                           std::vector<std::wstring>* warnings) {
  const std::span<const FleetCol> columns = fleetColumns();
  // The fleets are gathered here and handed over only at the end, so a failed load leaves the
  // caller's list as it was.
  std::vector<std::unique_ptr<cFleet>> read;
  cCsvRows rows(bytes, false, {static_cast<size_t>(limits::kMostFleets), L"fleets"});
  for (const sCsvRow& row : rows) {
    auto fail = [&](const std::wstring& text) {
      return sLoadResult::malformed(
          wformat(L"ERROR: %s line %i: %s", std::wstring(fileName), row.line, text));
    };
    // A short row costs only that fleet and a warning, whereas a bad value further down refuses
    // the whole file.
    if (row.fields.size() < requiredColumns(columns)) {
      std::wstring text = wformat(L"WARNING: %s line %i: %i values where %i are needed; the row is skipped",
                                  std::wstring(fileName), row.line, static_cast<int>(row.fields.size()),
                                  static_cast<int>(requiredColumns(columns)));
      logLine(L"%s", text);
      if (warnings) warnings->push_back(text);
      continue;
    }
    auto fleet = std::make_unique<cFleet>();
    if (sLoadResult r = readCsvRow(columns, row.fields, *fleet, fileName, row.line); !r) return r;
    // Node IDs run from 1 to nodeCount: with 120 nodes, 0 and 121 are refused. A negative
    // nodeCount turns the check off, as a countryCount of 0 or less does for the owner below.
    if (nodeCount >= 0 && (fleet->seaNodeId < 1 || fleet->seaNodeId > nodeCount))
      return fail(wformat(L"sea node %i does not exist", fleet->seaNodeId));
    if (fleet->formation != FF_REGULAR && fleet->formation != FF_RAIDERS)
      return fail(wformat(L"unknown formation %i", fleet->formation));
    if (countryCount > 0 && (fleet->ownerId < 1 || fleet->ownerId > countryCount))
      return fail(
          wformat(L"fleet %i belongs to country %i, which does not exist", fleet->id, fleet->ownerId));
    logLine(L"Added fleet %s (ID=%i CountryID=%i Location=%i)", fleet->name, fleet->id, fleet->ownerId,
            fleet->seaNodeId);
    read.push_back(std::move(fleet));
  }
  // Whether the table itself was refused, as for holding too many rows, is asked after the loop
  // and must come before the list is replaced.
  if (sLoadResult r = rows.refusal(fileName); !r) return r;
  fleets = std::move(read);
  return sLoadResult::success();
}

std::string fleetsText(const std::vector<std::unique_ptr<cFleet>>& fleets) {
  const std::span<const FleetCol> columns = fleetColumns();
  // A title line comes before the column headers; both start the text even when there are no
  // fleets.
  std::string out = toCp1252(L"#Fleets\r\n" + csvHeaderLine(columns));
  for (const auto& f : fleets) appendCsvRowLine(out, columns, *f);
  return out;
}

// The convoy losses the whole fleet inflicts: one roll per ship.
int cFleet::rollDamage() const {
  int sum = 0;
  // The sum isn't limited here; attackConvoy cuts it to the points the convoy has left. Rolls of
  // 2, 0 and 3 give 5, of which a convoy with 4 points left loses 4.
  for (const cJednostkaMorska* s : ships) sum += s->rollDamage();
  return sum;
}

}  // namespace vh
