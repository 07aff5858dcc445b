// vhtool selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K OUTDIR] [--reload-every K]
// [--impulse-figures] [--expect BLOC:CITY,...]: every country is computer-played, headless and
// without delays, through the game's own worker thread and turn code; this thread stands in for
// the main thread (it finishes each handed-over move at once). Per turn it prints the date and,
// per country, what its computer player did (with the countries it declared war on, the
// defenders of its attacks, the odds of its battles, the air units they destroyed on the ground
// and its naval stages: patrols, escorts, invasion plans, landings); after every turn it checks
// the model's standing rules (a broken one ends the run with code 1); at the end a summary per
// bloc and the winner by victory points. The same seed gives the same output. --reload-every K
// plays on from a save of the game every K turns; --expect checks that a bloc holds the named
// cities at the end (exit code 3 when not). vhtool soak plays the same impulses with and without
// the reloads and compares the figures of every impulse.
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "ai/country_ai.h"
#include "base/locks.h"
#include "base/paths.h"
#include "base/random.h"
#include "base/text.h"
#include "base/threads.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/save_writer.h"
#include "shell/worker.h"
#include "turn/generated_game.h"
#include "turn/sea_battle.h"
#include "units/unit.h"
#include "vhtool.h"
#include "world/city.h"
#include "world/map.h"
#include "world/model_check.h"

namespace {

namespace fs = std::filesystem;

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

// What every country's computer player did in one turn: the lines of the report. Totals gathers
// the counts the summary adds up, as the players are made again after a reload.
struct sTotals {
  int attacks = 0, purchases = 0, research = 0, invasions = 0, convoys = 0, declarations = 0;
  int airFights = 0, airStrikes = 0, bombardments = 0;
  int atOneToOne = 0;    // battles its attacks fought at 1:1, where only the attacker loses
  int lostOnGround = 0;  // its air units destroyed on their airfields by land attacks

