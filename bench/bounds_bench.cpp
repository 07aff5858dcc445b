// The scenario at every bound of the table of limits (vhtool make-bounds-scenario): the end of
// its first impulse (the full pass that ends it, without the computer's turns, which the worker
// plays: vhtool impulses times those), beside the load of the same scenario. It should stay
// within about 10 such loads (some 5 on one core). BM_EveryBoundEndHumanTurn times a human's end
// of turn there (the autosave of the game at its largest and the hand-over to the computer):
// the goal is within a second.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "bounds_game.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"

namespace {

namespace fs = std::filesystem;

// Each iteration loads the game, untimed when only its impulse is timed, and ends its first
// impulse when asked; the log is off, as nobody reads it.
void playAtTheBounds(benchmark::State& state, bool impulse) {
  if (vhbench::boundsGameFolder().empty()) {
    state.SkipWithError("the scenario at every bound could not be made");
    return;
  }
  const fs::path old = fs::current_path();
  vh::consoleLog().setEnabled(false);
  for (auto _ : state) {
    if (impulse) state.PauseTiming();
    auto game = vhbench::loadBoundsGame();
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

// The first country to play, made human, ends its turn: timed from the click to the hand-over,
// the autosave's files written and swapped in afterwards, untimed, as the playing thread does not
// wait for them.
void BM_EveryBoundEndHumanTurn(benchmark::State& state) {
  if (vhbench::boundsGameFolder().empty()) {
    state.SkipWithError("the scenario at every bound could not be made");
    return;
  }
  // The autosave goes to a user folder of the run's own (kept if another benchmark named one).
  ::setenv("XDG_DOCUMENTS_DIR", (vhbench::boundsGameFolder() / "user").c_str(), 0);
  const fs::path old = fs::current_path();
  vh::consoleLog().setEnabled(false);
  for (auto _ : state) {
    state.PauseTiming();
    auto game = vhbench::loadBoundsGame();
    vh::cCountry* human = nullptr;
    if (game) {
      for (auto& c : game->countries) c->finishedTurn = false;
      human = game->temp.determineCurrentCountry(game->countries);
    }
    if (!human) {
      state.SkipWithError("the scenario at every bound did not load with a country to play");
      break;
    }
    human->humanControlled = true;
    game->computerOnly = false;
    game->temp.startTurnOf(human);
    game->setGameStateQuiet(vh::GS_HUMAN_TURN);
    state.ResumeTiming();
    game->endHumanTurn();
    state.PauseTiming();
    const bool handedOver = game->getGameState() == vh::GS_COMPUTER_TURNS;
    vh::waitForFolderReplacements();
    game.reset();
    vh::setGame(nullptr);
    state.ResumeTiming();
    if (!handedOver) {
      state.SkipWithError("the turn did not pass to the computer");
      break;
    }
  }
  vh::consoleLog().setEnabled(true);
  fs::current_path(old);
}

void BM_EveryBoundImpulse(benchmark::State& state) { playAtTheBounds(state, true); }
// The yardstick: the load of the same scenario.
void BM_EveryBoundLoad(benchmark::State& state) { playAtTheBounds(state, false); }
BENCHMARK(BM_EveryBoundImpulse)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_EveryBoundLoad)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->Iterations(1);
BENCHMARK(BM_EveryBoundEndHumanTurn)
    ->Unit(benchmark::kMillisecond)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Iterations(2);

}  // namespace
