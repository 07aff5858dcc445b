// vhtool event SCENARIO_DIR METHOD [NUMBER...] [--text S]...: loads a scenario headless, runs one
// event effect on it and prints every country's figures before and after (bloc, wars, units on
// the map and in the reserves), then the texts the effect left for the player.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/text.h"
#include "countries/country.h"
#include "events/event_effects.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "units/unit.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: vhtool event SCENARIO_DIR METHOD [NUMBER...] [--text S]...\n");
  return 2;
}

template <class List>
int countOf(const List& list, int id) {
  int n = 0;
  for (const auto& u : list) n += u->ownerId == id ? 1 : 0;
  return n;
}

void printCountries(const vh::cGra& game) {
  for (const auto& c : game.countries) {
    std::wstring wars;
    for (const auto& o : game.countries)
      if (game.relations.isAtWar(c->id, o->id)) wars += (wars.empty() ? L"" : L",") + std::to_wstring(o->id);
    int frozen = 0;
    for (const auto& u : game.landUnits) frozen += u->ownerId == c->id && u->freezeTime > 0 ? 1 : 0;
    std::printf(
        "%2d %-16s alliance %d entry %3d  land %3d (frozen %d) air %3d ships %3d  reserve %3d naval reserve "
        "%2d  at war with [%s]\n",
        c->id, vh::toUtf8(c->getDisplayName()).c_str(), c->alliance, c->allianceEntry,
        countOf(game.landUnits, c->id), frozen, countOf(game.airUnits, c->id), countOf(game.ships, c->id),
        countOf(game.reservePool, c->id), countOf(game.navalReserve, c->id), vh::toUtf8(wars).c_str());
  }
}

int run(const vhtool::Args& args) {
  if (args.size() < 2) return usage();
  vh::sEventEffect effect;
  effect.method = vh::fromUtf8(args[1]);
  size_t number = 0, texts = 0;
  for (size_t i = 2; i < args.size(); ++i) {
    if (args[i] == "--text") {
      if (i + 1 >= args.size() || texts >= 2) return usage();
      (texts++ == 0 ? effect.paramString0 : effect.paramString1) = vh::fromUtf8(args[++i]);
      continue;
    }
    char* end = nullptr;
    double v = std::strtod(args[i].c_str(), &end);
    if (end == args[i].c_str() || *end || number >= effect.params.size()) return usage();
    effect.params[number++] = v;
  }
  const fs::path folder = fs::absolute(fs::path(args[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool event: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  fs::current_path(vhtool::gameRootOf(folder));
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool event: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  std::printf("before:\n");
  printCountries(*game);
  std::vector<std::wstring> info;
  bool ran = vh::executeEventEffect(effect, info);
  std::printf("%s %s\nafter:\n", args[1].c_str(), ran ? "ran" : "was refused (see the log)");
  printCountries(*game);
  for (const std::wstring& t : info) std::printf("info: %s\n", vh::toUtf8(t).c_str());
  game.reset();
  vh::setGame(nullptr);
  return ran ? 0 : 1;
}

const bool registered =
    vhtool::registerCommand("event", "event SCENARIO_DIR METHOD [NUMBER...] [--text S]...", &run);

}  // namespace