  void add(const sTotals& o) {
    attacks += o.attacks;
    atOneToOne += o.atOneToOne;
    lostOnGround += o.lostOnGround;
    purchases += o.purchases;
    research += o.research;
    invasions += o.invasions;
    convoys += o.convoys;
    declarations += o.declarations;
    airFights += o.airFights;
    airStrikes += o.airStrikes;
    bombardments += o.bombardments;
  }
};

std::string countryName(const vh::cGra& game, int id) {
  const vh::cCountry* c = game.country(id);
  return c ? vhtool::u8(c->getDisplayName()) : "country " + std::to_string(id);
}

// The defenders of a turn's attacks with how often each was attacked, first attacked first:
// "Polonia 2, Suecia 1".
std::string attackedLine(const vh::cGra& game, const std::vector<int>& defenders) {
  std::vector<std::pair<int, int>> counts;
  for (int id : defenders) {
    auto it = std::find_if(counts.begin(), counts.end(), [id](const auto& p) { return p.first == id; });
    if (it == counts.end())
      counts.emplace_back(id, 1);
    else
      ++it->second;
  }
  std::string out;
  for (const auto& [id, n] : counts)
    out += (out.empty() ? "" : ", ") + countryName(game, id) + " " + std::to_string(n);
  return out;
}

// The odds columns of a turn's battles, lowest first, with how many were fought at each:
// "1:1 2, 3:1 1".
std::string columnsLine(std::vector<int> columns) {
  std::sort(columns.begin(), columns.end());
  std::string out;
  for (size_t i = 0; i < columns.size();) {
    size_t j = i;
    while (j < columns.size() && columns[j] == columns[i]) ++j;
    out += (out.empty() ? "" : ", ") + std::to_string(columns[i]) + ":1 " + std::to_string(j - i);
    i = j;
  }
  return out;
}

void turnLines(const vh::cGra& game, int turn, std::vector<std::string>& out,
               std::map<int, sTotals>& totals) {
  bool header = false;
  char line[512];
  for (const auto& [c, record] : vhtool::computerTurnsOf(game, turn)) {
    const vh::sAITurnRecord& r = *record;
    totals[c->id].add({r.attacks, r.purchases, r.research, r.invasions, r.convoys,
                       static_cast<int>(r.declaredWarOn.size()), r.airFights, r.airStrikes, r.bombardments});
    totals[c->id].atOneToOne +=
        static_cast<int>(std::count(r.attackColumns.begin(), r.attackColumns.end(), 1));
    for (int owner : r.destroyedOnGround) ++totals[owner].lostOnGround;
    if (!header) {
      std::snprintf(line, sizeof line, "Turn %d: %04d-%02d impulse %d", turn, r.year, r.month, r.impulse);
      out.emplace_back(line);
      header = true;
    }
    std::snprintf(line, sizeof line,
                  "  %s: %s, moves %d, strategic %d, deployments %d, attacks %d, purchases %d, research %d, "
                  "cities %d, hexes %d, PP %.1f, land units %d",
                  vhtool::u8(c->getDisplayName()).c_str(), r.atWar ? "war" : "peace", r.moves,
                  r.strategicMoves, r.deployments, r.attacks, r.purchases, r.research, r.citiesHeld,
                  r.hexesHeld, r.productionPoints, r.landUnits);
    out.emplace_back(line);
    for (int target : r.declaredWarOn) out.push_back("    war: declared on " + countryName(game, target));
    if (!r.attacked.empty()) out.push_back("    attacks on: " + attackedLine(game, r.attacked));
    if (!r.attackColumns.empty()) out.push_back("    battles at odds: " + columnsLine(r.attackColumns));
    if (!r.destroyedOnGround.empty())
      out.push_back("    air units destroyed on the ground: " + attackedLine(game, r.destroyedOnGround));
    if (r.airStrikes + r.airFights + r.bombardments + r.paradrops > 0) {
      std::snprintf(line, sizeof line, "    air: strikes %d, fights %d, bombardments %d, paradrops %d",
                    r.airStrikes, r.airFights, r.bombardments, r.paradrops);
      out.emplace_back(line);
    }
    std::snprintf(
        line, sizeof line,
        "    orders: garrison %d, backup %d, idle %d, advance %d, line %d, to front %d, safe front "
        "%d, build-up %d, other %d; line hexes %d",
        r.orders[1], r.orders[2], r.orders[3], r.orders[4], r.orders[5], r.orders[6], r.orders[8],
        r.orders[12] + r.orders[13],
        r.orders[0] + r.orders[7] + r.orders[9] + r.orders[10] + r.orders[11] + r.orders[14] + r.orders[15],
        r.lineHexes);
    out.emplace_back(line);
    for (const vh::sAIFrontRecord& f : r.fronts)
      out.push_back("    front of " + vhtool::u8(f.city) + " (" + std::to_string(f.cities) +
                    (f.cities == 1 ? " city): " : " cities): ") + stateName(f.state));
    for (const std::wstring& stage : r.seaStages) out.push_back("    sea: " + vhtool::u8(stage));
  }
}

// The sea battles and surprise attacks of the end of the impulse just played: a line when there
// were any, added to the run's totals. They are taken once: an impulse that ends the game before
// its sea battles counts none.
struct sSeaTotals {
  int battles = 0, surpriseAttacks = 0;
};

void seaLines(std::vector<std::string>& out, sSeaTotals& totals) {
  vh::sSeaBattleShared& sea = vh::seaBattleShared();
  totals.battles += sea.battlesFought;
  totals.surpriseAttacks += sea.surpriseAttacks;
  if (sea.battlesFought + sea.surpriseAttacks > 0)
    out.push_back("  at sea: battles " + std::to_string(sea.battlesFought) + ", surprise attacks " +
                  std::to_string(sea.surpriseAttacks));
  sea.battlesFought = sea.surpriseAttacks = 0;
}

// The bloc of a country ID (0 for none or no country).
int blocOf(const vh::cGra& game, int id) {
  const vh::cCountry* c = game.country(id);
  return c ? vh::allianceBloc(c->alliance) : 0;
}

void summaryLines(const vh::cGra& game, const std::vector<int>& startControllers,
                  const std::map<int, sTotals>& totals, std::vector<std::string>& out) {
  struct sBloc {
    int countries = 0, cities = 0, captured = 0, landUnits = 0, victoryPoints = 0;
    sTotals t;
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
    if (auto it = totals.find(c->id); it != totals.end()) b.t.add(it->second);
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
  char line[512];
  std::snprintf(line, sizeof line, "Summary after turn %d:", game.turn);
  out.emplace_back(line);
  for (const auto& [bloc, b] : blocs) {
    std::snprintf(
        line, sizeof line,
        "  %s: countries %d, cities %d (captured %d), victory points %d, PP %.1f, land units %d, "
        "attacks %d (at 1:1 %d), purchases %d, research %d, landings %d, convoys %d, declarations "
        "of war %d, air fights %d, air strikes %d, strategic bombardments %d, air units lost on the "
        "ground %d",
        blocName(bloc), b.countries, b.cities, b.captured, b.victoryPoints, b.pp, b.landUnits, b.t.attacks,
        b.t.atOneToOne, b.t.purchases, b.t.research, b.t.invasions, b.t.convoys, b.t.declarations,
        b.t.airFights, b.t.airStrikes, b.t.bombardments, b.t.lostOnGround);
    out.emplace_back(line);
  }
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
    std::snprintf(line, sizeof line, "Winner: none (a draw at %d victory points)%s", bestPoints,
                  game.gameOver ? ", game over" : "");
  else
    std::snprintf(line, sizeof line, "Winner: %s (%d victory points)%s", blocName(best), bestPoints,
                  game.gameOver ? ", game over" : "");
  out.emplace_back(line);
}

// The model's rules after a turn; each broken one is printed. False when any is broken.
bool checkTurn(const vh::cGra& game) {
  const std::vector<std::string> broken = vh::checkModelInvariants(game);
  for (const std::string& line : broken) std::fprintf(stderr, "turn %d: %s\n", game.turn, line.c_str());
  return broken.empty();
}

// A bloc that must hold the named cities when the run ends ("--expect Axis:Warszawa,Gdansk").
struct sExpectation {
  int bloc = 0;
  std::vector<std::wstring> cities;
};

bool parseExpectation(const std::string& text, sExpectation& out) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return false;
  const std::string bloc = text.substr(0, colon);
  for (int b = 1; b <= 3; ++b)
    if (bloc == blocName(b)) out.bloc = b;
  if (out.bloc == 0) return false;
  std::string rest = text.substr(colon + 1);
  size_t from = 0;
  while (from <= rest.size()) {
    size_t comma = rest.find(',', from);
    if (comma == std::string::npos) comma = rest.size();
    if (comma > from) out.cities.push_back(vh::fromUtf8(rest.substr(from, comma - from)));
    from = comma + 1;
  }
  return !out.cities.empty();
}

// One line per expected city; false when any is missing or held by another bloc.
bool checkExpectation(const vh::cGra& game, const sExpectation& e, std::vector<std::string>& out) {
  bool all = true;
  for (const std::wstring& name : e.cities) {
    const vh::cCity* found = nullptr;
    for (const vh::cCity* c : vh::pointers(game.cities))
      if (c->name == name) found = c;
    std::string line = "Expected " + std::string(blocName(e.bloc)) + " to hold " + vhtool::u8(name) + ": ";
    if (!found || !game.map || !game.map->isInside(found->col, found->row)) {
      out.push_back(line + "no such city");
      all = false;
      continue;
    }
    const int holder = game.map->getHex(found->col, found->row)->controllerId;
    const bool held = blocOf(game, holder) == e.bloc;
    const vh::cCountry* c = game.country(holder);
    out.push_back(line + (held ? "held by " : "NOT held, held by ") +
                  (c ? vhtool::u8(c->getDisplayName()) : std::string("nobody")));
    all = all && held;
  }
  return all;
}

struct sRunOptions {
  fs::path scenario;
  int turns = 0;
  unsigned seed = 1;
  int saveEvery = 0;  // with saveDir: a save after every so many turns
  fs::path saveDir;
  int reloadEvery = 0;  // with reloadDir: save, then play on from the save
  fs::path reloadDir;
  bool impulseFigures = false;  // the impulse figures after each turn too
  std::vector<sExpectation> expectations;
};

struct sRunResult {
  int code = 0;
  int played = 0;
  std::vector<std::string> lines;  // the report: turns, summary, expectations
};

bool saveTo(const fs::path& folder) {
  std::error_code ec;
  fs::remove_all(folder, ec);
  if (vh::sLoadResult r = vh::cSaveGameWriter().writeSaveFolder(folder); !r) {
    std::fprintf(stderr, "vhtool selfplay: %s\n", vh::toUtf8(r.message).c_str());
    return false;
  }
  return true;
}

// Plays the turns through the game's worker, one turn at a time, checking the model after each.
sRunResult playRun(const sRunOptions& o) {
  sRunResult result;
  vhtool::prepareComputerPlay();
  vh::seedRandom(o.seed);
  std::string error;
  std::unique_ptr<vh::cGra> game = vhtool::loadComputerPlayed(o.scenario, false, error);
  if (!game) {
    std::fprintf(stderr, "vhtool selfplay: %s\n", error.c_str());
    result.code = 1;
    return result;
  }
  std::map<int, sTotals> totals;
  sSeaTotals seaTotals;
  std::vector<int> startControllers;
  for (const vh::cCity* c : vh::pointers(game->cities))
    startControllers.push_back(game->map && game->map->isInside(c->col, c->row)
                                   ? game->map->getHex(c->col, c->row)->controllerId
                                   : 0);
  if (!checkTurn(*game)) result.code = 1;
  // The turn the next impulse plays, read only while the worker waits: once the game is sent on,
  // the worker may finish the impulse before this thread looks, and the turn would go unreported.
  int next = game->turn;
  // The worker starts once the model has been read: a computer-only game is in state 9 already.
  vhtool::startComputerPlay(o.seed);
  // One impulse at a time: the worker hands the game back after each, and the model is checked.
  while (result.code == 0 && result.played < o.turns && !game->gameOver) {
    const int before = next;
    if (!vhtool::playComputerImpulse(*game)) {
      std::fprintf(stderr, "vhtool selfplay: the computer turns did not finish\n");
      result.code = 1;
      break;
    }
    bool reload = false;
    {
      vh::AppLockGuard lock(nullptr, 0);
      // The last impulse of a game ends at its game-over check, before the date moves on.
      const int last = std::max(game->turn, before + 1);
      next = last;
      result.played += last - before;
      for (int t = before; t < last; ++t) turnLines(*game, t, result.lines, totals);
      if (o.impulseFigures) {
        std::string figures = vh::toUtf8(vh::impulseSummary(*game));
        while (!figures.empty() && figures.back() == '\n') figures.pop_back();
        result.lines.push_back(figures);
      }
      seaLines(result.lines, seaTotals);
      if (!checkTurn(*game)) {
        std::fprintf(stderr, "vhtool selfplay: the model's rules broke in turn %d\n", game->turn);
        result.code = 1;
        break;
      }
      if (o.saveEvery > 0 && result.played % o.saveEvery == 0) {
        char name[32];
        std::snprintf(name, sizeof name, "turn_%04d", game->turn);
        if (!saveTo(o.saveDir / name)) {
          result.code = 1;
          break;
        }
      }
      if (game->gameOver || result.played >= o.turns) break;
      if (o.reloadEvery > 0 && result.played % o.reloadEvery == 0) {
        if (!saveTo(o.reloadDir)) {
          result.code = 1;
          break;
        }
        reload = true;
      }
    }
    if (!reload) continue;
    // The game goes on from its save alone: what the save leaves out shows as a difference.
    vhtool::stopComputerPlay();
    const unsigned drawsGoOnFrom = vh::lastWorkerRandomState();
    game.reset();
    vh::setGame(nullptr);
    game = vhtool::loadComputerPlayed(o.reloadDir, true, error);
    if (!game) {
      std::fprintf(stderr, "vhtool selfplay: reloading after turn %d: %s\n", before, error.c_str());
      result.code = 1;
      break;
    }
    next = game->turn;
    vhtool::startComputerPlay(drawsGoOnFrom);
  }
  vhtool::stopComputerPlay();
  if (!game) return result;
  summaryLines(*game, startControllers, totals, result.lines);
  result.lines.push_back("  At sea: battles " + std::to_string(seaTotals.battles) + ", surprise attacks " +
                         std::to_string(seaTotals.surpriseAttacks));
  for (const sExpectation& e : o.expectations)
    if (!checkExpectation(*game, e, result.lines) && result.code == 0) result.code = 3;
  game.reset();
  vh::setGame(nullptr);
  return result;
}

int usageSelfplay() {
  std::fprintf(stderr,
               "usage: vhtool selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K OUTDIR] "
               "[--reload-every K] [--impulse-figures] [--expect BLOC:CITY,CITY...]\n"
               "       vhtool soak SCENARIO_DIR --impulses N --reload-every K [--seed S]\n");
  return 2;
}

// The options both commands share; false on a word it does not know.
bool parseOptions(const vhtool::Args& given, bool soak, sRunOptions& o) {
  vhtool::Args args = given;
  if (!vhtool::takeSeedOption(args, o.seed)) return false;
  o.turns = -1;
  std::string scenario;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == (soak ? "--impulses" : "--turns") && i + 1 < args.size()) {
      if (!vhtool::parseInt(args[++i], o.turns) || o.turns < 0) return false;
    } else if (!soak && args[i] == "--save-every" && i + 2 < args.size()) {
      if (!vhtool::parseInt(args[++i], o.saveEvery) || o.saveEvery <= 0) return false;
      o.saveDir = args[++i];
    } else if (args[i] == "--reload-every" && i + 1 < args.size()) {
      if (!vhtool::parseInt(args[++i], o.reloadEvery) || o.reloadEvery <= 0) return false;
    } else if (!soak && args[i] == "--impulse-figures") {
      o.impulseFigures = true;
    } else if (!soak && args[i] == "--expect" && i + 1 < args.size()) {
      sExpectation e;
      if (!parseExpectation(args[++i], e)) return false;
      o.expectations.push_back(std::move(e));
    } else if (scenario.empty() && args[i].rfind("--", 0) != 0) {
      scenario = args[i];
    } else {
      return false;
    }
  }
  if (scenario.empty() || o.turns < 0 || (soak && o.reloadEvery <= 0)) return false;
  o.scenario = fs::absolute(fs::path(scenario));
  return true;
}

