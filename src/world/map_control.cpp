// Who holds a hex: conquest, absorption of cut-off hexes, annexation, return, transfer and
// the stripes of the event script.
#include <deque>

#include "base/fatal.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/string_base.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

// A unit that is not a cJednostka is only detached from the hex; it is not deleted here. A hex
// without a unit passes through the same branch unchanged.
void cMap::moveUnitToReserve(sHex& hex) {
  if (auto* u = dynamic_cast<cJednostka*>(hex.unit))
    u->moveToReserve();
  else
    hex.unit = nullptr;
}

// Does nothing for a hex without a port, so callers may pass any position. A fleet that lies at
// the port's sea node and fails to leave ends the program.
void cMap::evacuateCapturedPort(int column, int row) {
  if (!isInside(column, row)) return;
  const cCity* city = getHex(column, row)->city;
  if (!city || !city->isPort()) return;
  cModel* game = gModel();
  if (!game) return;
  int node = game->seaGraph.findNodeAtHex(column, row);
  if (node == -1) {
    // No fleet can lie in a port the sea graph does not know: there is nothing to evacuate.
    logLine(L"%s", formatText("critical_error!_port_%s_(%i,%i)_not_found_in_sea_graph!", city->getName(),
                              column, row));
    return;
  }
  for (cFleet* f : pointers(game->fleets))
    if (f->seaNodeId == node && !f->leaveEnemyPort())
      fatalExit(1, wformat(L"ERROR: %s cannot retreat to adjacent seazone from captured port!", f->name));
}

// Takes a hex for the country, recording it for the undo of the move.
void cMap::captureHex(int countryId, sHex& hex) {
  evacuateCapturedPort(hex.column, hex.row);
  // Recorded before setHexController runs, so that the entry keeps the previous controller and the
  // rail state of that moment.
  if (cModel* game = gModel())
    game->temp.moveUndo.changedHexes.push_back(
        {hex.column, hex.row, hex.controllerId, hex.rail, hex.railRestore});
  setHexController(hex, countryId);
}

// The position must be on the map, as getHex would otherwise answer for the first hex. A hex with
// a city, a railway or a railRestore value never falls this way; it has to be the target of
// conquerHex itself.
bool cMap::canCaptureAdjacentHex(int countryId, int column, int row) const {
  const sHex& h = *getHex(column, row);
  return h.controllerId != 0 && countriesAtWar(countryId, h.controllerId) &&
         !hasEnemyUnitNear(countryId, column, row) && h.city == nullptr && h.rail == 0 && h.railRestore == 0;
}

// The target needs only a state of war, while its neighbours must pass canCaptureAdjacentHex. The
// neighbours are tested even when the target was not captured, for instance because the country
// already held it.
void cMap::conquerHex(int countryId, int column, int row) {
  if (!isInside(column, row)) return;
  sHex& hex = *getHex(column, row);
  if (countriesAtWar(countryId, hex.controllerId)) captureHex(countryId, hex);
  for (int d = 0; d < 6; ++d) {
    sHex* n = getNeighbour(column, row, d);
    if (n && canCaptureAdjacentHex(countryId, n->column, n->row)) captureHex(countryId, *n);
  }
}

// Works in three passes: supply spreads from the cities, unreached land hexes beside a reached
// enemy hex become candidates, and candidates without a unit or mulberry supply change hands. A
// taker must itself be reached, so a pocket three hexes deep loses at most its outer layer in one
// call.
void cMap::absorbUnsuppliedHexes() {
  logLine(L"Wchlaniam hexy bez zaopatrzenia");
  cModel* game = gModel();
  if (!game || hexes_.empty()) return;
  // Holds the controller of a reached hex, and 0 for one not reached; this also keeps the spread
  // from queueing a hex twice.
  std::vector<int> reached(hexes_.size(), 0);
  auto at = [&](int c, int r) -> int& { return reached[static_cast<size_t>(r) * width + c]; };
  std::deque<sMapPos> queue;
  for (const cCity* city : pointers(game->cities)) {
    if (!isInside(city->col, city->row)) continue;
    at(city->col, city->row) = getHex(city->col, city->row)->controllerId;
    queue.push_back({city->col, city->row});
  }
  while (!queue.empty()) {
    sMapPos p = queue.front();
    queue.pop_front();
    int c0 = getHex(p.column, p.row)->controllerId;
    for (int d = 0; d < 6; ++d) {
      const sHex* n = getNeighbour(p.column, p.row, d);
      if (!n || n->controllerId == 0 || at(n->column, n->row) != 0) continue;
      int v = n->controllerId;
      // Compared with the controller of the hex just left, not with that of the city where the
      // spread began, so supply can pass from a country to its ally and on to that ally's ally. A
      // city hex without a controller spreads nothing.
      if (v == c0 || (c0 != 0 && countryAlliedWith(v, c0))) {
        at(n->column, n->row) = v;
        queue.push_back({n->column, n->row});
      }
    }
  }

  struct Candidate {
    sHex* hex;
    int taker;
  };
  std::vector<Candidate> candidates;
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      sHex& h = *getHex(c, r);
      if (h.isWater() || at(c, r) != 0 || h.controllerId == 0) continue;
      for (int d = 0; d < 6; ++d) {
        const sHex* n = getNeighbour(c, r, d);
        if (!n || at(n->column, n->row) == 0 || n->controllerId == 0) continue;
        // The first hostile neighbour in direction order 0 to 5 becomes the taker, even if several
        // countries border the hex.
        if (countriesAtWar(n->controllerId, h.controllerId)) {
          candidates.push_back({&h, n->controllerId});
          break;
        }
      }
    }

  std::vector<const cJednostkaLadowa*> mulberries;
  for (const cJednostkaLadowa* u : pointers(game->landUnits))
    if (u->type == UT_MULBERRY) mulberries.push_back(u);

  for (const Candidate& cand : candidates) {
    int holder = cand.hex->controllerId;
    bool supplied = false;
    for (const cJednostkaLadowa* m : mulberries) {
      if (m->ownerId != holder && !countryAlliedWith(m->ownerId, holder)) continue;
      // The range must exceed the distance: a range of 4 supplies a hex 3 away but not one 4 away.
      if (mulberrySupplyRange(m->ownerId) > hexDistance(cand.hex->column, cand.hex->row, m->col, m->row)) {
        supplied = true;
        break;
      }
    }
    // A unit on the hex keeps it for its holder even without supply.
    if (!supplied && cand.hex->unit == nullptr) setHexController(*cand.hex, cand.taker);
  }
}

