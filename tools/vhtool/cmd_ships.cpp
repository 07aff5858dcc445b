// vhtool ships DIR [--turn N]: loads a scenario or saved game headless (as load-check does) and
// prints every ship's naval combat values: its fleet and node, hit points, attack value, hit
// chance, detecting ability, turns at sea and excess port distance, whether it may fire in a
// battle turn, and the unit it carries. --turn sets the game's turn counter first (long cruises).
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/text.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/fleet.h"
#include "world/sea_graph.h"

namespace {

namespace fs = std::filesystem;

using vhtool::u8;

int runShips(const vhtool::Args& a) {
  const char* usage = "usage: vhtool ships DIR [--turn N]\n";
  if (a.empty()) {
    std::fprintf(stderr, "%s", usage);
    return 2;
  }
  int turn = -1;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--turn" && i + 1 < a.size()) {
      try {
        turn = std::stoi(a[++i]);
      } catch (...) {
        turn = -1;
      }
      if (turn < 0) {
        std::fprintf(stderr, "vhtool ships: the turn is a number from 0\n");
        return 2;
      }
    } else {
      std::fprintf(stderr, "%s", usage);
      return 2;
    }
  }
  const fs::path folder = fs::absolute(fs::path(a[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool ships: %s is not a folder\n", a[0].c_str());
    return 1;
  }
  if (!vhtool::enterGameFolderOf("ships", folder)) return 1;
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool ships: %s\n", u8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  if (turn >= 0) game->turn = turn;
  std::printf("turn %d\n", game->turn);
  std::printf(
      "ID;Name;Type;Owner;Fleet;Formation;Node;HP;Attack value;Hit chance;Detecting;Turns at sea;Excess "
      "distance;May fire;Carries\n");
  for (vh::cJednostkaMorska* s : vh::pointers(game->ships)) {
    const vh::sWezelGrafuMorz* node = s->fleet ? s->fleet->getSeaNode() : nullptr;
    s->resetStrikeFlags();
    std::printf("%d;%s;%d;%d;%s;%s;%s;%d/%d;%.2f;%d;%d;%d;%d;%s;%s\n", s->id, u8(s->name).c_str(), s->type,
                s->ownerId, s->fleet ? u8(s->fleet->name).c_str() : "-",
                s->fleet ? (s->fleet->formation == vh::FF_RAIDERS ? "raiders" : "regular") : "-",
                node ? u8(node->name).c_str() : "-", s->hp, s->maxHp,
                static_cast<double>(s->getAttackValue()), s->getHitChance(), s->getDetectingAbility(),
                s->getTurnsAtSea(), s->getExcessPortDistance(), s->battleFlags[1] ? "yes" : "no",
                s->carriedUnit ? u8(s->carriedUnit->name).c_str() : "-");
  }
  std::printf("aboard: sea transport %zu, amphibious %zu\n", game->seaTransportedUnits.size(),
              game->amphibiousUnits.size());
  game.reset();
  vh::setGame(nullptr);
  return 0;
}

const bool registeredShips = vhtool::registerCommand("ships", "ships DIR [--turn N]", &runShips);

}  // namespace
