#include "world/fleet.h"

#include "base/log.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

bool cFleet::leaveEnemyPort() {
  cModel* game = gModel();
  if (!game) return false;
  int zone = game->seaGraph.adjacentSeaZone(seaNodeId);
  if (zone == -1) return false;
  seaNodeId = zone;
  logLine(L"%s left port which became enemy controlled and moved to %s", name,
          game->seaGraph.getNode(zone)->name);
  return true;
}

}  // namespace vh
