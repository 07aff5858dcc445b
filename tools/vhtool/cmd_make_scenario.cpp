// vhtool make-scenario OUTDIR [--size CxR] [--countries N] [--units U] [--seed S] [--consts DIR]:
// generates a game in code and writes it as a complete scenario folder through the saved-game
// writer. The scenario's name is OUTDIR's name; it loads from <game>/data/scenarios/<name>. The
// rule constants are the sample scenario's (sampleConstsFolder) unless --consts names a folder.
#include <cstdio>
#include <filesystem>
#include <string>

#include "base/game_limits.h"
#include "base/string_base.h"
#include "game/gra.h"
#include "turn/generated_game.h"
#include "vhtool.h"
#include "world/map.h"

namespace {

namespace fs = std::filesystem;

bool positive(const std::string& text, int* out) {
  try {
    size_t used = 0;
    long v = std::stol(text, &used);
    if (used != text.size() || v < 1 || v > 100000) return false;
    *out = static_cast<int>(v);
    return true;
  } catch (...) {
    return false;
  }
}

int usage() {
  std::fprintf(stderr,
               "usage: vhtool make-scenario OUTDIR [--size CxR] [--countries N] [--units U] [--seed S] "
               "[--consts DIR]\n");
  return 2;
}

int runMakeScenario(const vhtool::Args& a) {
  if (a.empty()) return usage();
  vh::sGeneratedGameSize size;
  fs::path consts;
  for (size_t i = 1; i < a.size(); ++i) {
    if (i + 1 >= a.size()) return usage();
    const std::string& key = a[i];
    const std::string& value = a[++i];
    int v = 0;
    if (key == "--size") {
      size_t x = value.find('x');
      int c = 0, r = 0;
      if (x == std::string::npos || !positive(value.substr(0, x), &c) || !positive(value.substr(x + 1), &r) ||
          c > vh::kMaxMapSide || r > vh::kMaxMapSide) {
        // A larger map would be written, but no game reads a map.wim over the limit.
        std::fprintf(stderr, "vhtool make-scenario: --size is COLUMNSxROWS, each 1 to %d\n", vh::kMaxMapSide);
        return 2;
      }
      size.width = c;
      size.height = r;
    } else if (key == "--countries" && positive(value, &v) && v <= vh::limits::kMostCountries) {
      size.countries = v;
    } else if (key == "--units" && positive(value, &v)) {
      size.units = v;
    } else if (key == "--seed" && positive(value, &v)) {
      size.seed = static_cast<unsigned>(v);
    } else if (key == "--consts") {
      consts = value;
    } else {
      return usage();
    }
  }
  if (consts.empty()) {
    std::string tried;
    consts = vhtool::sampleConstsFolder(&tried);
    if (consts.empty()) {
      std::fprintf(
          stderr, "vhtool make-scenario: no consts.ini in %s; name the constants' folder with --consts DIR\n",
          tried.c_str());
      return 1;
    }
  }
  std::wstring error;
  auto game = vh::makeGeneratedGame(size, consts, &error);
  if (!game) {
    std::fprintf(stderr, "vhtool make-scenario: %s\n", vh::toUtf8(error).c_str());
    return 1;
  }
  const fs::path out = fs::absolute(fs::path(a[0])).lexically_normal();
  vh::sLoadResult r = vh::writeGeneratedScenario(*game, out.has_filename() ? out : out.parent_path(), consts);
  vh::setGame(nullptr);
  if (!r) {
    std::fprintf(stderr, "vhtool make-scenario: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  std::printf("scenario %s: %dx%d, %d countries, %zu cities, %zu land units\n", out.string().c_str(),
              size.width, size.height, game->countryCount(), game->cities.size(), game->landUnits.size());
  return 0;
}

const bool registeredMakeScenario = vhtool::registerCommand(
    "make-scenario",
    "make-scenario OUTDIR [--size CxR] [--countries N] [--units U] [--seed S] [--consts DIR]",
    &runMakeScenario);

}  // namespace
