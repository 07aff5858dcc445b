#include "world/world_links.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <vector>

#include "base/log.h"
#include "countries/country.h"
#include "units/unit.h"
#include "world/map.h"
#include "world/model.h"

namespace vh {

cCountry* countryById(int id) {
  cModel* game = gModel();
  return game ? game->country(id) : nullptr;
}

int countryIdOf(const cCountry* country) { return country ? country->id : 0; }

int countryCount() {
  cModel* game = gModel();
  return game ? game->countryCount() : 0;
}

bool countryAlliedWith(int a, int b) {
  const cCountry* c = countryById(a);
  return c && c->isAlliedWith(b);
}

// No country (ID 0, a hex nobody holds) is at war with nobody: the matrix itself treats ID 0
// as a fatal error, and a hex without a controller is ordinary map data.
bool countriesAtWar(int a, int b) {
  cModel* game = gModel();
  if (!game || a <= 0 || b <= 0 || a > game->relations.count() || b > game->relations.count()) return false;
  return game->relations.isAtWar(a, b);
}

std::wstring countryDisplayName(int id) {
  const cCountry* c = countryById(id);
  return c ? c->getDisplayName() : std::wstring();
}

float mulberrySupplyRange(int countryId) {
  const cCountry* c = countryById(countryId);
  return c ? c->consts.getReal(kSlot_Mulberry_SupplyGeneratedByMulberry) : 0.0f;
}

cMap* liveMap() {
  cModel* game = gModel();
  return game ? game->map.get() : nullptr;
}

sHex* liveHex(int column, int row) {
  cMap* map = liveMap();
  return map && map->isInside(column, row) ? map->getHex(column, row) : nullptr;
}

namespace {

// Where a unit was last found in a unit list. The computer asks the same units again at every
// step of an attack, and a search of the whole list each time grows with the units twice over.
struct sFoundAt {
  const cUnit* unit = nullptr;
  const void* list = nullptr;
  size_t index = 0;
};
thread_local std::array<sFoundAt, 64> foundAt{};

// Whether the list holds the unit where the hint says.
template <class List>
bool holdsAt(const List& list, const sFoundAt& hint) {
  return hint.list == &list && hint.index < list.size() && list[hint.index].get() == hint.unit;
}

// Whether the list holds the unit, searched; where it was found becomes the hint.
template <class List>
bool searchHolds(const List& list, const cUnit* unit, sFoundAt& hint) {
  auto it = std::find_if(list.begin(), list.end(), [unit](const auto& owned) { return owned.get() == unit; });
  if (it == list.end()) return false;
  hint = {unit, &list, static_cast<size_t>(it - list.begin())};
  return true;
}

}  // namespace

bool landOrAirUnitInGame(const cUnit* unit) {
  cModel* game = gModel();
  if (!game || !unit) return false;
  sFoundAt& hint = foundAt[(reinterpret_cast<uintptr_t>(unit) >> 4) % foundAt.size()];
  // The hint is only where to look first: the lists themselves answer.
  if (hint.unit == unit && (holdsAt(game->landUnits, hint) || holdsAt(game->airUnits, hint))) return true;
  return searchHolds(game->landUnits, unit, hint) || searchHolds(game->airUnits, unit, hint);
}

bool unitIsOnMap(const cUnit* unit) { return unit && unit->isOnMap(); }
int unitOwnerId(const cUnit* unit) { return unit ? unit->ownerId : 0; }

void removeUnitFromGame(cUnit* unit) {
  cModel* game = gModel();
  if (!game || !unit) return;
  if (game->map && game->map->isInside(unit->col, unit->row)) {
    sHex* hex = game->map->getHex(unit->col, unit->row);
    if (hex->unit == unit) hex->unit = nullptr;
  }
  logLine(L"Unit %s removed from the game", unit->name);
  auto drop = [unit](auto& list) {
    std::erase_if(list, [unit](const auto& owned) { return owned.get() == unit; });
  };
  drop(game->landUnits);  // deletes the unit when it is listed here
  drop(game->airUnits);
}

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
