// vhtool seagraph SCENARIO_DIR [--path A B --country C]: the scenario's sea graph (nodes with
// kind and links, then the load's warnings) or the route between two nodes for a country.
// vhtool cities SCENARIO_DIR: the cities with owner, kind, victory points and land group;
// with --topography OUT_FILE it writes every country's land topography at the start instead.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "vhtool.h"
#include "world/city.h"
#include "world/fleet.h"
#include "world/map.h"
#include "world/sea_graph.h"
#include "world/strategic_moves.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const std::wstring& s) { return vh::toUtf8(s); }

// The scenario's map, countries, relations and world files in a game of their own.
struct ScenarioGame {
  // The game is also published through the global pointer set in load(), so it stays valid just as
  // long as this object; keep it alive for the whole command.
  std::unique_ptr<vh::cGra> game;
  std::vector<std::wstring> warnings;
  ScenarioGame() = default;
  ScenarioGame(const ScenarioGame&) = delete;
  ScenarioGame& operator=(const ScenarioGame&) = delete;
  // The global pointer is cleared before the game is destroyed, so it never points at a dead
  // object. This also cleans up after a load that failed halfway.
  ~ScenarioGame() {
    vh::setGame(nullptr);
    game.reset();
  }
  // Each step runs only while error is empty, so the first failure skips the rest and is the one
  // message printed. On false the caller just returns 1.
  bool load(const char* tool, const std::string& dir) {
    fs::path folder = fs::absolute(fs::path(dir));
    if (!fs::is_directory(folder)) {
      std::fprintf(stderr, "vhtool %s: %s is not a folder\n", tool, dir.c_str());
      return false;
    }
    game = std::make_unique<vh::cGra>();
    vh::setGame(game.get());
    const std::wstring format = vhtool::folderFormatOf(folder);
    // The countries come first because the relations and the map limits below both need their
    // count.
    std::wstring error =
        vh::tryLoadCountries(format, vh::pathToWide(folder.filename()), game->countries).message;
    if (error.empty()) error = game->relations.tryLoad(format, game->countryCount()).message;
    if (error.empty()) {
      // The map is loaded into a local object and handed to the game only on success, so a refused
      // map leaves game->map empty.
      auto map = std::make_unique<vh::cMap>();
      vh::sMapLimits limits;
      limits.countryCount = game->countryCount();
      error = map->load(folder / "map.wim", limits).message;
      if (error.empty()) game->map = std::move(map);
    }
    // The world files come last, once countries, relations and map are in place. No game is passed
    // here, which is why setGame has to come earlier.
    if (error.empty()) vh::loadWorldFiles(folder, folder, &error, &warnings);
    if (!error.empty()) {
      std::fprintf(stderr, "vhtool %s: %s\n", tool, utf8(error).c_str());
      return false;
    }
    return true;
  }
};

// stoi throws on text without digits and on overflow, and both end as false. Comparing used with
// the length refuses trailing text: "12a" gives used 2 against size 3. A minus sign passes, so
// callers still have to look the ID up.
bool parseId(const std::string& text, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(text, &used);
    return used == text.size();
  } catch (...) {
    return false;
  }
}

int runSeaGraph(const vhtool::Args& a) {
  // The route form needs exactly six arguments in this order; with --country before --path the
  // usage is printed and the exit code is 2.
  bool path = a.size() == 6 && a[1] == "--path" && a[4] == "--country";
  if (a.size() != 1 && !path) {
    std::fprintf(stderr, "usage: vhtool seagraph SCENARIO_DIR [--path A B --country C]\n");
    return 2;
  }
  ScenarioGame s;
  if (!s.load("seagraph", a[0])) return 1;
  vh::cSeaGraph& graph = s.game->seaGraph;
  if (path) {
    int from = 0, to = 0, country = 0;
    // The tests short-circuit, so an ID is looked up only after all three texts have parsed. A
    // null node or country means an unknown ID.
    if (!parseId(a[2], from) || !parseId(a[3], to) || !parseId(a[5], country) || !graph.getNode(from) ||
        !graph.getNode(to) || !s.game->country(country)) {
      std::fprintf(stderr, "vhtool seagraph: A and B must be node IDs (1..%d) and C a country ID (1..%d)\n",
                   graph.nodeCount(), s.game->countryCount());
      return 1;
    }
    std::vector<int> route;
    // No route is a valid answer, so it goes to standard output with exit code 0.
    if (!graph.findPath(from, to, country, true, route)) {
      std::printf("no route from %d to %d for country %d\n", from, to, country);
      return 0;
    }
    for (int id : route) std::printf("%d %s\n", id, utf8(graph.getNode(id)->name).c_str());
    return 0;
  }
  // A port line reads like "12 port Name 5/8 -> 3 7(strait 41,20)": current and maximum size, then
  // the neighbours. A straitColumn of -1 marks a link without a strait.
  for (const auto& n : graph.nodes) {
    std::printf("%d %s %s", n->id, n->kind == vh::SNK_PORT ? "port" : "sea", utf8(n->name).c_str());
    if (n->kind == vh::SNK_PORT) std::printf(" %d/%d", n->sizeCurrent, n->sizeMax);
    std::printf(" ->");
    for (const vh::sSeaLink& l : n->links) {
      std::printf(" %d", l.neighbourId);
      if (l.straitColumn != -1) std::printf("(strait %d,%d)", l.straitColumn, l.straitRow);
    }
    std::printf("\n");
  }
  for (const auto& f : s.game->fleets)
    std::printf("fleet %d %s of %s at %d\n", f->id, utf8(f->name).c_str(),
                utf8(s.game->country(f->ownerId)->getDisplayName()).c_str(), f->seaNodeId);
  // The route form has returned by now, so only the full listing shows the load's warnings.
  for (const std::wstring& w : s.warnings) std::printf("warning: %s\n", utf8(w).c_str());
  return 0;
}

