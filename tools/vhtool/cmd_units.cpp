// vhtool units SCENARIO_DIR: the units of a scenario with their type, category, owner, place,
// strength, effectiveness, action points and commander. Run from the game folder, the names
// come from its string base. The scenario's countries, rule
// constants and map are read from the folder, then its unit files (commanders, land and air
// units placed on the map, fleets, ships, the units aboard). A folder without unit files gets a
// small set of units built here on hexes each country controls, and the end of an impulse's
// per-unit steps (action points, commander in range, effectiveness) run once over them.
#include <cstdio>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "scenario_units.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_files.h"
#include "units/unit_texts.h"
#include "vhtool.h"
#include "world/fleet.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;
using namespace vh;

using vhtool::u8;

// The first free land hexes the country controls, row by row.
std::vector<sHex*> freeHexesOf(cMap& map, int countryId, size_t count) {
  std::vector<sHex*> out;
  for (int r = 0; r < map.getHeight() && out.size() < count; ++r)
    for (int c = 0; c < map.getWidth() && out.size() < count; ++c) {
      sHex* h = map.getHex(c, r);
      if (h->isLand() && h->controllerId == countryId && !h->unit) out.push_back(h);
    }
  return out;
}

template <class U>
U* place(std::vector<std::unique_ptr<U>>& list, std::unique_ptr<U> u, sHex* h) {
  u->col = h->column;
  u->row = h->row;
  h->unit = u.get();
  list.push_back(std::move(u));
  return list.back().get();
}

}  // namespace

namespace vhtool {

void buildUnits(cGra& g) {
  int commanderId = 0;
  int fleetId = 0;
  for (cCountry* c : pointers(g.countries)) {
    if (!c->isActive || c->politicalStrength < 0) continue;
    int maxSupply = c->consts.getInt(kSlot_SupplyLevels_MaximumSupply);
    auto prepare = [&](cJednostka& u, int type, int level, int strength, const wchar_t* what) {
      u.setType(type);
      u.ownerId = c->id;
      u.level = level;
      u.strengthValue = strength;
      u.supply = maxSupply;
      u.turnsWithoutSupply = 0;
      u.setName(c->getDisplayName() + L" " + what);
    };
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
      u->inReserve = true;
      u->availableInTurns = 2;
      g.reservePool.push_back(std::move(u));
    }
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
    for (int type : {UT_BATTLESHIP, UT_CARGO}) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->setType(type);
      s->id = ++g.nextShipId;
      s->ownerId = c->id;
      s->hp = s->maxHp = 5;
      s->navalKind = type == UT_BATTLESHIP ? NK_BATTLECRUISER : NK_NONE;
      s->setName(c->getDisplayName() + (type == UT_BATTLESHIP ? L" Battlecruiser" : L" Transport"));
      s->fleet = f.get();
      f->ships.push_back(s.get());
      g.ships.push_back(std::move(s));
    }
    auto cargo = std::make_unique<cJednostkaLadowa>();
    prepare(*cargo, UT_INFANTRY_DIVISION, 1, 90, L"Expeditionary Corps");
    cargo->transporter = g.ships.back().get();
    g.ships.back()->carriedUnit = cargo.get();
    g.seaTransportedUnits.push_back(std::move(cargo));
    g.fleets.push_back(std::move(f));
  }
  // The end of an impulse's per-unit steps, land units first.
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->resetActionPoints();
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->updateCommanderInRange();
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->updateEffectiveness();
  for (cJednostkaLotnicza* u : pointers(g.airUnits)) {
    u->resetActionPoints();
    u->updateCommanderInRange();
    u->updateEffectiveness();
  }
  for (auto* list : {&g.seaTransportedUnits})
    for (cJednostkaLadowa* u : pointers(*list)) u->updateEffectiveness();
  for (cJednostka* u : pointers(g.reservePool)) u->updateEffectiveness();
}

