#pragma once
// A game built in code for the tools and benchmarks: a plain map split into one stripe of
// columns per country and crossed by a middle sea of several sea zones (every second border
// between two a land bridge with a strait); per country a capital, a city and a port on its
// side of the sea and a port and a resource city across it, with the samples' production, a
// railway on every other row and one through its cities; the three blocs with their leaders at
// war, some neutrals; land units scattered over the land, air units at the capitals, home
// fleets in the ports and the warring blocs' squadrons and raiders at sea, supply convoys to the
// coasts across the sea; forests, hills and rivers scattered. A map too small for a sea keeps
// three cities a country on one land. Deterministic for the same sizes and seed.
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
  int units = 2000;       // land units; one air unit a country for every twenty of them
  unsigned seed = 12345;  // seeds the game's one random generator for the terrain, rivers and units
};

// The new game object becomes the live game; the rule constants come from consts.ini of the
// folder (the sample scenario's), with the army-size levels raised and a strength point's
// upkeep lowered by how many times a sample power's army a country fields. Null with *error
// when the constants cannot be read.
std::unique_ptr<cGra> makeGeneratedGame(const sGeneratedGameSize& size,
                                        const std::filesystem::path& constsFolder, std::wstring* error);

// The impulse's figures: the date, the sea battles and surprise attacks of its end, and per
// active country its production points, its units in supply, cut off and out of supply, its
// convoys, those that sailed and the transport points they lost, its ships and air units.
std::wstring impulseSummary(cGra& game);

// Writes the game as a complete scenario folder through the saved-game writer: consts.ini of
// constsFolder with the game's army upkeep, an Info.ini of the game's sizes and the scenario's sea_edges.csv
// beside the saved files. The scenario's name is the folder's name; it loads from
// <game>/data/scenarios/<name>.
sLoadResult writeGeneratedScenario(cGra& game, const std::filesystem::path& folder,
                                   const std::filesystem::path& constsFolder);

}  // namespace vh
