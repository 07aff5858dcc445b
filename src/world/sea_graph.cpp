/*
 * Keeps the graph of sea zones and ports: its loading and saving, the ships a viewing country sees
 * at each node, and the route searches over its links. loadSeaGraph reads nodes before edges,
 * since edges are checked against the nodes, then marks the map and checks ports and water against
 * it. fleetsAt groups the model's fleets by node, and the sighting passes turn them into ship
 * counts and marker ships for the graph's viewingCountryId, which the passes share. A strait link
 * is open to a country only while the country or an ally holds its hex.
 */
#include "world/sea_graph.h"

#include <algorithm>
#include <climits>
#include <deque>
#include <unordered_map>

#include "base/csv_rows.h"
#include "base/fatal.h"
#include "base/format.h"
#include "base/game_limits.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/record_table.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/combat_result.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

// Read by chooseMarkerShips: while true, a port's marker is picked from the viewing country's own
// ships and allied ships are passed over; sea zones are not affected.
bool portMarkersOwnShipsOnly = true;

namespace {

// A node's convoy passages in its row: "owner:departure:arrival" entries separated by spaces
// (an empty list is written "-"). Entries that are not three numbers are passed over.
std::wstring passagesText(const std::vector<sConvoyPassage>& list) {
  std::wstring out;
  for (const sConvoyPassage& p : list) {
    if (!out.empty()) out += L' ';
    out += wformat(L"%i:%i:%i", p.ownerId, p.departureNodeId, p.arrivalNodeId);
  }
  return out;
}

// Each entry is cut at its first two colons and the third piece takes all that is left: "3:12:40"
// gives owner 3, departure 12, arrival 40, while "3:12" has no second colon and is dropped without
// a message.
std::vector<sConvoyPassage> passagesFrom(std::wstring_view text) {
  std::vector<sConvoyPassage> out;
  for (const std::wstring& entry : listFieldItems(text)) {
    int v[3] = {};
    size_t at = 0;
    bool ok = true;
    for (int k = 0; k < 3 && ok; ++k) {
      size_t end = k < 2 ? entry.find(L':', at) : entry.size();
      ok = end != std::wstring::npos &&
           parseIntField(std::wstring_view(entry).substr(at, end - at), v[k]) == eNumberError::None;
      at = end + 1;
    }
    if (ok) out.push_back({v[0], v[1], v[2]});
  }
  return out;
}

// The passages and, from them, the owners whose convoys passed.
void setPassages(std::vector<sConvoyPassage>& passages, std::set<int>& owners, std::wstring_view text) {
  // The owners are not saved on their own; they are rebuilt here so that list and set agree.
  // Passages of owners 3, 3 and 5 give the set {3, 5}.
  passages = passagesFrom(text);
  owners.clear();
  for (const sConvoyPassage& p : passages) owners.insert(p.ownerId);
}

// The largest size a port event may give a port.
constexpr int kLargestEventPortSize = 10;

using NodeCol = sCsvColumn<sWezelGrafuMorz>;
using N = sWezelGrafuMorz;

// A count of seen ships no sum of a node's counts can overflow with.
constexpr int kMostShipsSeen = 1000000;

// One group's seen ships by type (40..45), "n n n n n n"; an entry that is no number counts 0.
template <int Group>
NodeCol seenShipsColumn(const wchar_t* name) {
  return NodeCol::custom(
             name, eCsvType::Text,
             [](N& n, const sCsvValue& v) {
               // Tells recountSeenShips and recountAllVisibility that this node's view came from a
               // save, so they leave its counts and markers alone.
               n.viewHeld = true;
               auto& counts = n.shipCounts[Group];
               counts.fill(0);
               const std::vector<std::wstring> items = listFieldItems(v.text);
               for (size_t i = 0; i < items.size() && i < counts.size(); ++i) {
                 int count = 0;
                 if (parseIntField(items[i], count) == eNumberError::None)
                   counts[i] = std::clamp(count, -kMostShipsSeen, kMostShipsSeen);
               }
             },
             [](const N& n, const sNoWriteContext&) {
               sCsvValue v;
               for (int count : n.shipCounts[Group]) {
                 if (!v.text.empty()) v.text += L' ';
                 v.text += std::to_wstring(count);
               }
               return v;
             })
      .leftOutAllowed();
}

// A marker ship by its ID, -1 for none.
template <cUnit* N::*Shown, int N::*Held>
NodeCol shownShipColumn(const wchar_t* name) {
  // Only the ID is kept on reading; takeHeldMarkerShips later looks for that ship in the node's
  // fleets and sets the pointer. Writing takes the ID from the pointer, not from the held value.
  return NodeCol::custom(
             name, eCsvType::Int, [](N& n, const sCsvValue& v) { n.*Held = static_cast<int>(v.integer); },
             [](const N& n, const sNoWriteContext&) {
               sCsvValue v;
               v.integer = n.*Shown ? (n.*Shown)->id : -1;
               return v;
             })
      .clamped(-1, INT_MAX)
      .leftOutAllowed();
}

// sea_nodes.csv, one line a column.
const NodeCol kNodeColumns[] = {
    NodeCol::member<&N::id>(L"ID"),
    NodeCol::member<&N::name>(L"Name (seas only)").cutTo(127),
    NodeCol::member<&N::sizeMax>(L"Size max (0-sea / 1 to 9-port)"),
    NodeCol::member<&N::sizeCurrent>(L"Size current"),
    NodeCol::member<&N::mainColumn>(L"Hex X (city hex X for ports)"),
    NodeCol::member<&N::mainRow>(L"Hex Y (city hex Y for ports)"),
    NodeCol::member<&N::ownUnitColumn>(L"Player unit hex X"),
    NodeCol::member<&N::ownUnitRow>(L"Player unit hex Y"),
    NodeCol::member<&N::enemyUnitColumn>(L"Enemy unit hex X"),
    NodeCol::member<&N::enemyUnitRow>(L"Enemy unit hex Y"),
    // Added later, for saves: the convoys that passed this turn and last turn, which the
    // computer plans its patrols by. A scenario's file and older saves leave them out.
    NodeCol::custom(
        L"Convoys this turn", eCsvType::Text,
        [](N& n, const sCsvValue& v) { setPassages(n.passagesThisTurn, n.convoyOwnersThisTurn, v.text); },
        [](const N& n, const sNoWriteContext&) {
          sCsvValue v;
          v.text = passagesText(n.passagesThisTurn);
          return v;
        })
        .leftOutAllowed(),
    NodeCol::custom(
        L"Convoys last turn", eCsvType::Text,
        [](N& n, const sCsvValue& v) { setPassages(n.passagesLastTurn, n.convoyOwnersLastTurn, v.text); },
        [](const N& n, const sNoWriteContext&) {
          sCsvValue v;
          v.text = passagesText(n.passagesLastTurn);
          return v;
        })
        .leftOutAllowed(),
    // Added later, for saves: "Size current" reads back lowered to size max, but a port event
    // may have raised the port above it.
    NodeCol::custom(
        L"Size current held", eCsvType::Int,
        [](N& n, const sCsvValue& v) { n.sizeCurrentHeld = static_cast<int>(v.integer); },
        [](const N& n, const sNoWriteContext&) {
          // The size is written twice: readNodes lowers "Size current" to the maximum and uses
          // this copy only where it is above the maximum.
          sCsvValue v;
          v.integer = n.sizeCurrent;
          return v;
        })
        .leftOutAllowed(),
    // Added later, for saves: the view the node last showed. The next sighting roll there and
    // the computer's search for targets read the counts, and a marker ship that sinks is drawn
    // anew, so a reload must find both as they were. Scenarios and older saves leave them out.
    seenShipsColumn<SG_OWN>(L"Own ships seen"),
    seenShipsColumn<SG_ALLIED>(L"Allied ships seen"),
    seenShipsColumn<SG_ENEMY>(L"Enemy ships seen"),
    shownShipColumn<&N::shownOwnShip, &N::heldOwnShipId>(L"Shown own ship"),
    shownShipColumn<&N::shownEnemyShip, &N::heldEnemyShipId>(L"Shown enemy ship"),
};
std::span<const NodeCol> nodeColumns() { return kNodeColumns; }

struct sEdgeRow {
  int from = 0, to = 0, column = -1, row = -1;
};

using EdgeCol = sCsvColumn<sEdgeRow>;
// sea_edges.csv (read only: the edges never change in a game).
const EdgeCol kEdgeColumns[] = {
    EdgeCol::member<&sEdgeRow::from>(L"From node ID"),
    EdgeCol::member<&sEdgeRow::to>(L"To node ID"),
    EdgeCol::member<&sEdgeRow::column>(L"Strait hex X"),
    EdgeCol::member<&sEdgeRow::row>(L"Strait hex Y"),
};
std::span<const EdgeCol> edgeColumns() { return kEdgeColumns; }

// The controller is the country, or a country it counts as allied. Nobody (0) is no friend.
bool friendlyController(int controller, int countryId) {
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

int controllerAt(int column, int row) {
  cModel* game = gModel();
  if (!game || !game->map || game->map->hexCount() == 0) return 0;
  return game->map->getHex(column, row)->controllerId;
}

// The counts are indexed by type - UT_FIRST_SHIP, so the passes test each type with this first; a
// type outside the range ends the program in unknownShipType.
bool isShipType(int type) { return type >= UT_FIRST_SHIP && type <= UT_LAST_SHIP; }

[[noreturn]] void unknownShipType(int type, int nodeId) {
  fatalExit(1, wformat(L"ERROR: Unknown naval unit type (%i) while calculating ships for node id=%i", type,
                       nodeId));
}

// Whether a fighter's attack range reaches a water hex of the zone.
bool seaZoneInRange(const cJednostkaLotnicza& unit, int zoneId) {
  cModel* game = gModel();
  if (!game || !game->map || !unit.isOnMap()) return false;
  const cMap& map = *game->map;
  int range = unit.getAttackRange();
  // The box around the unit is cut to the map and only narrows the scan; hexDistance decides. A
  // unit at column 3 with range 5 looks at columns 0 to 8, as far as the map goes.
  for (int c = std::max(0, unit.col - range); c <= std::min(map.getWidth() - 1, unit.col + range); ++c)
    for (int r = std::max(0, unit.row - range); r <= std::min(map.getHeight() - 1, unit.row + range); ++r) {
      const sHex* h = map.getHex(c, r);
      if (h->isWater() && h->seaZoneId == zoneId && hexDistance(unit.col, unit.row, c, r) <= range)
        return true;
    }
  return false;
}

// Whose ships a fleet's are in the viewing country's view of a node: SG_OWN, SG_ALLIED or
// SG_ENEMY; -1 for a fleet the view leaves out (neither allied nor at war).
int sightingGroup(const cFleet& f, int viewer) {
  // Own comes first, then allied, then at war, so an allied owner is not counted as an enemy. A
  // viewer of 0 or less has no allies here.
  if (f.ownerId == viewer) return SG_OWN;
  const cCountry* owner = countryById(f.ownerId);
  if (owner && viewer > 0 && owner->isAlliedWith(viewer)) return SG_ALLIED;
  if (countriesAtWar(f.ownerId, viewer)) return SG_ENEMY;
  return -1;
}

// A node with no fleet whose view a pass would leave as it is: nothing shown, no own or allied
// ship counted, and no enemy one unless the pass keeps them. A pass over every node passes it by.
bool viewIsEmpty(const sWezelGrafuMorz& node, bool keepEnemy) {
  auto none = [](const std::array<int, kShipTypes>& counts) {
    return std::all_of(counts.begin(), counts.end(), [](int v) { return v == 0; });
  };
  // The pass must have nothing to clear: enemy counts are no work for a pass that keeps them, so
  // they do not stop the skip.
  return !node.shownOwnShip && !node.shownEnemyShip && none(node.shipCounts[SG_OWN]) &&
         none(node.shipCounts[SG_ALLIED]) && (keepEnemy || none(node.shipCounts[SG_ENEMY]));
}

}  // namespace

// ---- Nodes

int sWezelGrafuMorz::countOwnShips() const {
  int n = 0;
  for (int v : shipCounts[SG_OWN]) n += v;
  return n;
}

int sWezelGrafuMorz::countSpottedEnemyShips() const {
  int n = 0;
  for (int v : shipCounts[SG_ENEMY]) n += v;
  return n;
}

// Both markers are dropped in either case, so the caller has to choose them again. keepEnemy is
// for a rolling pass, which adds newly seen ships to the enemy counts it finds.
void sWezelGrafuMorz::resetShipCounts(bool keepEnemy) {
  shownOwnShip = nullptr;
  shownEnemyShip = nullptr;
  shipCounts[SG_OWN].fill(0);
  shipCounts[SG_ALLIED].fill(0);
  if (!keepEnemy) shipCounts[SG_ENEMY].fill(0);
}

bool sWezelGrafuMorz::hadEnemyConvoysLastTurn(int countryId) const {
  for (int owner : convoyOwnersLastTurn)
    if (countriesAtWar(owner, countryId)) return true;
  return false;
}

// The set answers whose convoys passed, the list which way; both must grow together, since a save
// stores the list alone and rebuilds the set from it.
void sWezelGrafuMorz::recordConvoyPassage(const sConvoyPassage& passage) {
  convoyOwnersThisTurn.insert(passage.ownerId);
  passagesThisTurn.push_back(passage);
}

void sWezelGrafuMorz::startNewTurn() {
  convoyOwnersLastTurn = std::move(convoyOwnersThisTurn);
  passagesLastTurn = std::move(passagesThisTurn);
  convoyOwnersThisTurn.clear();
  passagesThisTurn.clear();
}

// With a country of 0 or less it runs once for each owner present. Otherwise the most skilled
// commander among the country's ships here becomes the fleet commander of its ships that have
// none; on equal skill the first found stays.
void sWezelGrafuMorz::assignBestCommander(int countryId) {
  cModel* game = gModel();
  if (!game) return;
  const std::vector<cFleet*>& fleets = game->seaGraph.fleetsAt(id);
  if (countryId <= 0) {
    std::set<int> owners;
    for (cFleet* f : fleets) owners.insert(f->ownerId);
    // The test for owner > 0 ends the recursion: an owner of 0 would come back to this branch
    // without end.
    for (int owner : owners)
      if (owner > 0) assignBestCommander(owner);
    return;
  }
  cCommander* best = nullptr;
  for (cFleet* f : fleets) {
    if (f->ownerId != countryId) continue;
    for (cJednostkaMorska* s : f->ships)
      if (s->commander && (!best || s->commander->skill > best->skill)) best = s->commander;
  }
  for (cFleet* f : fleets) {
    if (f->ownerId != countryId) continue;
    // Ships with a commander of their own keep their fleetCommanderId untouched; the others get -1
    // when the country has no commander here.
    for (cJednostkaMorska* s : f->ships)
      if (!s->commander) s->fleetCommanderId = best ? best->id : -1;
  }
}

int sWezelGrafuMorz::distanceToFriendlyPort(int countryId) const {
  if (kind == SNK_PORT) return 0;
  cModel* game = gModel();
  return seaDistanceToFriendlyPort(id, countryId, game ? game->seaGraph.nodeCount() : 0);
}

// The viewing country is stored in the graph and stays changed after this call, so later passes
// and discountFleetShips use it too.
void sWezelGrafuMorz::updateVisibilityFor(int viewingCountryId, bool roll) {
  cModel* game = gModel();
  if (!game) return;
  game->seaGraph.viewingCountryId = viewingCountryId;
  updateNavalVisibility(roll);
}

void sWezelGrafuMorz::updateNavalVisibility(bool roll) {
  if (cModel* game = gModel()) updateNavalVisibility(roll, game->seaGraph.fleetsAt(id));
}

// Rebuilds the node's view for the viewing country. Without roll each enemy ship starts as seen
// and a failed draw hides it; with roll the earlier sightings stand and only ships not at level 5
// or 6 are drawn, a success adding one to the counts. Own and allied ships are seen without a
// draw.
void sWezelGrafuMorz::updateNavalVisibility(bool roll, const std::vector<cFleet*>& here) {
  cModel* game = gModel();
  if (!game) return;
  int viewer = game->seaGraph.viewingCountryId;
  logLine(L"Calculating naval units visibility for zone %s (ID=%i)", name, id);
  resetShipCounts(roll);
  // Kept from pass to pass: a node may hold every ship of the game, and a pass is made for every
  // fleet's move.
  thread_local std::vector<cJednostkaMorska*> own, enemy;
  // The two lists outlive the call, so they must be emptied before use, or ships of another node
  // would join this one's draw.
  own.clear();
  enemy.clear();
  for (cFleet* f : here) {
    if (f->ships.empty()) continue;  // an empty fleet adds nothing to the view
    const int group = sightingGroup(*f, viewer);
    if (group < 0) continue;
    for (cJednostkaMorska* s : f->ships) {
      if (!isShipType(s->type)) unknownShipType(s->type, id);
      if (group != SG_ENEMY) {
        own.push_back(s);
        s->spottedLevel = 6;
        ++shipCounts[group][s->type - UT_FIRST_SHIP];
      } else {
        enemy.push_back(s);
        // Counted as seen for now, so the enemy size bonus below is worked out from the full
        // number present; a rolling pass uses only those already spotted.
        if (!roll) {
          s->spottedLevel = 6;
          ++shipCounts[SG_ENEMY][s->type - UT_FIRST_SHIP];
        }
      }
    }
  }
  logLine(L" - Calculating detection chance");
  const cCountry* vc = countryById(viewer);
  const sGameConsts& k = vc ? vc->consts : game->consts;
  int chance = k.getInt(kSlot_DetectingEnemyFleets_BasicChanceInCurrentSeaZone);
  int n = 0;
  for (int g = SG_OWN; g <= SG_ALLIED; ++g)
    for (int v : shipCounts[g]) n += v;
  int ownMin = k.getInt(kSlot_DetectingEnemyFleets_OwnMinimumSizeBonus);
  int ownOver = k.getInt(kSlot_DetectingEnemyFleets_OwnOversizeBonus);
  // Whole steps only: with n = 17, a minimum of 5 and a step of 4, (17 - 5) / 4 gives 3 bonuses,
  // and n = 20 still gives 3. A step of 0 turns the bonus off and avoids a division by zero.
  if (n > ownMin && ownOver > 0)
    chance += (n - ownMin) / ownOver * k.getInt(kSlot_DetectingEnemyFleets_OwnBonusValue);
  int e = countSpottedEnemyShips();
  int enemyMin = k.getInt(kSlot_DetectingEnemyFleets_EnemyMinimumSizeBonus);
  int enemyOver = k.getInt(kSlot_DetectingEnemyFleets_EnemyOversizeBonus);
  if (e > enemyMin && enemyOver > 0)
    chance += (e - enemyMin) / enemyOver * k.getInt(kSlot_DetectingEnemyFleets_EnemyBonusValue);
  chance += (shipCounts[SG_OWN][0] + shipCounts[SG_ALLIED][0]) *
            k.getInt(kSlot_DetectingEnemyFleets_OwnCarrierBonus);
  bool fog = game->playByEmail ? game->pbemFogOfWar != 0 : settings().fogOfWar.load() != 0;
  if (!fog) chance = 100;
  chance = std::clamp(chance, 0, 100);
  logLine(L"Chance of spotting enemy unit = %i", chance);
  for (cJednostkaMorska* s : enemy) {
    // Already in the kept counts; counting it again would show one ship twice.
    if (roll && (s->spottedLevel == 5 || s->spottedLevel == 6)) continue;
    // A draw equal to the chance counts as seen: at a chance of 30 the draws 0 to 30 do. At 100,
    // as without fog, no ship stays hidden.
    bool seen = randomInt(0, 100) <= chance;
    if (roll) {
      if (seen) {
        s->spottedLevel = 6;
        ++shipCounts[SG_ENEMY][s->type - UT_FIRST_SHIP];
      }
    } else if (!seen) {
      s->spottedLevel = 0;
      --shipCounts[SG_ENEMY][s->type - UT_FIRST_SHIP];
    }
  }
  // Leaves only ships with a sighting level to pick a marker from, so an enemy at level 0 is not
  // shown. Own and allied ships were set to 6 above and all stay.
  auto dropUnseen = [](std::vector<cJednostkaMorska*>& list) {
    std::erase_if(list, [](const cJednostkaMorska* s) { return s->spottedLevel == 0; });
  };
  dropUnseen(own);
  dropUnseen(enemy);
  // At a port the enemy marker stays null, as resetShipCounts left it; enemy ships there show in
  // the counts alone.
  if (kind == SNK_SEA_ZONE && !enemy.empty())
    shownEnemyShip = enemy[static_cast<size_t>(randomInt(0, static_cast<int>(enemy.size()) - 1))];
  if (!own.empty()) shownOwnShip = own[static_cast<size_t>(randomInt(0, static_cast<int>(own.size()) - 1))];
}

void sWezelGrafuMorz::recountSeenShips() {
  if (cModel* game = gModel()) recountSeenShips(game->seaGraph.fleetsAt(id));
}

// Rebuilds the counts from the sighting levels the ships already carry, with no detection draw, so
// no enemy ship is newly found or lost. A view taken from a save is left alone. The marker ships
// are picked at random again.
void sWezelGrafuMorz::recountSeenShips(const std::vector<cFleet*>& here) {
  cModel* game = gModel();
  if (!game || viewHeld) return;
  const int viewer = game->seaGraph.viewingCountryId;
  resetShipCounts(false);
  for (cFleet* f : here) {
    if (f->ships.empty()) continue;  // an empty fleet adds nothing to the view
    const int group = sightingGroup(*f, viewer);
    if (group < 0) continue;
    for (cJednostkaMorska* s : f->ships) {
      if (!isShipType(s->type)) unknownShipType(s->type, id);
      if (group != SG_ENEMY) s->spottedLevel = 6;
      if (s->spottedLevel != 0) ++shipCounts[group][s->type - UT_FIRST_SHIP];
    }
  }
  chooseMarkerShips(true, true, here);
}

void sWezelGrafuMorz::chooseMarkerShips(bool pickOwn, bool pickEnemy) {
  if (cModel* game = gModel()) chooseMarkerShips(pickOwn, pickEnemy, game->seaGraph.fleetsAt(id));
}

// Each flag redraws one marker and leaves the other as it was. Allied ships compete with own ones
// for the friendly marker, except at a port while portMarkersOwnShipsOnly holds. The counts are
// not touched.
void sWezelGrafuMorz::chooseMarkerShips(bool pickOwn, bool pickEnemy, const std::vector<cFleet*>& here) {
  cModel* game = gModel();
  if (!game) return;
  int viewer = game->seaGraph.viewingCountryId;
  // Kept from pass to pass: a node may hold every ship of the game, and a pass is made for every
  // fleet's move.
  thread_local std::vector<cJednostkaMorska*> own, enemy;
  own.clear();
  enemy.clear();
  for (cFleet* f : here) {
    if (f->ships.empty()) continue;
    const cCountry* owner = countryById(f->ownerId);
    bool isOwn = f->ownerId == viewer;
    bool allied = !isOwn && owner && viewer > 0 && owner->isAlliedWith(viewer);
    bool hostile = !isOwn && !allied && countriesAtWar(f->ownerId, viewer);
    if (!isOwn && !allied && !hostile) continue;
    if (kind == SNK_PORT && portMarkersOwnShipsOnly && !isOwn) continue;
    for (cJednostkaMorska* s : f->ships) (hostile ? enemy : own).push_back(s);
  }
  auto pick = [](std::vector<cJednostkaMorska*>& list) -> cUnit* {
    std::erase_if(list, [](const cJednostkaMorska* s) { return s->spottedLevel == 0; });
    if (list.empty()) return nullptr;
    return list[static_cast<size_t>(randomInt(0, static_cast<int>(list.size()) - 1))];
  };
  if (pickEnemy) {
    shownEnemyShip = nullptr;
    if (kind == SNK_SEA_ZONE) shownEnemyShip = pick(enemy);
  }
  if (pickOwn) shownOwnShip = pick(own);
}

// Takes a fleet's ships out of the own counts without a new sighting pass, so the enemy view stays
// as it is. Fleets of other countries change nothing.
void sWezelGrafuMorz::discountFleetShips(const cFleet& fleet) {
  cModel* game = gModel();
  if (!game || fleet.ownerId != game->seaGraph.viewingCountryId) return;
  for (const cJednostkaMorska* s : fleet.ships) {
    if (!isShipType(s->type)) unknownShipType(s->type, id);
    --shipCounts[SG_OWN][s->type - UT_FIRST_SHIP];
  }
  chooseMarkerShips(true, false);
}

// Compares carriers by hit points and land fighters by strength plus level on one scale. Carriers
// are considered first and only a greater power replaces the best, so a carrier with 9 stays ahead
// of a fighter with strength 7.6 and level 2, whose power is 7 + 2 = 9.
cUnit* sWezelGrafuMorz::findInterceptor(int attackerCountryId) const {
  cModel* game = gModel();
  if (!game) return nullptr;
  logLine(L"Searching for interceptor while attacking sea node: %s)",
          name);  // the lone ')' is kept as logged
  cUnit* best = nullptr;
  int bestPower = INT_MIN;
  auto consider = [&](cUnit* u, int power) {
    logLine(L"Possible interceptor: %s, power: %i", u->name, power);
    if (!best || power > bestPower) {
      best = u;
      bestPower = power;
      logLine(L"Interceptor above is best so far!");
    }
  };
  for (cFleet* f : pointers(game->fleets)) {
    if (f->seaNodeId != id || !countriesAtWar(f->ownerId, attackerCountryId)) continue;
    for (cJednostkaMorska* s : f->ships) {
      if (s->type != UT_AIRCRAFT_CARRIER) continue;
      const cCountry* c = s->getCountry();
      int minimum = c ? c->consts.getInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack) : 0;
      if (s->hp >= minimum) consider(s, s->hp);
    }
  }
  logLine(L"Searching for interceptor from land based airunit");
  for (cJednostkaLotnicza* u : pointers(game->airUnits)) {
    if (u->type != UT_FIGHTER || !countriesAtWar(u->ownerId, attackerCountryId)) continue;
    if (!seaZoneInRange(*u, id)) continue;
    const cCountry* c = u->getCountry();
    // Integer halving: a maximum of 15 gives 7, and a fighter needs more than that, so 7.0 fails
    // and 7.5 passes.
    int half = c ? c->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20) / 2 : 0;
    if (u->getStrength() <= static_cast<float>(half)) continue;
    // The supply level's column shift joins the power once units carry their supply level.
    consider(u, static_cast<int>(u->getStrength()) + u->level);
  }
  logLine(best ? L"Searching for interceptor finished"
               : L"Searching for interceptor finished, no interceptor found");
  return best;
}

