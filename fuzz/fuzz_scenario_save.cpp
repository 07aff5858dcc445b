// A fuzzed scenario played and saved: whatever the game accepts, it can save, and whatever it
// saved, it can load. At the first input the sample scenario is copied into a game folder of this
// process (the game folder's other entries linked); each input then replaces one file of that copy
// (the first byte picks it, the rest is its content). A scenario the loader refuses is a load
// result; one it takes is started, plays an impulse with every country the computer's, and is
// saved (which reads the save back with the loader before it is put in place) and loaded again as
// a saved game. A save refused by the game's own load is a fault: the target stops with its
// reason.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "countries/country.h"
#include "events/events_manager.h"
#include "fuzz_common.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kScenario = "FuzzedScenario";

struct sScenarioCopy {
  fs::path game;  // the game folder of this process
  fs::path folder;
  std::vector<fs::path> files;
  std::vector<std::string> contents;
};

void writeFile(const fs::path& p, const char* data, size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

fs::path sourceGameFolder() {
  const char* dir = std::getenv("VH_GAME_DIR");
  return fs::absolute(dir ? fs::path(dir) : fs::path("game"));
}

// The game folder's entries linked into one of this process's, but for data/scenarios, which
// holds the copy of the sample alone.
sScenarioCopy makeScenarioCopy() {
  vhfuzz::quietLog();
  vh::installEventsFactory();
  const fs::path source = sourceGameFolder();
  sScenarioCopy copy;
  copy.game = vhfuzz::scratchFolder() / "game";
  fs::create_directories(copy.game / "data" / "scenarios");
  for (const auto& e : fs::directory_iterator(source))
    if (e.path().filename() != "data") fs::create_symlink(e.path(), copy.game / e.path().filename());
  for (const auto& e : fs::directory_iterator(source / "data"))
    if (e.path().filename() != "scenarios")
      fs::create_symlink(e.path(), copy.game / "data" / e.path().filename());
  copy.folder = copy.game / "data" / "scenarios" / kScenario;
  fs::copy(source / "data" / "scenarios" / "Sample1939", copy.folder, fs::copy_options::recursive);
  // The scenario's own name, which the saves name.
  std::string info = vh::readWholeFile(copy.folder / "Info.ini").value_or(std::string());
  const std::string key = "ScenarioName = Sample1939";
  if (const size_t at = info.find(key); at != std::string::npos)
    info.replace(at, key.size(), std::string("ScenarioName = ") + kScenario);
  writeFile(copy.folder / "Info.ini", info.data(), info.size());
  for (const auto& e : fs::recursive_directory_iterator(copy.folder))
    if (e.is_regular_file()) copy.files.push_back(e.path());
  std::sort(copy.files.begin(), copy.files.end());
  for (const fs::path& f : copy.files) copy.contents.push_back(vh::readWholeFile(f).value_or(std::string()));
  // VH_FUZZ_SEEDS: a folder that receives a seed for each of the files that set what play makes
  // (a run with -runs=0 writes them for the next run). Each input plays an impulse: a few seeds
  // keep the short runs of the test command short.
  if (const char* seeds = std::getenv("VH_FUZZ_SEEDS")) {
    fs::create_directories(seeds);
    const std::vector<std::string> seeded = {"Info.ini",       "consts.ini",  "land_units.csv",
                                             "commanders.csv", "ai_data.csv", "war_1939.xml"};
    for (size_t i = 0; i < copy.files.size(); ++i) {
      if (std::find(seeded.begin(), seeded.end(), copy.files[i].filename().string()) == seeded.end())
        continue;
      const std::string seed = std::string(1, static_cast<char>(i)) + copy.contents[i];
      if (seed.size() <= 65536)
        writeFile(fs::path(seeds) / copy.files[i].filename(), seed.data(), seed.size());
    }
  }
  return copy;
}

void fail(const char* what, const vh::sLoadResult& r) {
  std::fprintf(stderr, "fuzz_scenario_save: %s: %s\n", what, vh::toUtf8(r.message).c_str());
  std::abort();
}

// The scenario as the game starts it, an impulse of the computer's play, its save and the load of
// that save.
void playSaveAndReload(const sScenarioCopy& copy) {
  std::unique_ptr<vh::cGra> game;
  const vh::sLoadRequest scenario{vh::folderPattern(L"data\\scenarios\\" + vh::widen(kScenario)),
                                  vh::LM_NEW_SCENARIO};
  if (!vh::loadGameHeadless(scenario, game).ok()) return;
  vh::setGame(game.get());
  for (const auto& c : game->countries) c->humanControlled = false;
  game->startGame();
  vh::seedRandom(12345);
  if (!game->gameOver) game->endImpulse(true);
  const fs::path save = vhfuzz::scratchFolder() / "save";
  if (vh::sLoadResult r = game->saveWriter->writeSaveFolder(save); !r) fail("the save is refused", r);
  game.reset();
  vh::setGame(nullptr);
  const vh::sLoadRequest saved{vh::folderPattern(vh::pathToWide(save)), vh::LM_SAVED_GAME};
  if (vh::sLoadResult r = vh::loadGameHeadless(saved, game); !r) fail("the save does not load again", r);
  game.reset();
  vh::setGame(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const sScenarioCopy copy = makeScenarioCopy();
  if (size < 1 || copy.files.empty()) return 0;
  const vhfuzz::sWorkingFolder inGame(copy.game);
  const size_t pick = data[0] % copy.files.size();
  writeFile(copy.files[pick], reinterpret_cast<const char*>(data) + 1, size - 1);
  playSaveAndReload(copy);
  writeFile(copy.files[pick], copy.contents[pick].data(), copy.contents[pick].size());
  return 0;
}
