// vhtool selfplay and soak: the Breakthrough sample's strong bloc takes the cities its objectives
// name within the scenario's turns, one seed plays the same game twice, and a small generated
// game gives the same figures with and without a save and reload every two impulses (the runs
// are sanitised processes, so a leak fails them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "test_paths.h"
#include "test_util.h"

namespace {

namespace fs = std::filesystem;
using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

// The command in the game folder; the run's time goes to stderr, which the comparisons leave out.
std::string inGame(const std::string& args, bool withErrors = true) {
  return "cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " " + args +
         (withErrors ? " 2>&1" : " 2>/dev/null");
}

size_t count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The air units each country lost on its airfields, read from the report's lines of the turns.
std::map<std::string, int> destroyedOnTheGround(const std::string& report) {
  std::map<std::string, int> lost;
  std::istringstream in(report);
  std::string line;
  const std::string destroyed = "    air units destroyed on the ground: ";
  while (std::getline(in, line)) {
    if (line.rfind(destroyed, 0) != 0) continue;
    std::istringstream victims(line.substr(destroyed.size()));
    std::string country;
    int n = 0;
    while (victims >> country >> n) {
      lost[country] += n;
      victims.ignore(1);  // the comma between two countries
    }
  }
  return lost;
}

// The same losses as the summary gives them, by bloc; -1 when the summary has no such figure.
int summaryLostOnTheGround(const std::string& report, const std::string& bloc) {
  const size_t summary = report.find("Summary");
  const size_t line = report.find("  " + bloc + ": ", summary == std::string::npos ? 0 : summary);
  if (summary == std::string::npos || line == std::string::npos) return -1;
  const std::string figure = "air units lost on the ground ";
  const size_t at = report.find(figure, line);
  if (at == std::string::npos || at > report.find('\n', line)) return -1;
  return std::atoi(report.c_str() + at + figure.size());
}

TEST(SelfPlayTool, TheStrongBlocTakesTheNamedCitiesInTime) {
  // The scenario gives twelve turns; the run may end sooner when Lowland falls.
  const std::string play =
      "selfplay data/scenarios/Breakthrough --turns 12 --seed 3 --expect Axis:Grenzfeld,Mittenau,Lowenstadt";
  vhtest::CommandRun r = runCommand(inGame(play, false));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(count(r.out, "held by Valdmark"), 3u) << r.out;
  EXPECT_NE(r.out.find("Winner: Axis"), std::string::npos) << r.out;
  // The same seed, the same game.
  vhtest::CommandRun again = runCommand(inGame(play, false));
  EXPECT_EQ(again.out, r.out);
}

// The 1939 sample played to its end: Poland falls, the capitals of Germania and Britannia hold,
// Germania's offensive goes on after Varsovia, Gallia buys units after its first turn and
// Britannia after its third, no treasury runs into debt, the Axis researches after the third turn
// too (both blocs over many seeds below), no British drop takes a German city in September, and
// Russia, at war in Polonia, declares the Winter War on Suecia itself once its northern army
// stands ready (its build-up target dropped, so once) and attacks Suecia in that turn.
TEST(SelfPlayTool, TheSamplePlaysLikeItsHistory) {
  vhtest::CommandRun r = runCommand(inGame(
      "selfplay data/scenarios/Sample1939 --turns 28 --seed 3 --expect Axis:Varsovia,Berolinum --expect "
      "Allies:Londinium",
      false));
  EXPECT_EQ(r.status, 0) << r.out;
  std::istringstream in(r.out);
  std::string line, country;
  int turn = 0, lateAttacks = 0, declaredIn = 0, attackedIn = 0, laterGallicPurchases = 0;
  int laterBritishPurchases = 0, britishCitiesInSeptember = 0;
  double lowestPoints = 0;
  std::map<std::string, int> research;       // by bloc, from the summary
  std::map<std::string, int> laterResearch;  // by bloc, after the third turn
  const std::map<std::string, std::string> blocs = {{"Britannia", "Allies"},
                                                    {"Gallia", "Allies"},
                                                    {"Polonia", "Allies"},
                                                    {"Germania", "Axis"},
                                                    {"Italia", "Axis"}};
  while (std::getline(in, line)) {
    if (line.rfind("Turn ", 0) == 0) turn = std::atoi(line.c_str() + 5);
    if (line.rfind("  ", 0) == 0 && line[2] != ' ') country = line.substr(2, line.find(':') - 2);
    const size_t at = line.find(", attacks ");
    if (turn > 10 && line.rfind("  Germania: war", 0) == 0 && at != std::string::npos)
      lateAttacks += std::atoi(line.c_str() + at + 10);
    const size_t bought = line.find(", purchases ");
    if (turn > 1 && line.rfind("  Gallia: war", 0) == 0 && bought != std::string::npos)
      laterGallicPurchases += std::atoi(line.c_str() + bought + 12);
    if (turn > 3 && line.rfind("  Britannia: war", 0) == 0 && bought != std::string::npos)
      laterBritishPurchases += std::atoi(line.c_str() + bought + 12);
    const size_t researched = line.find(", research ");
    if (line.rfind("Summary", 0) == 0) turn = 0;
    const size_t points = line.find(", PP ");
    if (turn > 0 && points != std::string::npos)
      lowestPoints = std::min(lowestPoints, std::atof(line.c_str() + points + 5));
    const size_t cities = line.find(", cities ");
    if (turn >= 2 && turn <= 3 && line.rfind("  Britannia: ", 0) == 0 && cities != std::string::npos)
      britishCitiesInSeptember = std::max(britishCitiesInSeptember, std::atoi(line.c_str() + cities + 9));
    if (turn > 3 && researched != std::string::npos && blocs.count(country))
      laterResearch[blocs.at(country)] += std::atoi(line.c_str() + researched + 11);
    if (turn == 0 && researched != std::string::npos)
      research[country] = std::atoi(line.c_str() + researched + 11);
    if (country != "Russia") continue;
    if (line == "    war: declared on Suecia" && declaredIn == 0) declaredIn = turn;
    if (line.rfind("    attacks on: ", 0) == 0 && line.find("Suecia") != std::string::npos &&
        declaredIn > 0 && attackedIn == 0)
      attackedIn = turn;
  }
  EXPECT_GT(lateAttacks, 0) << r.out;
  EXPECT_GT(laterGallicPurchases, 0) << r.out;
  EXPECT_GT(laterBritishPurchases, 0) << r.out;
  EXPECT_GE(lowestPoints, -5.0) << r.out;
  EXPECT_GT(laterResearch["Axis"], 0) << r.out;
  EXPECT_EQ(britishCitiesInSeptember, 2) << r.out;  // Londinium and Plymutha
  EXPECT_GE(research["Axis"], 4) << r.out;
  EXPECT_GE(research["Allies"], 4) << r.out;
  // Declared while the Polish war lasts, in October 1939, and the attack follows at once.
  EXPECT_EQ(declaredIn, 5) << r.out;
  EXPECT_EQ(attackedIn, 5) << r.out;
  EXPECT_EQ(count(r.out, "    war: declared on "), 1u) << r.out;
  const size_t comintern = r.out.find("  Comintern: ");
  ASSERT_NE(comintern, std::string::npos) << r.out;
  EXPECT_NE(r.out.find("declarations of war 1,", comintern), std::string::npos) << r.out;
}

// The 1939 sample over seeds 1 to 8: Polonia falls and Germania keeps its cities, Hammonia's
// garrison among them, and Britannia Londinium; the western front is fought to the end, Germania
// attacking in its last five turns; both blocs research at least twice after the third turn in six
// seeds or more; Polonia's air unit, on the map from the start, falls back to Gallia and is never
// overrun on the ground; the Allies lose at most eight air units on their airfields in all, while
// Britannia's and Gallia's bombers strike German land units in six seeds or more.
TEST(SelfPlayTool, TheSampleResearchesAndKeepsTheAlliedAirUnitsOverManySeeds) {
  const std::map<std::string, std::string> blocs = {{"Britannia", "Allies"},
                                                    {"Gallia", "Allies"},
                                                    {"Polonia", "Allies"},
                                                    {"Germania", "Axis"},
                                                    {"Italia", "Axis"}};
  int seedsWithResearch = 0, alliedLostOnTheGround = 0, seedsWithAlliedStrikes = 0, germanStrikes = 0;
  int lostInAll = 0;
  for (int seed = 1; seed <= 8; ++seed) {
    vhtest::CommandRun r = runCommand(
        inGame("selfplay data/scenarios/Sample1939 --turns 28 --expect Axis:Varsovia,Berolinum,Hammonia "
               "--expect Allies:Londinium --seed " +
                   std::to_string(seed),
               false));
    ASSERT_EQ(r.status, 0) << r.out;
    // The turns' lines name every loss the summary counts, so a missing line cannot pass for none.
    const std::map<std::string, int> lost = destroyedOnTheGround(r.out);
    const int alliedLost = summaryLostOnTheGround(r.out, "Allies");
    ASSERT_GE(alliedLost, 0) << r.out;
    int alliedLines = 0;
    for (const auto& [country, n] : lost) {
      if (blocs.count(country) && blocs.at(country) == "Allies") alliedLines += n;
      lostInAll += n;
    }
    EXPECT_EQ(alliedLines, alliedLost) << "seed " << seed << "\n" << r.out;
    EXPECT_EQ(lost.count("Polonia"), 0u) << "seed " << seed;
    alliedLostOnTheGround += alliedLost;
    std::istringstream in(r.out);
    std::string line, country;
    int turn = 0, lastGermanAttack = 0, alliedStrikes = 0;
    std::map<std::string, int> laterResearch;
    while (std::getline(in, line)) {
      if (line.rfind("Turn ", 0) == 0) turn = std::atoi(line.c_str() + 5);
      if (line.rfind("Summary", 0) == 0) break;
      const std::string strikes = "    air: strikes ";
      if (line.rfind(strikes, 0) == 0) {
        const int n = std::atoi(line.c_str() + strikes.size());
        if (country == "Britannia" || country == "Gallia") alliedStrikes += n;
        if (country == "Germania") germanStrikes += n;
      }
      if (line.rfind("  ", 0) != 0 || line[2] == ' ') continue;
      country = line.substr(2, line.find(':') - 2);
      const size_t attacks = line.find(", attacks ");
      if (line.rfind("  Germania: ", 0) == 0 && attacks != std::string::npos &&
          std::atoi(line.c_str() + attacks + 10) > 0)
        lastGermanAttack = turn;
      if (turn <= 3) continue;
      const auto bloc = blocs.find(line.substr(2, line.find(':') - 2));
      const size_t researched = line.find(", research ");
      if (bloc != blocs.end() && researched != std::string::npos)
        laterResearch[bloc->second] += std::atoi(line.c_str() + researched + 11);
    }
    EXPECT_GE(lastGermanAttack, 28 - 5) << "seed " << seed;
    if (laterResearch["Axis"] >= 2 && laterResearch["Allies"] >= 2) ++seedsWithResearch;
    if (alliedStrikes > 0) ++seedsWithAlliedStrikes;
  }
  EXPECT_GE(seedsWithResearch, 6);
  EXPECT_LE(alliedLostOnTheGround, 8);
  EXPECT_GE(seedsWithAlliedStrikes, 6);
  // The controls: the lines read above are there to read. Germania's bombers strike in every
  // game, and Suecia's air units are overrun in most.
  EXPECT_GT(germanStrikes, 0);
  EXPECT_GT(lostInAll, 0);
}

// Nordmark attacks at 3:1 or better: none of its battles is fought at 1:1, where only the
// attacker takes losses, in the scenario's twenty turns.
TEST(SelfPlayTool, TheInvasionNeverAttacksAtOneToOne) {
  for (const char* seed : {"3", "6"}) {
    vhtest::CommandRun r =
        runCommand(inGame(std::string("selfplay data/scenarios/Invasion --turns 20 --seed ") + seed, false));
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream in(r.out);
    std::string line, country;
    int battleLines = 0;
    while (std::getline(in, line)) {
      if (line.rfind("  ", 0) == 0 && line[2] != ' ') country = line.substr(2, line.find(':') - 2);
      const std::string odds = "    battles at odds: ";
      if (country != "Nordmark" || line.rfind(odds, 0) != 0) continue;
      ++battleLines;
      EXPECT_EQ((", " + line.substr(odds.size())).find(", 1:1 "), std::string::npos)
          << "seed " << seed << ": " << line;
    }
    EXPECT_GT(battleLines, 0) << r.out;
  }
}

// The invasion sample's landing gets its artificial harbour.
TEST(SelfPlayTool, TheInvasionBuildsItsHarbour) {
  vhtest::CommandRun r = runCommand(inGame("selfplay data/scenarios/Invasion --turns 8 --seed 3", false));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("sea: artificial harbour built at"), std::string::npos) << r.out;
}