// ---- The graph

sWezelGrafuMorz* cSeaGraph::getNode(int id) {
  // IDs start at 1 and equal the position in the list plus one, so the lookup is an index and not
  // a search. readNodes and addNode keep this rule; ID 0 and others out of range give null.
  return id >= 1 && id <= nodeCount() ? nodes[static_cast<size_t>(id - 1)].get() : nullptr;
}

const sWezelGrafuMorz* cSeaGraph::getNode(int id) const {
  return id >= 1 && id <= nodeCount() ? nodes[static_cast<size_t>(id - 1)].get() : nullptr;
}

// The copy's ID is overwritten with its place in the list. The nodes are held by pointer, so the
// returned reference stays good when the list grows.
sWezelGrafuMorz& cSeaGraph::addNode(const sWezelGrafuMorz& node) {
  nodes.push_back(std::make_unique<sWezelGrafuMorz>(node));
  nodes.back()->id = nodeCount();
  return *nodes.back();
}

int cSeaGraph::findNodeAtHex(int column, int row) const {
  for (const auto& n : nodes)
    if (n->mainColumn == column && n->mainRow == row) return n->id;
  return -1;
}

// The first sea zone in link order; -1 for an unknown node or one linked to no sea zone, which
// checkPortsReachTheSea relies on.
int cSeaGraph::adjacentSeaZone(int nodeId) const {
  const sWezelGrafuMorz* n = getNode(nodeId);
  if (!n) return -1;
  for (const auto& link : n->links) {
    const sWezelGrafuMorz* m = getNode(link.neighbourId);
    if (m && m->kind == SNK_SEA_ZONE) return m->id;
  }
  return -1;
}

