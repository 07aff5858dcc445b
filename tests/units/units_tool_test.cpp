// vhtool units: the listing of a scenario's units.
#include <gtest/gtest.h>

#include <string>

#include "test_util.h"

namespace {

int countOf(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) ++n;
  return n;
}

TEST(UnitsTool, ListsTheSampleScenariosUnits) {
  vhtest::CommandRun run =
      vhtest::runCommand(vhtest::kVhtool + " units " + VH_SOURCE_DIR + "/data/scenarios/Sample1939");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out.rfind(
                "ID;Name;Type;Type name;Category;Owner;Where;Hex;Strength;Effectiveness;AP;Commander\n", 0),
            0u);
  // Without a map in the source folder every country still gets its reserve unit, its fleet
  // of two ships and the division aboard.
  int reserve = countOf(run.out, ";reserve;");
  EXPECT_GT(reserve, 0);
  EXPECT_EQ(countOf(run.out, " Home Fleet;"), 2 * reserve);
  EXPECT_EQ(countOf(run.out, ";aboard;"), reserve);
}

TEST(UnitsTool, RefusesAFolderWithoutCountries) {
  vhtest::TempDir dir;
  EXPECT_NE(vhtest::runCommand(vhtest::kVhtool + " units " + vhtest::quoted(dir.path()) + " 2>&1").status, 0);
  EXPECT_EQ(vhtest::runCommand(vhtest::kVhtool + " units 2>&1").status, 2);
}

}  // namespace
