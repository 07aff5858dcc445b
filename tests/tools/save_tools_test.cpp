// vhtool save-roundtrip and save-check on the sample scenario: every file the readers know is
// written back as it was, except what a save changes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "base/ini_file.h"
#include "test_paths.h"
#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;
namespace fs = std::filesystem;

const fs::path kSaveSample = vhtest::gameDir() + "/data/scenarios/Sample1939";

TEST(SaveTools, RoundTripOfTheSampleWritesTheSameFiles) {
  vhtest::TempDir dir;
  fs::path out = dir / "rt";
  vhtest::CommandRun r =
      runCommand(kVhtool + " save-roundtrip " + quoted(kSaveSample) + " " + quoted(out) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  // A save waits for its own files only: one sync a file, one for the folder's names and one
  // for the parent after the rename.
  size_t files = 0;
  for (const auto& e : fs::directory_iterator(out))
    if (e.is_regular_file()) ++files;
  EXPECT_NE(r.out.find("sync calls " + std::to_string(files + 2) + ": " + std::to_string(files) +
                       " files, the folder, the parent\n"),
            std::string::npos)
      << r.out;
  // What a save changes: Info.ini gains the save's keys; the map holds the river crossings the
  // load applies; the casualties, fog of war, reports and the automatic event choices are written
  // though the scenario has none; the unit, fleet, sea-node and convoy files gain the trailing
  // columns of what play holds, and the railway groups and air units' spotted levels have files
  // of their own (the second round trip below checks that these read back to the same bytes).
  const std::set<std::string> changes{"Info.ini",
                                      "auto_events.csv",
                                      "map.wim",
                                      "cmplosses.dat",
                                      "fow.dat",
                                      "reports.dat",
                                      "airship_attacks.csv",
                                      "temporary_visible.csv",
                                      "land_units.csv",
                                      "naval_units.csv",
                                      "fleets.csv",
                                      "sea_nodes.csv",
                                      "convoys.csv",
                                      "rail_topography.csv",
                                      "air_spotted.csv"};
  int compared = 0;
  for (const auto& e : fs::directory_iterator(out)) {
    std::string name = e.path().filename().string();
    if (changes.count(name)) continue;
    ASSERT_TRUE(fs::exists(kSaveSample / name)) << name << " is written but not in the sample";
    EXPECT_EQ(vhtest::readFile(e.path()), vhtest::readFile(kSaveSample / name)) << name;
    ++compared;
  }
  EXPECT_GE(compared, 14);
  // Every key of the scenario's Info.ini is kept.
  vh::cIniFile a, b;
  a.loadText(vhtest::readFile(kSaveSample / "Info.ini"), L"Info.ini");
  b.loadText(vhtest::readFile(out / "Info.ini"), L"Info.ini");
  for (const auto& [key, entry] : a.entries())
    if (entry.value) {
      EXPECT_EQ(b.getString(key, "?"), *entry.value) << key;
    }
  EXPECT_TRUE(b.hasKey("Save/Date"));

  // A second round trip of the save gives the same bytes, Info.ini's date aside.
  fs::path again = dir / "rt2";
  // A save names its scenario, which is found under data/scenarios of the game folder.
  r = runCommand("cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " save-roundtrip " +
                 quoted(out) + " " + quoted(again) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  for (const auto& e : fs::directory_iterator(again)) {
    std::string name = e.path().filename().string();
    if (name != "Info.ini") {
      EXPECT_EQ(vhtest::readFile(e.path()), vhtest::readFile(out / name)) << name;
    }
  }
}

TEST(SaveTools, CheckPrintsCountsAndRefusesABrokenFile) {
  vhtest::CommandRun r = runCommand(kVhtool + " save-check " + quoted(kSaveSample) + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("countries 10\ncities 23\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("flags set 3"), std::string::npos) << r.out;

  vhtest::TempDir dir;
  fs::path copy = dir / "Sample1939";
  fs::copy(kSaveSample, copy, fs::copy_options::recursive);
  vhtest::writeFile(copy / "flags.txt", "# flag no;flag value\r\n70000;1;\r\n");
  vhtest::writeFile(copy / "cities_supply_info.csv", "# cities supply info:\r\n9;10;x;\r\n");
  r = runCommand(kVhtool + " save-check " + quoted(copy) + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("cities_supply_info.csv line 2"), std::string::npos) << r.out;
  vhtest::writeFile(copy / "cities_supply_info.csv", "# cities supply info:\r\n9;10;1;\r\n");
  r = runCommand(kVhtool + " save-check " + quoted(copy) + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("warning: WARNING: "), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("flags.txt line 2: flag number 70000"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// A save made at the first impulse of a month, reloaded after every impulse, goes on exactly as
// the game without the reloads: the month's end of impulse still lowers the harbours' months, the
// stripe of a scripted event that runs into the sea leaves the same map, the calendar date stays,
// and the same events fire with the same options.
TEST(SaveTools, LoadCheckRunsOnFromASaveAtTheFirstImpulse) {
  vhtest::TempDir dir;
  // The sample starts at impulse 2 of September after its load; three ends reach October's first.
  vhtest::CommandRun r =
      runCommand("cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " load-check " +
                 quoted(kSaveSample) + " --save " + quoted(dir / "out") + " --run 3 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find("saved at 10/1939 impulse 1"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("first and second: 33 files, 0 differences"), std::string::npos) << r.out;
  for (const char* each : {"impulse 1 after the save: straight-1 and reloaded-1: 33 files, 0 differences",
                           "impulse 3 after the save: straight-3 and reloaded-3: 33 files, 0 differences"})
    EXPECT_NE(r.out.find(each), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("events fired after the save: 110:"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("events fired after the reload:"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("save and reload: 0 differences"), std::string::npos) << r.out;
}

// Saved later, with sea battles, landings and the computer's patrols under way: the reloaded
// game plays on exactly as the game it was saved from.
TEST(SaveTools, LoadCheckRunsOnFromASaveLaterInTheGame) {
  struct Case {
    const char* scenario;
    const char* impulses;
  } cases[] = {{"Sample1939", "5"}, {"Sample1939", "20"}, {"Invasion", "5"}, {"Breakthrough", "20"}};
  for (const Case& c : cases) {
    vhtest::TempDir dir;
    const fs::path scenario = fs::path(vhtest::gameDir()) / "data" / "scenarios" / c.scenario;
    vhtest::CommandRun r =
        runCommand("cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " load-check " +
                   quoted(scenario) + " --save " + quoted(dir / "out") + " --run " + c.impulses + " 2>&1");
    EXPECT_EQ(r.status, 0) << c.scenario << " " << c.impulses << "\n" << r.out;
    EXPECT_NE(r.out.find("save and reload: 0 differences"), std::string::npos) << r.out;
  }
}

// A file of a loaded save that the game neither reads nor writes back is a difference too: the
// comparison of the two saves written by the game would never see it.
TEST(SaveTools, LoadCheckCountsTheFilesOfTheSaveItDidNotWriteBack) {
  vhtest::TempDir dir;
  vhtest::CommandRun r =
      runCommand("cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " load-check " +
                 quoted(kSaveSample) + " --save " + quoted(dir / "out") + " 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  fs::copy(dir / "out" / "first", dir / "save", fs::copy_options::recursive);
  vhtest::writeFile(dir / "save" / "pbem_chat.cbf", std::string(12, '\0'));
  r = runCommand("cd " + quoted(fs::path(vhtest::gameDir())) + " && " + kVhtool + " load-check " +
                 quoted(dir / "save") + " --mode 6 --save " + quoted(dir / "again") + " 2>&1");
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("not written back: pbem_chat.cbf"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("save and reload: 1 differences"), std::string::npos) << r.out;
}

}  // namespace
