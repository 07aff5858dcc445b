// Automatic supply convoys: ports cut off from supply by rail are served by sea.
#include <algorithm>

#include "countries/convoys.h"
#include "countries/country.h"
#include "world/city.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/strategic_moves.h"
#include "world/world_links.h"

namespace vh {

namespace {

// A controller ID of 0 counts for no side and is turned away before the alliance question is
// asked.
bool sideHolds(int controller, int countryId) {
  if (controller == 0) return false;
  return controller == countryId || countryAlliedWith(countryId, controller);
}

// The length of the friendly-port route between two ports; -1 when there is none.
int seaRouteLength(const cCity* from, const cCity* to, int countryId) {
  cModel* game = gModel();
  std::vector<int> route;
  if (!game->seaGraph.findPath(from->getSeaNodeId(), to->getSeaNodeId(), countryId, true, route)) return -1;
  // The length is the number of entries in the route, so callers must compare with -1 and not with
  // 0 to learn that no route exists.
  return static_cast<int>(route.size());
}

}  // namespace

// Supply cities are judged by owner, either this country or its bloc's leader, while ports are
// judged by who controls them now. A port enters the list once, at the first supply city it
// reaches by rail.
void cCountry::collectConvoySources(std::vector<cCity*>& out) const {
  out.clear();
  cModel* game = gModel();
  if (!game) return;
  const cCountry* leader =
      allianceBloc(alliance) != 0 ? game->getAllianceLeader(allianceBloc(alliance)) : nullptr;
  std::vector<cCity*> supply;
  for (cCity* c : pointers(game->cities)) {
    if (!c->isSupplySource()) continue;
    int owner = c->getOwnerId();
    if (owner == id || (leader && owner == leader->id)) supply.push_back(c);
  }
  for (cCity* port : pointers(game->cities)) {
    if (!port->isPort() || !sideHolds(port->getControllerId(), id)) continue;
    for (const cCity* s : supply)
      if (game->strategicMoves.areRailConnected(id, port, s)) {
        out.push_back(port);
        break;
      }
  }
}

// Works by rail group: one city that is a source, already has a convoy or was passed over marks
// its whole group as served. The first port of an unserved group that any source can reach by sea
// is returned, or nullptr when no group offers one.
cCity* cCountry::pickConvoyDestination(const std::vector<cCity*>& sources,
                                       const std::vector<const cCity*>& passedOver) const {
  cModel* game = gModel();
  if (!game) return nullptr;
  auto inSources = [&](const cCity* c) {
    return std::find(sources.begin(), sources.end(), c) != sources.end();
  };
  for (const CityGroup& group : game->strategicMoves.getRailGroups(id)) {
    bool served = false;
    for (const cCity* c : group)
      if (inSources(c) || (game->convoyRules && game->convoyRules->hasConvoyToCity(c, id)) ||
          std::find(passedOver.begin(), passedOver.end(), c) != passedOver.end())
        served = true;
    if (served) continue;
    for (cCity* c : group) {
      if (!c->isPort()) continue;
      for (const cCity* s : sources)
        if (seaRouteLength(s, c, id) != -1) return c;
    }
  }
  return nullptr;
}

void cCountry::planAutomaticConvoys() {
  cModel* game = gModel();
  if (!game || !game->convoyRules) return;
  // Removed before the picking starts, so the group this convoy supplied can count as unserved and
  // be planned afresh.
  game->convoyRules->removeFirstConvoy(id);
  std::vector<cCity*> sources;
  collectConvoySources(sources);
  cCity* destination = pickConvoyDestination(sources);
  std::vector<cCity*> planned;
  // A destination picked again would be planned for ever: the new convoy did not serve it.
  while (destination && std::find(planned.begin(), planned.end(), destination) == planned.end()) {
    planned.push_back(destination);
    cCity* best = nullptr;
    int bestLength = -1;
    for (cCity* s : sources) {
      int length = seaRouteLength(s, destination, id);
      // The strict comparison keeps the earlier source on a tie: with lengths 7, 4 and 4 the
      // second source wins.
      if (length != -1 && (bestLength == -1 || length < bestLength)) {
        best = s;
        bestLength = length;
      }
    }
    if (!best) return;
    // A convoy that cannot be made would leave the destination unserved for ever.
    if (game->convoyRules->createSupplyConvoy(best, destination, id) == -1) return;
    // The convoy just made should now show up in hasConvoyToCity, which moves the choice on to
    // another rail group.
    destination = pickConvoyDestination(sources);
  }
}

}  // namespace vh
