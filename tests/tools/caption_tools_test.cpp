// The game folder's caption styles and vhtool caption-styles.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/text.h"
#include "game/flying_text.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;
using vhtest::CommandRun;
using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

// Styles are compared by address, not by content: a name passes when style() returns an object
// other than the default one, even if their values are equal.
TEST(CaptionToolsTest, GameFolderDefinesEveryStyleTheActionsUse) {
  cFlyingTextManager m;
  std::string text = vhtest::readFile(vhtest::gameDir() + "/data/gfx/flying_letters_appearance.csv");
  // A failed load ends the test here, before names are looked up in styles that did not load.
  ASSERT_TRUE(m.loadStylesFromText(text));
  for (const wchar_t* name : {L"land combat", L"air combat", L"air strike", L"naval bombardment",
                              L"shore bombardment", L"nuclear bombardment", L"recon", L"amphibious assault",
                              L"amphibious landing", L"disembark failed", L"reinforce"})
    EXPECT_NE(&m.style(name), &m.defaultStyle()) << toUtf8(name);
}

TEST(CaptionToolsTest, StylesToolRefusesABadLine) {
  vhtest::TempDir dir;
  vhtest::writeFile(dir / "good.csv", "a;1;2;3;4;5;6;0;Arial;12;0;1;2;3;4;5;6\n");
  // This row is the good one without its last field: 16 fields instead of 17.
  vhtest::writeFile(dir / "bad.csv", "a;1;2;3;4;5;6;0;Arial;12;0;1;2;3;4;5\n");
  CommandRun good =
      runCommand(kVhtool + " caption-styles " + quoted(dir / "good.csv") + " " + quoted(dir / "out.csv"));
  EXPECT_EQ(good.status, 0);
  // The row must come back unchanged, newline included; find() allows other text around it.
  EXPECT_NE(vhtest::readFile(dir / "out.csv").find("a;1;2;3;4;5;6;0;Arial;12;0;1;2;3;4;5;6\n"),
            std::string::npos);
  CommandRun bad = runCommand(kVhtool + " caption-styles " + quoted(dir / "bad.csv") + " " +
                              quoted(dir / "out2.csv") + " 2>&1");
  EXPECT_EQ(bad.status, 1);
  // A refused file must leave no output behind. The name differs from out.csv, which the good run
  // has already written.
  EXPECT_FALSE(std::filesystem::exists(dir / "out2.csv"));
}
