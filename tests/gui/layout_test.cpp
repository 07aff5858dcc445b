// The GUI layout table: reading the layout file, and moving controls, groups and panels.
#include <gtest/gtest.h>

#include "base/format.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/layout.h"
#include "test_paths.h"
#include "test_util.h"

using namespace vh;

namespace {

// A layout file: header, coordinates, fonts.
std::string layoutFile(const std::string& coords, const std::string& fonts) {
  return "GUI layout\r\n# id;x;y;w;h\r\n" + coords + "# fonts\r\n" + fonts;
}

const std::string kSevenFonts =
    "1;DejaVu Sans;14;37;255;255;255;255;255;255\r\n"
    "2;DejaVu Sans;15;75;232;224;200;255;214;120\r\n"
    "3;DejaVu Sans;13;37;1;2;3;4;5;6\r\n"
    "4;DejaVu Serif;20;75;236;208;140;255;232;170\r\n"
    "5;DejaVu Sans;12;37;0;0;0;0;0;0\r\n"
    "6;DejaVu Sans;13;37;0;0;0;0;0;0\r\n"
    "7;DejaVu Sans Mono;18;50;10;20;30;40;50;60\r\n";

class LayoutFile : public ::testing::Test {
 protected:
  LayoutFile() : dir_(true) {
    vhtest::resetLog(dir_);
    resetGuiLayout();
    std::filesystem::create_directories(dir_ / "data");
  }
  bool load(const std::string& text) {
    vhtest::writeFile(dir_ / "data" / "GUI_1024x768.csv", text);
    return readGuiLayoutFile(guiLayoutFileName(1024, 768));
  }
  vhtest::TempDir dir_;
};

}  // namespace

TEST_F(LayoutFile, CoordinateLines) {
  // Preset entry 100 so that a missing field visibly keeps the earlier value.
  struct Case {
    const char* line;
    sGuiLayoutEntry expect;
  } cases[] = {
      {"100;10;;20;30", {10, 20, 30, 7}},    // the empty field vanishes: height keeps its value
      {"100;1;2;3;4;99;98", {1, 2, 3, 4}},   // fields after the fifth are ignored
      {"100;  5;-6;7abc;8", {5, -6, 7, 8}},  // blanks before, junk after a number
      {"100;;;;11", {11, 3, 5, 7}},          // a run of separators is one
      {"100", {0, 3, 5, 7}},                 // nothing but the id
  };
  for (const Case& c : cases) {
    resetGuiLayout();
    ASSERT_TRUE(load(layoutFile("100;0;3;5;7\r\n" + std::string(c.line) + "\r\n", kSevenFonts))) << c.line;
    const sGuiLayoutEntry& e = guiLayoutTable[100];
    EXPECT_EQ(e.x, c.expect.x) << c.line;
    EXPECT_EQ(e.y, c.expect.y) << c.line;
    EXPECT_EQ(e.width, c.expect.width) << c.line;
    EXPECT_EQ(e.height, c.expect.height) << c.line;
  }
}

TEST_F(LayoutFile, UnnamedEntriesStayUnsetAndRectanglesAreMade) {
  ASSERT_TRUE(load(layoutFile("3;10;20;30;40\r\n200;1;2;3;4\r\n315;100;200;50;60\r\n", kSevenFonts)));
  EXPECT_EQ(guiLayoutTable[2].x, -1);
  EXPECT_EQ(guiLayoutTable[2999].height, -1);
  // 3 is one of the rectangle entries: x, y, right, bottom.
  EXPECT_EQ(guiLayoutTable[3].width, 40);
  EXPECT_EQ(guiLayoutTable[3].height, 60);
  EXPECT_EQ(guiLayoutTable[200].width, 3);
  EXPECT_EQ(layoutBackdropRect, (RECT{98, 198, 154, 264}));
  // A control from an entry the file does not name lies at -1, -1 with size -1.
  CDXUTDialog d;
  ASSERT_EQ(d.addStaticFromLayout(2, L"x"), S_OK);
  EXPECT_EQ(d.getControlById(2)->boundingBox, (RECT{-1, -1, -2, -2}));
}

TEST_F(LayoutFile, IdsOutsideTheTableAreSkippedWithTheirLine) {
  ASSERT_TRUE(load(layoutFile("3000;1;2;3;4\r\n-1;5;6;7;8\r\n2999;1;1;1;1\r\n",
                              kSevenFonts + "9;DejaVu Sans;99;37;0;0;0;0;0;0\r\n0;Nothing;1;1\r\n")));
  EXPECT_EQ(guiLayoutTable[2999].x, 1);
  const std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"line 3: control id 3000 is outside 0..2999"), std::wstring::npos) << vh::toUtf8(log);
  EXPECT_NE(log.find(L"line 4: control id -1 is outside"), std::wstring::npos);
  EXPECT_NE(log.find(L"line 14: font id 9 is outside 1..8"), std::wstring::npos) << vh::toUtf8(log);
  EXPECT_NE(log.find(L"font id 0 is outside"), std::wstring::npos);
}

