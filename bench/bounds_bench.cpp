// The scenario at every bound of the table of limits (vhtool make-bounds-scenario): the end of
// its first impulse (the full pass that ends it, without the computer's turns, which the worker
// plays: vhtool impulses times those), beside the load of the same scenario. It should stay
// within about 10 such loads (some 5 on one core).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/paths.h"
#include "game/gra.h"
#include "game/load_game.h"

namespace {

namespace fs = std::filesystem;

// <temp>/vh_bounds_bench/data/scenarios/Limits, made once per run by the tool beside the game
// folder; empty when it could not be made.
const fs::path& boundsGameFolder() {
  static const fs::path root = [] {
    vh::setConsoleLogPath(fs::temp_directory_path() / "vh_bounds_bench_log.txt");
    fs::path r = fs::temp_directory_path() / "vh_bounds_bench";
    std::error_code ec;
    fs::remove_all(r, ec);
    fs::create_directories(r / "data" / "scenarios", ec);
    const fs::path tool = fs::path(VH_GAME_DIR).parent_path() / "vhtool";
    const std::string command = "cd '" + fs::path(VH_GAME_DIR).string() + "' && '" + tool.string() +
                                "' make-bounds-scenario '" + (r / "data" / "scenarios" / "Limits").string() +
                                "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) r.clear();
    return r;
  }();
  return root;
}

std::unique_ptr<vh::cGra> loadBoundsGame() {
  fs::current_path(boundsGameFolder());
  const fs::path folder = boundsGameFolder() / "data" / "scenarios" / "Limits";
  std::unique_ptr<vh::cGra> game;
  if (!vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(folder)), vh::LM_NEW_SCENARIO}, game))
    return nullptr;
  vh::setGame(game.get());
  if (!game->hasActiveHumanCountry()) game->computerOnly = true;
  game->startGame();
  return game;
}

// Each iteration loads the game, untimed when only its impulse is timed, and ends its first
// impulse when asked; the log is off, as nobody reads it.
void playAtTheBounds(benchmark::State& state, bool impulse) {
  if (boundsGameFolder().empty()) {
    state.SkipWithError("the scenario at every bound could not be made");
    return;
  }
  const fs::path old = fs::current_path();
  vh::consoleLog().setEnabled(false);
  for (auto _ : state) {
    if (impulse) state.PauseTiming();
    auto game = loadBoundsGame();
    if (!game) {
      state.SkipWithError("the scenario at every bound did not load");
      break;
    }
    if (impulse) {
      state.ResumeTiming();
      game->endImpulse(true);
    }
    state.PauseTiming();
    game.reset();
    vh::setGame(nullptr);
    state.ResumeTiming();
  }
  vh::consoleLog().setEnabled(true);
  fs::current_path(old);
}

void BM_EveryBoundImpulse(benchmark::State& state) { playAtTheBounds(state, true); }
// The yardstick: the load of the same scenario.
void BM_EveryBoundLoad(benchmark::State& state) { playAtTheBounds(state, false); }
BENCHMARK(BM_EveryBoundImpulse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_EveryBoundLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);

}  // namespace
