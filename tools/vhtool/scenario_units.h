#pragma once
// A scenario read for the unit subcommands: rule constants, countries, relations and map from
// the folder, and each country's small set of units built on hexes it controls.
#include <string>

namespace vh {
class cGra;
}

namespace vhtool {

void buildUnits(vh::cGra& game);
// False, with a message on stderr naming the tool, when the folder cannot be read.
bool loadScenarioWithUnits(const std::string& dir, vh::cGra& game, const char* tool);

}  // namespace vhtool
