// A sea path and a land route across a world the size of the largest map (100x100): a sea
// zone per 5x5 block of hexes with a port on every fourth, and a city per 5x5 block joined by
// land links to its four neighbours. The counters give the nodes each search took beside the
// graph's size.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "base/log.h"
#include "countries/country.h"
#include "game/gra.h"
#include "world/cities_diagram.h"
#include "world/city.h"
#include "world/map.h"
#include "world/sea_graph.h"

namespace {

// Twenty blocks a side give 400 zones and 400 cities.
constexpr int kSide = 20;  // blocks per side: 100 hexes / 5

struct World {
  World() {
    // The comma expression yields true after the call, so a static initialiser runs it once,
    // before the game below is made.
    static const bool logSet =
        (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_world_bench_log.txt"), true);
    (void)logSet;
    game = std::make_unique<vh::cGra>();
    vh::setGame(game.get());
    for (int i = 1; i <= 2; ++i) {
      auto c = std::make_unique<vh::cCountry>();
      c->id = i;
      game->countries.push_back(std::move(c));
    }
    game->relations.reset(2);
    game->map = std::make_unique<vh::cMap>(100, 100);
    for (int c = 0; c < 100; ++c)
      for (int r = 0; r < 100; ++r) {
        vh::sHex& h = *game->map->getHex(c, r);
        // No hex is water: the sea zones exist only as graph nodes laid over the plain.
        h.terrain = vh::HT_PLAIN;
        h.controllerId = h.ownerId = 1;
      }
    // Sea zones first (IDs 1..400), then a port beside every fourth zone.
    auto zoneId = [](int bx, int by) { return by * kSide + bx + 1; };
    for (int by = 0; by < kSide; ++by)
      for (int bx = 0; bx < kSide; ++bx) {
        vh::sWezelGrafuMorz n;
        n.name = L"Zone";
        n.mainColumn = bx * 5 + 2;
        n.mainRow = by * 5 + 2;
        game->seaGraph.addNode(n);
      }
    for (int by = 0; by < kSide; ++by)
      for (int bx = 0; bx < kSide; ++bx) {
        vh::sWezelGrafuMorz& z = *game->seaGraph.getNode(zoneId(bx, by));
        // Each zone adds only its own outgoing links, and its neighbour adds the way back. The
        // edge checks matter: without this one, block (19, 0) would link to ID 21, which is the
        // first zone of the next row.
        if (bx + 1 < kSide) z.links.push_back({zoneId(bx + 1, by), -1, -1});
        if (bx > 0) z.links.push_back({zoneId(bx - 1, by), -1, -1});
        if (by + 1 < kSide) z.links.push_back({zoneId(bx, by + 1), -1, -1});
        if (by > 0) z.links.push_back({zoneId(bx, by - 1), -1, -1});
        // Five blocks of each row pass, such as bx 0, 4, 8, 12 and 16 when by is 0, so 100 ports
        // join the 400 zones.
        if ((bx + by) % 4 == 0) {
          vh::sWezelGrafuMorz p;
          p.kind = vh::SNK_PORT;
          p.sizeMax = p.sizeCurrent = 3;
          p.name = L"Port";
          p.mainColumn = bx * 5;
          p.mainRow = by * 5;
          int id = game->seaGraph.addNode(p).id;
          game->seaGraph.getNode(id)->links.push_back({z.id, -1, -1});
          game->seaGraph.getNode(zoneId(bx, by))->links.push_back({id, -1, -1});
        }
      }
    std::vector<vh::cCity*> cities;
    for (int by = 0; by < kSide; ++by)
      for (int bx = 0; bx < kSide; ++bx) {
        auto city = std::make_unique<vh::cCity>();
        city->col = bx * 5 + 1;
        city->row = by * 5 + 1;
        city->name = L"City";
        // The plain pointer is taken before the city moves into the game's list, which owns it.
        // Moving the unique_ptr leaves the city where it is, so this pointer and the hex's stay
        // valid.
        cities.push_back(city.get());
        game->map->getHex(city->col, city->row)->city = city.get();
        game->cities.push_back(std::move(city));
      }
    vh::cCitiesDiagram& d = game->citiesDiagram;
    d.build(cities);
    for (int by = 0; by < kSide; ++by)
      for (int bx = 0; bx < kSide; ++bx) {
        // Node indices start at 0, unlike the zone IDs, and follow the order in which the cities
        // were handed to the build: block (3, 2) is node 43.
        auto& links = d.nodes[static_cast<size_t>(by * kSide + bx)].links;
        if (bx + 1 < kSide) links.push_back({by * kSide + bx + 1, vh::CL_LAND});
        if (bx > 0) links.push_back({by * kSide + bx - 1, vh::CL_LAND});
        if (by + 1 < kSide) links.push_back({(by + 1) * kSide + bx, vh::CL_LAND});
        if (by > 0) links.push_back({(by - 1) * kSide + bx, vh::CL_LAND});
      }
    // Runs once all the links are in place, as distances taken earlier would come from an
    // unfinished graph.
    for (vh::cCity* c : cities) c->computeLandDistances();
  }
  ~World() {
    // The global pointer is cleared before the game goes, so it never points at a destroyed game.
    vh::setGame(nullptr);
    game.reset();
  }
  std::unique_ptr<vh::cGra> game;
};

// Built on the first call and shared by both benchmarks; each calls it before its loop, so the
// building is not timed.
World& world() {
  static World w;
  return w;
}

void BM_SeaPathAcrossTheMap(benchmark::State& state) {
  World& w = world();
  vh::setGame(w.game.get());
  std::vector<int> route;
  for (auto _ : state) {
    // From zone 1 in one corner to zone 400 in the opposite one. Links join side neighbours only,
    // so the shortest way takes 19 + 19 = 38 steps and passes 39 zones.
    bool found = w.game->seaGraph.findPath(1, kSide * kSide, 1, true, route);
    benchmark::DoNotOptimize(found);
  }
  state.counters["graph_nodes"] = w.game->seaGraph.nodeCount();
  state.counters["nodes_visited"] = w.game->seaGraph.lastSearchVisits();
  state.counters["route_nodes"] = static_cast<double>(route.size());
}
BENCHMARK(BM_SeaPathAcrossTheMap);

void BM_LandRouteAcrossTheMap(benchmark::State& state) {
  World& w = world();
  vh::setGame(w.game.get());
  std::vector<vh::cCity*> route;
  // The first and last cities added stand at hexes (1, 1) and (96, 96), opposite corners of the
  // grid.
  vh::cCity* from = w.game->cities.front().get();
  vh::cCity* to = w.game->cities.back().get();
  for (auto _ : state) {
    bool found = w.game->citiesDiagram.findLandRoute(from, to, 1, route);
    benchmark::DoNotOptimize(found);
  }
  int visited = 0;
  // Counts the marks left in the nodes after the loop, so that this pass over the whole graph
  // stays out of the timing.
  for (const vh::sCityNode& n : w.game->citiesDiagram.nodes) visited += n.visited ? 1 : 0;
  state.counters["graph_nodes"] = static_cast<double>(w.game->citiesDiagram.nodes.size());
  state.counters["nodes_visited"] = visited;
  state.counters["route_nodes"] = static_cast<double>(route.size());
}
BENCHMARK(BM_LandRouteAcrossTheMap);

}  // namespace
