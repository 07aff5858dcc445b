// vhtool airstrike: one strike of the sample scenario resolved headless.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_paths.h"
#include "test_util.h"

namespace {

std::string strike(const std::string& args) {
  return vhtest::kVhtool + " airstrike " + vhtest::gameDir() + "/data/scenarios/Sample1939 " + args + " 2>&1";
}

TEST(AirstrikeTool, ResolvesOneStrikeTheSameForOneSeed) {
  // KG 1 (a bomber) on the 2nd Armoured Division at (18, 19), out of every enemy fighter's reach.
  const vhtest::CommandRun first = vhtest::runCommand(strike("8 18 19 --seed 3"));
  ASSERT_EQ(first.status, 0) << first.out;
  for (const char* line :
       {"attacker: KG 1 (ID 8)", "target: 2nd Armoured Division (ID 9)", "attack effectiveness ",
        "dice: attacker ", "column ", "defender loss ", "attacker loss "})
    EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
  EXPECT_EQ(vhtest::runCommand(strike("8 18 19 --seed 3")).out, first.out);
}

TEST(AirstrikeTool, AnInterceptedStrikeSaysNoUnitWasStruck) {
  // KG 1 strikes the 5th Infantry Division, moved in a copy of the sample to (15, 14) beside
  // Lutetia, where Groupe de Chasse I, the French fighter at (16, 13), meets it.
  vhtest::TempDir dir;
  const std::filesystem::path scenario = dir / "Sample1939";
  std::filesystem::copy(vhtest::gameDir() + "/data/scenarios/Sample1939", scenario,
                        std::filesystem::copy_options::recursive);
  std::string units = vhtest::readFile(scenario / "land_units.csv");
  const std::string from = "\n7;5th Infantry Division;2;11;21;", to = "\n7;5th Infantry Division;2;15;14;";
  const size_t at = units.find(from);
  ASSERT_NE(at, std::string::npos) << units;
  units.replace(at, from.size(), to);
  vhtest::writeFile(scenario / "land_units.csv", units);
  const vhtest::CommandRun run = vhtest::runCommand(vhtest::kVhtool + " airstrike " +
                                                    vhtest::quoted(scenario) + " 8 15 14 --seed 3 2>&1");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("target: 5th Infantry Division (ID 7) of 2 on (15, 14)"), std::string::npos)
      << run.out;
  EXPECT_NE(run.out.find("no strike on a unit"), std::string::npos) << run.out;
  EXPECT_EQ(run.out.find("dice: attacker "), std::string::npos) << run.out;
}

TEST(AirstrikeTool, RefusesWhatItCannotStrike) {
  EXPECT_EQ(vhtest::runCommand(strike("7 29")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("x 29 15")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("999 29 15")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 -5 900")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 26 13")).status, 1) << "the attacker's own hex";
}

}  // namespace
