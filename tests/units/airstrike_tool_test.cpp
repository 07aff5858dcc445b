// vhtool airstrike: one strike of the sample scenario resolved headless.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

std::string strike(const std::string& args) {
  return vhtest::kVhtool + " airstrike " + VH_GAME_DIR + "/data/scenarios/Sample1939 " + args + " 2>&1";
}

TEST(AirstrikeTool, ResolvesOneStrikeTheSameForOneSeed) {
  // StG 2 (a tactical bomber) on Army Poznan at (29, 15).
  const vhtest::CommandRun first = vhtest::runCommand(strike("7 29 15 --seed 3"));
  ASSERT_EQ(first.status, 0) << first.out;
  for (const char* line : {"attacker: StG 2 (ID 7)", "target: Army Poznan (ID 10)", "attack effectiveness ",
                           "dice: attacker ", "column ", "defender loss ", "attacker loss "})
    EXPECT_NE(first.out.find(line), std::string::npos) << line << "\n" << first.out;
  EXPECT_EQ(vhtest::runCommand(strike("7 29 15 --seed 3")).out, first.out);
}

TEST(AirstrikeTool, RefusesWhatItCannotStrike) {
  EXPECT_EQ(vhtest::runCommand(strike("7 29")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("x 29 15")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("999 29 15")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 -5 900")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 26 13")).status, 1) << "the attacker's own hex";
}

}  // namespace