// Nordmark's amphibious points carry a second wave after the first has taken its beach: in each
// game, landings in at least two turns.
TEST(SelfPlayTool, TheInvasionLandsASecondWave) {
  for (const char* seed : {"1", "5"}) {
    vhtest::CommandRun r =
        runCommand(inGame(std::string("selfplay data/scenarios/Invasion --turns 20 --seed ") + seed, false));
    EXPECT_EQ(r.status, 0) << r.out;
    std::istringstream in(r.out);
    std::string line, turn;
    std::vector<std::string> landingTurns;
    while (std::getline(in, line)) {
      if (line.rfind("Turn ", 0) == 0) turn = line.substr(0, line.find(':'));
      if (line.find("    sea: ") == 0 && line.find(" lands at (") != std::string::npos &&
          (landingTurns.empty() || landingTurns.back() != turn))
        landingTurns.push_back(turn);
    }
    EXPECT_GE(landingTurns.size(), 2u) << "seed " << seed << ":\n" << r.out;
  }
}

TEST(SelfPlayTool, AnUnheldOrUnknownCityFailsTheExpectation) {
  vhtest::CommandRun r = runCommand(
      inGame("selfplay data/scenarios/Breakthrough --turns 1 --seed 3 --expect Allies:Valdburg,Atlantis"));
  EXPECT_EQ(r.status, 3) << r.out;
  EXPECT_NE(r.out.find("Expected Allies to hold Valdburg: NOT held, held by Valdmark"), std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Expected Allies to hold Atlantis: no such city"), std::string::npos) << r.out;
  EXPECT_EQ(runCommand(inGame("selfplay data/scenarios/Breakthrough --turns 1 --expect Nobody:X")).status, 2);
  EXPECT_EQ(runCommand(inGame("soak data/scenarios/Breakthrough --impulses 2")).status, 2);
}

TEST(SelfPlayTool, ReloadsEveryTwoImpulsesKeepTheFigures) {
  // A generated scenario loads from a game folder's scenarios, under its folder's name: a copy of
  // the game folder, since other suites list the built one's scenarios while this one runs.
  vhtest::TempDir game;
  std::error_code ec;
  fs::copy(vhtest::gameDir(), game.path(), fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  auto inCopy = [&](const std::string& args) {
    return "cd " + quoted(game.path()) + " && " + kVhtool + " " + args + " 2>&1";
  };
  const std::string scenario = quoted(game / "data/scenarios/SoakTest");
  vhtest::CommandRun made =
      runCommand(inCopy("make-scenario " + scenario + " --size 24x24 --countries 5 --units 60 --seed 4"));
  ASSERT_EQ(made.status, 0) << made.out;
  vhtest::CommandRun r = runCommand(inCopy("soak " + scenario + " --impulses 6 --reload-every 2 --seed 9"));
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("Same figures in 6 impulses with a reload every 2"), std::string::npos) << r.out;
}

// The generated game's warring countries keep their air units out of the enemy's first moves and
// withdraw them as it comes: in its first three turns no country loses more than one of them on
// its airfields.
TEST(SelfPlayTool, TheGeneratedGameLosesFewAirUnitsOnTheGroundInItsFirstTurns) {
  vhtest::TempDir dir;
  const fs::path game = dir / "game";
  const std::string scenario = quoted(game / "data" / "scenarios" / "Gen");
  vhtest::CommandRun made = runCommand(inGame("make-scenario " + scenario));
  ASSERT_EQ(made.status, 0) << made.out;
  int lostInAll = 0;
  for (const char* seed : {"1", "15", "18"}) {
    vhtest::CommandRun r = runCommand("env VH_GAME_DIR=" + quoted(game) + " " + kVhtool + " selfplay " +
                                      scenario + " --turns 3 --seed " + seed + " 2>/dev/null");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::map<std::string, int> lost = destroyedOnTheGround(r.out);
    int lines = 0, summary = 0;
    for (const auto& [country, n] : lost) {
      EXPECT_LE(n, 1) << "seed " << seed << ": " << country << "\n" << r.out;
      lines += n;
    }
    for (const char* bloc : {"Neutral", "Allies", "Axis", "Comintern"}) {
      const int n = summaryLostOnTheGround(r.out, bloc);
      ASSERT_GE(n, 0) << bloc << "\n" << r.out;
      summary += n;
    }
    // The turns' lines name every loss the summary counts, so a missing line cannot pass for none.
    EXPECT_EQ(lines, summary) << "seed " << seed << "\n" << r.out;
    lostInAll += lines;
  }
  // The control: one of these games' first turns overruns an airfield (seed 15's did before its
  // units stopped marching back from a neutral's land, seed 18's since), so the lines read above
  // are there.
  EXPECT_GT(lostInAll, 0);
}

// The files of every save below a folder, by their path inside it; Info.ini without the date
// and time of the save, the one value that differs between two runs.
std::map<std::string, std::string> savedFiles(const fs::path& root) {
  std::map<std::string, std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_regular_file()) continue;
    std::string text = vhtest::readFile(e.path());
    if (e.path().filename() == "Info.ini") {
      std::istringstream in(text);
      std::string line, kept;
      while (std::getline(in, line))
        if (line.rfind("Date", 0) != 0) kept += line + "\n";
      text = kept;
    }
    out[fs::relative(e.path(), root).string()] = text;
  }
  return out;
}

