// A scenario's countries, rule constants, relations and map in a game of the tool's own, with
// a small set of units built on each country's first free land hexes until the scenario
// folders hold unit files (the same units for every command that needs some).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "sample_game.h"
#include "units/commander.h"
#include "units/unit.h"
#include "world/fleet.h"
#include "world/map.h"

namespace vhtool {

namespace fs = std::filesystem;
using namespace vh;

namespace {

std::string u8(const std::wstring& s) { return toUtf8(s); }

// The first free land hexes the country controls, row by row.
std::vector<sHex*> freeHexesOf(cMap& map, int countryId, size_t count) {
  // Both loops stop once count hexes are found; a country with fewer yields a shorter list, so
  // callers check its size.
  std::vector<sHex*> out;
  for (int r = 0; r < map.getHeight() && out.size() < count; ++r)
    for (int c = 0; c < map.getWidth() && out.size() < count; ++c) {
      sHex* h = map.getHex(c, r);
      if (h->isLand() && h->controllerId == countryId && !h->unit) out.push_back(h);
    }
  return out;
}

// The list takes ownership while the hex keeps a plain pointer. That pointer stays valid when the
// vector grows, because only the unique_ptr moves, not the unit. After the move u is empty, so the
// result is read from the list.
template <class U>
U* place(std::vector<std::unique_ptr<U>>& list, std::unique_ptr<U> u, sHex* h) {
  u->col = h->column;
  u->row = h->row;
  h->unit = u.get();
  list.push_back(std::move(u));
  return list.back().get();
}

}  // namespace

// The countries must be loaded first. Commander and fleet IDs count up across all countries from
// 1, so they don't restart for each one.
void buildSampleUnits(cGra& g) {
  int commanderId = 0;
  int fleetId = 0;
  for (cCountry* c : pointers(g.countries)) {
    if (!c->isActive || c->politicalStrength < 0) continue;
    int maxSupply = c->consts.getInt(kSlot_SupplyLevels_MaximumSupply);
    // Sets what every land and air unit here shares; callers change single values afterwards, so
    // prepare has to run first.
    auto prepare = [&](cJednostka& u, int type, int level, int strength, const wchar_t* what) {
      u.setType(type);
      u.ownerId = c->id;
      u.level = level;
      u.strengthValue = strength;
      u.supply = maxSupply;
      u.turnsWithoutSupply = 0;
      u.setName(c->getDisplayName() + L" " + what);
    };
    // Without a map the list is empty and the units that need a hex are left out, while the
    // reserve division and the fleet are still made. Two free hexes give only the infantry and the
    // armour.
    std::vector<sHex*> hexes = g.map ? freeHexesOf(*g.map, c->id, 4) : std::vector<sHex*>{};
    cJednostkaLadowa* first = nullptr;
    if (!hexes.empty()) {
      auto u = std::make_unique<cJednostkaLadowa>();
      prepare(*u, UT_INFANTRY_DIVISION, 1, 100, L"1st Infantry");
      first = place(g.landUnits, std::move(u), hexes[0]);
    }
    if (hexes.size() > 1) {
      auto u = std::make_unique<cJednostkaLadowa>();
      prepare(*u, UT_ARMOURED_CORPS, 2, 80, L"1st Armoured");
      u->experience = 10;
      place(g.landUnits, std::move(u), hexes[1]);
    }
    if (hexes.size() > 2) {
      auto u = std::make_unique<cJednostkaLotnicza>();
      prepare(*u, UT_FIGHTER, 1, c->consts.getInt(kSlot_MaximumStrengthOfAirUnits_UnitType20),
              L"1st Fighters");
      place(g.airUnits, std::move(u), hexes[2]);
    }
    if (hexes.size() > 3) {
      auto u = std::make_unique<cJednostkaLadowa>();
      prepare(*u, UT_MECHANIZED_DIVISION, 1, 60, L"2nd Motorised");
      u->turnsWithoutSupply = 1;  // cut off for a turn
      u->supply = 0;
      place(g.landUnits, std::move(u), hexes[3]);
    }
    {
      auto u = std::make_unique<cJednostkaLadowa>();
      prepare(*u, UT_AIRBORNE_DIVISION, 1, 100, L"1st Airborne");
      // A reserve unit gets no hex; it lives in the reserve pool and not in landUnits.
      u->inReserve = true;
      u->availableInTurns = 2;
      g.reservePool.push_back(std::move(u));
    }
    // The commander needs a unit to be assigned to, so a country without a free hex gets none.
    if (first) {
      auto k = std::make_unique<cCommander>();
      k->id = ++commanderId;
      k->countryId = c->id;
      k->kind = UC_LAND;
      k->skill = 5;
      k->experience = 10;
      k->state = CS_ASSIGNED;
      k->setName(c->getDisplayName() + L" General");
      k->assignUnit(first);
      g.commanders.push_back(std::move(k));
    }
    // A fleet with a battleship and a transport carrying a division.
    auto f = std::make_unique<cFleet>();
    f->id = ++fleetId;
    f->ownerId = c->id;
    f->name = c->getDisplayName() + L" Home Fleet";
    // The order matters: the cargo ship must be created last, because the division below boards
    // g.ships.back().
    for (int type : {UT_BATTLESHIP, UT_CARGO}) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->setType(type);
      s->id = ++g.nextShipId;
      s->ownerId = c->id;
      s->hp = s->maxHp = 5;
      s->navalKind = type == UT_BATTLESHIP ? NK_BATTLECRUISER : NK_NONE;
      s->setName(c->getDisplayName() + (type == UT_BATTLESHIP ? L" Battlecruiser" : L" Transport"));
      // Ship and fleet point at each other, but g.ships owns the ship and the fleet holds only a
      // plain pointer.
      s->fleet = f.get();
      f->ships.push_back(s.get());
      g.ships.push_back(std::move(s));
    }
    auto cargo = std::make_unique<cJednostkaLadowa>();
    prepare(*cargo, UT_INFANTRY_DIVISION, 1, 90, L"Expeditionary Corps");
    // The link is set on both sides, and before the move below, which leaves cargo empty.
    cargo->transporter = g.ships.back().get();
    g.ships.back()->carriedUnit = cargo.get();
    g.seaTransportedUnits.push_back(std::move(cargo));
    g.fleets.push_back(std::move(f));
  }
  // The end of an impulse's per-unit steps, land units first.
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->resetActionPoints();
  // Each step finishes for all land units before the next begins, so effectiveness is worked out
  // after every commander range is updated.
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->updateCommanderInRange();
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->updateEffectiveness();
  for (cJednostkaLotnicza* u : pointers(g.airUnits)) {
    u->resetActionPoints();
    u->updateCommanderInRange();
    u->updateEffectiveness();
  }
  // Units at sea and in reserve get only the effectiveness step, without action points or
  // commander range.
  for (auto* list : {&g.seaTransportedUnits})
    for (cJednostkaLadowa* u : pointers(*list)) u->updateEffectiveness();
  for (cJednostka* u : pointers(g.reservePool)) u->updateEffectiveness();
}

