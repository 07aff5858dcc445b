#pragma once
// The world files of a scenario, read in the game's order once its map and countries exist:
// cities.csv, cities_diagram.csv, sea_nodes.csv, sea_edges.csv and fleets.csv; then the city
// regions, the topography groups and the strategic-moves store.
#include <filesystem>
#include <string>
#include <vector>

namespace vh {

// nodesFolder holds sea_nodes.csv (a saved game's folder, or the scenario's); the edges always
// come from the scenario folder. False with *error naming the file and line; warnings are
// logged and listed.
bool loadWorldFiles(const std::filesystem::path& folder, const std::filesystem::path& scenarioFolder,
                    std::wstring* error, std::vector<std::wstring>* warnings = nullptr);

}  // namespace vh
