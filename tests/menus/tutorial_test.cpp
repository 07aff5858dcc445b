// The tutorial controller: reading its two files (and refusing broken ones), the steps' input
// filter for each kind of step, and the end step.
#include <gtest/gtest.h>

#include <filesystem>

#include "base/paths.h"
#include "base/userfolder.h"
#include "menus/tutorial.h"
#include "test_util.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

constexpr const char* kMarkers =
    "# name;picture;flag;source l;r;t;b;screen l;r;t;b\n"
    "frame;pic.png;0;0;8;0;8;0;0;0;0\n"
    "frame;other.png;1;0;4;0;4;0;0;0;0\n"
    "glow;pic.png;0;0;8;0;8;0;0;0;0\n";

struct TutorialFiles {
  vhtest::TempDir dir;
  TutorialFiles(const std::string& markers, const std::string& steps) {
    vhtest::resetLog(dir);
    if (!markers.empty()) vhtest::writeFile(dir / "markers.csv", markers);
    if (!steps.empty()) vhtest::writeFile(dir / "tutorial.csv", steps);
  }
  std::wstring pattern() const { return pathToWide(dir.path()) + L"/%s"; }
};

struct BrokenCase {
  const char* name;
  std::string markers, steps;
  const wchar_t* logged;
  size_t stepsKept;
};

TEST(Tutorial, BrokenFilesAreLoggedAndLeaveItInactive) {
  const BrokenCase cases[] = {
      {"no markers file", "", "m;0;2;1124;0;0;0;-1;-1\n", L"Blad otwarcia pliku! (zapewne nie istnieje)", 0},
      {"short marker row", "frame;pic.png;0;0;8\n", "x;0;2;1124;0;0;0;-1;-1\n",
       L"Nieprawidlowa liczba tokenow w linijce 1", 0},
      {"no steps file", kMarkers, "", L"Scenariusz prawdopodobnie nie jest tutorialem", 0},
      {"unknown marker", kMarkers, "frame;0;1;5;0;0;0;-1;-1\nnone;0;1;5;0;0;0;-1;-1\n",
       L"Nie znaleziono markera o nazwie none", 1},
      {"short step row", kMarkers, "frame;0;1;5;0;0\n", L"Nieudane wczytanie pliku tutorial.csv", 0},
      {"number does not convert", kMarkers, "frame;0;1;five;0;0;0;-1;-1\n",
       L"tutorial.csv line 1: a number or flag does not convert", 0},
      {"flag out of range", kMarkers, "frame;2;1;5;0;0;0;-1;-1\n", L"Nieudane wczytanie pliku tutorial.csv",
       0},
      {"marker number", "frame;pic.png;0;0;x;0;8;0;0;0;0\n", "frame;0;1;5;0;0;0;-1;-1\n",
       L"markers.csv line 1: field 5 is not a number", 0},
  };
  for (const BrokenCase& c : cases) {
    TutorialFiles files(c.markers, c.steps);
    cTutorial t(files.pattern(), nullptr);
    t.start();
    EXPECT_EQ(t.stepList().size(), c.stepsKept) << c.name;
    if (c.stepsKept == 0) {
      EXPECT_FALSE(t.isActive()) << c.name;
      EXPECT_EQ(t.getExpectedControlId(), 0) << c.name;
    }
    EXPECT_NE(vhtest::readLogText().find(c.logged), std::wstring::npos) << c.name;
  }
}

TEST(Tutorial, FirstMarkerWinsPicturesLoadOnceAndTheEditorFileIsLeftAlone) {
  TutorialFiles files(kMarkers, "welcome;0;2;1124;0;0;0;-1;-1\nglow;1;1;77;0;0;0;-1;-1\n");
  const fs::path editor = getUserDataFolder() / "tutorialEditor.txt";
  vhtest::writeFile(editor, "old notes");
  cTutorial t(files.pattern(), nullptr);
  ASSERT_EQ(t.markerList().size(), 2u);
  EXPECT_FALSE(t.markerList().at("frame")->flag);
  EXPECT_EQ(t.markerList().at("frame")->sourceRight, 8);
  // Each picture file once: pic.png for two markers, other.png read for the refused duplicate.
  EXPECT_EQ(t.textureCount(), 2u);
  ASSERT_EQ(t.stepList().size(), 2u);
  EXPECT_EQ(t.stepList()[0].marker, nullptr);  // a text step needs no marker
  // Nothing is written to the editor's file: the player's notes stay, and no empty file appears.
  EXPECT_EQ(vhtest::readFile(editor), "old notes");
  fs::remove(editor);
  cTutorial again(files.pattern(), nullptr);
  EXPECT_FALSE(fs::exists(editor));
}

