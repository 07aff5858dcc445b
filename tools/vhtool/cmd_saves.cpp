// vhtool save-roundtrip SCENARIO_OR_SAVE_DIR OUTDIR: reads every file of the folder that this
// program's readers know and writes them back through the saved-game writer into OUTDIR (a
// fresh folder swapped in, as a save is) and prints the sync calls the save made. vhtool save-check DIR:
// reads them and prints the counts and every warning; a refused file is an error (exit code 1).
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "base/ini_file.h"
#include "base/paths.h"
#include "base/safe_folder.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/countries_file.h"
#include "game/gra.h"
#include "game/save_files.h"
#include "game/save_writer.h"
#include "units/unit_files.h"
#include "vhtool.h"
#include "world/map.h"
#include "world/world_files.h"

namespace {

namespace fs = std::filesystem;

std::string utf8(const std::wstring& s) { return vh::toUtf8(s); }

struct FolderGame {
  std::unique_ptr<vh::cGra> game;
  std::vector<std::wstring> warnings;
  fs::path folder;
  FolderGame() = default;
  FolderGame(const FolderGame&) = delete;
  FolderGame& operator=(const FolderGame&) = delete;
  ~FolderGame() {
    vh::setGame(nullptr);
    game.reset();
  }

  // Every file of the folder, in the loader's order; the files only saves hold are read when
  // present. The scenario's unchanging files (consts.ini, sea_edges.csv) come from the folder
  // itself when it holds them, else from the scenario that its Info.ini names.
  std::wstring load(const std::string& dir) {
    folder = fs::absolute(fs::path(dir));
    if (!fs::is_directory(folder)) return vh::widen(dir) + L" is not a folder";
    game = std::make_unique<vh::cGra>(vh::LM_SAVED_GAME);
    vh::setGame(game.get());
    const std::wstring pattern = vhtool::folderFormatOf(folder);
    if (auto r = game->loadInfoIni(pattern); !r) return r.message;
    fs::path scenario = folder;
    if (!fs::exists(folder / "consts.ini") || !fs::exists(folder / "sea_edges.csv")) {
      std::wstring reason;
      auto named = vh::scenarioFolder(vh::resolvePath(L"data\\scenarios"), game->scenarioName, &reason);
      if (!named) return L"the scenario \"" + game->scenarioName + L"\" of the save: " + reason;
      scenario = *named;
    }
    if (auto r = game->consts.load(scenario); !r) return r.message;
    std::wstring error = vh::tryLoadCountries(pattern, game->scenarioName, game->countries).message;
    if (error.empty()) error = game->relations.tryLoad(pattern, game->countryCount()).message;
    if (error.empty()) {
      auto map = std::make_unique<vh::cMap>();
      vh::sMapLimits limits;
      limits.countryCount = game->countryCount();
      error = map->load(folder / "map.wim", limits).message;
      if (error.empty()) game->map = std::move(map);
    }
    if (error.empty()) vh::loadWorldFiles(folder, scenario, &error, &warnings);
    if (!error.empty()) return error;
    if (auto r = vh::tryLoadFlags(pattern, *game, &warnings); !r) return r.message;
    game->loadPlayerDefinedPlaces(pattern);
    if (fs::exists(folder / "topography.csv"))
      if (auto r = vh::tryLoadTopography(pattern); !r) return r.message;
    if (fs::exists(folder / "cities_supply_info.csv") && fs::exists(folder / "cities_convoy_info.csv"))
      if (auto r = vh::tryLoadCitiesSupplyAndConvoyInfo(pattern, &warnings); !r) return r.message;
    if (fs::exists(folder / "fow.dat")) {
      auto bytes = vh::readWholeFile(folder / "fow.dat");
      if (auto r = vh::readFogOfWar(bytes ? *bytes : std::string(), L"fow.dat", *game->map); !r)
        warnings.push_back(r.message);
    }
    if (fs::exists(folder / "reports.dat")) {
      auto bytes = vh::readWholeFile(folder / "reports.dat");
      if (auto r = game->reports->decode(bytes ? *bytes : std::string(), L"reports.dat"); !r)
        return r.message;
    }
    // The unit files in the loader's order: commanders, land and air units (placed), the ships
    // (carried units linked), their fleets, the names, visibility and pending air attacks.
    if (auto r = vh::loadCommanders(pattern, game->commanders, &warnings); !r) return r.message;
    if (auto r = vh::loadLandUnits(pattern, game->landUnits, &warnings); !r) return r.message;
    if (auto r = vh::placeLoadedLandUnits(*game, game->landUnits); !r) return r.message;
    if (auto r = vh::loadAirUnits(pattern, game->airUnits, &warnings); !r) return r.message;
    if (auto r = vh::placeLoadedAirUnits(*game, game->airUnits); !r) return r.message;
    if (auto r = vh::loadNavalUnits(pattern, game->ships, &warnings); !r) return r.message;
    if (auto r = vh::linkCarriedUnits(*game); !r) return r.message;
    if (auto r = vh::checkFleetMembership(*game); !r) return r.message;
    if (auto r = vh::loadUnitNames(pattern, *game, game->unitNamesData, &warnings); !r) return r.message;
    if (fs::exists(folder / "temporary_visible.csv"))
      if (auto r = vh::loadTemporaryVisible(pattern, *game, &warnings); !r) return r.message;
    if (fs::exists(folder / "airship_attacks.csv"))
      if (auto r = vh::loadAirshipAttacks(pattern, *game, &warnings); !r) return r.message;
    vh::initNextIds(*game);
    if (auto r = vh::tryLoadAiData(pattern, game->countries); !r) return r.message;
    return L"";
  }
};

int runRoundtrip(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool save-roundtrip SCENARIO_OR_SAVE_DIR OUTDIR\n");
    return 2;
  }
  FolderGame g;
  std::wstring error = g.load(a[0]);
  if (!error.empty()) {
    std::fprintf(stderr, "vhtool save-roundtrip: %s\n", utf8(error).c_str());
    return 1;
  }
  fs::path info = g.folder / "Info.ini";
  const fs::path* base = fs::exists(info) ? &info : nullptr;
  vh::cSaveGameWriter writer;
  const uint64_t syncsBefore = vh::syncCallCount();
  vh::sLoadResult r = vh::replaceFolder(
      fs::absolute(fs::path(a[1])), [&](const fs::path& temp) { return writer.writeAllFiles(temp, base); });
  if (!r) {
    std::fprintf(stderr, "vhtool save-roundtrip: %s\n", utf8(r.message).c_str());
    return 1;
  }
  for (const std::wstring& w : g.warnings) std::printf("warning: %s\n", utf8(w).c_str());
  std::printf("written %s\n", a[1].c_str());
  // One a file (its data), one for the folder's names and one for the parent after the rename.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(fs::absolute(fs::path(a[1]))))
    if (e.is_regular_file()) ++files;
  std::printf("sync calls %llu: %zu files, the folder, the parent\n",
              static_cast<unsigned long long>(vh::syncCallCount() - syncsBefore), files);
  return 0;
}

