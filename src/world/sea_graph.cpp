#include "world/sea_graph.h"

#include "units/unit.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"
#include "world/world_links.h"

namespace vh {

sWezelGrafuMorz* cSeaGraph::getNode(int id) {
  return id >= 1 && id <= nodeCount() ? &nodes[id - 1] : nullptr;
}

const sWezelGrafuMorz* cSeaGraph::getNode(int id) const {
  return id >= 1 && id <= nodeCount() ? &nodes[id - 1] : nullptr;
}

int cSeaGraph::findNodeAtHex(int column, int row) const {
  for (const auto& n : nodes)
    if (n.mainColumn == column && n.mainRow == row) return n.id;
  return -1;
}

int cSeaGraph::adjacentSeaZone(int nodeId) const {
  const sWezelGrafuMorz* n = getNode(nodeId);
  if (!n) return -1;
  for (const auto& link : n->links) {
    const sWezelGrafuMorz* m = getNode(link.neighbourId);
    if (m && m->kind == SNK_SEA_ZONE) return m->id;
  }
  return -1;
}

bool cSeaGraph::isPassageOpen(int fromId, int toId, int countryId) const {
  const sWezelGrafuMorz* n = getNode(fromId);
  if (!n) return false;
  for (const auto& link : n->links) {
    if (link.neighbourId != toId) continue;
    if (link.straitColumn == -1) return true;
    cModel* game = gModel();
    if (!game || !game->map || !game->map->isInside(link.straitColumn, link.straitRow)) return false;
    int controller = game->map->getHex(link.straitColumn, link.straitRow)->controllerId;
    return controller == countryId || countryAlliedWith(countryId, controller);
  }
  return false;
}

void sWezelGrafuMorz::chooseMarkerShips(bool pickOwn, bool pickEnemy) {
  cModel* game = gModel();
  if (pickOwn) ownMarkerShip = nullptr;
  if (pickEnemy) enemyMarkerShip = nullptr;
  if (!game) return;
  int viewer = game->seaGraph.viewingCountryId;
  // The first visible ship of each side; the naval visibility rules refine the choice.
  for (const cFleet* f : pointers(game->fleets)) {
    if (f->seaNodeId != id) continue;
    for (cJednostkaMorska* s : f->ships) {
      if (!s || s->spottedLevel == 0) continue;
      if (pickOwn && !ownMarkerShip && s->ownerId == viewer) ownMarkerShip = s;
      if (pickEnemy && !enemyMarkerShip && kind == SNK_SEA_ZONE && countriesAtWar(viewer, s->ownerId))
        enemyMarkerShip = s;
    }
  }
}

void sWezelGrafuMorz::assignBestCommander(int) {
  // The fleet commanders of the ships come with the fleet rules.
}

}  // namespace vh
