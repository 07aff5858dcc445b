// vhtool load-check DIR [--mode M] [--save OUTDIR]: loads a scenario or saved game headless as
// the game does (without a screen or a worker), prints what it holds and the state it ends in;
// with --save it writes the game as a save, loads that again and compares the two saves' files.
// A scenario is loaded from a game folder: DIR is <game>/data/scenarios/<name>, and the scenario
// files a save names are looked up from <game>.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"
#include "vhtool.h"
#include "world/temp.h"

namespace {

namespace fs = std::filesystem;

void printGame(const vh::cGra& g) {
  std::printf("scenario %s\n", vh::toUtf8(g.scenarioName).c_str());
  std::printf("countries %d cities %zu\n", g.countryCount(), g.cities.size());
  std::printf("land units %zu (sea-transported %zu, amphibious %zu) air units %zu ships %zu\n",
              g.landUnits.size(), g.seaTransportedUnits.size(), g.amphibiousUnits.size(), g.airUnits.size(),
              g.ships.size());
  std::printf("reserve %zu naval reserve %zu fleets %zu commanders %zu\n", g.reservePool.size(),
              g.navalReserve.size(), g.fleets.size(), g.commanders.size());
  std::printf("next ids: fleet %d ship %d land %d air %d\n", g.fleetIdCounter, g.nextShipId, g.nextLandUnitId,
              g.nextAirUnitId);
  std::printf("date %d/%d impulse %d turn %d\n", g.date.month, g.date.year, g.date.impulse, g.turn);
  const vh::cCountry* current = g.temp.currentCountry;
  std::printf("current country %s\n", current ? vh::toUtf8(current->name).c_str() : "(none)");
  std::printf("game state %d\n", g.getGameState());
}

std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    std::ifstream in(e.path(), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    out[e.path().filename().string()] = s.str();
  }
  return out;
}

// Info.ini without its Save/Date line: the one value that differs between two saves.
std::string withoutSaveDate(const std::string& text) {
  std::istringstream in(text);
  std::string line, out;
  while (std::getline(in, line))
    if (line.rfind("Date=", 0) != 0) out += line + "\n";
  return out;
}

int run(const vhtool::Args& a) {
  if (a.empty()) {
    std::fprintf(stderr, "usage: vhtool load-check DIR [--mode M] [--save OUTDIR]\n");
    return 2;
  }
  int mode = 0;
  std::string saveDir;
  for (size_t i = 1; i < a.size(); ++i) {
    if (a[i] == "--mode" && i + 1 < a.size()) {
      try {
        mode = std::stoi(a[++i]);
      } catch (...) {
        mode = -1;
      }
      if (mode < 0 || mode > 10) {
        std::fprintf(stderr, "vhtool load-check: the mode is 0 to 10\n");
        return 2;
      }
    } else if (a[i] == "--save" && i + 1 < a.size()) {
      saveDir = a[++i];
    } else {
      std::fprintf(stderr, "usage: vhtool load-check DIR [--mode M] [--save OUTDIR]\n");
      return 2;
    }
  }
  const fs::path folder = fs::absolute(fs::path(a[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool load-check: %s is not a folder\n", a[0].c_str());
    return 1;
  }
  fs::current_path(vhtool::gameRootOf(folder));
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = static_cast<vh::eLoadMode>(mode);
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool load-check: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  if (vh::skipsSettingsMenu(request.mode))
    game->startLoadedGame();
  else if (request.mode != vh::LM_SCENARIO_ONLY && request.mode != vh::LM_PBEM_SCENARIO)
    game->startGame();  // as the scenario settings menu would when confirmed
  printGame(*game);
  if (saveDir.empty()) {
    game.reset();
    vh::setGame(nullptr);
    return 0;
  }
  const fs::path first = fs::absolute(fs::path(saveDir)) / "first";
  const fs::path second = fs::absolute(fs::path(saveDir)) / "second";
  if (vh::sLoadResult r = game->saveWriter->writeSaveFolder(first); !r) {
    std::fprintf(stderr, "vhtool load-check: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  game.reset();
  vh::setGame(nullptr);
  request.folderFormat = vhtool::folderFormatOf(first);
  request.mode = vh::LM_SAVED_GAME;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool load-check: reloading the save: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  vh::sLoadResult written = game->saveWriter->writeSaveFolder(second);
  game.reset();
  vh::setGame(nullptr);
  if (!written) {
    std::fprintf(stderr, "vhtool load-check: %s\n", vh::toUtf8(written.message).c_str());
    return 1;
  }
  auto one = filesOf(first), two = filesOf(second);
  int differences = 0;
  for (const auto& [name, bytes] : one) {
    auto it = two.find(name);
    std::string a1 = name == "Info.ini" ? withoutSaveDate(bytes) : bytes;
    std::string b1 =
        it == two.end() ? std::string() : (name == "Info.ini" ? withoutSaveDate(it->second) : it->second);
    if (it == two.end() || a1 != b1) {
      std::printf("differs: %s\n", name.c_str());
      ++differences;
    }
  }
  for (const auto& [name, bytes] : two)
    if (!one.count(name)) {
      std::printf("only in the reloaded save: %s\n", name.c_str());
      ++differences;
    }
  std::printf("save and reload: %zu files, %d differences\n", one.size(), differences);
  return differences == 0 ? 0 : 1;
}

const bool reg = vhtool::registerCommand("load-check", "load-check DIR [--mode M] [--save OUTDIR]", &run);

}  // namespace