TEST_F(LayoutFile, Fonts) {
  ASSERT_TRUE(load(layoutFile("", kSevenFonts)));
  EXPECT_EQ(guiFontTable[1].face, L"DejaVu Sans");
  EXPECT_EQ(guiFontTable[1].weight, 700);  // 75 * 8 + 100
  EXPECT_EQ(guiFontTable[2].colorA, 0xFF010203u);
  EXPECT_EQ(guiFontTable[2].colorB, 0xFF040506u);
  // Font 8 missing: a copy of font 7 at three quarters of its height.
  EXPECT_EQ(guiFontTable[7].face, L"DejaVu Sans Mono");
  EXPECT_EQ(guiFontTable[7].height, 13);
  EXPECT_EQ(guiFontTable[7].weight, 500);
  EXPECT_EQ(guiFontTable[7].colorB, guiFontTable[6].colorB);

  resetGuiLayout();
  ASSERT_TRUE(load(layoutFile("", kSevenFonts + "8;DejaVu Serif;11;37;1;1;1;2;2;2\r\n")));
  EXPECT_EQ(guiFontTable[7].face, L"DejaVu Serif");
  EXPECT_EQ(guiFontTable[7].height, 11);

  // An empty last line counts as font id 0: font 8 is made from 7 although the file named it.
  resetGuiLayout();
  ASSERT_TRUE(load(layoutFile("", kSevenFonts + "8;DejaVu Serif;11;37;1;1;1;2;2;2\r\n\r\n")));
  EXPECT_EQ(guiFontTable[7].height, 13);
}

TEST_F(LayoutFile, ShortAndMissingFiles) {
  EXPECT_TRUE(load("no header at all\r\n1;2;3;4;5\r\n"));  // stops at the end: nothing stored
  EXPECT_EQ(guiLayoutTable[1].x, -1);
  EXPECT_FALSE(readGuiLayoutFile(L"data\\GUI_1x1.csv"));
  EXPECT_EQ(guiLayoutFileName(1920, 1080), L"data\\GUI_1920x1080.csv");
}

// ---- moves

namespace {
int g_panelDx = 0, g_panelDy = 0, g_panelCalls = 0;
void panelMoved(int dx, int dy) {
  g_panelDx = dx;
  g_panelDy = dy;
  ++g_panelCalls;
}
}  // namespace

