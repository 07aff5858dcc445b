#pragma once
// A game built in code for the tools and benchmarks of the end of an impulse: a plain map split
// into one stripe of columns per country, three cities per country (a supply city first), a
// railway on every other row, the three blocs with their leaders at war, some neutrals, and
// land units spread over the map. Deterministic for the same sizes.
#include <filesystem>
#include <memory>
#include <string>

namespace vh {

class cGra;

struct sGeneratedGameSize {
  int width = 100;
  int height = 100;
  int countries = 30;
  int units = 2000;
};

// The new game object becomes the live game; the rule constants come from consts.ini of the
// folder (the sample scenario's). Null with *error when the constants cannot be read.
std::unique_ptr<cGra> makeGeneratedGame(const sGeneratedGameSize& size,
                                        const std::filesystem::path& constsFolder, std::wstring* error);

// One line per impulse figure: the date, each active country's production points, its units in
// supply, cut off and out of supply, and its convoys.
std::wstring impulseSummary(cGra& game);

}  // namespace vh
