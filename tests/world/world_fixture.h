/*
 * Builds a game in memory and installs it as the global one for as long as the MapGame object
 * lives. A test first shapes the ground and the relations, then places units and cities, which the
 * game owns while the hexes hold plain pointers to them. Sea nodes come before their links, since
 * a link is made from the IDs that adding the nodes returned.
 */
#pragma once
// A small running game for the map's rules: countries, relations, a map of plain land
// controlled and owned by country 1, units, cities and fleets.
#include <memory>

#include "countries/country.h"
#include "game/gra.h"
#include "test_util.h"
#include "units/unit.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vhtest {

class MapGame {
 public:
  MapGame(int width, int height, int countries) : dir_() {
    resetLog(dir_);
    game_ = std::make_unique<vh::cGra>();
    vh::setGame(game_.get());
    // IDs run from 1 in list order, and the relations are reset for the same number of countries.
    for (int i = 1; i <= countries; ++i) {
      auto c = std::make_unique<vh::cCountry>();
      c->id = i;
      c->name = L"Country" + std::to_wstring(i);
      game_->countries.push_back(std::move(c));
    }
    game_->relations.reset(countries);
    game_->map = std::make_unique<vh::cMap>(width, height);
    for (int c = 0; c < width; ++c)
      for (int r = 0; r < height; ++r) {
        vh::sHex& h = *map().getHex(c, r);
        h.terrain = vh::HT_PLAIN;
        h.controllerId = h.ownerId = h.originalOwnerId = 1;
      }
  }
  // Clears the global pointer before destroying the game, so it never points to a dead object. The
  // folder, declared first, goes last.
  ~MapGame() {
    vh::setGame(nullptr);
    game_.reset();
  }

  vh::cGra& game() { return *game_; }
  vh::cMap& map() { return *game_->map; }
  vh::sHex& hex(int c, int r) { return *map().getHex(c, r); }
  vh::cCountry& country(int id) { return *game_->country(id); }

  // Relations are stored per direction, so both are set.
  void war(int a, int b) {
    game_->relations.setWar(a, b, true);
    game_->relations.setWar(b, a, true);
  }
  void alliance(int id, int code) { country(id).alliance = code; }
  // Without an owner the controller becomes owner too: control(2, 3, 4) sets both to 4, while
  // control(2, 3, 4, 1) leaves country 1 as owner. The original owner is not touched.
  void control(int c, int r, int controller, int owner = -1) {
    hex(c, r).controllerId = static_cast<uint8_t>(controller);
    hex(c, r).ownerId = static_cast<uint8_t>(owner < 0 ? controller : owner);
  }
  void water(int c, int r, int zone = 1) {
    vh::sHex& h = hex(c, r);
    h.terrain = vh::HT_WATER;
    h.controllerId = h.ownerId = h.originalOwnerId = 0;
    h.seaZoneId = static_cast<uint16_t>(zone);
  }

  template <class U = vh::cJednostkaLadowa>
  U* unit(int owner, int c, int r) {
    auto* u = new U();
    u->ownerId = owner;
    u->col = c;
    u->row = r;
    // Land and air units are counted together before this one is added, so the names run Unit1,
    // Unit2 and so on across both lists.
    u->name = L"Unit" + std::to_wstring(game_->landUnits.size() + game_->airUnits.size() + 1);
    if constexpr (std::is_base_of_v<vh::cJednostkaLotnicza, U>)
      game_->airUnits.emplace_back(u);
    else
      game_->landUnits.emplace_back(u);
    // Replaces whatever unit pointer the hex held; the earlier unit stays in its list.
    hex(c, r).unit = u;
    return u;
  }
  vh::cCity* city(int c, int r, int type = vh::CT_NORMAL, const wchar_t* name = L"City") {
    auto* city = new vh::cCity();
    city->col = c;
    city->row = r;
    city->type = type;
    city->name = name;
    game_->cities.emplace_back(city);
    hex(c, r).city = city;
    return city;
  }
  // Returns the ID that link expects. The main, own-unit and enemy-unit positions all get the same
  // hex.
  int seaNode(int kind, int c, int r, const wchar_t* name, int size = 0) {
    vh::sWezelGrafuMorz n;
    n.kind = kind;
    n.mainColumn = n.ownUnitColumn = n.enemyUnitColumn = c;
    n.mainRow = n.ownUnitRow = n.enemyUnitRow = r;
    n.name = name;
    n.sizeMax = n.sizeCurrent = size;
    return game_->seaGraph.addNode(n).id;
  }
  // Adds one direction only; a passage both ways takes a second call with the IDs swapped.
  void link(int from, int to, int straitColumn = -1, int straitRow = -1) {
    game_->seaGraph.getNode(from)->links.push_back({to, straitColumn, straitRow});
  }

  const TempDir& dir() const { return dir_; }

 private:
  TempDir dir_;
  std::unique_ptr<vh::cGra> game_;
};

}  // namespace vhtest