// Makes the output folders and enters the game folder; false with a message.
bool prepare(const char* command, sRunOptions& o, fs::path& scratch) {
  if (!fs::is_directory(o.scenario)) {
    std::fprintf(stderr, "vhtool %s: %s is not a folder\n", command, o.scenario.string().c_str());
    return false;
  }
  std::error_code ec;
  if (!o.saveDir.empty()) {
    o.saveDir = fs::absolute(o.saveDir);
    fs::create_directories(o.saveDir, ec);
    if (ec) {
      std::fprintf(stderr, "vhtool %s: cannot create %s\n", command, o.saveDir.string().c_str());
      return false;
    }
  }
  if (!vhtool::enterGameFolderOf(command, o.scenario)) return false;
  if (o.reloadEvery > 0) {
    scratch = fs::temp_directory_path(ec) / ("vhtool_selfplay_" + std::to_string(::getpid()));
    fs::create_directories(scratch, ec);
    if (ec) {
      std::fprintf(stderr, "vhtool %s: cannot create %s\n", command, scratch.string().c_str());
      return false;
    }
    o.reloadDir = scratch / "reload";
  }
  return true;
}

int runSelfplay(const vhtool::Args& args) {
  sRunOptions o;
  if (!parseOptions(args, false, o)) return usageSelfplay();
  fs::path scratch;
  if (!prepare("selfplay", o, scratch)) return 1;
  const auto started = std::chrono::steady_clock::now();
  const sRunResult r = playRun(o);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  for (const std::string& line : r.lines) std::printf("%s\n", line.c_str());
  // The time goes to stderr: the same seed still prints the same output.
  std::fprintf(stderr, "vhtool selfplay: %d turns in %.1f s\n", r.played, seconds);
  std::error_code ec;
  if (!scratch.empty()) fs::remove_all(scratch, ec);
  return r.code;
}

