// vhtool impulses --generated N | SCENARIO_DIR N: ends impulses headless, printing the figures of
// each impulse (date, production points, units in supply, cut off, out of supply, convoys). In
// the generated game every country passes: its figures are a baseline to compare with. A scenario
// folder (or a save, with --save-mode) is loaded as the game loads it, and the computer plays
// every country's turns through the game's worker, as selfplay plays them; each impulse also
// prints what the computer players did in it.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "ai/country_ai.h"
#include "base/compiler_quirks.h"
#include "base/locks.h"
#include "base/random.h"
#include "base/text.h"
#include "events/events_manager.h"
#include "game/gra.h"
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

// The scripted events fired since the last call, as a line of "ID:option" in firing order when
// there are any.
void printEventsFired(const vh::cGra& game, size_t& shown) {
  const auto* events = dynamic_cast<const vh::cEventsManager*>(game.events.get());
  if (!events) return;
  std::string fired;
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  for (; shown < events->history().size(); ++shown)
    fired += " " + std::to_string(events->history()[shown].first) + ":" +
             std::to_string(events->history()[shown].second);
  VH_GCC12_FALSE_RESTRICT_END;
  if (!fired.empty()) std::printf("  events fired (ID:option):%s\n", fired.c_str());
}

size_t eventsFiredSoFar(const vh::cGra& game) {
  const auto* events = dynamic_cast<const vh::cEventsManager*>(game.events.get());
  return events ? events->history().size() : 0;
}

// What the computer players did in one turn, added up over the countries.
void printComputerTurns(const vh::cGra& game, int turn) {
  int countries = 0, moves = 0, strategic = 0, deployments = 0, attacks = 0, purchases = 0, research = 0;
  int declarations = 0;
  for (const auto& [country, r] : vhtool::computerTurnsOf(game, turn)) {
    ++countries;
    moves += r->moves;
    strategic += r->strategicMoves;
    deployments += r->deployments;
    attacks += r->attacks;
    purchases += r->purchases;
    research += r->research;
    declarations += static_cast<int>(r->declaredWarOn.size());
  }
  std::printf(
      "  computer in turn %d: %d countries, moves %d, strategic %d, deployments %d, attacks %d, purchases "
      "%d, "
      "research %d, declarations of war %d\n",
      turn, countries, moves, strategic, deployments, attacks, purchases, research, declarations);
}

// Saves the game when asked and lets it go; the exit code: 3 when the game is over.
int finish(std::unique_ptr<vh::cGra> game, const std::optional<fs::path>& saveAs) {
  int code = game->gameOver ? 3 : 0;
  if (saveAs)
    if (vh::sLoadResult r = game->saveWriter->writeSaveFolder(*saveAs); !r) {
      std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(r.message).c_str());
      code = 1;
    }
  game.reset();
  vh::setGame(nullptr);
  return code;
}

// N ends of an impulse of the generated game, every country passing.
int passGenerated(const vhtool::Args& args, int count, const std::optional<fs::path>& saveAs) {
  std::string tried;
  const fs::path consts = args.size() > 2 ? fs::path(args[2]) : vhtool::sampleConstsFolder(&tried);
  if (consts.empty()) {
    std::fprintf(stderr, "vhtool impulses: no consts.ini in %s; name the constants' folder after N\n",
                 tried.c_str());
    return 1;
  }
  std::wstring error;
  std::unique_ptr<vh::cGra> game = vh::makeGeneratedGame({}, consts, &error);
  if (!game) {
    std::fprintf(stderr, "vhtool impulses: %s\n", vh::toUtf8(error).c_str());
    return 1;
  }
  game->endImpulse(false);
  size_t shown = eventsFiredSoFar(*game);
  std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
  for (int i = 0; i < count && !game->gameOver; ++i) {
    game->setGameStateQuiet(vh::GS_BETWEEN_TURNS);
    game->endImpulse(true);
    std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
    printEventsFired(*game, shown);
  }
  return finish(std::move(game), saveAs);
}

// N impulses of a scenario or a save, the computer playing every country; the game saved after
// them when asked. Exit code 3 when the game is over.
int playFolder(const std::string& dir, bool saved, int count, unsigned seed,
               const std::optional<fs::path>& saveAs) {
  const fs::path folder = fs::absolute(fs::path(dir));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool impulses: %s is not a folder\n", dir.c_str());
    return 1;
  }
  if (!vhtool::enterGameFolderOf("impulses", folder)) return 1;
  vhtool::prepareComputerPlay();
  std::string error;
  std::unique_ptr<vh::cGra> game = vhtool::loadComputerPlayed(folder, saved, error);
  if (!game) {
    std::fprintf(stderr, "vhtool impulses: %s\n", error.c_str());
    return 1;
  }
  size_t shown = eventsFiredSoFar(*game);
  std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
  // The turn the next impulse plays, read while the worker waits.
  int next = game->turn;
  vhtool::startComputerPlay(seed);
  bool finished = true;
  for (int i = 0; i < count && !game->gameOver; ++i) {
    const int turn = next;
    if (!vhtool::playComputerImpulse(*game)) {
      std::fprintf(stderr, "vhtool impulses: the computer turns did not finish\n");
      finished = false;
      break;
    }
    vh::AppLockGuard lock(nullptr, 0);
    next = game->turn;
    std::printf("%s", vh::toUtf8(vh::impulseSummary(*game)).c_str());
    printComputerTurns(*game, turn);
    printEventsFired(*game, shown);
  }
  vhtool::stopComputerPlay();
  if (finished) return finish(std::move(game), saveAs);
  game.reset();
  vh::setGame(nullptr);
  return 1;
}

int runImpulses(const vhtool::Args& all) {
  // --seed S seeds the draws; --save-to FOLDER saves the game there after the impulses.
  vhtool::Args args = all;
  unsigned seed = 1;
  if (!vhtool::takeSeedOption(args, seed)) return usage();
  vh::seedRandom(seed);
  std::optional<fs::path> saveAs;
  for (size_t i = 0; i + 1 < args.size(); ++i)
    if (args[i] == "--save-to") {
      saveAs = fs::absolute(fs::path(args[i + 1]));
      args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
      break;
    }
  if (args.size() < 2) return usage();
  int count = std::atoi(args[1].c_str());
  if (count < 0) count = 0;
  if (args[0] == "--generated") return passGenerated(args, count, saveAs);
  if (args.size() > 3 || (args.size() == 3 && args[2] != "--save-mode")) return usage();
  return playFolder(args[0], args.size() == 3, count, seed, saveAs);
}

const bool registered = vhtool::registerCommand(
    "impulses",
    "impulses --generated N [CONSTS_FOLDER] | SCENARIO_DIR N [--save-mode] [--seed S] [--save-to FOLDER]",
    &runImpulses);

}  // namespace