TEST(LayoutMoves, GroupHeadDragsItsMembersOfTheSameDialog) {
  resetGuiLayout();
  CDXUTDialog d, other;
  ASSERT_EQ(d.addStatic(253, L"head", 100, 100, 50, 20), S_OK);
  ASSERT_EQ(d.addStatic(254, L"a", 110, 130, 50, 20), S_OK);
  ASSERT_EQ(d.addStatic(259, L"b", 120, 160, 50, 20), S_OK);
  ASSERT_EQ(d.addStatic(260, L"not a member", 0, 0, 10, 10), S_OK);
  ASSERT_EQ(other.addStatic(256, L"other dialog", 5, 5, 10, 10), S_OK);
  // 255 to 258 are missing in d: skipped.
  EXPECT_TRUE(d.getControlById(253)->moveBy(15, -5));

  struct Case {
    int id;
    int x, y;
  } cases[] = {{253, 115, 95}, {254, 125, 125}, {259, 135, 155}, {260, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(d.getControlById(c.id)->x, c.x) << c.id;
    EXPECT_EQ(d.getControlById(c.id)->y, c.y) << c.id;
  }
  EXPECT_EQ(other.getControlById(256)->x, 5);
  // The moved entries are stored as x, y, width, height.
  EXPECT_EQ(guiLayoutTable[253].x, 115);
  EXPECT_EQ(guiLayoutTable[254].y, 125);
  EXPECT_EQ(guiLayoutTable[254].width, 50);
  EXPECT_EQ(guiLayoutTable[256].x, -1);
  // Ids outside 1..1499 and 780 move without touching the table.
  ASSERT_EQ(d.addStatic(780, L"", 1, 1, 1, 1), S_OK);
  ASSERT_EQ(d.addStatic(2000, L"", 1, 1, 1, 1), S_OK);
  EXPECT_TRUE(d.getControlById(780)->moveBy(5, 5));
  EXPECT_TRUE(d.getControlById(2000)->moveBy(5, 5));
  EXPECT_EQ(guiLayoutTable[780].x, -1);
  EXPECT_EQ(guiLayoutTable[2000].x, -1);
}

TEST(LayoutMoves, PanelsStayOnTheScreen) {
  resetGuiLayout();
  setGuiScreenSize(1024, 768);
  setPanelMoveHook(400, &panelMoved);
  CDXUTDialog d;
  ASSERT_EQ(d.addStatic(400, L"panel", 600, 400, 200, 300), S_OK);
  CDXUTControl* panel = d.getControlById(400);
  struct Case {
    int dx, dy;
    bool accepted;
  } cases[] = {
      {-600, 0, true},                    // left edge at 0
      {-5, 0, false},                     // would pass the left edge
      {824, 0, true},                     // right edge at 1024
      {5, 0, false},   {0, 68, true},     // bottom at 768
      {0, 5, false},   {0, -469, false},  // top at -1
  };
  for (const Case& c : cases) {
    const int x = panel->x, y = panel->y, calls = g_panelCalls;
    EXPECT_EQ(panel->moveBy(c.dx, c.dy), c.accepted) << c.dx << "," << c.dy;
    if (c.accepted) {
      EXPECT_EQ(panel->x, x + c.dx);
      EXPECT_EQ(g_panelCalls, calls + 1);
      EXPECT_EQ(g_panelDx, c.dx);
      EXPECT_EQ(g_panelDy, c.dy);
      EXPECT_EQ(guiLayoutTable[400].x, panel->x);
    } else {
      EXPECT_EQ(panel->x, x);  // the refused move is undone
      EXPECT_EQ(panel->y, y);
      EXPECT_EQ(g_panelCalls, calls);
    }
  }
  setPanelMoveHook(400, nullptr);
}

TEST_F(LayoutFile, StartUpLoadLogsOrEndsTheProgram) {
  setGuiScreenSize(1024, 768);
  vhtest::writeFile(dir_ / "data" / "GUI_1024x768.csv", layoutFile("315;10;10;20;20\r\n", kSevenFonts));
  loadGuiLayout();
  EXPECT_NE(
      vhtest::readLogText().find(L"Loading GUI coordinates nad fonts from \"data\\GUI_1024x768.csv\"... OK"),
      std::wstring::npos);
  // A size without a layout (a Settings.ini from elsewhere, or none read) starts at the default.
  for (auto [w, h] : {std::pair{800, 600}, std::pair{0, 0}, std::pair{2147483647, 5}}) {
    resetGuiLayout();
    setGuiScreenSize(w, h);
    loadGuiLayout();
    EXPECT_EQ(guiScreenWidth(), 1024);
    EXPECT_EQ(guiScreenHeight(), 768);
    EXPECT_EQ(guiLayoutTable[315].x, 10);
    const std::wstring log = vhtest::readLogText();
    EXPECT_NE(log.find(guiLayoutFileName(w, h) + L"\"... FAILED"), std::wstring::npos);
    EXPECT_NE(log.find(wformat(L"Settings.ini: no layout for %ix%i; the game starts at 1024x768", w, h)),
              std::wstring::npos);
  }
  // Without the default's layout either, the program ends.
  std::filesystem::remove(dir_ / "data" / "GUI_1024x768.csv");
  setGuiScreenSize(800, 600);
  EXPECT_EXIT(loadGuiLayout(), ::testing::ExitedWithCode(1), "");
  EXPECT_NE(vhtest::readLogText().find(L"Loading GUI coordinates from \"data\\GUI_1024x768.csv\"... FAILED"),
            std::wstring::npos);
  setGuiScreenSize(1024, 768);
}

TEST(GameFolderLayouts, EveryResolutionKeepsItsControlsOnTheScreen) {
  const std::filesystem::path game = vhtest::gameDir();
  struct Res {
    int w, h;
  } resolutions[] = {{1024, 768}, {1280, 720}, {1366, 768}, {1600, 900}, {1920, 1080}, {1280, 1024}};
  for (const Res& r : resolutions) {
    resetGuiLayout();
    const std::wstring name = guiLayoutFileName(r.w, r.h);
    ASSERT_TRUE(readGuiLayoutFile(
        (game / "data" / ("GUI_" + std::to_string(r.w) + "x" + std::to_string(r.h) + ".csv")).wstring()))
        << toUtf8(name);
    // The game screen's panels, and the titles and buttons of the scenario lists and settings.
    for (int id : {315, 350, 400, 450, 600, 2990, 181, 206, 207, 208, 249, 250}) {
      const sGuiLayoutEntry& e = guiLayoutTable[id];
      EXPECT_GE(e.x, 0) << id << " at " << r.w << "x" << r.h;
      EXPECT_GE(e.y, 0) << id << " at " << r.w << "x" << r.h;
      EXPECT_LE(e.x + e.width, r.w) << id << " at " << r.w << "x" << r.h;
      EXPECT_LE(e.y + e.height, r.h) << id << " at " << r.w << "x" << r.h;
    }
    // The text and question dialogs read these buttons' y as the margin below them: it stays,
    // and only the screen place x follows the screen.
    for (auto [id, x] : {std::pair{688, 452}, std::pair{763, 352}, std::pair{764, 532}}) {
      EXPECT_EQ(guiLayoutTable[id].y, 24) << id << " at " << r.w << "x" << r.h;
      EXPECT_EQ(guiLayoutTable[id].x, x + (r.w - 1024) / 2) << id << " at " << r.w << "x" << r.h;
    }
    // The minimap keeps its distance to the bottom right corner.
    EXPECT_EQ(r.w - guiLayoutTable[315].x, 1024 - 818);
    EXPECT_EQ(r.h - guiLayoutTable[315].y, 768 - 596);
    for (const sGuiFontEntry& f : guiFontTable) {
      EXPECT_FALSE(f.face.empty());
      EXPECT_GT(f.height, 0);
    }
  }
  resetGuiLayout();
}
