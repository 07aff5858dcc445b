// vhtool seabattle SCENARIO_DIR ZONE_ID [--seed S]: fights the sea battle of one sea zone
// headless and prints the two sides, the opening stages and the report every country gets.
// As in the search by bloc, the side of the first ship of an active regular fleet in the zone
// that has enemies there attacks with its active regular fleets, and the enemies' regular
// fleets defend; raider fleets stay out. There are no engagement or detection rolls: the
// command always shows a battle when the zone has both.
// With one seed the output is the same on every run.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/random.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "scenario_units.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/fleet.h"
#include "world/report.h"
#include "world/sea_graph.h"

namespace {

namespace fs = std::filesystem;
using namespace vh;

using vhtool::parseInt;
using vhtool::u8;

int usage() {
  std::fprintf(stderr, "usage: vhtool seabattle SCENARIO_DIR ZONE_ID [--seed S]\n");
  return 2;
}

// The two countries are on one side: the same country, or members of one bloc.
bool sameSide(const cCountry* a, const cCountry* b) {
  if (a == b) return true;
  return a && b && allianceBloc(a->alliance) != 0 && allianceBloc(a->alliance) == allianceBloc(b->alliance);
}

void printSide(const char* title, const tShipList& ships) {
  std::printf("%s:\n", title);
  for (const cJednostkaMorska* s : ships) {
    const cCountry* c = s->getCountry();
    std::printf("  %d %s (%s), type %d, %d/%d HP, fleet %s\n", s->id, u8(s->name).c_str(),
                c ? u8(c->getDisplayName()).c_str() : "-", s->type, s->hp, s->maxHp,
                s->fleet ? u8(s->fleet->name).c_str() : "-");
  }
}

int run(const vhtool::Args& a) {
  std::vector<std::string> words = a;
  unsigned seed = 1;
  if (!vhtool::takeSeedOption(words, seed)) return usage();
  int zoneId = 0;
  if (words.size() != 2 || !parseInt(words[1], zoneId)) return usage();

  auto game = std::make_unique<cGra>();
  setGame(game.get());
  cGra& g = *game;
  const fs::path folder = fs::absolute(fs::path(words[0]));
  std::wstring error;
  if (!loadSeaGraph(g.seaGraph, folder / "sea_nodes.csv", folder / "sea_edges.csv", &error, nullptr)) {
    std::fprintf(stderr, "vhtool seabattle: %s\n", u8(error).c_str());
    setGame(nullptr);
    return 1;
  }
  if (!vhtool::loadScenarioWithUnits(words[0], g, "seabattle")) {
    setGame(nullptr);
    return 1;
  }
  const sWezelGrafuMorz* node = g.seaGraph.getNode(zoneId);
  if (!node || node->kind != SNK_SEA_ZONE) {
    std::fprintf(stderr, "vhtool seabattle: %d names no sea zone of %s\n", zoneId, words[0].c_str());
    setGame(nullptr);
    return 1;
  }

  // The sides: the first ship in the zone with an enemy there and its side; the enemies of
  // that side's first ship, but never two that are at war with each other.
  tShipList inZone;
  for (cJednostkaMorska* s : pointers(g.ships))
    if (s->fleet && s->fleet->seaNodeId == zoneId && s->fleet->formation == FF_REGULAR) inZone.push_back(s);
  sSeaBattleShared& shared = seaBattleShared();
  shared.attackers.clear();
  shared.defenders.clear();
  for (cJednostkaMorska* first : inZone) {
    if (!first->fleet->active) continue;
    const cCountry* side = first->getCountry();
    for (cJednostkaMorska* s : inZone) {
      if (sameSide(side, s->getCountry())) {
        if (s->fleet->active) shared.attackers.push_back(s);
      } else if (side && side->isAtWarWith(s->ownerId)) {
        bool conflict = false;
        for (const cJednostkaMorska* d : shared.defenders)
          if (s->getCountry() && s->getCountry()->isAtWarWith(d->ownerId)) conflict = true;
        if (!conflict) shared.defenders.push_back(s);
      }
    }
    if (!shared.defenders.empty()) break;
    shared.attackers.clear();
  }
  std::printf("zone %d: %s\n", zoneId, u8(node->name).c_str());
  if (shared.defenders.empty()) {
    std::printf("no opposing ships in this zone: no battle\n");
    setGame(nullptr);
    return 0;
  }
  printSide("attackers", shared.attackers);
  printSide("defenders", shared.defenders);

  seedRandom(seed);
  const size_t before = g.reports->size();
  cSeaBattle battle(shared.attackers, shared.defenders);
  std::printf("turns: %d\n", battle.turnsLeft);
  battle.run();
  if (!battle.stageText.empty()) std::printf("--- opening stages\n%s\n", u8(battle.stageText).c_str());
  std::vector<sReport> all = g.reports->all();
  for (size_t i = before; i < all.size(); ++i) {
    const sReport& r = all[i];
    if (r.type == RT_LOST_NAVAL_UNITS)
      std::printf("--- lost ship (country %d)\n%s\n", r.countryId, u8(r.text).c_str());
  }
  for (size_t i = before; i < all.size(); ++i)
    if (all[i].type == RT_BATTLES_AT_SEA) {
      std::printf("--- report (to countries");
      for (size_t j = i; j < all.size(); ++j)
        if (all[j].type == RT_BATTLES_AT_SEA) std::printf(" %d", all[j].countryId);
      std::printf(")\n%s\n", u8(all[i].text).c_str());
      break;
    }
  setGame(nullptr);
  return 0;
}

const bool registered =
    vhtool::registerCommand("seabattle", "seabattle SCENARIO_DIR ZONE_ID [--seed S]", &run);

}  // namespace