// Open water is open to everybody. A strait needs a loaded map and a holder that is the country or
// its ally, so a strait held by nobody is closed.
bool cSeaGraph::isLinkOpen(const sSeaLink& link, int countryId) const {
  if (link.straitColumn == -1) return true;
  cModel* game = gModel();
  if (!game || !game->map || !game->map->isInside(link.straitColumn, link.straitRow)) return false;
  return friendlyController(game->map->getHex(link.straitColumn, link.straitRow)->controllerId, countryId);
}

bool cSeaGraph::isPassageOpen(int fromId, int toId, int countryId) const {
  const sWezelGrafuMorz* n = getNode(fromId);
  if (!n) return false;
  for (const auto& link : n->links)
    if (link.neighbourId == toId) return isLinkOpen(link, countryId);
  return false;
}

void cSeaGraph::startNewTurn() {
  for (auto& n : nodes) n->startNewTurn();
}

void cSeaGraph::updateAllVisibility(int viewingCountry, bool roll) {
  viewingCountryId = viewingCountry;
  for (auto& n : nodes) {
    const std::vector<cFleet*>& here = fleetsAt(n->id);
    // A node without fleets may still show ships from an earlier pass, so it is skipped only when
    // nothing is left to clear.
    if (here.empty() && viewIsEmpty(*n, roll)) continue;
    n->updateNavalVisibility(roll, here);
  }
}

