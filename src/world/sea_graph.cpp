#include "world/sea_graph.h"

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

}  // namespace vh
