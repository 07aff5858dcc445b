// The computer's supply convoys: cut-off rail regions are served by sea from the nearest port
// that the country's (or its bloc leader's) supply cities feed by rail. The ports and the
// destinations are the automatic convoys' own choice (cCountry); this step logs them and
// counts what it created.
#include <algorithm>

#include "ai/country_ai.h"
#include "base/log.h"
#include "countries/convoys.h"
#include "countries/country.h"
#include "units/worker_step.h"
#include "world/city.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

void cCountryAI::collectConvoySourcePorts(std::vector<cCity*>& out) const {
  out.clear();
  cModel* game = gModel();
  if (!game || !country) return;
  auto leaderId = [&](int bloc) {
    const cCountry* leader = game->getAllianceLeader(bloc);
    return leader ? leader->id : -1;
  };
  logLine(L" ID_LIDERA_ALIANTOW (%i) ID_LIDERA_OS (%i) ID_LIDERA_KOMITERNU (%i) NASZE_ID (%i) ID_SOJUSZU ( ",
          leaderId(1), leaderId(2), leaderId(3), country->id);
  country->collectConvoySources(out);
  for (const cCity* c : out) logLine(L" Miasto %s Typ %i", c->name, c->type);
}

cCity* cCountryAI::findPortNeedingConvoy(const std::vector<cCity*>& sources) const {
  return country ? country->pickConvoyDestination(sources) : nullptr;
}

void cCountryAI::convoyActions() {
  cModel* game = gModel();
  if (!game || !country || !game->convoyRules) return;
  cWorkerStep step;
  const int me = country->id;
  game->convoyRules->removeFirstConvoy(me);
  std::vector<cCity*> sources;
  collectConvoySourcePorts(sources);
  std::vector<const cCity*> tried;
  for (cCity* destination = findPortNeedingConvoy(sources); destination;
       destination = findPortNeedingConvoy(sources)) {
    // A destination that failed (or that its new convoy did not serve) is not tried again this
    // turn; the regions behind it wait for the next turn.
    if (std::find(tried.begin(), tried.end(), destination) != tried.end()) return;
    tried.push_back(destination);
    cCity* best = nullptr;
    size_t bestLength = 0;
    std::vector<int> route;
    for (cCity* s : sources) {
      route.clear();
      if (!game->seaGraph.findPath(s->getSeaNodeId(), destination->getSeaNodeId(), me, true, route)) continue;
      if (!best || route.size() < bestLength) {
        best = s;
        bestLength = route.size();
      }
    }
    if (!best) return;
    if (game->convoyRules->createSupplyConvoy(best, destination, me) == -1) {
      logLine(L"[AI] %s: no convoy from %s to %s", country->getDisplayName(), best->name, destination->name);
      continue;
    }
    ++record_.convoys;
    logLine(L"[AI] %s: supply convoy from %s to %s", country->getDisplayName(), best->name,
            destination->name);
  }
}

}  // namespace vh