// A game saved and loaded again every two impulses writes the same saves as the game played
// through: the reload keeps what play holds, the computer's view included.
TEST(SelfPlayTool, ReloadsEveryTwoImpulsesWriteTheSameSaves) {
  vhtest::TempDir dir;
  const std::string play = "selfplay data/scenarios/Sample1939 --turns 6 --seed 7 --save-every 1 ";
  vhtest::CommandRun plain = runCommand(inGame(play + quoted(dir / "plain")));
  ASSERT_EQ(plain.status, 0) << plain.out;
  vhtest::CommandRun reloaded = runCommand(inGame(play + quoted(dir / "reloaded") + " --reload-every 2"));
  ASSERT_EQ(reloaded.status, 0) << reloaded.out;
  const auto a = savedFiles(dir / "plain"), b = savedFiles(dir / "reloaded");
  ASSERT_FALSE(a.empty());
  for (const auto& [name, text] : a) {
    auto it = b.find(name);
    ASSERT_NE(it, b.end()) << name;
    EXPECT_TRUE(it->second == text) << name << " differs after the reloads";
  }
  EXPECT_EQ(a.size(), b.size());
}

// A scenario or save folder outside a game folder is played with the rules (consts.ini) of
// data/scenarios/<its scenario> of the first game folder that holds them: the working folder,
// $VH_GAME_DIR, the game folder beside the program; without one the tool names where it looked.
TEST(SelfPlayTool, AFolderOutsideTheGameTakesItsRulesFromAGameFolder) {
  vhtest::TempDir dir;
  const std::string here = "cd " + quoted(dir.path()) + " && ";
  const std::string sample = quoted(fs::path(vhtest::gameDir()) / "data" / "scenarios" / "Sample1939");
  vhtest::CommandRun made = runCommand(inGame("load-check " + sample + " --save " + quoted(dir / "out")));
  ASSERT_EQ(made.status, 0) << made.out;
  // The save holds the scenario's forces: its load shows the scenario's line of land units.
  const size_t units = made.out.find("land units ");
  ASSERT_NE(units, std::string::npos) << made.out;
  const std::string sampleUnits = made.out.substr(units, made.out.find('\n', units) - units);
  made = runCommand(here + kVhtool + " make-scenario Gen --size 24x24 --countries 5 --units 60 2>&1");
  ASSERT_EQ(made.status, 0) << made.out;
  std::error_code ec;
  fs::create_directories(dir / "game" / "data" / "scenarios", ec);
  fs::copy(dir / "Gen", dir / "game" / "data" / "scenarios" / "Gen", fs::copy_options::recursive, ec);
  ASSERT_FALSE(ec) << ec.message();
  const std::string nowhere =
      (dir / "data" / "scenarios" / "Gen").string() + ", " +
      (fs::path(vhtest::binaryDir()) / "game" / "data" / "scenarios" / "Gen").string();
  struct Case {
    const char* what;
    fs::path gameDir;  // VH_GAME_DIR, unset when empty
    std::string words;
    int status;
    std::vector<std::string> shown;
  } cases[] = {
      {"a save, the game folder beside the program",
       "",
       "load-check out/first --mode 6",
       0,
       {"scenario Sample1939", sampleUnits}},
      {"a save played on", "", "impulses out/first 1 --save-mode", 0, {"computer in turn 1: "}},
      {"a scenario no game folder holds", "", "selfplay Gen --turns 1", 1, {nowhere, "VH_GAME_DIR"}},
      {"the same loaded", "", "load-check Gen", 1, {nowhere, "VH_GAME_DIR"}},
      {"a scenario whose game folder VH_GAME_DIR names",
       (dir / "game").string(),
       "selfplay Gen --turns 1",
       0,
       {"Summary after turn"}},
  };
  for (const Case& c : cases) {
    const std::string env =
        c.gameDir.empty() ? "env -u VH_GAME_DIR " : "env VH_GAME_DIR=" + quoted(c.gameDir) + " ";
    const vhtest::CommandRun r = runCommand(here + env + kVhtool + " " + c.words + " 2>&1");
    EXPECT_EQ(r.status, c.status) << c.what << "\n" << r.out;
    for (const std::string& text : c.shown)
      EXPECT_NE(r.out.find(text), std::string::npos) << c.what << "\n" << r.out;
  }
}

}  // namespace