void cSeaGraph::recountAllVisibility(int viewingCountry) {
  viewingCountryId = viewingCountry;
  for (auto& n : nodes) {
    const std::vector<cFleet*>& here = fleetsAt(n->id);
    // A node whose save held its view keeps it; an empty one that shows nothing stays so.
    if (n->viewHeld || (here.empty() && viewIsEmpty(*n, false))) continue;
    n->recountSeenShips(here);
  }
}

// Grouping the fleets once spares a walk over all of them for each node. The index is made again
// when the change counter, the list's address or its length differs, so a fleet's move to another
// node must change the counter. The returned list belongs to the index: do not hold it across a
// change of fleets.
const std::vector<cFleet*>& cSeaGraph::fleetsAt(int nodeId) const {
  static const std::vector<cFleet*> kNone;
  const cModel* game = gModel();
  if (!game) return kNone;
  sFleetIndex& index = fleetIndex_;
  const uint64_t changes = fleetPlaceChanges();
  if (!index.made || index.changes != changes || index.list != game->fleets.data() ||
      index.count != game->fleets.size()) {
    index.at.clear();
    for (const auto& f : game->fleets) index.at[f->seaNodeId].push_back(f.get());
    index.changes = changes;
    index.list = game->fleets.data();
    index.count = game->fleets.size();
    index.made = true;
  }
  const auto it = index.at.find(nodeId);
  return it == index.at.end() ? kNone : it->second;
}