int runCheck(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool save-check DIR\n");
    return 2;
  }
  FolderGame g;
  std::wstring error = g.load(a[0]);
  if (!error.empty()) {
    std::fprintf(stderr, "vhtool save-check: %s\n", utf8(error).c_str());
    return 1;
  }
  vh::cGra& game = *g.game;
  std::printf("scenario %s, turn %d, %d turns left\n", utf8(game.scenarioName).c_str(), game.turn,
              game.turnsLeft);
  std::printf(
      "countries %d\ncities %zu\nland %zu\nair %zu\nships %zu\nfleets %zu\ncommanders %zu\nreserve %zu\n",
      game.countryCount(), game.cities.size(),
      game.landUnits.size() + game.seaTransportedUnits.size() + game.amphibiousUnits.size(),
      game.airUnits.size(), game.ships.size() + game.navalReserve.size(), game.fleets.size(),
      game.commanders.size(), game.reservePool.size());
  int flags = 0;
  for (int f : game.eventFlags) flags += f != 0;
  std::printf("flags set %d\n", flags);
  for (const std::wstring& w : g.warnings) std::printf("warning: %s\n", utf8(w).c_str());
  return 0;
}

const bool regRoundtrip = vhtool::registerCommand(
    "save-roundtrip",
    "save-roundtrip SCENARIO_OR_SAVE_DIR OUTDIR   read a folder's files and write them back", &runRoundtrip);
const bool regCheck = vhtool::registerCommand(
    "save-check", "save-check DIR   read a folder's files, print counts and warnings", &runCheck);

}  // namespace
