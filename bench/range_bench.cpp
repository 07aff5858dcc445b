// The movement range of every land unit of a 100x100 world beside the leanest plain
// breadth-first search over each unit's window: the goal is to stay within three times it. The world is
// built here (mixed terrain, two sides at war, a unit on every 25th hex); the counter
// "per_unit" gives the time per unit.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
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

// The leanest plain breadth-first search per unit over the same window as the range (the unit's
// hex and its action points + 1 round it, cut to the map, with a border cell all round) and the
// same neighbour offsets by column parity, to the depth of its action points: the arrays are
// reused and the border stops a step without a test, as in the range's own search.
void BM_OneBfsPerWindow(benchmark::State& state) {
  World& w = world();
  cMap& map = *w.game->map;
  std::vector<int> dist;
  std::vector<uint8_t> odd;
  std::vector<int> queue;
  size_t reached = 0;
  for (auto _ : state) {
    for (cJednostkaLadowa* u : pointers(w.game->landUnits)) {
      const int reach = u->actionPoints + 1;
      const int c0 = std::max(0, u->col - reach), c1 = std::min(map.getWidth() - 1, u->col + reach);
      const int r0 = std::max(0, u->row - reach), r1 = std::min(map.getHeight() - 1, u->row + reach);
      const int width = c1 - c0 + 3, rows = r1 - r0 + 3;
      int step[2][6];
      for (int parity = 0; parity < 2; ++parity)
        for (int d = 0; d < 6; ++d) {
          int nc = parity, nr = 0;
          cMap::neighbourPosition(parity, 0, d, nc, nr);
          step[parity][d] = (nc - parity) + width * nr;
        }
      // The border is -2 (never entered), the window -1 (not reached yet).
      dist.assign(static_cast<size_t>(width) * rows, -2);
      odd.resize(dist.size());
      for (int r = 1; r < rows - 1; ++r)
        for (int c = 1; c < width - 1; ++c) {
          dist[static_cast<size_t>(c + width * r)] = -1;
          odd[static_cast<size_t>(c + width * r)] = static_cast<uint8_t>((c0 + c - 1) & 1);
        }
      queue.clear();
      const int own = (u->col - c0 + 1) + width * (u->row - r0 + 1);
      dist[static_cast<size_t>(own)] = 0;
      queue.push_back(own);
      for (size_t q = 0; q < queue.size(); ++q) {
        const int cell = queue[q];
        const int d0 = dist[static_cast<size_t>(cell)];
        if (d0 >= u->actionPoints) continue;
        const int* s = step[odd[static_cast<size_t>(cell)]];
        for (int d = 0; d < 6; ++d) {
          const int j = cell + s[d];
          if (dist[static_cast<size_t>(j)] != -1) continue;
          dist[static_cast<size_t>(j)] = d0 + 1;
          queue.push_back(j);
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
