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

// A save holds its countries' own constants, not the rules: the tools read those of the scenario
// its Info.ini names, say so, and give the scenario's own figures.
TEST(AirstrikeTool, ASaveIsFoughtByTheRulesOfItsScenario) {
  vhtest::TempDir dir;
  const std::filesystem::path save = dir / "save";
  const vhtest::CommandRun saved =
      vhtest::runCommand(vhtest::kVhtool + " save-roundtrip " + vhtest::quoted(vhtest::gameDir()) +
                         "/data/scenarios/Sample1939 " + vhtest::quoted(save) + " 2>&1");
  ASSERT_EQ(saved.status, 0) << saved.out;
  ASSERT_FALSE(std::filesystem::exists(save / "consts.ini"));
  const std::string inGame = "cd " + vhtest::quoted(vhtest::gameDir()) + " && " + vhtest::kVhtool;
  // What follows the lines that name the rules read.
  auto figures = [](const std::string& out) {
    std::string kept;
    for (size_t at = 0; at < out.size();) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end - at);
      if (line.rfind("rules", 0) != 0) kept += line + "\n";
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return kept;
  };
  for (const std::string& tool : {std::string(" airstrike "), std::string(" battle ")}) {
    const std::string args = tool == " airstrike " ? " 8 18 19 --seed 3 2>&1" : " 18 19 7 --seed 3 2>&1";
    const vhtest::CommandRun scenario = vhtest::runCommand(inGame + tool + vhtest::quoted(vhtest::gameDir()) +
                                                           "/data/scenarios/Sample1939" + args);
    ASSERT_EQ(scenario.status, 0) << scenario.out;
    const vhtest::CommandRun fromSave = vhtest::runCommand(inGame + tool + vhtest::quoted(save) + args);
    ASSERT_EQ(fromSave.status, 0) << fromSave.out;
    EXPECT_NE(fromSave.out.find("rules: " + vhtest::gameDir() + "/data/scenarios/Sample1939/consts.ini"),
              std::string::npos)
        << fromSave.out;
    EXPECT_EQ(figures(fromSave.out), figures(scenario.out)) << tool;
  }
  // A save whose scenario is not installed is refused, not played by made-up rules.
  vhtest::writeFile(save / "Info.ini", [&] {
    std::string info = vhtest::readFile(save / "Info.ini");
    for (size_t at = info.find("ScenarioName"); at != std::string::npos;
         at = info.find("ScenarioName", at + 1))
      info.replace(at, info.find_first_of("\r\n", at) - at, "ScenarioName = Missing");
    return info;
  }());
  const vhtest::CommandRun missing =
      vhtest::runCommand(inGame + " battle " + vhtest::quoted(save) + " 18 19 7 2>&1");
  EXPECT_EQ(missing.status, 1) << missing.out;
  EXPECT_NE(missing.out.find("\"Missing\""), std::string::npos) << missing.out;
}

TEST(AirstrikeTool, RefusesWhatItCannotStrike) {
  EXPECT_EQ(vhtest::runCommand(strike("7 29")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("x 29 15")).status, 2);
  EXPECT_EQ(vhtest::runCommand(strike("999 29 15")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 -5 900")).status, 1);
  EXPECT_EQ(vhtest::runCommand(strike("7 26 13")).status, 1) << "the attacker's own hex";
}

}  // namespace
