// A human end of turn in the generated 100x100 game (30 countries, 2,000 land units), as the
// playing thread runs it in a window: cGra::endHumanTurn whole (the minimap repainted, the log of
// the turn kept and started anew, the autosave, the hand-over to the computer's turn), each time
// just after 64 MiB of fresh log were written (a rotation by size among them), so the page cache
// holds what a long turn leaves dirty. The game holds the reports of half its turns, and each turn
// adds a turn's (about 340 a turn in the generated game, 70 in the sample; reports.dat grows all
// game long). BM_EndHumanTurn times what the playing thread spends on it (the goal: under 10 ms, a
// frame or so); beside it, in the same process, BM_EndHumanTurnDurable waits until the save is on
// the disk, which the playing thread does not. With "first" the autosave's folder is removed
// before each end of turn, as before a game's first save. BM_EndHumanTurnSample1939 does the same
// in the sample scenario, whose two countries have rule constants of their own
// (consts_<country>.ini in every save).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/userfolder.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/reports.h"
#include "game/save_writer.h"
#include "gui/texture_slot.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "turn/generated_game.h"
#include "world/map.h"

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

// The generated game, or the sample scenario as a new game; null when it cannot be made. Run in
// the game folder, as the game runs.
std::unique_ptr<vh::cGra> benchGame(bool sample) {
  const fs::path folder = fs::path(VH_GAME_DIR) / "data" / "scenarios" / "Sample1939";
  std::wstring error;
  if (!sample) return vh::makeGeneratedGame({}, folder, &error);
  std::unique_ptr<vh::cGra> game;
  vh::sLoadResult r = vh::loadGameHeadless({vh::pathToWide(folder) + L"\\%s", vh::LM_NEW_SCENARIO}, game);
  if (!r) return nullptr;
  vh::setGame(game.get());
  return game;
}

// A window with its device, and the game's minimap in it as a game that is played has one: the
// scenario's picture, or for the generated game a picture of the size its scenario would have
// (six pixels a column, as vhtool make-minimap draws it).
struct sWindow {
  explicit sWindow(vh::cGra& game, bool sample, const fs::path& user) {
    plat::createWindow(L"bench", 1024, 768, false);
    plat::createDevice();
    fs::path picture = fs::path("data") / "scenarios" / "Sample1939" / "minimap.png";
    if (!sample) {
      const int w = game.map->getWidth() * 6, h = game.map->getHeight() * 6 * 98 / 83;
      picture = user / "minimap.png";
      const std::vector<uint32_t> px(static_cast<size_t>(w) * h, 0xFF5C962Cu);
      plat::savePng(picture.string(), px.data(), w, h);
    }
    minimap = game.map->loadMinimap(vh::pathToWide(picture), plat::Rect{0, 0, 200, 200});
  }
  ~sWindow() {
    vh::releaseGlobalTextureSlots();
    plat::destroyWindowAndDevice();
  }
  sWindow(const sWindow&) = delete;
  sWindow& operator=(const sWindow&) = delete;
  bool minimap = false;
};

// A turn's reports as the computer's turns leave them: of every kind and country, their texts
// 100 to 360 characters long (about 230 on average, as in a played game).
void addTurnOfReports(vh::cGra& game, bool sample, int turn) {
  const int count = sample ? 70 : 340;
  const std::wstring words = L"Attack on Unit409 (Country7, strength 10.00) at (20, 54) by Unit544 [8.00], ";
  for (int i = 0; i < count; ++i) {
    vh::sReport r;
    r.type = i % 16;
    r.countryId = 1 + i % game.countryCount();
    const size_t length = 100 + static_cast<size_t>(i * 37 % 261);
    while (r.text.size() < length) r.text += words;
    r.text.resize(length);
    game.reports->add(r, game.date, turn);
  }
}

// The country that plays first, made human; null when there is none.
vh::cCountry* firstHuman(vh::cGra& game) {
  for (auto& c : game.countries) c->finishedTurn = false;
  vh::cCountry* human = game.temp.determineCurrentCountry(game.countries);
  if (human) human->humanControlled = true;
  return human;
}

// The human's turn again, as it stands when the player ends it: every country yet to play.
void startHumanTurn(vh::cGra& game, vh::cCountry& human) {
  for (auto& c : game.countries) c->finishedTurn = false;
  game.temp.startTurnOf(&human);
  game.setGameStateQuiet(vh::GS_HUMAN_TURN);
}

void endHumanTurn(benchmark::State& state, bool durable, bool sample = false) {
  const fs::path user = benchUserFolder();
  vh::consoleLog().reopenAt(user / "ConsoleOut.txt", false);
  const fs::path old = fs::current_path();
  fs::current_path(VH_GAME_DIR);
  auto game = benchGame(sample);
  vh::cCountry* human = game ? firstHuman(*game) : nullptr;
  if (!human) {
    fs::current_path(old);
    state.SkipWithError(game ? "no country plays first" : "no sample scenario in the game folder");
    return;
  }
  std::optional<sWindow> window(std::in_place, *game, sample, user);
  if (!window->minimap) {
    window.reset();
    fs::current_path(old);
    state.SkipWithError("no window with the minimap");
    return;
  }
  const int turns = sample ? 14 : 50;  // half the game
  for (int turn = 1; turn <= turns; ++turn) addTurnOfReports(*game, sample, turn);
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
    addTurnOfReports(*game, sample, turns + 1);
    startHumanTurn(*game, *human);
    writeFreshLog();
    state.ResumeTiming();
    game->endHumanTurn();
    if (durable) vh::waitForFolderReplacements();
  }
  vh::waitForFolderReplacements();
  if (game->getGameState() != vh::GS_COMPUTER_TURNS)
    state.SkipWithError("the turn did not pass to the computer");
  window.reset();
  vh::setGame(nullptr);
  fs::current_path(old);
  std::error_code ec;
  fs::remove_all(user.parent_path().parent_path(), ec);
}

void BM_EndHumanTurn(benchmark::State& state) { endHumanTurn(state, false); }
void BM_EndHumanTurnDurable(benchmark::State& state) { endHumanTurn(state, true); }
void BM_EndHumanTurnSample1939(benchmark::State& state) { endHumanTurn(state, false, true); }
void BM_EndHumanTurnSample1939Durable(benchmark::State& state) { endHumanTurn(state, true, true); }
// Replacing the autosave and as a game's first one, eight ends of turn each, by the wall clock.
void endTurnRuns(benchmark::internal::Benchmark* b) {
  b->ArgName("first")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(8);
}
BENCHMARK(BM_EndHumanTurn)->Apply(endTurnRuns);
BENCHMARK(BM_EndHumanTurnDurable)->Apply(endTurnRuns);
BENCHMARK(BM_EndHumanTurnSample1939)->Apply(endTurnRuns);
BENCHMARK(BM_EndHumanTurnSample1939Durable)->Apply(endTurnRuns);

}  // namespace