// A unit of a country neither allied with nor at war with the annexed one cannot hold the hex
// it passes on: it goes to its reserve like an ally's, and the game goes on.
void cMap::moveStrangerToReserve(sHex& hex) {
  const int unitCountry = unitOwnerId(hex.unit);
  logLine(L"%s", formatText("critical_error!_while_annexing,_unit_%s_was_found", hex.unit->name));
  logLine(L"%s", formatText("it_belongs_to_%s,_but_this_country_isn't_ally_or_enemy_of_annexed_nation",
                            countryDisplayName(unitCountry)));
  moveUnitToReserve(hex);
}

// If country 2 annexes country 4, a hex controlled and owned by 4 passes wholly to 2, one
// controlled by 4 but owned by 7 returns to 7, and one owned by 4 but controlled by 9 becomes 9's
// property. originalOwnerId is not assigned here, unlike in transferHexesOf.
void cMap::annexHexesOf(int annexedId, int annexingId) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      sHex& h = *getHex(c, r);
      if (h.controllerId == annexedId) {
        if (h.ownerId == annexedId) {
          setHexController(h, annexingId);
          setHexOwner(h, annexingId);
        } else {
          setHexController(h, h.ownerId);  // the occupied hex goes back to its owner
        }
        // Units of countries at war with the annexed one stay where they are; allies and strangers
        // go to the reserve.
        if (h.unit) {
          int unitCountry = unitOwnerId(h.unit);
          if (countryAlliedWith(unitCountry, annexedId)) {
            moveUnitToReserve(h);
          } else if (!countriesAtWar(unitCountry, annexedId)) {
            moveStrangerToReserve(h);
          }
        }
        evacuateCapturedPort(c, r);
      } else if (h.ownerId == annexedId) {
        setHexOwner(h, h.controllerId);
      }
    }
}

// Works in both directions: hexes the country occupies go back to their owners, and its own hexes
// held by others come back to it. Units are not moved here.
void cMap::returnOccupiedHexes(int countryId) {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      sHex& h = *getHex(c, r);
      if (h.ownerId != h.controllerId && (h.ownerId == countryId || h.controllerId == countryId))
        setHexController(h, h.ownerId);
    }
}

// Control alone selects the hexes, so one that fromId occupied loses its third-country owner as
// well, and one that fromId owns but does not control stays as it is.
void cMap::transferHexesOf(int fromId, int toId) {
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      sHex& h = *getHex(c, r);
      if (h.controllerId != fromId) continue;
      setHexController(h, toId);
      setHexOwner(h, toId);
      h.originalOwnerId = static_cast<uint8_t>(toId);
      if (h.unit) {
        int owner = unitOwnerId(h.unit);
        if (owner != toId && !countryAlliedWith(owner, toId)) moveUnitToReserve(h);
      }
    }
}

bool cMap::setStripe(int column, int row, int length, int countryId, bool allOwners) {
  // The sum is taken in 64 bits so that a huge length cannot overflow. On a map 100 rows high, row
  // 95 with length 5 fits and length 6 is refused; a refused stripe changes no hex.
  if (!isInside(column, row) || length < 1 || static_cast<long long>(row) + length > height) {
    logLine(
        L"%s",
        formatText(
            "error:_hexstripe.changecontrollerandowner(%i_%i_%i_%i)_incorrect_parameter(s)!_ignoring_this...",
            column, row, length, countryId));
    return false;
  }
  for (int r = row; r < row + length; ++r) {
    sHex& h = *getHex(column, r);
    // Water belongs to no country: every load of the map clears it, so a stripe running into
    // the sea would give a save and its reload different maps.
    if (h.isWater()) continue;
    setHexController(h, countryId);
    setHexOwner(h, countryId);
    if (allOwners) h.originalOwnerId = static_cast<uint8_t>(countryId);
    if (h.unit) {
      int owner = unitOwnerId(h.unit);
      // Units of the new holder and its allies stay; any other goes to the reserve, as in
      // transferHexesOf.
      if (owner != countryId && !countryAlliedWith(owner, countryId)) moveUnitToReserve(h);
    }
  }
  return true;
}

bool cMap::setStripeControllerAndOwner(int column, int row, int length, int countryId) {
  return setStripe(column, row, length, countryId, false);
}

bool cMap::setStripeAllOwners(int column, int row, int length, int countryId) {
  return setStripe(column, row, length, countryId, true);
}

}  // namespace vh
