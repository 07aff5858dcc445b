// vhtool event on the sample scenario: one effect and what it changed.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_paths.h"
#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

const std::filesystem::path kSample = vhtest::gameDir() + "/data/scenarios/Sample1939";

TEST(EventTool, RunsAnEffectAndRefusesABadArgument) {
  struct Case {
    const char* args;
    int status;
    const char* seen;
  } cases[] = {
      {"Country.MakePeace 3 1", 0, "+ country  3 Polonia          alliance 0 entry 100"},
      {"Country.ChangeAllianceEntry 1 0", 0, "nothing changed"},
      {"HexStripe.ChangeControllerAndOwner 27 11 9 4", 0, "+ hex (27, 19) controller 4 owner 4"},
      {"Hex.AddLandUnit 13 17 2 0 1 100 --text Volunteers", 0, "Volunteers of 2 at (13, 17)"},
      {"New.StartWinterArea 0 0 47 12 0", 0,
       "+ hex (40, 5) controller 6 owner 6 original 6 fort 0 weather 1/0"},
      {"Hex.SetFortLevel 99 99 3", 1, "message: [EVENT ERROR] line no. 0  method: \"Hex.SetFortLevel\""},
      {"Country.DeclareWarOnCountry 6 9", 0, "info: Russia declares war on Turcia!"},
      {"Country.SetAlliance 7 9", 1, "Country.SetAlliance was refused"},
      {"Country.KillAllLandUnits 99", 1, "was refused"},
  };
  for (const Case& c : cases) {
    vhtest::CommandRun r = runCommand(kVhtool + " event " + quoted(kSample) + " " + c.args + " 2>&1");
    EXPECT_EQ(r.status, c.status) << c.args << "\n" << r.out;
    EXPECT_NE(r.out.find(c.seen), std::string::npos) << c.args << "\n" << r.out;
  }
  EXPECT_EQ(runCommand(kVhtool + " event " + quoted(kSample) + " Country.MakePeace x 2>&1").status, 2);
}

// Every scenario of the game folder has clean events, checked from the game folder as the game
// reads them: the tutorial too, a copy of the sample that lists one file by its game path.
TEST(EventTool, EveryScenarioOfTheGameFolderIsClean) {
  int scenarios = 0;
  for (const auto& e : std::filesystem::directory_iterator(vhtest::gameDir() + "/data/scenarios")) {
    if (!e.is_directory()) continue;
    ++scenarios;
    const std::string name = e.path().filename().string();
    vhtest::CommandRun r =
        runCommand("cd " + quoted(std::filesystem::path(vhtest::gameDir())) + " && " + kVhtool +
                   " events-check " + quoted(std::filesystem::path("data/scenarios") / name) + " 2>&1");
    EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
    EXPECT_NE(r.out.find("(0 not built yet)"), std::string::npos) << name << "\n" << r.out;
  }
  EXPECT_GE(scenarios, 3);
  // The tutorial loads as the tutorial menu starts it.
  vhtest::CommandRun tutorial = runCommand(
      "cd " + quoted(std::filesystem::path(vhtest::gameDir())) + " && " + kVhtool + " load-check " +
      quoted(std::filesystem::path("data/scenarios/Tutorial1939")) + " --mode 1 2>&1");
  EXPECT_EQ(tutorial.status, 0) << tutorial.out;
}

}  // namespace
