// vhtool impulses SCENARIO_DIR|--generated N: ends impulses headless with every country passing,
// printing the figures of each impulse (date, production points, units in supply, cut off, out of
// supply, convoys). A folder is loaded as the game loads it (a scenario, or a save with --save-mode).
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "base/compiler_quirks.h"
#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "events/events_manager.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "turn/generated_game.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(
      stderr,
      "usage: vhtool impulses --generated N [CONSTS_FOLDER] | SCENARIO_DIR N [--save-mode] [--seed S] "
      "[--save-to FOLDER]\n");
  return 2;
}

std::unique_ptr<vh::cGra> loadFolder(const std::string& dir, bool saved) {
  const fs::path folder = fs::absolute(fs::path(dir));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool impulses: %s is not a folder\n", dir.c_str());
    return nullptr;
  }
  fs::current_path(vhtool::gameRootOf(folder));
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = saved ? vh::LM_SAVED_GAME : vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(r.message).c_str());
    return nullptr;
  }
  vh::setGame(game.get());
  vhtool::computerPlaysWithoutAHuman(*game);
  if (saved)
    game->startLoadedGame();
  else
    game->startGame();  // as the scenario settings menu would when confirmed
  return game;
}

int run(const vhtool::Args& all) {
  // --seed S seeds the draws; --save-to FOLDER saves the game there after the impulses.
  vhtool::Args args;
  std::optional<std::string> saveAs;
  for (size_t i = 0; i < all.size(); ++i) {
    if (all[i] == "--seed" && i + 1 < all.size()) {
      vh::seedRandom(static_cast<unsigned>(std::strtoul(all[++i].c_str(), nullptr, 10)));
    } else if (all[i] == "--save-to" && i + 1 < all.size()) {
      saveAs = all[++i];
    } else {
      args.push_back(all[i]);
    }
  }
  if (args.size() < 2) return usage();
  int count = std::atoi(args[1].c_str());
  if (count < 0) count = 0;
  std::unique_ptr<vh::cGra> game;
  if (args[0] == "--generated") {
    std::string tried;
    const fs::path consts = args.size() > 2 ? fs::path(args[2]) : vhtool::sampleConstsFolder(&tried);
    if (consts.empty()) {
      std::fprintf(stderr, "vhtool impulses: no consts.ini in %s; name the constants' folder after N\n",
                   tried.c_str());
      return 1;
    }
    std::wstring error;
    game = vh::makeGeneratedGame({}, consts, &error);
    if (!game) {
      std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(error).c_str());
      return 1;
    }
    game->endImpulse(false);
  } else {
    if (args.size() > 3 || (args.size() == 3 && args[2] != "--save-mode")) return usage();
    game = loadFolder(args[0], args.size() == 3);
    if (!game) return 1;
  }
  std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
  auto* events = dynamic_cast<vh::cEventsManager*>(game->events.get());
  size_t shown = events ? events->history().size() : 0;
  for (int i = 0; i < count && !game->gameOver; ++i) {
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
    if (!events) continue;
    std::string fired;
    VH_GCC12_FALSE_RESTRICT_BEGIN;
    for (; shown < events->history().size(); ++shown)
      fired += " " + std::to_string(events->history()[shown].first) + ":" +
               std::to_string(events->history()[shown].second);
    VH_GCC12_FALSE_RESTRICT_END;
    if (!fired.empty()) std::printf("  events fired (ID:option):%s\n", fired.c_str());
  }
  if (saveAs) {
    if (vh::sLoadResult r = game->saveWriter->writeSaveFolder(fs::absolute(fs::path(*saveAs))); !r) {
      std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(r.message).c_str());
      return 1;
    }
  }
  const bool over = game->gameOver;
  game.reset();
  vh::setGame(nullptr);
  return over ? 3 : 0;
}

const bool registered = vhtool::registerCommand(
    "impulses", "impulses --generated N [CONSTS_FOLDER] | SCENARIO_DIR N [--save-mode]", &run);

}  // namespace