// The land topography of a country at the start: its cities (no resources cities) grouped by
// the land its side holds, each group flooded from its first city in city order.
vh::Topography landTopographyAtStart(vh::cGra& game, int countryId) {
  vh::cMap& map = *game.map;
  // One flag per hex at row * width + column (row 2, column 5, width 100 gives 205), shared by all
  // groups so that no hex is flooded twice.
  std::vector<uint8_t> seen(static_cast<size_t>(map.getWidth() * map.getHeight()), 0);
  vh::Topography groups;
  for (vh::cCity* start : vh::pointers(game.cities)) {
    if (start->type == vh::CT_RESOURCES || !map.getHex(start->col, start->row)->isFriendlyTo(countryId))
      continue;
    // An earlier group's flood already reached this city, so it is listed there.
    if (seen[static_cast<size_t>(start->row) * map.getWidth() + start->col]) continue;
    vh::CityGroup group;
    std::vector<vh::sMapPos> stack{{start->col, start->row}};
    // Hexes are marked when pushed, not when popped; otherwise a hex with several flooded
    // neighbours would be stacked repeatedly and its city listed twice.
    seen[static_cast<size_t>(start->row) * map.getWidth() + start->col] = 1;
    while (!stack.empty()) {
      vh::sMapPos p = stack.back();
      stack.pop_back();
      const vh::sHex* h = map.getHex(p.column, p.row);
      // A resources city is left out of the group, but the flood still passes through its hex.
      if (h->city && h->city->type != vh::CT_RESOURCES) group.push_back(h->city);
      for (int d = 0; d < 6; ++d) {
        int c = -1, r = -1;
        map.getNeighbourCoords(p.column, p.row, d, &c, &r);
        // The inside test must come first, as it guards the index into seen at the map's edge.
        if (!map.isInside(c, r) || seen[static_cast<size_t>(r) * map.getWidth() + c]) continue;
        const vh::sHex* n = map.getHex(c, r);
        if (!n->isLand() || !n->isFriendlyTo(countryId)) continue;
        seen[static_cast<size_t>(r) * map.getWidth() + c] = 1;
        stack.push_back({c, r});
      }
    }
    // A group lists its cities in city order.
    std::vector<vh::cCity*> ordered;
    // The flood finds cities in walking order, so the group is rebuilt by running through the
    // game's list: found as C, A, it is stored as A, C.
    for (vh::cCity* c : vh::pointers(game.cities))
      if (std::find(group.begin(), group.end(), c) != group.end()) ordered.push_back(c);
    groups.push_back(std::move(ordered));
  }
  return groups;
}

int runCities(const vhtool::Args& a) {
  bool topography = a.size() == 3 && a[1] == "--topography";
  if (a.size() != 1 && !topography) {
    std::fprintf(stderr, "usage: vhtool cities SCENARIO_DIR [--topography OUT_FILE]\n");
    return 2;
  }
  ScenarioGame s;
  if (!s.load("cities", a[0])) return 1;
  if (topography) {
    // Every country's groups are set before the file is written, since the writer works from
    // strategicMoves as a whole.
    for (const auto& c : s.game->countries)
      s.game->strategicMoves.setLandTopography(c->id, landTopographyAtStart(*s.game, c->id));
    if (!vh::writeFileReplacing(fs::path(a[2]), s.game->strategicMoves.writeTopographyFile())) {
      std::fprintf(stderr, "vhtool cities: %s cannot be written\n", a[2].c_str());
      return 1;
    }
    return 0;
  }
  // c->type indexes this table directly, so its order has to follow the values of the city type.
  static const char* const kinds[] = {"supply", "normal", "supply port", "port", "resources"};
  const auto& groups = s.game->temp.topographyGroups;
  for (const vh::cCity* c : vh::pointers(s.game->cities)) {
    // Groups are numbered from 1, so 0 can mean not found; the city in groups[0] prints as "group
    // 1", and a nonzero group ends the outer loop.
    int group = 0;
    for (size_t g = 0; g < groups.size() && !group; ++g)
      for (const vh::cCity* m : groups[g])
        if (m == c) group = static_cast<int>(g) + 1;
    int owner = c->getOwnerId();
    const vh::cCountry* country = s.game->country(owner);
    std::printf("%s (%d,%d) owner %d %s, %s, VP %d, PP %.0f, region %s", utf8(c->name).c_str(), c->col,
                c->row, owner, country ? utf8(country->getDisplayName()).c_str() : "-", kinds[c->type],
                c->victoryPoints, static_cast<double>(c->productionPoints),
                group ? ("group " + std::to_string(group)).c_str() : "none (resources)");
    if (c->isPort()) std::printf(", sea node %d", s.game->seaGraph.findNodeAtHex(c->col, c->row));
    std::printf("\n");
  }
  return 0;
}

// These constants exist for their initializers, which register the commands before main looks them
// up.
const bool regSea =
    vhtool::registerCommand("seagraph", "seagraph SCENARIO_DIR [--path A B --country C]", &runSeaGraph);
const bool regCities =
    vhtool::registerCommand("cities", "cities SCENARIO_DIR [--topography OUT_FILE]", &runCities);

}  // namespace
