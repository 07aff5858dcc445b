// vhtool month SCENARIO_DIR [--months N] [--seed S] [--country ID]: loads a scenario headless
// and runs the monthly production, upkeep and research phases of the game N times (default 1),
// printing for every country taking part its points and research after each month; with
// --country also the month's production, upkeep and research reports of that country.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/compiler_quirks.h"
#include "base/random.h"
#include "base/string_base.h"
#include "base/text.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "vhtool.h"

namespace {

namespace fs = std::filesystem;

// Runs the monthly phases on a loaded scenario and prints how each country's points change.
// runMonth reads the options, loads the game, makes it the current one and seeds the random
// numbers; then each month it notes the points before production and after it, runs upkeep and
// research, and prints the differences. takesPart picks the rows, while levels and research build
// the last two columns. All months work on the same game, so each starts from the result of the
// one before.
int usageMonth() {
  std::fprintf(stderr, "usage: vhtool month SCENARIO_DIR [--months N] [--seed S] [--country ID]\n");
  return 2;
}

// Zero political strength still takes part; only a negative value or an inactive country is left
// out.
bool takesPart(const vh::cCountry& c) { return c.isActive && c.politicalStrength >= 0; }

// Joins the levels in index order, with the slash put before each entry but the first, as in
// 1/0/2.
std::string levels(const vh::cCountry& c) {
  std::string out;
  VH_GCC12_FALSE_RESTRICT_BEGIN;
  for (int b = 0; b < vh::kTechBranches; ++b) out += (b ? "/" : "") + std::to_string(c.techLevels[b]);
  VH_GCC12_FALSE_RESTRICT_END;
  return out;
}

// Writes progress, an x and the investment for each branch: progress 40 with investment 2 reads
// 40x2. The table fixes the order, which must match the heading that runMonth prints.
std::string research(const vh::cCountry& c) {
  static const int kBranches[] = {vh::TB_ARTILLERY,  vh::TB_TANKS, vh::TB_AIRCRAFT,
                                  vh::TB_SUBMARINES, vh::TB_NAVY,  vh::TB_NUKES};
  std::string out;
  for (int b : kBranches) {
    if (!out.empty()) out += " ";
    out += std::to_string(c.researchProgress[b]) + "x" + std::to_string(c.techInvestments[b]);
  }
  return out;
}

int runMonth(const vhtool::Args& args) {
  if (args.empty()) return usageMonth();
  int months = 1;
  unsigned seed = 1;
  // Country IDs start at 1, so 0 means that no reports are printed.
  int shown = 0;
  for (size_t i = 1; i < args.size(); ++i) {
    // Each option takes a value, so a last word with nothing after it is a usage error whatever it
    // says.
    if (i + 1 >= args.size()) return usageMonth();
    if (args[i] == "--months")
      months = std::atoi(args[++i].c_str());
    else if (args[i] == "--country")
      shown = std::atoi(args[++i].c_str());
    else if (args[i] == "--seed")
      seed = static_cast<unsigned>(std::strtoul(args[++i].c_str(), nullptr, 10));
    else
      return usageMonth();
  }
  // A negative count becomes 0: the scenario is still loaded, but no month is run.
  if (months < 0) months = 0;
  const fs::path folder = fs::absolute(fs::path(args[0]));
  if (!fs::is_directory(folder)) {
    std::fprintf(stderr, "vhtool month: %s is not a folder\n", args[0].c_str());
    return 1;
  }
  if (!vhtool::enterGameFolderOf("month", folder)) return 1;
  // The reports read as the game shows them when the game folder has its string base.
  static_cast<void>(vh::loadStringBase());
  vh::sLoadRequest request;
  request.folderFormat = vhtool::folderFormatOf(folder);
  request.mode = vh::LM_NEW_SCENARIO;
  std::unique_ptr<vh::cGra> game;
  if (vh::sLoadResult r = vh::loadGameHeadless(request, game); !r) {
    std::fprintf(stderr, "vhtool month: %s\n", vh::toUtf8(r.message).c_str());
    return 1;
  }
  vh::setGame(game.get());
  // Seeded after loading, so the months start from the same random state for a given seed, which
  // is 1 unless --seed changes it.
  vh::seedRandom(seed);

  std::printf(
      "levels: artillery/tanks/doctrine/aircraft/subs/navy/nukes; research: progress x investment "
      "for artillery tanks aircraft subs navy nukes\n");
  for (int m = 1; m <= months; ++m) {
    std::printf("month %d\n", m);
    std::printf("  %-3s %-14s %10s %10s %10s %10s %6s %5s %5s %-13s %s\n", "id", "country", "PP start",
                "+prod", "-upkeep", "PP end", "army", "lvl", "DP", "levels", "research (bombs)");
    // Both lists get an entry for every country, including those not printed, because they are
    // read back by ID minus 1. This relies on the countries standing in ID order from 1 without
    // gaps.
    std::vector<double> start, afterProduction;
    // Remembers how many reports there are, so that only those added during this month are printed
    // below.
    const size_t reportsBefore = game->reports ? game->reports->size() : 0;
    for (vh::cCountry* c : vh::pointers(game->countries)) {
      // The end of every impulse counts the army before the month's upkeep is paid.
      if (c->isActive) c->updateArmySize();
      start.push_back(c->productionPoints);
    }
    game->calculateProduction();
    for (const vh::cCountry* c : vh::pointers(game->countries))
      afterProduction.push_back(c->productionPoints);
    game->calculateUpkeep();
    game->calculateResearch();
    // With 100 points at the start, 130 after production and 118 now, the row shows +prod 30,
    // -upkeep 12 and PP end 118. The last value is read after research too, so any points spent
    // there would count as upkeep.
    for (const vh::cCountry* c : vh::pointers(game->countries)) {
      if (!takesPart(*c)) continue;
      const size_t i = static_cast<size_t>(c->id - 1);
      std::printf("  %-3d %-14s %10.2f %10.2f %10.2f %10.2f %6d %5d %5d %-13s %s (%d)\n", c->id,
                  vh::toUtf8(c->getDisplayName()).c_str(), start[i], afterProduction[i] - start[i],
                  afterProduction[i] - c->productionPoints, c->productionPoints, c->armySize,
                  c->armySizeLevel, c->diplomacyPoints, levels(*c).c_str(), research(*c).c_str(),
                  c->nuclearBombs);
    }
    if (shown > 0 && game->reports) {
      const std::vector<vh::sReport> all = game->reports->all();
      for (size_t i = reportsBefore; i < all.size(); ++i)
        if (all[i].countryId == shown)
          std::printf("  --- report type %d of country %d\n%s\n", all[i].type, shown,
                      vh::toUtf8(all[i].text).c_str());
    }
  }
  game.reset();
  vh::setGame(nullptr);
  return 0;
}

const bool registeredMonth =
    vhtool::registerCommand("month", "month SCENARIO_DIR [--months N] [--seed S] [--country ID]", &runMonth);

}  // namespace