// The second half of loading the marker columns: the IDs held by each node become pointers. A ship
// is looked for only in the given fleets at that same node, so one that is not there leaves the
// marker null.
void cSeaGraph::takeHeldMarkerShips(const std::vector<std::unique_ptr<cFleet>>& fleets) {
  // The fleets at each node in list order, gathered once rather than searched for every node.
  std::unordered_map<int, std::vector<const cFleet*>> fleetsAt;
  for (const auto& f : fleets) fleetsAt[f->seaNodeId].push_back(f.get());
  for (auto& n : nodes) {
    n->shownOwnShip = nullptr;
    n->shownEnemyShip = nullptr;
    const auto at = fleetsAt.find(n->id);
    if (at == fleetsAt.end()) continue;
    for (const cFleet* f : at->second) {
      for (cJednostkaMorska* s : f->ships) {
        if (s->id == n->heldOwnShipId) n->shownOwnShip = s;
        if (s->id == n->heldEnemyShipId) n->shownEnemyShip = s;
      }
    }
  }
}

// A breadth-first search that takes every node once. Of equally short routes the stored
// search keeps the predecessor whose queue entry came last; taking a node again at the same
// distance moves it behind the others, so each level is walked in order of the last time its
// nodes were reached and the last parent to reach a node stays its predecessor.
bool cSeaGraph::findPath(int fromId, int toId, int countryId, bool friendlyPortsOnly, std::vector<int>& out) {
  out.clear();
  lastVisits_ = 0;
  sWezelGrafuMorz* from = getNode(fromId);
  sWezelGrafuMorz* to = getNode(toId);
  if (!from || !to) return false;
  logLine(L"SCIEZKA: Wyznaczanie sciezki miedzy %s a %s", from->name, to->name);
  // By node ID: the search's distances (-1 not reached) and predecessors, beside the graph so
  // that a search costs the nodes it reaches and not a pass over every node's record.
  std::vector<int> distance(nodes.size() + 1, -1), predecessor(nodes.size() + 1, -1);
  auto at = [](std::vector<int>& v, int id) -> int& { return v[static_cast<size_t>(id)]; };
  at(distance, fromId) = 0;
  // 0 is no node's ID, so the start has no predecessor that could be taken for a node.
  at(predecessor, fromId) = 0;
  // Sea zones are open to all; a port is entered only when friendly, or, with friendlyPortsOnly
  // off, when its holder is not at war with the country. The start is not tested.
  auto enterable = [&](const sWezelGrafuMorz& p) {
    if (p.kind == SNK_SEA_ZONE) return true;
    if (p.kind != SNK_PORT) return false;
    int controller = controllerAt(p.mainColumn, p.mainRow);
    // A port nobody holds is at war with nobody.
    return friendlyPortsOnly ? friendlyController(controller, countryId)
                             : !countriesAtWar(countryId, controller);
  };
  std::vector<int> level{fromId};
  std::vector<long> lastReached(nodes.size() + 1, 0);
  long stamp = 0;
  // The trace logged is the last walked node's, " name ( | link+ | link)", each node's starting
  // it anew: the links of the node being walked are noted, and the text is spelt once at the end.
  const sWezelGrafuMorz* traced = nullptr;
  std::vector<std::pair<const sWezelGrafuMorz*, bool>> tracedLinks;  // a link and its "+"
  // The level that reaches the target is still walked to its end, because a later node of it may
  // replace the target's predecessor.
  while (!level.empty() && at(distance, toId) == -1) {
    std::vector<int> next;
    for (int mId : level) {
      sWezelGrafuMorz& m = *getNode(mId);
      ++lastVisits_;
      traced = &m;
      tracedLinks.clear();
      for (const sSeaLink& link : m.links) {
        if (!isLinkOpen(link, countryId)) continue;
        sWezelGrafuMorz* p = getNode(link.neighbourId);
        if (!p) continue;
        tracedLinks.emplace_back(p, false);
        int& pDistance = at(distance, p->id);
        // Nodes of this level or an earlier one are settled; one already given the next level's
        // distance is taken again. If 1 links to 2 and 3 and both link to 4, node 3 is walked
        // last, overwrites 2 as the predecessor of 4, and the route is 1, 3, 4.
        if (pDistance != -1 && pDistance <= at(distance, m.id)) continue;
        if (!enterable(*p)) continue;
        tracedLinks.back().second = true;
        if (pDistance == -1) next.push_back(p->id);
        pDistance = at(distance, m.id) + 1;
        at(predecessor, p->id) = m.id;
        lastReached[static_cast<size_t>(p->id)] = ++stamp;
      }
    }
    // The order of the next level follows the last reach: if 5 is reached, then 6, then 5 again, 6
    // is walked before 5.
    std::sort(next.begin(), next.end(), [&](int a, int b) {
      return lastReached[static_cast<size_t>(a)] < lastReached[static_cast<size_t>(b)];
    });
    level = std::move(next);
  }
  std::wstring trace;
  if (traced) {
    trace = L" " + traced->name + L" (";
    for (const auto& [p, entered] : tracedLinks) {
      trace += L" | ";
      trace += p->name;
      if (entered) trace += L"+";
    }
    trace += L")";
  }
  logLine(L"%s", trace);
  if (at(distance, toId) == -1) return false;
  // Walks back from the target and puts each node in front, so the route reads from start to
  // target with both ends included. When both are the same node, the search loop does not run and
  // the route is that one node.
  for (int n = toId;; n = at(predecessor, n)) {
    out.insert(out.begin(), n);
    if (n == fromId) break;
  }
  return true;
}

