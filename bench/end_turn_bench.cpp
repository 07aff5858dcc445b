// The disk's part of a human end of turn in the generated 100x100 game (30 countries, 2,000
// land units): the log of the turn kept and started anew, then the autosave, each time just after
// 64 MiB of fresh log were written (a rotation by size among them), so the page cache holds what
// a long turn leaves dirty. BM_EndTurnSave times what the playing thread spends on it (the goal:
// under 10 ms, a frame or so); its yardstick BM_EndTurnSaveDurable, in the same process, the same
// steps until the save is on the disk, which the playing thread no longer waits for. With
// "first" the autosave's folder is removed before each end of turn, as before a game's first save.
// BM_EndTurnSaveSample1939 does the same in the sample scenario, whose two countries have rule
// constants of their own (consts_<country>.ini in every save).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/log_rotation.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/userfolder.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"
#include "turn/generated_game.h"

namespace {

namespace fs = std::filesystem;

// The user data folder (the log, the saves) in a folder of the benchmark's own, on the disk
// temporary files go to.
fs::path benchUserFolder() {
  static const fs::path docs = [] {
    fs::path d = fs::temp_directory_path() / ("vh_end_turn_bench_" + std::to_string(::getpid()));
    fs::create_directories(d);
    ::setenv("XDG_DOCUMENTS_DIR", d.c_str(), 1);
    return d;
  }();
  (void)docs;
  return vh::getUserDataFolder();
}

// About 64 MiB of lines a turn of the generated game may leave behind, through the log itself.
void writeFreshLog() {
  const std::wstring unit = L"Unit1234", city = L"City12_7";
  const long long lines = 64ll * 1024 * 1024 / 120;
  for (long long i = 0; i < lines; ++i)
    vh::logLine(L"%s ciagnie zaop z %s(%i). Odl.%i daje zaop = %i", unit, city, static_cast<int>(i & 1023), 7,
                static_cast<int>(i & 1023) - 7);
  vh::consoleLog().flush();
}

// The generated game, or the sample scenario as a new game; null when it cannot be made.
std::unique_ptr<vh::cGra> benchGame(bool sample) {
  const fs::path folder = fs::path(VH_GAME_DIR) / "data" / "scenarios" / "Sample1939";
  std::wstring error;
  if (!sample) return vh::makeGeneratedGame({}, folder, &error);
  const fs::path old = fs::current_path();
  fs::current_path(VH_GAME_DIR);
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r = vh::loadGameHeadless({vh::pathToWide(folder) + L"\\%s", vh::LM_NEW_SCENARIO}, game);
  fs::current_path(old);
  if (!r) return nullptr;
  vh::setGame(game.get());
  return game;
}

void endTurnSave(benchmark::State& state, bool durable, bool sample = false) {
  const fs::path user = benchUserFolder();
  vh::consoleLog().reopenAt(user / "ConsoleOut.txt", false);
  auto game = benchGame(sample);
  if (!game) {
    state.SkipWithError("no sample scenario in the game folder");
    return;
  }
  const bool first = state.range(0) != 0;
  game->autosave();  // the game's first save, not timed
  vh::waitForFolderReplacements();
  for (auto _ : state) {
    state.PauseTiming();
    vh::waitForFolderReplacements();
    if (first) {
      std::error_code ec;
      fs::remove_all(vh::cSaveGameWriter::savesRoot(), ec);
    }
    writeFreshLog();
    state.ResumeTiming();
    vh::rotateConsoleLog();
    game->autosave();
    if (durable) vh::waitForFolderReplacements();
  }
  vh::waitForFolderReplacements();
  vh::setGame(nullptr);
  std::error_code ec;
  fs::remove_all(user.parent_path().parent_path(), ec);
}

void BM_EndTurnSave(benchmark::State& state) { endTurnSave(state, false); }
void BM_EndTurnSaveDurable(benchmark::State& state) { endTurnSave(state, true); }
void BM_EndTurnSaveSample1939(benchmark::State& state) { endTurnSave(state, false, true); }
void BM_EndTurnSaveSample1939Durable(benchmark::State& state) { endTurnSave(state, true, true); }
// Replacing the autosave and as a game's first one, eight ends of turn each, by the wall clock.
void endTurnRuns(benchmark::internal::Benchmark* b) {
  b->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
}
BENCHMARK(BM_EndTurnSave)->Apply(endTurnRuns);
BENCHMARK(BM_EndTurnSaveDurable)->Apply(endTurnRuns);
BENCHMARK(BM_EndTurnSaveSample1939)->Apply(endTurnRuns);
BENCHMARK(BM_EndTurnSaveSample1939Durable)->Apply(endTurnRuns);

}  // namespace