// On success the global pointer still refers to the returned game, so the caller has to clear it
// before letting the game go.
std::unique_ptr<cGra> loadSampleScenario(const char* tool, const std::string& dir) {
  fs::path folder = fs::absolute(fs::path(dir));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool %s: %s is not a folder\n", tool, dir.c_str());
    return nullptr;
  }
  auto game = std::make_unique<cGra>();
  setGame(game.get());
  // The folder becomes part of a format pattern, so each percent sign is doubled: "/g/50%" turns
  // into "/g/50%%\%s", where only the last %s takes a file name.
  std::wstring format;
  for (wchar_t c : pathToWide(folder)) {
    format += c;
    if (c == L'%') format += L'%';
  }
  format += L"\\%s";
  // Missing constants only cause a message; countries and relations below are required.
  if (!game->consts.load(folder))
    std::fprintf(stderr, "vhtool %s: no consts.ini in %s, defaults used\n", tool, dir.c_str());
  std::wstring error = tryLoadCountries(format, pathToWide(folder.filename()), game->countries).message;
  if (error.empty() && game->countries.empty()) error = L"countries.csv holds no country";
  if (error.empty()) error = game->relations.tryLoad(format, game->countryCount()).message;
  if (!error.empty()) {
    std::fprintf(stderr, "vhtool %s: %s\n", tool, u8(error).c_str());
    // Cleared before the return destroys the game, so the global pointer is not left dangling.
    setGame(nullptr);
    return nullptr;
  }
  // The map is optional: without the file game->map stays null, which buildSampleUnits checks for.
  if (fs::exists(folder / "map.wim"))
    game->map = std::make_unique<cMap>(format);
  else
    std::fprintf(stderr, "vhtool %s: no map.wim in %s, units are placed off the map\n", tool, dir.c_str());

  return game;
}

}  // namespace vhtool
