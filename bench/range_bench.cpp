// The movement range of every land unit of a 100x100 world beside one plain breadth-first
// search over each unit's window: the relaxation re-expands a hex whenever a cheaper cost
// reaches it, and the goal is to stay within three times the single search. The world is
// built here (mixed terrain, two sides at war, a unit on every 25th hex); the counter
// "per_unit" gives the time per unit.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "base/log.h"
#include "base/random.h"
#include "countries/country.h"
#include "game/gra.h"
#include "units/unit.h"
#include "world/hex.h"
#include "world/map.h"

namespace {

using namespace vh;

constexpr int kSide = 100;

struct World {
  World() {
    static const bool logSet =
        (setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_range_bench_log.txt"), true);
    (void)logSet;
    game = std::make_unique<cGra>();
    setGame(game.get());
    for (int i = 1; i <= 2; ++i) {
      auto c = std::make_unique<cCountry>();
      c->id = i;
      sGameConsts& k = c->consts;
      const int costs[] = {1, 2, 2, 3, 2, 3, 1, 1};  // plain .. desert, other
      k.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, costs[0]);
      k.setInt(kSlot_MovementCostForLandUnitsOnForest_UnitType0, costs[1]);
      k.setInt(kSlot_MovementCostForLandUnitsOnRough_UnitType0, costs[2]);
      k.setInt(kSlot_MovementCostForLandUnitsOnSwamp_UnitType0, costs[3]);
      k.setInt(kSlot_MovementCostForLandUnitsOnHills_UnitType0, costs[4]);
      k.setInt(kSlot_MovementCostForLandUnitsOnMountains_UnitType0, costs[5]);
      k.setInt(kSlot_MovementCostForLandUnitsOnDesert_UnitType0, costs[6]);
      k.setInt(kSlot_MovementCostForLandUnitsOnOther_UnitType0, 99);
      k.setInt(kSlot_EnemyZoneOfControlPenalty_UnitType0, 2);
      game->countries.push_back(std::move(c));
    }
    game->relations.reset(2);
    game->relations.setWar(1, 2, true);
    game->relations.setWar(2, 1, true);
    game->map = std::make_unique<cMap>(kSide, kSide);
    seedRandom(7);
    for (int c = 0; c < kSide; ++c)
      for (int r = 0; r < kSide; ++r) {
        sHex& h = *game->map->getHex(c, r);
        int roll = randomInt(1, 20);
        h.terrain = static_cast<uint8_t>(roll <= 12 ? HT_PLAIN : roll == 20 ? HT_WATER : roll - 11);
        h.controllerId = h.ownerId = c < kSide / 2 ? 1 : 2;
      }
    for (int c = 2; c < kSide; c += 5)
      for (int r = 2; r < kSide; r += 5) {
        auto u = std::make_unique<cJednostkaLadowa>();
        u->ownerId = c < kSide / 2 ? 1 : 2;
        u->setType(UT_ARMOURED_DIVISION);
        u->col = c;
        u->row = r;
        u->actionPoints = u->startingActionPoints = 8;
        game->map->getHex(c, r)->unit = u.get();
        game->landUnits.push_back(std::move(u));
      }
  }
  std::unique_ptr<cGra> game;
};

World& world() {
  static World w;
  return w;
}

void BM_MovementRangeOfEveryUnit(benchmark::State& state) {
  World& w = world();
  size_t reached = 0;
  for (auto _ : state) {
    for (cJednostkaLadowa* u : pointers(w.game->landUnits)) reached += u->computeMovementRange(true);
    benchmark::DoNotOptimize(reached);
  }
  double units = static_cast<double>(w.game->landUnits.size());
  state.counters["units"] = units;
  state.counters["per_unit_us"] = benchmark::Counter(
      units * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// One breadth-first search per unit over the same window (2 AP + 3 hexes wide), by hex steps.
void BM_OneBfsPerWindow(benchmark::State& state) {
  World& w = world();
  cMap& map = *w.game->map;
  size_t reached = 0;
  for (auto _ : state) {
    for (cJednostkaLadowa* u : pointers(w.game->landUnits)) {
      int h = u->actionPoints + 1, side = 2 * h + 1;
      std::vector<int> dist(static_cast<size_t>(side) * side, -1);
      std::vector<int> queue;
      queue.reserve(dist.size());
      auto index = [&](int c, int r) {
        int dc = c - u->col + h, dr = r - u->row + h;
        return dc < 0 || dr < 0 || dc >= side || dr >= side ? -1 : dc + side * dr;
      };
      dist[index(u->col, u->row)] = 0;
      queue.push_back(u->col * 65536 + u->row);
      for (size_t q = 0; q < queue.size(); ++q) {
        int c = queue[q] / 65536, r = queue[q] % 65536;
        int d0 = dist[index(c, r)];
        if (d0 >= u->actionPoints) continue;
        for (int d = 0; d < 6; ++d) {
          int nc, nr;
          if (!cMap::neighbourPosition(c, r, d, nc, nr) || !map.isInside(nc, nr)) continue;
          int i = index(nc, nr);
          if (i < 0 || dist[i] >= 0) continue;
          dist[i] = d0 + 1;
          queue.push_back(nc * 65536 + nr);
        }
      }
      reached += queue.size();
    }
    benchmark::DoNotOptimize(reached);
  }
  double units = static_cast<double>(w.game->landUnits.size());
  state.counters["units"] = units;
  state.counters["per_unit_us"] = benchmark::Counter(
      units * 1e-6, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_MovementRangeOfEveryUnit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OneBfsPerWindow)->Unit(benchmark::kMillisecond);

}  // namespace