// Breadth-first search over open links. It passes through ports whoever holds them; the holder
// matters only for the port where it ends. Nodes above nodeCount are ignored, and -1 means bad
// arguments or no friendly port in reach.
int seaDistanceToFriendlyPort(int fromId, int countryId, int nodeCount) {
  cModel* game = gModel();
  if (!game || fromId < 1 || fromId > nodeCount || nodeCount > game->seaGraph.nodeCount()) return -1;
  cSeaGraph& graph = game->seaGraph;
  std::vector<int> distance(static_cast<size_t>(nodeCount) + 1, INT_MAX);
  std::deque<int> queue{fromId};
  distance[static_cast<size_t>(fromId)] = 0;
  while (!queue.empty()) {
    int m = queue.front();
    queue.pop_front();
    for (const sSeaLink& link : graph.getNode(m)->links) {
      int p = link.neighbourId;
      if (p < 1 || p > nodeCount || !graph.isLinkOpen(link, countryId)) continue;
      // Every link costs one step, so the first distance a node gets is its shortest and it is
      // queued once.
      if (distance[static_cast<size_t>(m)] + 1 < distance[static_cast<size_t>(p)]) {
        distance[static_cast<size_t>(p)] = distance[static_cast<size_t>(m)] + 1;
        queue.push_back(p);
      }
    }
  }
  int best = -1;
  for (int id = 1; id <= nodeCount; ++id) {
    const sWezelGrafuMorz* n = graph.getNode(id);
    int d = distance[static_cast<size_t>(id)];
    if (n->kind != SNK_PORT || d == INT_MAX) continue;
    if (!friendlyController(controllerAt(n->mainColumn, n->mainRow), countryId)) continue;
    if (best == -1 || d < best) best = d;
  }
  return best;
}

