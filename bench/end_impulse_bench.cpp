// One end of an impulse (the full pass, delays 0, no dialogs) of a generated 100x100 game with
// 30 countries and 2,000 land units, beside one plain pass over every hex and unit of the same
// game: the end of an impulse should stay within 20 such passes; and beside the same end of an
// impulse with the log switched off (the log should not double it). The counter "search_visits"
// gives the hexes the supply searches settled. CPU time is the whole process's, the kernel's part
// of the log's writes included. Both sides of the log pair play the same impulses: the first
// kImpulses of a fresh game, into a log started afresh, so a size rotation (every 32 impulses)
// falls at the same impulses in every run and at its fair share.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "base/log.h"
#include "game/gra.h"
#include "turn/generated_game.h"
#include "units/unit.h"
#include "world/map.h"

namespace {

// Three rotations of the log's 64 MiB, at about 2 MiB an impulse (the third in the 97th).
constexpr int kImpulses = 98;

// The log file of the run before is removed, not emptied: ext4 writes a truncated file's data
// out at its close, which would land in a rotation of this run. The kept log stays, as in a long
// game, so every rotation removes one.
void startLogAfresh() {
  const std::filesystem::path file = std::filesystem::temp_directory_path() / "vh_end_impulse_bench_log.txt";
  static const bool logSet = (vh::setConsoleLogPath(file), true);
  (void)logSet;
  std::error_code ec;
  std::filesystem::remove(file, ec);
  vh::consoleLog().reopenAt(file, false);
}

std::unique_ptr<vh::cGra> makeGame() {
  startLogAfresh();
  std::wstring error;
  auto game = vh::makeGeneratedGame(
      {}, std::filesystem::path(VH_GAME_DIR) / "data" / "scenarios" / "Sample1939", &error);
  if (game) game->endImpulse(false);
  return game;
}

void BM_EndImpulse(benchmark::State& state) {
  auto game = makeGame();
  if (!game) {
    state.SkipWithError("no sample consts.ini in the game folder");
    return;
  }
  for (auto _ : state) {
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    if (game->gameOver) {
      state.SkipWithError("the generated game ended");
      break;
    }
  }
  state.counters["search_visits"] = static_cast<double>(game->supplyManager->searchVisits);
  vh::setGame(nullptr);
}
BENCHMARK(BM_EndImpulse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kImpulses);

// The same pass with the log switched off: what the log itself costs.
void BM_EndImpulseLogOff(benchmark::State& state) {
  auto game = makeGame();
  if (!game) {
    state.SkipWithError("no sample consts.ini in the game folder");
    return;
  }
  vh::consoleLog().setEnabled(false);
  for (auto _ : state) {
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    if (game->gameOver) {
      state.SkipWithError("the generated game ended");
      break;
    }
  }
  vh::consoleLog().setEnabled(true);
  vh::setGame(nullptr);
}
BENCHMARK(BM_EndImpulseLogOff)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(kImpulses);

// Reads every hex and touches every unit once: the yardstick of the end of an impulse.
void BM_OnePassOverHexesAndUnits(benchmark::State& state) {
  auto game = makeGame();
  if (!game) {
    state.SkipWithError("no sample consts.ini in the game folder");
    return;
  }
  for (auto _ : state) {
    long long sum = 0;
    vh::cMap& map = *game->map;
    for (int r = 0; r < map.getHeight(); ++r)
      for (int c = 0; c < map.getWidth(); ++c) {
        const vh::sHex& h = *map.getHex(c, r);
        sum += h.terrain + h.controllerId + h.rail;
      }
    for (vh::cJednostkaLadowa* u : vh::pointers(game->landUnits)) {
      u->trenchBonusMultiplier = u->trenchBonusMultiplier;
      sum += u->supply;
    }
    benchmark::DoNotOptimize(sum);
  }
  vh::setGame(nullptr);
}
BENCHMARK(BM_OnePassOverHexesAndUnits)->Unit(benchmark::kMillisecond);

}  // namespace