// One run in a process of its own, so that nothing the first run left in this process (the
// worker, the services, the settings) can touch the second; its lines come back through a file.
sRunResult playInChild(const sRunOptions& o, const fs::path& linesFile) {
  sRunResult result;
  std::fflush(nullptr);
  const pid_t child = ::fork();
  if (child == 0) {
    const sRunResult r = playRun(o);
    FILE* f = std::fopen(linesFile.string().c_str(), "w");
    if (!f) std::exit(1);
    std::fprintf(f, "%d\n", r.played);
    for (const std::string& line : r.lines) std::fprintf(f, "%s\n", line.c_str());
    std::fclose(f);
    vh::endBackgroundThreads();
    std::exit(r.code);  // exit, not _exit: the leak check of a sanitised build runs in the child too
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) {
    result.code = 1;
    return result;
  }
  result.code = WEXITSTATUS(status);
  const std::optional<std::string> text = vh::readWholeFile(linesFile);
  std::string_view rest = text ? std::string_view(*text) : std::string_view();
  for (bool first = true; !rest.empty(); first = false) {
    const size_t end = rest.find('\n');
    const std::string line(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
    if (first)
      result.played = std::atoi(line.c_str());
    else
      result.lines.push_back(line);
  }
  return result;
}

// The same impulses twice from one seed, the second run saved and loaded again every K impulses:
// the figures of every impulse must agree.
int soak(const vhtool::Args& args) {
  sRunOptions o;
  if (!parseOptions(args, true, o)) return usageSelfplay();
  fs::path scratch;
  if (!prepare("soak", o, scratch)) return 1;
  o.impulseFigures = true;
  sRunOptions plain = o;
  plain.reloadEvery = 0;
  const auto started = std::chrono::steady_clock::now();
  const sRunResult a = playInChild(plain, scratch / "plain.txt");
  const sRunResult b = playInChild(o, scratch / "reloaded.txt");
  std::error_code ec;
  fs::remove_all(scratch, ec);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::fprintf(stderr, "vhtool soak: two runs of %d impulses in %.1f s\n", a.played, seconds);
  if (a.code != 0 || b.code != 0) {
    std::fprintf(stderr, "vhtool soak: a run failed (codes %d and %d)\n", a.code, b.code);
    return 1;
  }
  const size_t n = std::max(a.lines.size(), b.lines.size());
  for (size_t i = 0; i < n; ++i) {
    const std::string& x = i < a.lines.size() ? a.lines[i] : std::string("(nothing)");
    const std::string& y = i < b.lines.size() ? b.lines[i] : std::string("(nothing)");
    if (x == y) continue;
    std::printf("First difference at line %zu:\n  without reloads: %s\n  with reloads:    %s\n", i + 1,
                x.c_str(), y.c_str());
    return 1;
  }
  bool summary = false;
  for (const std::string& line : a.lines) {
    summary = summary || line.rfind("Summary", 0) == 0;
    if (summary) std::printf("%s\n", line.c_str());
  }
  std::printf("Same figures in %d impulses with a reload every %d (%zu lines)\n", a.played, o.reloadEvery,
              a.lines.size());
  return 0;
}

const bool registeredSelfplay =
    vhtool::registerCommand("selfplay",
                            "selfplay SCENARIO_DIR --turns N [--seed S] [--save-every K "
                            "OUTDIR] [--reload-every K] [--impulse-figures] "
                            "[--expect BLOC:CITY,...]",
                            &runSelfplay);
const bool registeredSoak =
    vhtool::registerCommand("soak", "soak SCENARIO_DIR --impulses N --reload-every K [--seed S]", &soak);

}  // namespace
