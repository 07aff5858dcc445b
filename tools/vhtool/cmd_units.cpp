// vhtool units SCENARIO_DIR: the units of a scenario with their type, category, owner, place,
// strength, effectiveness, action points and commander. Run from the game folder, the names
// come from its string base. The scenario's countries, rule
// constants and map are read from the folder; until the folder holds unit files, each country
// gets a small set of units built here on hexes it controls, and the end of an impulse's
// per-unit steps (action points, commander in range, effectiveness) run once over them.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "sample_game.h"
#include "units/commander.h"
#include "units/unit.h"
#include "units/unit_texts.h"
#include "vhtool.h"
#include "world/fleet.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;
using namespace vh;

std::string u8(const std::wstring& s) { return toUtf8(s); }

std::string commanderText(const cUnit& u) {
  if (u.commander) return u8(u.commander->name) + " (own)";
  if (u.commanderInRangeId > 0)
    if (cCommander* c = gModel()->findCommander(u.commanderInRangeId)) return u8(c->name) + " (in range)";
  return "-";
}

void printUnit(const cUnit& u, const char* where) {
  const auto* j = dynamic_cast<const cJednostka*>(&u);
  const auto* s = dynamic_cast<const cJednostkaMorska*>(&u);
  std::string hex = u.col >= 0 ? "(" + std::to_string(u.col) + "," + std::to_string(u.row) + ")" : "-";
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

int run(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool units SCENARIO_DIR\n");
    return 2;
  }
  auto game = vhtool::loadSampleScenario("units", a[0]);
  if (!game) return 1;

  // The names come from the string base of the working folder when it has one (the game
  // folder); without one the keys show.
  loadStringBase();
  vhtool::buildSampleUnits(*game);
  std::printf("ID;Name;Type;Type name;Category;Owner;Where;Hex;Strength;Effectiveness;AP;Commander\n");
  for (const cJednostkaLadowa* u : pointers(game->landUnits)) printUnit(*u, "map");
  for (const cJednostkaLotnicza* u : pointers(game->airUnits)) printUnit(*u, "map");
  for (const cJednostka* u : pointers(game->reservePool)) printUnit(*u, "reserve");
  for (const cJednostkaMorska* s : pointers(game->ships))
    printUnit(*s, s->fleet ? u8(s->fleet->name).c_str() : "sea");
  for (const cJednostkaLadowa* u : pointers(game->seaTransportedUnits)) printUnit(*u, "aboard");
  std::printf("Victory points and score:\n");
  for (const cCountry* c : pointers(game->countries))
    if (c->politicalStrength >= 0 && game->map)
      std::printf("%d;%s;VP %d;score %d\n", c->id, u8(c->getDisplayName()).c_str(),
                  game->countCountryVictoryPoints(c->id), game->countryScore(c->id));
  setGame(nullptr);
  return 0;
}

const bool registered = vhtool::registerCommand("units", "units SCENARIO_DIR", &run);

}  // namespace
