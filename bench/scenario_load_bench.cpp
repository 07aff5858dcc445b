// Loading a generated 100x100 scenario with 30 countries and 2,000 land units (loadGameHeadless)
// beside reading the same files' bytes: the load should stay within 5 raw reads. The counter
// "peak_mb" is the process's peak resident memory (VmHWM) after the loads.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "base/log.h"
#include "base/paths.h"
#include "base/string_base.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "turn/generated_game.h"

namespace {

namespace fs = std::filesystem;

// <temp>/vh_scenario_load_bench/data/scenarios/Gen100, written once per run.
const fs::path& scenarioRoot() {
  static const fs::path root = [] {
    vh::setConsoleLogPath(fs::temp_directory_path() / "vh_scenario_load_bench_log.txt");
    fs::path r = fs::temp_directory_path() / "vh_scenario_load_bench";
    fs::remove_all(r);
    const fs::path consts = fs::path(VH_GAME_DIR) / "data" / "scenarios" / "Sample1939";
    std::wstring error;
    auto game = vh::makeGeneratedGame({100, 100, 30, 2000, 1}, consts, &error);
    if (!game || !vh::writeGeneratedScenario(*game, r / "data" / "scenarios" / "Gen100", consts)) r.clear();
    vh::setGame(nullptr);
    return r;
  }();
  return root;
}

double peakMegabytes() {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::atof(line.c_str() + 6) / 1024.0;
  return 0;
}

void BM_LoadGeneratedScenario(benchmark::State& state) {
  if (scenarioRoot().empty()) {
    state.SkipWithError("the scenario could not be generated");
    return;
  }
  const fs::path old = fs::current_path();
  fs::current_path(scenarioRoot());
  const fs::path folder = scenarioRoot() / "data" / "scenarios" / "Gen100";
  for (auto _ : state) {
    vh::sLoadRequest request{vh::pathToWide(folder) + L"\\%s", vh::LM_NEW_SCENARIO};
    std::unique_ptr<vh::cGra> game;
    if (!vh::loadGameHeadless(request, game)) {
      state.SkipWithError("the load failed");
      break;
    }
    game.reset();
    vh::setGame(nullptr);
  }
  fs::current_path(old);
  state.counters["peak_mb"] = peakMegabytes();
}
BENCHMARK(BM_LoadGeneratedScenario)->Unit(benchmark::kMillisecond);

// The bytes of every file of the same folder, read into memory: the yardstick of the load.
void BM_ReadScenarioBytes(benchmark::State& state) {
  if (scenarioRoot().empty()) {
    state.SkipWithError("the scenario could not be generated");
    return;
  }
  const fs::path folder = scenarioRoot() / "data" / "scenarios" / "Gen100";
  size_t total = 0;
  for (auto _ : state) {
    total = 0;
    for (const auto& e : fs::directory_iterator(folder)) {
      std::ifstream in(e.path(), std::ios::binary);
      std::ostringstream s;
      s << in.rdbuf();
      total += s.str().size();
      benchmark::DoNotOptimize(s);
    }
  }
  state.counters["bytes"] = static_cast<double>(total);
}
BENCHMARK(BM_ReadScenarioBytes)->Unit(benchmark::kMillisecond);

}  // namespace
