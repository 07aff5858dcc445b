// vhtool range and vhtool checks on the game folder's sample scenario.
#include <gtest/gtest.h>

#include <string>

#include "test_paths.h"
#include "test_util.h"

namespace {

std::string sample() { return std::string(vhtest::gameDir()) + "/data/scenarios/Sample1939"; }

TEST(RangeTool, ListsTheReachableHexesOfALandUnit) {
  // A failed cd stops the chain at && with a nonzero status, so the ASSERT catches a missing game
  // folder as well as a failing tool.
  vhtest::CommandRun run = vhtest::runCommand("cd " + std::string(vhtest::gameDir()) + " && " +
                                              vhtest::kVhtool + " range " + sample() + " 2");
  ASSERT_EQ(run.status, 0) << run.out;
  EXPECT_NE(run.out.find("column;row;direction;cost\n"), std::string::npos);
  EXPECT_NE(run.out.find("Reachable hexes: "), std::string::npos);
}

TEST(RangeTool, ListsTheMarksOfAnAirUnit) {
  vhtest::CommandRun run = vhtest::runCommand("cd " + std::string(vhtest::gameDir()) + " && " +
                                              vhtest::kVhtool + " range " + sample() + " A1");
  ASSERT_EQ(run.status, 0) << run.out;
  // Only the labels are looked for, in no set order; what follows them on the line is not checked.
  for (const char* line : {"rebase: ", "recon: ", "air fight: ", "bombardment: ", "nuclear: "})
    EXPECT_NE(run.out.find(line), std::string::npos) << line;
}

TEST(RangeTool, ChecksPrintsFifteenSlots) {
  vhtest::CommandRun run = vhtest::runCommand("cd " + std::string(vhtest::gameDir()) + " && " +
                                              vhtest::kVhtool + " checks " + sample() + " 2");
  ASSERT_EQ(run.status, 0) << run.out;
  // The table's rows, below the lines that name the rules read and the unit.
  const size_t table = run.out.find("slot;action;answer;hint\n");
  ASSERT_NE(table, std::string::npos) << run.out;
  int rows = 0;
  // The search starts at the newline ending the heading line, so that one counts as 1 and the
  // fifteen slots add 15. Any further line after the table would break the count.
  for (size_t pos = run.out.find('\n', table); pos != std::string::npos; pos = run.out.find('\n', pos + 1))
    ++rows;
  EXPECT_EQ(rows, 1 + 15);
  // The leading newline ties the number to the start of a row, so 8 cannot match the end of 18.
  EXPECT_NE(run.out.find("\n8;type upgrade;"), std::string::npos);
  EXPECT_NE(run.out.find("\n49;merge;"), std::string::npos);
}

TEST(RangeTool, RefusesAnUnknownUnit) {
  // A unit that is not in the scenario gives status 1, while missing arguments give status 2.
  EXPECT_EQ(vhtest::runCommand(vhtest::kVhtool + " range " + sample() + " 9999 2>&1").status, 1);
  EXPECT_EQ(vhtest::runCommand(vhtest::kVhtool + " checks 2>&1").status, 2);
}

}  // namespace
