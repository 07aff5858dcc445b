#include "world/fleet.h"

#include <algorithm>

#include "base/log.h"
#include "units/unit_hooks.h"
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

void cFleet::destroy() {
  if (auto forget = unitScreenHooks().fleetDestroyed) forget(this);
  cModel* game = gModel();
  if (!game) return;
  auto it = std::find_if(game->fleets.begin(), game->fleets.end(),
                         [this](const auto& owned) { return owned.get() == this; });
  if (it != game->fleets.end()) game->fleets.erase(it);  // frees this fleet
}

}  // namespace vh