TEST(Tutorial, EachKindOfStepFiltersTheInput) {
  TutorialFiles files(kMarkers,
                      "frame;1;0;0;3;4;0;-1;-1\n"    // a hex, the click kept from the map
                      "frame;0;1;300;0;0;0;-1;-1\n"  // a control
                      "frame;1;3;301;2;0;0;-1;-1\n"  // a list row
                      "frame;0;4;302;1;0;0;-1;-1\n"  // a tab
                      "end;0;666;0;0;0;0;-1;-1\n");
  vhtest::writeFile(files.dir / "markers.csv", std::string(kMarkers) + "end;pic.png;0;0;8;0;8;0;0;0;0\n");
  cTutorial t(files.pattern(), nullptr);
  ASSERT_EQ(t.stepList().size(), 5u);
  t.start();
  ASSERT_TRUE(t.isActive());
  // Hex step: nothing but a left click on the hex gets through; without a map no hex is hit.
  EXPECT_TRUE(t.isExpectedHexClick(3, 4));
  EXPECT_FALSE(t.handleMouse(false, true, false, false, false, 0, 10, 10));
  EXPECT_FALSE(t.handleMouse(true, false, false, false, false, 0, 10, 10));
  EXPECT_EQ(t.getExpectedControlId(), 0);
  EXPECT_TRUE(t.isControlAllowed(272) && t.isControlAllowed(275) && t.isControlAllowed(276));
  EXPECT_FALSE(t.isControlAllowed(300));
  t.nextStep();
  // Control step: its control and the pause menu's; every mouse event is held back.
  EXPECT_EQ(t.getExpectedControlId(), 300);
  EXPECT_TRUE(t.isControlAllowed(300));
  EXPECT_FALSE(t.isControlAllowed(301));
  EXPECT_FALSE(t.handleMouse(true, false, false, false, false, 0, 10, 10));
  t.nextStep();
  // List-row step: a click inside the row's rectangle arms it, one outside does not.
  const_cast<sTutorialStep*>(t.currentStep())->rectX = 100;
  const_cast<sTutorialStep*>(t.currentStep())->rectY = 50;
  const_cast<sTutorialStep*>(t.currentStep())->rectW = 80;
  const_cast<sTutorialStep*>(t.currentStep())->rectH = 20;
  EXPECT_FALSE(t.handleMouse(true, false, false, false, false, 0, 10, 10));
  EXPECT_EQ(t.getExpectedControlId(), 0);
  EXPECT_FALSE(t.handleMouse(true, false, false, false, false, 0, 120, 60));  // consumed: kept from the list
  EXPECT_EQ(t.getExpectedControlId(), 301);
  EXPECT_FALSE(t.handleMouse(false, false, false, false, false, 0, 120, 60));  // any input disarms
  EXPECT_EQ(t.getExpectedControlId(), 0);
  t.nextStep();
  // Tab step: the armed click reaches the tab frame (consume off).
  const_cast<sTutorialStep*>(t.currentStep())->rectW = 50;
  const_cast<sTutorialStep*>(t.currentStep())->rectH = 20;
  EXPECT_TRUE(t.handleMouse(true, false, false, false, false, 0, 10, 10));
  EXPECT_EQ(t.getExpectedControlId(), 302);
  t.nextStep();
  // End step: completed on its second rendered frame, and with it the tutorial.
  t.render(nullptr, 0.02f);
  EXPECT_TRUE(t.isActive());
  t.render(nullptr, 0.02f);
  EXPECT_FALSE(t.isActive());
  EXPECT_TRUE(t.isFinished());
  EXPECT_TRUE(t.handleMouse(true, false, false, false, false, 0, 10, 10));
}

TEST(Tutorial, MarkerPicturesStayInsideTheScenarioOrGfxFolder) {
  TutorialFiles files("frame;../../etc/passwd;0;0;8;0;8;0;0;0;0\n", "frame;0;1;5;0;0;0;-1;-1\n");
  cTutorial t(files.pattern(), nullptr);
  ASSERT_EQ(t.markerList().size(), 1u);
  EXPECT_NE(vhtest::readLogText().find(L"Tutorial marker picture not found"), std::wstring::npos);
}

}  // namespace
