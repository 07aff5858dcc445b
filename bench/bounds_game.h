#pragma once
// The scenario at every bound of the table of limits (vhtool make-bounds-scenario), made once a
// run beside the game folder, and a game of it loaded and started as a new one.
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "base/log.h"
#include "base/paths.h"
#include "game/gra.h"
#include "game/load_game.h"

namespace vhbench {

// <temp>/vh_bounds_bench/data/scenarios/Limits, made once per run by the tool beside the game
// folder; empty when it could not be made.
inline const std::filesystem::path& boundsGameFolder() {
  static const std::filesystem::path root = [] {
    vh::setConsoleLogPath(std::filesystem::temp_directory_path() / "vh_bounds_bench_log.txt");
    std::filesystem::path r = std::filesystem::temp_directory_path() / "vh_bounds_bench";
    std::error_code ec;
    std::filesystem::remove_all(r, ec);
    std::filesystem::create_directories(r / "data" / "scenarios", ec);
    const std::filesystem::path tool = std::filesystem::path(VH_GAME_DIR).parent_path() / "vhtool";
    const std::string command = "cd '" + std::filesystem::path(VH_GAME_DIR).string() + "' && '" +
                                tool.string() + "' make-bounds-scenario '" +
                                (r / "data" / "scenarios" / "Limits").string() + "' > /dev/null 2>&1";
    if (std::system(command.c_str()) != 0) r.clear();
    return r;
  }();
  return root;
}

inline std::unique_ptr<vh::cGra> loadBoundsGame() {
  std::filesystem::current_path(boundsGameFolder());
  const std::filesystem::path folder = boundsGameFolder() / "data" / "scenarios" / "Limits";
  std::unique_ptr<vh::cGra> game;
  if (!vh::loadGameHeadless({vh::folderPattern(vh::pathToWide(folder)), vh::LM_NEW_SCENARIO}, game))
    return nullptr;
  vh::setGame(game.get());
  if (!game->hasActiveHumanCountry()) game->computerOnly = true;
  game->startGame();
  return game;
}

}  // namespace vhbench