// ---- Files

bool cSeaGraph::readNodes(std::string_view bytes, std::wstring_view fileName, std::wstring* error,
                          std::vector<std::wstring>* warnings) {
  (void)warnings;
  // Rows are gathered apart and replace the graph's nodes only at the end, so a refused file
  // leaves the old nodes in place.
  std::vector<std::unique_ptr<sWezelGrafuMorz>> read;
  read.reserve(512);
  cCsvRows rows(bytes, false, {limits::kMostSeaNodes, L"sea nodes"});
  for (const sCsvRow& line : rows) {
    auto node = std::make_unique<sWezelGrafuMorz>();
    if (sLoadResult r = readCsvRow(nodeColumns(), line.fields, *node, fileName, line.line); !r) {
      if (error) *error = r.message;
      return false;
    }
    // IDs must run 1, 2, 3 without a gap, because getNode uses them as positions and the edges
    // refer to them.
    int expected = static_cast<int>(read.size()) + 1;
    if (node->id != expected) {
      if (error)
        *error = wformat(L"%s line %i: ERROR. Sea node %i has ID=%i (should be equal!)", fileName, line.line,
                         expected, node->id);
      return false;
    }
    if (node->sizeMax < 0 || node->sizeCurrent < 0) {
      if (error) *error = wformat(L"%s line %i: a port size is negative", fileName, line.line);
      return false;
    }
    // With a maximum of 5, a written size of 7 becomes 5 here; a held size of 7 then brings back
    // 7, and a held 12 is cut to kLargestEventPortSize, 10. A node with maximum 0 ends at 0 and so
    // becomes a sea zone.
    node->sizeCurrent = std::min(node->sizeCurrent, node->sizeMax);
    if (node->sizeMax > 0 && node->sizeCurrentHeld > node->sizeMax)
      node->sizeCurrent = std::min(node->sizeCurrentHeld, kLargestEventPortSize);
    node->kind = node->sizeCurrent == 0 ? SNK_SEA_ZONE : SNK_PORT;
    read.push_back(std::move(node));
  }
  if (sLoadResult r = rows.refusal(fileName); !r) {
    if (error) *error = r.message;
    return false;
  }
  nodes = std::move(read);
  return true;
}

bool cSeaGraph::readEdges(std::string_view bytes, std::wstring_view fileName, std::wstring* error,
                          std::vector<std::wstring>* warnings) {
  cModel* game = gModel();
  const cMap* map = game && game->map && game->map->hexCount() > 0 ? game->map.get() : nullptr;
  // Work is done on copies of the links, so an error on a late row leaves no half-read set behind,
  // and an edge already present counts as a duplicate.
  std::vector<std::vector<sSeaLink>> links(nodes.size());
  for (size_t i = 0; i < nodes.size(); ++i) links[i] = nodes[i]->links;
  cCsvRows rows(bytes, false, {limits::kMostSeaEdges, L"sea edges"});
  for (const sCsvRow& line : rows) {
    std::vector<std::wstring> fields = line.fields;
    auto fail = [&](const std::wstring& why) {
      if (error) *error = wformat(L"%s line %i: %s", fileName, line.line, why);
      return false;
    };
    // A row is "A;B" across open water or "A;B;column;row" through a strait.
    if (fields.size() == 2) fields.insert(fields.end(), {L"-1", L"-1"});
    if (fields.size() != 4)
      return fail(wformat(L"%i fields, 2 or 4 expected", static_cast<int>(fields.size())));
    sEdgeRow row;
    if (sLoadResult r = readCsvRow(edgeColumns(), fields, row, fileName, line.line); !r) {
      if (error) *error = r.message;
      return false;
    }
    if (!getNode(row.from)) return fail(wformat(L"node %i does not exist", row.from));
    if (!getNode(row.to)) return fail(wformat(L"node %i does not exist", row.to));
    if (row.from == row.to) return fail(wformat(L"node %i is linked to itself", row.from));
    // Only the pair -1, -1 means open water; a single -1 is refused as outside the map.
    if (row.column != -1 || row.row != -1) {
      if (row.column < 0 || row.row < 0 || (map && !map->isInside(row.column, row.row)))
        return fail(wformat(L"strait hex (%i,%i) is outside the map", row.column, row.row));
    }
    // One direction only: an edge 3 to 7 is stored at node 3, and the way back needs a row of its
    // own.
    std::vector<sSeaLink>& from = links[static_cast<size_t>(row.from - 1)];
    bool duplicate =
        std::any_of(from.begin(), from.end(), [&](const sSeaLink& l) { return l.neighbourId == row.to; });
    // Not an error for the load: the first entry stays and the later one is skipped, even if its
    // strait hex differs.
    if (duplicate) {
      std::wstring text =
          wformat(L"ERROR: invalid entry in sea_edges.csv, edge entry %d-%d (%s-%s) is duplicated", row.from,
                  row.to, getNode(row.from)->name, getNode(row.to)->name);
      logLine(L"%s", text);
      if (warnings) warnings->push_back(wformat(L"%s line %i: %s", fileName, line.line, text));
      continue;
    }
    from.push_back({row.to, row.column, row.row});
  }
  if (sLoadResult r = rows.refusal(fileName); !r) {
    if (error) *error = r.message;
    return false;
  }
  for (size_t i = 0; i < nodes.size(); ++i) nodes[i]->links = std::move(links[i]);
  return true;
}

std::string cSeaGraph::writeNodes() const {
  std::string out = toCp1252(csvHeaderLine(nodeColumns()));
  for (const auto& n : nodes) appendCsvRowLine(out, nodeColumns(), *n);
  return out;
}

std::string cSeaGraph::writeEdges() const {
  std::wstring out = csvHeaderLine(edgeColumns()) + L" (one direction per row; no strait hex: open water)";
  for (const auto& n : nodes)
    for (const sSeaLink& l : n->links) {
      const sEdgeRow row{n->id, l.neighbourId, l.straitColumn, l.straitRow};
      // Picks how many columns the row gets, so that readEdges reads back the same link: two for
      // open water, four for a strait.
      const bool strait = l.straitColumn != -1 || l.straitRow != -1;
      out += L"\r\n" + writeCsvRowJoined(edgeColumns().first(strait ? 4 : 2), row);
    }
  return toCp1252(out + L"\r\n");
}

