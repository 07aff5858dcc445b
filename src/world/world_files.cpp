/*
 * Loads a scenario's cities, sea graph and fleets into the running game, stopping with false at
 * the first failure. The steps build on each other: city positions are checked against the map,
 * fleets are read with the sea graph's node count and the country count, and the regions and
 * topography groups follow once the cities are placed. Each step writes into the game as it
 * succeeds, so a later failure leaves the earlier steps' data there.
 */
#include "world/world_files.h"

#include "base/format.h"
#include "base/paths.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"

namespace vh {

bool loadWorldFiles(const std::filesystem::path& folder, const std::filesystem::path& scenarioFolder,
                    std::wstring* error, std::vector<std::wstring>* warnings) {
  cModel* game = gModel();
  if (!game || !game->map) {
    if (error) *error = L"the world files need a loaded map";
    return false;
  }
  std::vector<std::unique_ptr<cCity>> cities;
  if (!readCitiesFile(folder / "cities.csv", cities, error)) return false;
  // Checked while the cities are still in a local list, so a bad position leaves the game's own
  // cities untouched.
  for (const auto& c : cities)
    if (!game->map->isInside(c->col, c->row)) {
      if (error)
        *error = wformat(L"%s: city %s stands at (%i,%i), outside the map", pathToWide(folder / "cities.csv"),
                         c->name, c->col, c->row);
      return false;
    }
  game->cities = std::move(cities);
  placeCitiesOnMap();
  if (!loadCitiesDiagram(game->citiesDiagram, folder / "cities_diagram.csv", error)) return false;
  if (!loadSeaGraph(game->seaGraph, folder / "sea_nodes.csv", scenarioFolder / "sea_edges.csv", error,
                    warnings))
    return false;
  std::filesystem::path fleetsFile = folder / "fleets.csv";
  std::optional<std::string> fleets = readWholeFile(fleetsFile);
  if (!fleets) {
    if (error) *error = unreadableFileText(fleetsFile);
    return false;
  }
  if (sLoadResult r = readFleetsText(*fleets, pathToWide(fleetsFile), game->seaGraph.nodeCount(),
                                     game->countryCount(), game->fleets, warnings);
      !r) {
    if (error) *error = r.message;
    return false;
  }
  // Owners are checked only when the game has countries; one unknown owner drops the whole fleet
  // list.
  for (const auto& f : game->fleets)
    if (game->countryCount() > 0 && !game->country(f->ownerId)) {
      if (error)
        *error = wformat(L"%s: fleet %i belongs to country %i, which does not exist", pathToWide(fleetsFile),
                         f->id, f->ownerId);
      game->fleets.clear();
      return false;
    }
  // The counter is raised to the highest loaded ID and never lowered: IDs 3, 7 and 5 with the
  // counter at 4 give 7.
  for (const auto& f : game->fleets) game->fleetIdCounter = std::max(game->fleetIdCounter, f->id);
  game->temp.assignRegions();
  game->temp.computeWorldTopography();
  game->strategicMoves.reset();
  return true;
}

}  // namespace vh
