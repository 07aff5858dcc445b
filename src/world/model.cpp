#include "world/model.h"

#include "base/string_base.h"

#include "countries/country.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vh {

namespace {
std::atomic<cModel*> g_model{nullptr};
}

cModel* gModel() { return g_model.load(); }
void setModel(cModel* model) { g_model.store(model); }

cModel::cModel() = default;

cModel::~cModel() {
  releaseModel();
  // A model that is still the live one must not be reached once it is gone.
  cModel* self = this;
  g_model.compare_exchange_strong(self, nullptr);
}

void cModel::releaseModel() {
  toldFull_ = {};
  // Fleets first: they only point at ships. Commanders last among the units' neighbours: the
  // units point at them.
  fleets.clear();
  landUnits.clear();
  seaTransportedUnits.clear();
  amphibiousUnits.clear();
  airUnits.clear();
  ships.clear();
  reservePool.clear();
  navalReserve.clear();
  commanders.clear();
  strategicMoves.clearAll();
  citiesDiagram.clear();
  cities.clear();
  seaGraph.clear();
  map.reset();
  countries.clear();
  relations.freeBuffers();
}

cCountry* cModel::country(int id) const {
  if (id < 1 || id > countryCount()) return nullptr;
  return countries[static_cast<size_t>(id - 1)].get();
}

cCountry* cModel::getAllianceLeader(int alliance) const {
  if (alliance < 1 || alliance > 6) return nullptr;  // code 0 would find a neutral country
  int leader = alliance <= 3 ? alliance + 3 : alliance;
  for (const auto& c : countries)
    if (c->alliance == leader) return c.get();
  return nullptr;
}

void cModel::beginPicking(int mode) {
  mapActionMode = mode;
  const char* key = mode == 13   ? "pick_fleet_destination"
                    : mode == 14 ? "pick_convoy_departure"
                    : mode == 15 ? "pick_convoy_destination"
                                 : "pick_marked_hex";
  temp.setStatusText(stringBase().getText(key));
}

}  // namespace vh