// The scenario's unit files in the loader's order, placed on the map; the first failure's text.
std::wstring readUnitFiles(cGra& g, const std::wstring& format) {
  Warnings warnings;
  for (const auto& step : std::initializer_list<std::function<sLoadResult()>>{
           [&] { return loadCommanders(format, g.commanders, &warnings); },
           [&] { return loadLandUnits(format, g.landUnits, &warnings); },
           [&] { return placeLoadedLandUnits(g, g.landUnits); },
           [&] { return loadAirUnits(format, g.airUnits, &warnings); },
           [&] { return placeLoadedAirUnits(g, g.airUnits); },
           [&] { return loadFleets(format, g, &warnings); },
           [&] { return loadNavalUnits(format, g.ships, &warnings); },
           [&] { return linkCarriedUnits(g); },
           [&] { return checkFleetMembership(g); },
       })
    if (sLoadResult r = step(); !r) return r.message;
  for (const std::wstring& w : warnings) std::fprintf(stderr, "warning: %s\n", u8(w).c_str());
  for (cJednostkaLadowa* u : pointers(g.landUnits)) u->updateEffectiveness();
  return {};
}

// The rule constants the folder plays by, said on the first line: its own consts.ini, or for a
// save (which holds only its countries' own) those of the scenario its Info.ini names. The
// figures a tool prints are worth nothing without them, so none at all is an error.
bool loadRuleConstants(const fs::path& folder, const std::wstring& format, cGra& game, const char* tool) {
  fs::path rules = folder;
  if (!fs::exists(folder / "consts.ini")) {
    if (sLoadResult r = game.loadInfoIni(format); !r) {
      std::fprintf(stderr,
                   "vhtool %s: %s holds no consts.ini, and no save's Info.ini naming its scenario: %s\n",
                   tool, folder.string().c_str(), u8(r.message).c_str());
      return false;
    }
    std::wstring reason;
    const std::optional<fs::path> named =
        scenarioFolder(resolvePath(L"data\\scenarios"), game.scenarioName, &reason);
    if (!named) {
      std::fprintf(stderr, "vhtool %s: the scenario \"%s\" the save plays by: %s\n", tool,
                   u8(game.scenarioName).c_str(), u8(reason).c_str());
      return false;
    }
    rules = *named;
  }
  if (sLoadResult r = game.consts.load(rules); !r) {
    std::fprintf(stderr, "vhtool %s: %s\n", tool, u8(r.message).c_str());
    return false;
  }
  std::printf("rules: %s\n", fs::absolute(rules / "consts.ini").string().c_str());
  return true;
}

bool loadScenarioWithUnits(const std::string& dir, cGra& game, const char* tool) {
  fs::path folder = fs::absolute(fs::path(dir));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool %s: %s is not a folder\n", tool, dir.c_str());
    return false;
  }
  const std::wstring format = vhtool::folderFormatOf(folder);
  if (!loadRuleConstants(folder, format, game, tool)) return false;
  std::wstring error = tryLoadCountries(format, pathToWide(folder.filename()), game.countries).message;
  if (error.empty() && game.countries.empty()) error = L"countries.csv holds no country";
  if (error.empty()) error = game.relations.tryLoad(format, game.countryCount()).message;
  if (!error.empty()) {
    std::fprintf(stderr, "vhtool %s: %s\n", tool, u8(error).c_str());
    return false;
  }
  // A country's own constants (a save holds every country's) stand over the rules.
  for (const auto& c : game.countries) {
    const std::optional<fs::path> own =
        isSafeName(c->name) ? safeChild(folder, L"consts_" + c->name + L".ini") : std::nullopt;
    if (own && fs::exists(*own)) std::printf("rules of %s: %s\n", u8(c->name).c_str(), own->string().c_str());
  }
  if (!fs::exists(folder / "map.wim")) {
    std::fprintf(stderr, "vhtool %s: no map.wim in %s\n", tool, dir.c_str());
    return false;
  }
  game.map = std::make_unique<cMap>(format);
  loadStringBase();
  if (!fs::exists(folder / "land_units.csv")) {
    buildUnits(game);
    return true;
  }
  if (std::wstring failure = readUnitFiles(game, format); !failure.empty()) {
    std::fprintf(stderr, "vhtool %s: %s\n", tool, u8(failure).c_str());
    return false;
  }
  return true;
}

}  // namespace vhtool

