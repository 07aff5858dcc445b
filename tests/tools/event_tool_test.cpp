// vhtool event on the sample scenario: one effect, the figures before and after.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

const std::filesystem::path kSample = VH_GAME_DIR "/data/scenarios/Sample1939";

TEST(EventTool, RunsAnEffectAndRefusesABadArgument) {
  struct Case {
    const char* args;
    int status;
    const char* seen;
  } cases[] = {
      {"Country.MakePeace 3 1", 0, " 3 Polonia          alliance 0 entry 100"},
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

}  // namespace
