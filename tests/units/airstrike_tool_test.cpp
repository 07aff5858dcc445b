// vhtool airstrike: one strike of the sample scenario resolved headless.
#include <gtest/gtest.h>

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
  // Groupe de Chasse I, the French fighter at (12, 15), meets KG 1 over the 5th Infantry Division.
  const vhtest::CommandRun run = vhtest::runCommand(strike("8 11 21 --seed 3"));
  ASSERT_EQ(run.status, 0) << run.out;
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
