// The figures that ten ends of an impulse of the generated scenario print (dates, sea battles,
// production, units in and out of supply, convoys, ships and air units) stay exactly those kept
// in the fixture: the supply searches, the commander look-up and the buffered log change no
// result. A scenario without a human country is played to its end.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "base/ini_file.h"

#include "test_paths.h"
#include "test_util.h"

namespace {

// vhtool impulses with the words given, in the game folder, its log in the test's folder.
vhtest::CommandRun impulses(const vhtest::TempDir& dir, const std::string& words) {
  return vhtest::runCommand("cd '" + vhtest::gameDir() + "' && VHTOOL_LOG=" +
                            vhtest::quoted(dir / "log.txt") + " " + vhtest::kVhtool + " impulses " + words);
}

TEST(ImpulseFigures, TenGeneratedImpulsesPrintTheKeptFigures) {
  vhtest::TempDir dir;
  const vhtest::CommandRun r = impulses(dir, "--generated 10");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string kept = vhtest::readFile(std::filesystem::path(vhtest::sourceDir()) / "tests" /
                                            "fixtures" / "impulses_generated_10.txt");
  ASSERT_FALSE(kept.empty());
  EXPECT_EQ(r.out, kept);
}

// The sample ships no human country: the computer plays it alone, as self-play does, through
// every impulse of its duration, and the game ends at its last.
TEST(ImpulseFigures, AScenarioWithoutAHumanPlaysToItsEnd) {
  vhtest::TempDir dir;
  const vhtest::CommandRun r = impulses(dir, "data/scenarios/Sample1939 100");
  EXPECT_EQ(r.status, 3) << r.out;
  vh::cIniFile info;
  ASSERT_TRUE(info.load(vh::pathToWide(std::filesystem::path(vhtest::gameDir()) / "data" / "scenarios" /
                                       "Sample1939" / "Info.ini")));
  const int turns = info.getInt("Duration/Turns", 0);
  ASSERT_GT(turns, 1);
  std::istringstream lines(r.out);
  int headers = 0, lastTurn = 0;
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("turn ", 0) == 0) {
      ++headers;
      lastTurn = std::stoi(line.substr(5));
    }
  EXPECT_EQ(lastTurn, turns) << r.out;
  EXPECT_GE(headers, turns) << r.out;
}

// A country's production points after each impulse of the output, in order.
std::vector<double> pointsOf(const std::string& out, const std::string& country) {
  std::vector<double> points;
  std::istringstream lines(out);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind("  " + country + " pp ", 0) == 0)
      points.push_back(std::stod(line.substr(country.size() + 6)));
  return points;
}

// The computer plays every country of a scenario, and of a save played on: each impulse's
// computer line names the nine countries of the sample and what they did, and Germania pays for
// the units it buys in the first impulse instead of only saving up.
TEST(ImpulseFigures, TheComputerPlaysEveryCountryOfAScenarioOrASave) {
  vhtest::TempDir dir;
  const std::string sample = "data/scenarios/Sample1939";
  struct Case {
    const char* what;
    std::string words;
    int firstTurn;
    bool germaniaBuys;
  } cases[] = {
      {"the scenario", sample + " 2 --save-to " + vhtest::quoted(dir / "save"), 1, true},
      {"its save after two impulses", vhtest::quoted(dir / "save") + " 2 --save-mode", 3, false},
  };
  for (const Case& c : cases) {
    const vhtest::CommandRun r = impulses(dir, c.words);
    ASSERT_EQ(r.status, 0) << c.what << "\n" << r.out;
    const std::vector<double> germania = pointsOf(r.out, "Germania");
    ASSERT_EQ(germania.size(), 3u) << c.what << "\n" << r.out;
    if (c.germaniaBuys) {
      EXPECT_LT(germania[1], germania[0]) << r.out;
    }
    for (int turn = c.firstTurn; turn < c.firstTurn + 2; ++turn) {
      // The computer plays the sample's countries, and they move.
      const std::string line = "  computer in turn " + std::to_string(turn) + ": ";
      const size_t at = r.out.find(line);
      ASSERT_NE(at, std::string::npos) << c.what << " " << turn << "\n" << r.out;
      EXPECT_GT(std::stoi(r.out.substr(at + line.size())), 1) << c.what << " " << turn << "\n" << r.out;
      const size_t moves = r.out.find(" countries, moves ", at);
      ASSERT_NE(moves, std::string::npos) << c.what << " " << turn << "\n" << r.out;
      EXPECT_GT(std::stoi(r.out.substr(moves + 18)), 0) << c.what << " " << turn << "\n" << r.out;
    }
  }
}

}  // namespace
