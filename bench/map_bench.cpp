// The map's whole-map passes and searches on the largest map (100x100): the end of an impulse
// runs the weather roll and the absorption, the computer opponent runs the searches.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "base/log.h"
#include "countries/country.h"
#include "game/gra.h"
#include "world/city.h"
#include "world/map.h"

namespace {

// Nine countries in vertical bands, every second one at war with its eastern neighbour, a
// city per band, water along the left edge.
struct BigGame {
  BigGame() {
    // The passes log a line each: keep them out of the player's log.
    static const bool logSet =
        (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_map_bench_log.txt"), true);
    (void)logSet;
    game = std::make_unique<vh::cGra>();
    vh::setGame(game.get());
    for (int i = 1; i <= 9; ++i) {
      auto c = std::make_unique<vh::cCountry>();
      c->id = i;
      game->countries.push_back(std::move(c));
    }
    game->relations.reset(9);
    for (int i = 1; i < 9; i += 2) {
      game->relations.setWar(i, i + 1, true);
      game->relations.setWar(i + 1, i, true);
    }
    game->map = std::make_unique<vh::cMap>(100, 100);
    for (int c = 0; c < 100; ++c)
      for (int r = 0; r < 100; ++r) {
        vh::sHex& h = *game->map->getHex(c, r);
        h.terrain = c < 3 ? vh::HT_WATER : vh::HT_PLAIN;
        h.seaZoneId = c < 4 ? 1 : 0;
        h.coastal = c == 3;
        h.controllerId = h.ownerId = c < 3 ? 0 : static_cast<uint8_t>(1 + c * 9 / 100);
        h.snowChance[0] = 30;
        h.mudChance[0] = 30;
        h.rail = (r % 7 == 0) ? 1 : 0;
      }
    for (int i = 0; i < 9; ++i) {
      auto city = std::make_unique<vh::cCity>();
      city->col = 5 + i * 11;
      city->row = 50;
      game->cities.push_back(std::move(city));
    }
  }
  ~BigGame() {
    vh::setGame(nullptr);
    game.reset();
  }
  std::unique_ptr<vh::cGra> game;
};

void BM_RollWeather(benchmark::State& state) {
  BigGame g;
  for (auto _ : state) g.game->map->rollWeather(0);
}
BENCHMARK(BM_RollWeather);

void BM_FixRailroads(benchmark::State& state) {
  BigGame g;
  for (auto _ : state) g.game->map->fixRailroads();
}
BENCHMARK(BM_FixRailroads);

void BM_AbsorbUnsuppliedHexes(benchmark::State& state) {
  BigGame g;
  for (auto _ : state) g.game->map->absorbUnsuppliedHexes();
}
BENCHMARK(BM_AbsorbUnsuppliedHexes);

void BM_FindCoastalHexFarAway(benchmark::State& state) {
  BigGame g;
  int c, r;
  // Nothing qualifies: the walk covers everything within the distance.
  for (auto _ : state)
    benchmark::DoNotOptimize(g.game->map->findCoastalHexNear(
        g.game->country(1), 60, 50, 2, static_cast<int>(state.range(0)), &c, &r, false));
}
BENCHMARK(BM_FindCoastalHexFarAway)->Arg(10)->Arg(40);

void BM_Encode(benchmark::State& state) {
  BigGame g;
  for (auto _ : state) benchmark::DoNotOptimize(g.game->map->encode());
}
BENCHMARK(BM_Encode);

}  // namespace
