// vhtool units: the listing of a scenario's units.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "test_paths.h"
#include "test_util.h"

namespace {

int countOf(const std::string& text, const std::string& word) {
  int n = 0;
  for (size_t pos = text.find(word); pos != std::string::npos; pos = text.find(word, pos + 1)) ++n;
  return n;
}

TEST(UnitsTool, ListsTheSampleScenariosUnits) {
  vhtest::CommandRun run =
      vhtest::runCommand(vhtest::kVhtool + " units " + vhtest::gameDir() + "/data/scenarios/Sample1939 2>&1");
  EXPECT_EQ(run.status, 0) << run.out;
  EXPECT_EQ(run.out.rfind(
                "ID;Name;Type;Type name;Category;Owner;Where;Hex;Strength;Effectiveness;AP;Commander\n", 0),
            0u)
      << run.out;
  // The scenario's unit files: land, air units and ships in reserve (Coastal Command and JG 51
  // stand at their bases from the start), the divisions aboard, the ships of the Home Fleet, the commander
  // who came aboard with his division.
  auto whereIs = [&](const std::string& name) {
    const size_t at = run.out.find(";" + name + ";");
    if (at == std::string::npos) return std::string("missing");
    const std::string row = run.out.substr(at, run.out.find('\n', at) - at);
    return row.find(";reserve;") != std::string::npos ? std::string("reserve") : std::string("placed");
  };
  for (const char* name : {"2nd Infantry Division", "1st Airborne Division", "SB Regiment 3", "Belfastia"})
    EXPECT_EQ(whereIs(name), "reserve") << name << "\n" << run.out;
  for (const char* name : {"Coastal Command 18 Group", "JG 51"}) EXPECT_EQ(whereIs(name), "placed") << name;
  EXPECT_EQ(countOf(run.out, ";aboard;"), 5);
  EXPECT_EQ(countOf(run.out, ";Home Fleet;"), 4);
  EXPECT_NE(run.out.find("Expeditionary Division Britannia;0;"), std::string::npos);
  EXPECT_NE(run.out.find(";aboard;-;"), std::string::npos);
  EXPECT_NE(run.out.find("Bernardus Montgomerius (own)"), std::string::npos);
  EXPECT_EQ(run.out.find("warning"), std::string::npos);
}

TEST(UnitsTool, BuildsUnitsForAFolderWithoutUnitFiles) {
  vhtest::CommandRun run =
      vhtest::runCommand(vhtest::kVhtool + " units " + vhtest::sourceDir() + "/data/scenarios/Sample1939");
  // The source folder has the unit files but no map: refused with the reason.
  EXPECT_EQ(run.status, 1);
  vhtest::TempDir dir;
  for (const char* f : {"countries.csv", "consts.ini", "relations.csv", "losses.csv"})
    std::filesystem::copy(std::string(vhtest::sourceDir()) + "/data/scenarios/Sample1939/" + f, dir / f);
  run = vhtest::runCommand(vhtest::kVhtool + " units " + vhtest::quoted(dir.path()));
  EXPECT_EQ(run.status, 0) << run.out;
  // Without a map every country still gets its reserve unit, its fleet of two ships and the
  // division aboard.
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
