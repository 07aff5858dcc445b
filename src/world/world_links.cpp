#include "world/world_links.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "game/gra.h"
#include "units/unit.h"
#include "world/map.h"

namespace vh {

cCountry* countryById(int id) { return nullptr; }
int countryIdOf(const cCountry* country) { return 0; }
int countryCount() { return 0; }
bool countryAlliedWith(int a, int b) { return false; }
bool countriesAtWar(int a, int b) { return false; }

std::wstring countryDisplayName(int id) { return L""; }
float mulberrySupplyRange(int countryId) {
  cGra* game = gGame();
  return game ? game->consts.getReal(kSlot_Mulberry_SupplyGeneratedByMulberry) : 0.0f;
}

bool unitIsOnMap(const cUnit* unit) { return unit && unit->isOnMap(); }
int unitOwnerId(const cUnit* unit) { return unit ? unit->ownerId : 0; }

namespace {
std::mutex g_mapsLock;
std::vector<cMap*> g_maps;
}  // namespace

cMap* mapOfHex(const sHex* hex) {
  std::lock_guard<std::mutex> lock(g_mapsLock);
  for (cMap* m : g_maps)
    if (m->ownsHex(hex)) return m;
  return nullptr;
}

void registerMap(cMap* map) {
  std::lock_guard<std::mutex> lock(g_mapsLock);
  g_maps.push_back(map);
}

void unregisterMap(cMap* map) {
  std::lock_guard<std::mutex> lock(g_mapsLock);
  g_maps.erase(std::remove(g_maps.begin(), g_maps.end(), map), g_maps.end());
}

}  // namespace vh
