#pragma once
// A game built in code for the tools and benchmarks of the end of an impulse: a plain map split
// into one stripe of columns per country, three cities per country (a supply city first), a
// railway on every other row, the three blocs with their leaders at war, some neutrals, and
// land units spread over the map, with forests, hills and rivers scattered. Deterministic for
// the same sizes and seed.
#include <filesystem>
#include <memory>
#include <string>

#include "base/load_result.h"

namespace vh {

class cGra;

struct sGeneratedGameSize {
  int width = 100;
  int height = 100;
  int countries = 30;
  int units = 2000;
  unsigned seed = 12345;  // seeds the game's one random generator for the terrain, rivers and units
};

// The new game object becomes the live game; the rule constants come from consts.ini of the
// folder (the sample scenario's). Null with *error when the constants cannot be read.
std::unique_ptr<cGra> makeGeneratedGame(const sGeneratedGameSize& size,
                                        const std::filesystem::path& constsFolder, std::wstring* error);

// One line per impulse figure: the date, each active country's production points, its units in
// supply, cut off and out of supply, and its convoys.
std::wstring impulseSummary(cGra& game);

// Writes the game as a complete scenario folder through the saved-game writer: consts.ini of
// constsFolder, an Info.ini of the game's sizes and the scenario's sea_edges.csv beside the
// saved files. The scenario's name is the folder's name; it loads from <game>/data/scenarios/<name>.
sLoadResult writeGeneratedScenario(cGra& game, const std::filesystem::path& folder,
                                   const std::filesystem::path& constsFolder);

}  // namespace vh