namespace {

std::string commanderText(const cUnit& u) {
  if (u.commander) return u8(u.commander->name) + " (own)";
  if (u.commanderInRangeId > 0)
    if (cCommander* c = gModel()->findCommander(u.commanderInRangeId)) return u8(c->name) + " (in range)";
  return "-";
}

void printUnit(const cUnit& u, const char* where) {
  const auto* j = dynamic_cast<const cJednostka*>(&u);
  const auto* s = dynamic_cast<const cJednostkaMorska*>(&u);
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  std::string hex = u.col >= 0 ? "(" + std::to_string(u.col) + "," + std::to_string(u.row) + ")" : "-";
  VH_GCC12_FALSE_RESTRICT_END;
  char strength[64];
  if (j)
    std::snprintf(strength, sizeof strength, "%.2f/%.2f", j->getStrength(), j->getMaxStrength());
  else
    std::snprintf(strength, sizeof strength, "%d/%d hp", s ? s->hp : 0, s ? s->maxHp : 0);
  std::printf(
      "%d;%s;%d;%s;%d;%d;%s;%s;%s;%s;%s;%s\n", u.id, u8(u.name).c_str(), u.type,
      u8(u.getNavalKindName()).c_str(), u.category, u.ownerId, where, hex.c_str(), strength,
      j ? std::to_string(j->effectiveness).c_str() : "-",
      j ? (std::to_string(j->actionPoints) + "/" + std::to_string(j->startingActionPoints)).c_str() : "-",
      commanderText(u).c_str());
}

int runUnits(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool units SCENARIO_DIR\n");
    return 2;
  }
  fs::path folder = fs::absolute(fs::path(a[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool units: %s is not a folder\n", a[0].c_str());
    return 1;
  }
  auto game = std::make_unique<cGra>();
  setGame(game.get());
  const std::wstring format = vhtool::folderFormatOf(folder);
  if (!game->consts.load(folder))
    std::fprintf(stderr, "vhtool units: no consts.ini in %s, defaults used\n", a[0].c_str());
  std::wstring error = tryLoadCountries(format, pathToWide(folder.filename()), game->countries).message;
  if (error.empty() && game->countries.empty()) error = L"countries.csv holds no country";
  if (error.empty()) error = game->relations.tryLoad(format, game->countryCount()).message;
  if (!error.empty()) {
    std::fprintf(stderr, "vhtool units: %s\n", u8(error).c_str());
    setGame(nullptr);
    return 1;
  }
  if (fs::exists(folder / "map.wim"))
    game->map = std::make_unique<cMap>(format);
  else
    std::fprintf(stderr, "vhtool units: no map.wim in %s, units are placed off the map\n", a[0].c_str());

  // The names come from the string base of the working folder when it has one (the game
  // folder); without one the keys show.
  loadStringBase();
  if (fs::exists(folder / "land_units.csv")) {
    if (!game->map) {
      std::fprintf(stderr, "vhtool units: the unit files need the map of %s\n", a[0].c_str());
      setGame(nullptr);
      return 1;
    }
    std::wstring failure = vhtool::readUnitFiles(*game, format);
    if (!failure.empty()) {
      std::fprintf(stderr, "vhtool units: %s\n", u8(failure).c_str());
      setGame(nullptr);
      return 1;
    }
  } else {
    vhtool::buildUnits(*game);
  }
  std::printf("ID;Name;Type;Type name;Category;Owner;Where;Hex;Strength;Effectiveness;AP;Commander\n");
  // Units read from the files stay in the lists they were read into until a game's load
  // finishes; where they are shows in their flags.
  for (const cJednostkaLadowa* u : pointers(game->landUnits))
    printUnit(*u, u->transporter ? "aboard" : u->inReserve ? "reserve" : "map");
  for (const cJednostkaLotnicza* u : pointers(game->airUnits))
    printUnit(*u, u->inReserve ? "reserve" : "map");
  for (const cJednostka* u : pointers(game->reservePool)) printUnit(*u, "reserve");
  for (const cJednostkaMorska* s : pointers(game->ships))
    printUnit(*s, s->fleet ? u8(s->fleet->name).c_str() : s->inReserve ? "reserve" : "sea");
  for (const cJednostkaLadowa* u : pointers(game->seaTransportedUnits)) printUnit(*u, "aboard");
  std::printf("Victory points and score:\n");
  for (const cCountry* c : pointers(game->countries))
    if (c->politicalStrength >= 0 && game->map)
      std::printf("%d;%s;VP %d;score %d\n", c->id, u8(c->getDisplayName()).c_str(),
                  game->countCountryVictoryPoints(c->id), game->countryScore(c->id));
  setGame(nullptr);
  return 0;
}

const bool registered = vhtool::registerCommand("units", "units SCENARIO_DIR", &runUnits);

}  // namespace
