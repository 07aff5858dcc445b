// A whole saved game through the game's loader. At the first input the sample scenario of the
// game folder (VH_GAME_DIR, else ./game) is started and saved; each input then replaces one file
// of that save (the first byte picks it, the rest is its content) and the save is loaded as a
// player loads one. A refusal is a load result; nothing may crash, hang or end the process.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "fuzz_common.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"

namespace {

namespace fs = std::filesystem;

struct sBaseSave {
  fs::path folder;
  std::vector<fs::path> files;
  std::vector<std::string> contents;
};

void writeFile(const fs::path& p, const char* data, size_t size) {
  std::ofstream(p, std::ios::binary | std::ios::trunc).write(data, static_cast<std::streamsize>(size));
}

// The game folder: the loader finds the scenario's own files from it.
fs::path gameFolder() {
  const char* dir = std::getenv("VH_GAME_DIR");
  return fs::absolute(dir ? fs::path(dir) : fs::path("game"));
}

sBaseSave makeBaseSave() {
  vhfuzz::quietLog();
  const vhfuzz::sWorkingFolder inGame(gameFolder());
  std::unique_ptr<vh::cGra> game;
  const vh::sLoadRequest scenario{vh::folderPattern(L"data\\scenarios\\Sample1939"), vh::LM_NEW_SCENARIO};
  if (vh::sLoadResult r = vh::loadGameHeadless(scenario, game); !r) {
    std::fprintf(stderr, "fuzz_save_folder: the sample does not load from %s\n", fs::current_path().c_str());
    std::abort();
  }
  vh::setGame(game.get());
  game->startGame();
  sBaseSave base;
  base.folder = vhfuzz::scratchFolder() / "save";
  if (!game->saveWriter->writeSaveFolder(base.folder).ok()) std::abort();
  game.reset();
  vh::setGame(nullptr);
  for (const auto& e : fs::directory_iterator(base.folder)) base.files.push_back(e.path());
  std::sort(base.files.begin(), base.files.end());
  for (const fs::path& f : base.files) base.contents.push_back(vh::readWholeFile(f).value_or(std::string()));
  // VH_FUZZ_SEEDS: a folder that receives one seed per file of the save (a run with -runs=0
  // writes them for the next run).
  if (const char* seeds = std::getenv("VH_FUZZ_SEEDS")) {
    fs::create_directories(seeds);
    for (size_t i = 0; i < base.files.size(); ++i) {
      const std::string seed = std::string(1, static_cast<char>(i)) + base.contents[i];
      writeFile(fs::path(seeds) / base.files[i].filename(), seed.data(), seed.size());
    }
  }
  return base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const sBaseSave base = makeBaseSave();
  if (size < 1 || base.files.empty()) return 0;
  const vhfuzz::sWorkingFolder inGame(gameFolder());
  const size_t pick = data[0] % base.files.size();
  writeFile(base.files[pick], reinterpret_cast<const char*>(data) + 1, size - 1);
  std::unique_ptr<vh::cGra> game;
  const vh::sLoadRequest request{vh::folderPattern(vh::pathToWide(base.folder)), vh::LM_SAVED_GAME};
  if (vh::loadGameHeadless(request, game).ok()) {
    game.reset();
    vh::setGame(nullptr);
  }
  writeFile(base.files[pick], base.contents[pick].data(), base.contents[pick].size());
  return 0;
}
