// The first impulse of computer turns (every country of a generated 100x100 game with 30
// countries and 2,000 land units, delays 0) beside one plain pass over every hex and unit of the
// same game. The goal: all the computer turns of one fresh impulse under 100 ms; and the same
// impulse of 1,000 and 8,000 units for how its cost grows with the units. The turns run on a thread of their
// own while the benchmark's thread finishes each handed-over move at once, as the main thread would; the
// first run prints the time of each country.
#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <thread>

#include "ai/ai_attack.h"
#include "ai/country_ai.h"
#include "base/locks.h"
#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "game/gra.h"
#include "turn/generated_game.h"
#include "units/unit.h"
#include "world/map.h"

namespace {

std::unique_ptr<vh::cGra> makeGame(int units = 2000) {
  static const bool logSet =
      (vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_ai_bench_log.txt"), true);
  (void)logSet;
  for (auto& d : vh::settings().delays) d.store(0.0f);
  vh::aiBattlePauseMs() = 0;  // no pause before each battle either, as in self-play
  std::wstring error;
  vh::sGeneratedGameSize size;
  size.units = units;
  auto game = vh::makeGeneratedGame(
      size, std::filesystem::path(VH_GAME_DIR) / "data" / "scenarios" / "Sample1939", &error);
  if (game) game->endImpulse(false);
  return game;
}

// The CPU seconds of the calling thread so far.
double threadCpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Every active country's computer turn, in list order; the seconds of each into times, the
// turns' own CPU seconds (the worker thread's) into cpu.
void playImpulse(vh::cGra& game, std::vector<std::unique_ptr<vh::cCountryAI>>& players,
                 std::vector<double>* times, double* cpu = nullptr) {
  std::atomic<bool> done{false};
  std::thread worker([&] {
    const double cpuStart = threadCpuSeconds();
    for (size_t i = 0; i < players.size(); ++i) {
      vh::cCountry* c = game.countries[i].get();
      if (!c->isActive || c->politicalStrength == -1) continue;
      auto start = std::chrono::steady_clock::now();
      {
        vh::AppLockGuard lock(nullptr, 0);
        game.temp.startTurnOf(c);
      }
      game.setGameStateQuiet(vh::GS_COMPUTER_TURNS);
      players[i]->playTurn();
      if (times)
        (*times)[i] = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    if (cpu) *cpu = threadCpuSeconds() - cpuStart;
    done = true;
  });
  uint32_t clock = 1;
  while (!done) {
    if (game.getGameState() == vh::GS_COMPUTER_MOVING) {
      vh::AppLockGuard lock(nullptr, 0);
      while (game.getGameState() == vh::GS_COMPUTER_MOVING && game.paceUnitMovement(clock += 1000)) {
      }
    } else {
      std::this_thread::yield();
    }
  }
  worker.join();
}

// Only fresh impulses are timed: each iteration plays the first impulse of a newly made game
// (made outside the time), since a second impulse of the same game replays units that have no
// action points left and costs far less.
void BM_ComputerImpulse(benchmark::State& state) {
  vh::createAppLock();
  const int units = state.range(0);
  bool first = units == 2000;
  double turnsCpu = 0.0;
  for (auto _ : state) {
    state.PauseTiming();
    auto game = makeGame(units);
    if (!game) {
      state.SkipWithError("no sample consts.ini in the game folder");
      return;
    }
    std::vector<std::unique_ptr<vh::cCountryAI>> players;
    for (vh::cCountry* c : vh::pointers(game->countries))
      players.push_back(std::make_unique<vh::cCountryAI>(c->id));
    std::vector<double> times(players.size(), 0.0);
    state.ResumeTiming();
    double cpu = 0.0;
    playImpulse(*game, players, &times, &cpu);
    state.PauseTiming();
    turnsCpu += cpu;
    if (first) {
      for (size_t i = 0; i < times.size(); ++i)
        if (times[i] > 0)
          std::fprintf(stderr, "country %2zu: %7.2f ms, moves %d\n", i + 1, times[i] * 1000.0,
                       players[i]->history().empty() ? 0 : players[i]->history().back().moves);
      first = false;
    }
    players.clear();
    game.reset();
    vh::setGame(nullptr);
    state.ResumeTiming();
  }
  // The computer turns' own CPU time, without the hand-overs' waits: steadier on a loaded machine.
  state.counters["turns_cpu_ms"] = 1000.0 * turnsCpu / static_cast<double>(state.iterations());
}
// 2,000 units: the goal; 1,000 and 8,000: eight times the units should cost at most nine times
// the time.
BENCHMARK(BM_ComputerImpulse)
    ->ArgName("units")
    ->Arg(2000)
    ->Arg(1000)
    ->Arg(8000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Reads every hex and touches every unit once: the yardstick.
void BM_PlainPassOverHexesAndUnits(benchmark::State& state) {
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
    for (vh::cJednostkaLadowa* u : vh::pointers(game->landUnits)) sum += u->supply + u->aiOrder;
    benchmark::DoNotOptimize(sum);
  }
  vh::setGame(nullptr);
}
BENCHMARK(BM_PlainPassOverHexesAndUnits)->Unit(benchmark::kMillisecond);

}  // namespace
