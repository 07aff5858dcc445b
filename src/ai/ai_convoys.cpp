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

cCity* cCountryAI::findPortNeedingConvoy(const std::vector<cCity*>& sources,
                                         const std::vector<const cCity*>& passedOver) const {
  return country ? country->pickConvoyDestination(sources, passedOver) : nullptr;
}

void cCountryAI::convoyActions() {
  cModel* game = gModel();
  if (!game || !country || !game->convoyRules) return;
  cWorkerStep step;
  const int me = country->id;
  game->convoyRules->removeFirstConvoy(me);
  std::vector<cCity*> sources;
  collectConvoySourcePorts(sources);
  // A destination whose convoy failed (or did not serve it) is passed over for the rest of the
  // turn, with its region; the other regions still get theirs.
  std::vector<const cCity*> passedOver;
  for (cCity* destination = findPortNeedingConvoy(sources); destination;
       destination = findPortNeedingConvoy(sources, passedOver)) {
    if (std::find(passedOver.begin(), passedOver.end(), destination) != passedOver.end()) return;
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
      passedOver.push_back(destination);
      continue;
    }
    ++record_.convoys;
    logLine(L"[AI] %s: supply convoy from %s to %s", country->getDisplayName(), best->name,
            destination->name);
    if (!game->convoyRules->hasConvoyToCity(destination, me)) passedOver.push_back(destination);
  }
}

}  // namespace vh
