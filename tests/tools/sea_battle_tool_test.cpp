// vhtool seabattle on the sample scenario: the North Sea battle, the same report for one seed,
// and a zone without opposing ships.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_paths.h"
#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

// Runs in the game folder because the scenario path is relative to it. The status is checked with
// EXPECT, since the ASSERT macros cannot be used in a function that returns a value.
std::string seaBattle(const std::string& args) {
  vhtest::CommandRun r = runCommand("cd " + quoted(std::filesystem::path(vhtest::gameDir())) + " && " +
                                    kVhtool + " seabattle data/scenarios/Sample1939 " + args + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  return r.out;
}

TEST(SeaBattleTool, NorthSeaBattleIsTheSameForOneSeed) {
  std::string first = seaBattle("2 --seed 20000");
  EXPECT_NE(first.find("zone 2: North Sea"), std::string::npos) << first;
  EXPECT_NE(first.find("31 Aurora (Britannia)"), std::string::npos) << first;
  EXPECT_NE(first.find("32 Scharna (Germania)"), std::string::npos) << first;
  EXPECT_NE(first.find("Sea battle at North Sea"), std::string::npos) << first;
  EXPECT_NE(first.find("--- report (to countries 1 4)"), std::string::npos) << first;
  // The whole output is compared, so any line that depended on something besides the seed would
  // fail here.
  EXPECT_EQ(seaBattle("2 --seed 20000"), first);
}

TEST(SeaBattleTool, ZoneWithoutEnemiesAndBadArguments) {
  // A zone without a battle is still a success: the helper expects status 0 for it.
  EXPECT_NE(seaBattle("7").find("no opposing ships in this zone"), std::string::npos);
  // Zone 8 has to fail, so this call goes round the helper and its check for status 0.
  vhtest::CommandRun port =
      runCommand(kVhtool + " seabattle " +
                 quoted(std::filesystem::path(vhtest::gameDir()) / "data/scenarios/Sample1939") + " 8 2>&1");
  EXPECT_NE(port.status, 0);
  EXPECT_NE(port.out.find("names no sea zone"), std::string::npos) << port.out;
  EXPECT_EQ(runCommand(kVhtool + " seabattle 2>&1").status, 2);
}

}  // namespace
