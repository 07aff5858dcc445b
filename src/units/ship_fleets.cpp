// A ship leaving the naval reserve joins a fleet at a sea node; a fleet's reconnaissance of
// the hexes around a land hex.
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

#include "base/format.h"
#include "base/helpers.h"
#include "base/log.h"
#include "base/sound_bank.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

namespace {

// The ship's fleet at the node: the last fleet of its owner there that the test accepts, or a
// new one (regular, the next fleet ID, "fleet_#%i"). The ship then leaves the naval reserve.
template <class Accept>
void joinOrCreateFleet(cJednostkaMorska& ship, cModel& game, int seaNodeId, bool newFleetMoved,
                       Accept accept) {
  cFleet* fleet = nullptr;
  for (cFleet* f : game.seaGraph.fleetsAt(seaNodeId))
    if (f->ownerId == ship.ownerId && accept(*f)) fleet = f;
  if (fleet) {
    fleet->ships.push_back(&ship);
  } else {
    auto created = std::make_unique<cFleet>();
    created->formation = FF_REGULAR;
    created->id = handOutId(game.fleetIdCounter);
    created->ownerId = ship.ownerId;
    created->seaNodeId = seaNodeId;
    created->name = formatText("fleet_#%i", created->id);
    created->hasMoved = newFleetMoved;
    created->ships.push_back(&ship);
    fleet = game.takeIn(std::move(created));
    if (!fleet) return;  // past the table's fleets the ship stays in the reserve
  }
  ship.fleet = fleet;
  auto it = std::find_if(game.navalReserve.begin(), game.navalReserve.end(),
                         [&](const auto& p) { return p.get() == &ship; });
  if (it != game.navalReserve.end()) {
    game.ships.push_back(std::move(*it));
    game.navalReserve.erase(it);
  }
  ship.inReserve = false;
}

}  // namespace

void cJednostkaMorska::assignToSeaNode(int seaNodeId) {
  cModel* game = gModel();
  if (!game) return;
  // Node IDs start at 1: an ID below that names no node either.
  if (seaNodeId > game->seaGraph.nodeCount() || seaNodeId < 1) {
    logLine(L"WARNING: Could not find sea node with ID = %i while assigning ship %s (ID = %i)", seaNodeId,
            name, id);
    return;
  }
  joinOrCreateFleet(*this, *game, seaNodeId, true, [](const cFleet&) { return true; });
}

void cJednostkaMorska::joinFleetAt(int seaNodeId) {
  cModel* game = gModel();
  if (!game) return;
  joinOrCreateFleet(*this, *game, seaNodeId, false, [](const cFleet& f) { return !f.hasMoved; });
  game->seaGraph.updateAllVisibility(ownerId, true);
}

void cJednostkaMorska::reconHex(sHex* target) {
  if (isFullySpotted()) playSoundEffect(kSoundAirRecon);
  cModel* game = gModel();
  cCountry* owner = getCountry();
  if (game && game->map && target && owner) {
    cMap& map = *game->map;
    const int radius = owner->getTechLevel(TB_AIRCRAFT);
    const int tc = target->column, tr = target->row;
    std::vector<bool> handled(static_cast<size_t>(map.getWidth()) * static_cast<size_t>(map.getHeight()),
                              false);
    auto index = [&](int c, int r) {
      return static_cast<size_t>(r) * static_cast<size_t>(map.getWidth()) + c;
    };
    std::deque<sHex*> queue{target};
    handled[index(tc, tr)] = true;
    while (!queue.empty()) {
      sHex* h = queue.front();
      queue.pop_front();
      h->visibility = 4;
      if (h->unit && h->unit->spottedLevel == SL_NOT_SEEN) {
        h->unit->spottedLevel = 3;
        owner->spottedEnemies.emplace(h->unit, 3);
      }
      for (int d = 0; d < 6; ++d) {
        sHex* n = map.getNeighbour(h->column, h->row, d);
        if (!n || handled[index(n->column, n->row)] || hexDistance(tc, tr, n->column, n->row) > radius)
          continue;
        handled[index(n->column, n->row)] = true;
        queue.push_back(n);
      }
    }
  }
  reconDone = true;
}

}  // namespace vh
