// vhtool selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K OUTDIR]: every country is
// computer-played, headless and without delays, through the game's own worker thread and turn
// code; this thread stands in for the main thread (it finishes each handed-over move at once).
// Per turn it prints the date and, per country, what its computer player did (with its naval
// stages: patrols, escorts, invasion plans, landings); after every turn it checks the model's
// standing rules (a broken one ends the run with code 1); at the end a summary per bloc and the
// winner by victory points. The same seed gives the same output.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ai/country_ai.h"
#include "base/locks.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "game/save_writer.h"
#include "shell/dialog_stack.h"
#include "shell/worker.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/city.h"
#include "world/map.h"
#include "world/model_check.h"

namespace {

namespace fs = std::filesystem;

int usage() {
  std::fprintf(stderr, "usage: vhtool selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K OUTDIR]\n");
  return 2;
}

const char* stateName(int state) {
  switch (state) {
    case vh::FS_SAFE:
      return "safe";
    case vh::FS_THREATENED:
      return "threatened";
    case vh::FS_CRITICAL:
      return "critical";
    default:
      return "none";
  }
}

const char* blocName(int bloc) {
  switch (bloc) {
    case 1:
      return "Allies";
    case 2:
      return "Axis";
    case 3:
      return "Comintern";
    default:
      return "Neutral";
  }
}

// Plays the game until the worker hands it back (the end of the segment's turns). This thread
// acts as the main thread: under the application lock it completes each computer move and
// closes any dialog. False when the worker did not finish in time.
bool playUntilHandedBack(vh::cGra& game) {
  vh::startAiThread();
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(30);
  uint32_t clock = 1;
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    {
      vh::AppLockGuard lock(nullptr, 0);
      const int state = game.getGameState();
      if (state == vh::GS_COMPUTER_MOVING) {
        while (game.getGameState() == vh::GS_COMPUTER_MOVING && game.paceUnitMovement(clock += 1000)) {
        }
        continue;
      }
      if (vh::cDialogStack::top()) vh::cDialogStack::closeTop(1);
      done = state == vh::GS_HUMAN_TURN || !vh::workerRunning();
    }
    if (!done) std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  vh::stopAiThread();
  return done;
}

void printTurns(const vh::cGra& game, int fromTurn, int toTurn) {
  for (int t = fromTurn; t < toTurn; ++t) {
    bool header = false;
    for (const vh::cCountry* c : vh::pointers(game.countries)) {
      const auto* ai = dynamic_cast<const vh::cCountryAI*>(game.aiPlayerOf(c->id));
      if (!ai) continue;
      for (const vh::sAITurnRecord& r : ai->history()) {
        if (r.turn != t) continue;
        if (!header) {
          std::printf("Turn %d: %04d-%02d impulse %d\n", t, r.year, r.month, r.impulse);
          header = true;
        }
        std::printf(
            "  %s: %s, moves %d, strategic %d, deployments %d, attacks %d, cities %d, hexes %d, PP %.1f, "
            "land "
            "units %d\n",
            vhtool::u8(c->getDisplayName()).c_str(), r.atWar ? "war" : "peace", r.moves, r.strategicMoves,
            r.deployments, r.attacks, r.citiesHeld, r.hexesHeld, r.productionPoints, r.landUnits);
        if (r.airStrikes + r.airFights + r.bombardments + r.paradrops > 0)
          std::printf("    air: strikes %d, fights %d, bombardments %d, paradrops %d\n", r.airStrikes,
                      r.airFights, r.bombardments, r.paradrops);
        std::printf(
            "    orders: garrison %d, backup %d, idle %d, advance %d, line %d, to front %d, safe front %d, "
            "other %d;"
            " line hexes %d\n",
            r.orders[1], r.orders[2], r.orders[3], r.orders[4], r.orders[5], r.orders[6], r.orders[8],
            r.orders[0] + r.orders[7] + r.orders[9] + r.orders[10] + r.orders[11] + r.orders[12] +
                r.orders[13] + r.orders[14] + r.orders[15],
            r.lineHexes);
        for (const auto& [name, state] : r.fronts)
          std::printf("    %s: %s\n", vhtool::u8(name).c_str(), stateName(state));
        for (const std::wstring& stage : r.seaStages) std::printf("    sea: %s\n", vhtool::u8(stage).c_str());
      }
    }
  }
}

// The bloc of a country ID (0 for none or no country).
int blocOf(const vh::cGra& game, int id) {
  const vh::cCountry* c = game.country(id);
  return c ? vh::allianceBloc(c->alliance) : 0;
}

void printSummary(const vh::cGra& game, const std::vector<int>& startControllers) {
  struct sBloc {
    int countries = 0, cities = 0, captured = 0, landUnits = 0, victoryPoints = 0;
    int attacks = 0, purchases = 0, research = 0, invasions = 0, convoys = 0, declarations = 0;
    double pp = 0;
  };
  std::map<int, sBloc> blocs;
  for (const vh::cCountry* c : vh::pointers(game.countries)) {
    if (c->politicalStrength == -1) continue;
    sBloc& b = blocs[vh::allianceBloc(c->alliance)];
    if (c->isActive) ++b.countries;
    b.pp += c->productionPoints;
    for (const vh::cJednostkaLadowa* u : vh::pointers(game.landUnits))
      if (u->ownerId == c->id) ++b.landUnits;
    if (const auto* ai = dynamic_cast<const vh::cCountryAI*>(game.aiPlayerOf(c->id)))
      for (const vh::sAITurnRecord& r : ai->history()) {
        b.attacks += r.attacks;
        b.purchases += r.purchases;
        b.research += r.research;
        b.invasions += r.invasions;
        b.convoys += r.convoys;
        b.declarations += r.warDeclarations;
      }
  }
  for (int bloc = 1; bloc <= 3; ++bloc)
    if (blocs.count(bloc)) blocs[bloc].victoryPoints = game.countAllianceVictoryPoints(bloc);
  for (size_t i = 0; i < game.cities.size(); ++i) {
    const vh::cCity* city = game.cities[i].get();
    if (!game.map || !game.map->isInside(city->col, city->row)) continue;
    const int now = game.map->getHex(city->col, city->row)->controllerId;
    if (now <= 0) continue;
    sBloc& b = blocs[blocOf(game, now)];
    ++b.cities;
    const int before = i < startControllers.size() ? startControllers[i] : now;
    // Taken from another country, and (for a bloc) from outside the bloc.
    if (before != now && (blocOf(game, now) == 0 || blocOf(game, before) != blocOf(game, now))) ++b.captured;
  }
  std::printf("Summary after turn %d:\n", game.turn);
  for (const auto& [bloc, b] : blocs)
    std::printf(
        "  %s: countries %d, cities %d (captured %d), victory points %d, PP %.1f, land units %d, attacks %d, "
        "purchases %d, research %d, invasions %d, convoys %d, declarations of war %d\n",
        blocName(bloc), b.countries, b.cities, b.captured, b.victoryPoints, b.pp, b.landUnits, b.attacks,
        b.purchases, b.research, b.invasions, b.convoys, b.declarations);
  int best = 0, bestPoints = -1;
  bool tie = false;
  for (int bloc = 1; bloc <= 3; ++bloc) {
    const int points = game.countAllianceVictoryPoints(bloc);
    if (points > bestPoints) {
      best = bloc;
      bestPoints = points;
      tie = false;
    } else if (points == bestPoints) {
      tie = true;
    }
  }
  if (tie)
    std::printf("Winner: none (a draw at %d victory points)%s\n", bestPoints,
                game.gameOver ? ", game over" : "");
  else
    std::printf("Winner: %s (%d victory points)%s\n", blocName(best), bestPoints,
                game.gameOver ? ", game over" : "");
}

// The model's rules after a turn; each broken one is printed. False when any is broken.
bool checkTurn(const vh::cGra& game) {
  const std::vector<std::string> broken = vh::checkModelInvariants(game);
  for (const std::string& line : broken) std::fprintf(stderr, "turn %d: %s\n", game.turn, line.c_str());
  return broken.empty();
}

int run(const vhtool::Args& given) {
  vhtool::Args args = given;
  unsigned seed = 1;
  if (!vhtool::takeSeedOption(args, seed)) return usage();
  int turns = -1, every = 0;
  std::string outDir;
  std::string scenario;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--turns" && i + 1 < args.size()) {
      if (!vhtool::parseInt(args[++i], turns) || turns < 0) return usage();
    } else if (args[i] == "--save-every" && i + 2 < args.size()) {
      if (!vhtool::parseInt(args[++i], every) || every <= 0) return usage();
      outDir = args[++i];
    } else if (scenario.empty()) {
      scenario = args[i];
    } else {
      return usage();
    }
  }
  if (scenario.empty() || turns < 0) return usage();
  const fs::path folder = fs::absolute(fs::path(scenario));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool selfplay: %s is not a folder\n", scenario.c_str());
    return 1;
  }
  fs::path out;
  if (!outDir.empty()) {
    out = fs::absolute(fs::path(outDir));
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec) {
      std::fprintf(stderr, "vhtool selfplay: cannot create %s\n", outDir.c_str());
      return 1;
    }
  }
  fs::current_path(vhtool::gameRootOf(folder));
  vh::createAppLock();
  for (auto& d : vh::settings().delays) d.store(0.0f);
  vh::aiBattlePauseMs() = 0;
  vh::seedRandom(seed);
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool selfplay: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  game->computerOnly = true;
  game->countryAIs.clear();
  for (vh::cCountry* c : vh::pointers(game->countries)) {
    c->humanControlled = false;
    game->countryAIs.push_back(std::make_unique<vh::cCountryAI>(c->id));
  }
  game->startGame();
  vh::setWorkerSeed(seed);

  const int firstTurn = game->turn;
  int scenarioLeft = game->turnsLeft;
  int played = 0;
  int result = 0;
  std::vector<int> startControllers;
  for (const vh::cCity* c : vh::pointers(game->cities))
    startControllers.push_back(game->map && game->map->isInside(c->col, c->row)
                                   ? game->map->getHex(c->col, c->row)->controllerId
                                   : 0);
  if (!checkTurn(*game)) result = 1;
  const auto started = std::chrono::steady_clock::now();
  while (result == 0 && played < turns && scenarioLeft > 0) {
    // One turn at a time: the model is checked after each.
    const int segment = 1;
    {
      vh::AppLockGuard lock(nullptr, 0);
      game->gameOver = 0;
      game->turnsLeft = segment;
      if (game->getGameState() != vh::GS_COMPUTER_TURNS) game->setGameState(vh::GS_COMPUTER_TURNS);
    }
    const int before = game->turn;
    if (!playUntilHandedBack(*game)) {
      std::fprintf(stderr, "vhtool selfplay: the computer turns did not finish\n");
      result = 1;
      break;
    }
    const int done = game->turn - before;
    played += done;
    scenarioLeft -= done;
    if (!checkTurn(*game)) {
      std::fprintf(stderr, "vhtool selfplay: the model's rules broke in turn %d\n", game->turn);
      result = 1;
      break;
    }
    if (!out.empty() && played % every == 0) {
      char name[32];
      std::snprintf(name, sizeof name, "turn_%04d", game->turn);
      if (vh::sLoadResult r = vh::cSaveGameWriter().writeSaveFolder(out / name); !r) {
        std::fprintf(stderr, "vhtool selfplay: %s\n", vh::toUtf8(r.message).c_str());
        result = 1;
        break;
      }
    }
    // The game ended before its turns ran out: a bloc won or was eliminated.
    if (done < segment || game->turnsLeft > 0) break;
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  printTurns(*game, firstTurn, firstTurn + played);
  printSummary(*game, startControllers);
  // The time goes to stderr: the same seed still prints the same output.
  std::fprintf(stderr, "vhtool selfplay: %d turns in %.1f s\n", played, seconds);
  game.reset();
  vh::setGame(nullptr);
  return result;
}

const bool registered = vhtool::registerCommand(
    "selfplay", "selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K OUTDIR]", &run);

}  // namespace