// Writes the node IDs into the map's hexes. A later node overwrites the marker of an earlier one
// on the same hex, so node order counts. A hex outside the map gives a warning and is skipped.
void cSeaGraph::placeOnMap(std::vector<std::wstring>* warnings) {
  cModel* game = gModel();
  if (!game || !game->map) return;
  cMap& map = *game->map;
  auto warn = [&](const std::wstring& text) {
    logLine(L"%s", text);
    if (warnings) warnings->push_back(text);
  };
  for (auto& n : nodes) {
    if (n->name == L"-" && map.hexCount() > 0) {
      if (const cCity* c = map.getHex(n->mainColumn, n->mainRow)->city) n->name = c->name.substr(0, 127);
    }
    uint16_t id = static_cast<uint16_t>(n->id);
    if (map.isInside(n->mainColumn, n->mainRow))
      map.getHex(n->mainColumn, n->mainRow)->seaNodeMarker = id;
    else
      warn(wformat(L"WARNING. Main hex for sea node %s (ID=%i) is placed outside the map!", n->name, n->id));
    if (map.isInside(n->ownUnitColumn, n->ownUnitRow)) {
      sHex* h = map.getHex(n->ownUnitColumn, n->ownUnitRow);
      h->seaNodeMarker = id;
      // A port's marker hexes take its ID as their zone, which the water check in loadSeaGraph
      // allows for; a sea zone leaves seaZoneId alone.
      if (n->kind == SNK_PORT) h->seaZoneId = id;
    } else {
      warn(
          wformat(L"WARNING. Player unit in sea node %s (ID=%i) is placed outside the map!", n->name, n->id));
    }
    if (map.isInside(n->enemyUnitColumn, n->enemyUnitRow)) {
      sHex* h = map.getHex(n->enemyUnitColumn, n->enemyUnitRow);
      h->seaNodeMarker = id;
      if (n->kind == SNK_PORT) h->seaZoneId = id;
    } else {
      warn(wformat(L"WARNING. Enemy unit in sea node %s (ID=%i) is placed outside the map!", n->name, n->id));
    }
  }
}

// Collects every port city without a node before failing, so one run shows them all, one a line. A
// node counts only if its main hex is the city's hex.
bool cSeaGraph::checkPortCities(std::wstring* error) const {
  cModel* game = gModel();
  if (!game) return true;
  std::wstring missing;
  for (const cCity* c : pointers(game->cities)) {
    if (!c->isPort() || findNodeAtHex(c->col, c->row) != -1) continue;
    std::wstring line =
        wformat(L"ERROR. There is no sea node for port city %s (%i, %i)", c->name, c->col, c->row);
    logLine(L"%s", line);
    if (!missing.empty()) missing += L"\n";
    missing += line;
  }
  if (missing.empty()) return true;
  if (error) *error = missing;
  return false;
}

// Stops at the first port whose own links lead to no sea zone; links to other ports do not count.
bool cSeaGraph::checkPortsReachTheSea(std::wstring* error) const {
  for (const auto& n : nodes) {
    if (n->kind != SNK_PORT || adjacentSeaZone(n->id) != -1) continue;
    if (error) *error = wformat(L"port %s (ID=%i) is linked to no sea zone", n->name, n->id);
    return false;
  }
  return true;
}

bool loadSeaGraph(cSeaGraph& graph, const std::filesystem::path& nodesFile,
                  const std::filesystem::path& edgesFile, std::wstring* error,
                  std::vector<std::wstring>* warnings) {
  // Both files are read into this graph first, so a file that cannot be read or parsed leaves the
  // caller's graph untouched.
  cSeaGraph fresh;
  // "akwenów" as meant in both lines, not in its mis-decoded form.
  logLine(L"Otwieram plik z wezlami akwenów morskich ze sciezka...");
  logLine(L"%s", pathToWide(nodesFile));
  std::optional<std::string> nodesBytes = readWholeFile(nodesFile);
  if (!nodesBytes) {
    logLine(L"Blad otwarcia pliku! (nie istnieje?)");
    if (error) *error = unreadableFileText(nodesFile);
    return false;
  }
  logLine(L"Otwarcie OK");
  if (!fresh.readNodes(*nodesBytes, pathToWide(nodesFile), error, warnings)) return false;
  logLine(L"Otwieram plik z lukami akwenów morskich ze sciezka...");
  logLine(L"%s", pathToWide(edgesFile));
  std::optional<std::string> edgesBytes = readWholeFile(edgesFile);
  if (!edgesBytes) {
    logLine(L"Blad otwarcia pliku! (nie istnieje?)");
    if (error) *error = unreadableFileText(edgesFile);
    return false;
  }
  logLine(L"Otwarcie OK");
  if (!fresh.readEdges(*edgesBytes, pathToWide(edgesFile), error, warnings)) return false;
  // From here on the caller's graph and the map are changed, and a later refusal does not put them
  // back.
  graph.nodes = std::move(fresh.nodes);
  graph.placeOnMap(warnings);
  std::wstring missing;
  if (!graph.checkPortCities(&missing)) {
    if (error) *error = pathToWide(nodesFile) + L": " + missing;
    return false;
  }
  if (!graph.checkPortsReachTheSea(&missing)) {
    if (error) *error = pathToWide(edgesFile) + L": " + missing;
    return false;
  }
  cModel* game = gModel();
  if (game && game->map) {
    if (sLoadResult zones = game->map->checkSeaZoneIds(graph.nodeCount()); !zones) {
      if (error) *error = zones.message;
      return false;
    }
    // Water belongs to sea zones; a port's only "water" is its two marker hexes.
    for (int c = 0; c < game->map->getWidth(); ++c)
      for (int r = 0; r < game->map->getHeight(); ++r) {
        const sHex* h = game->map->getHex(c, r);
        const sWezelGrafuMorz* n = h->isWater() ? graph.getNode(h->seaZoneId) : nullptr;
        if (n && n->kind == SNK_PORT && !(n->ownUnitColumn == c && n->ownUnitRow == r) &&
            !(n->enemyUnitColumn == c && n->enemyUnitRow == r)) {
          if (error)
            *error = wformat(L"water hex (%i,%i) names sea zone %i, which is the port %s", c, r, h->seaZoneId,
                             n->name);
          return false;
        }
      }
  }
  return true;
}

}  // namespace vh
