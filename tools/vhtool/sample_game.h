#pragma once
// A scenario loaded for a tool command (see sample_game.cpp).
#include <memory>
#include <string>

namespace vh {
class cGra;
}

namespace vhtool {

// The scenario folder's rule constants, countries, relations and map in a new game that is
// also the live model; null (with a message) when the folder cannot be read.
std::unique_ptr<vh::cGra> loadSampleScenario(const char* tool, const std::string& dir);
// Each active country's sample units on its first free land hexes, a commander, a fleet;
// then the end of an impulse's per-unit steps.
void buildSampleUnits(vh::cGra& g);

}  // namespace vhtool
