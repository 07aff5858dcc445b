// Games played one after another in one process, as a player goes from one to the next through
// the menus (a quick game, Abandon game, the same quick game again, a new game, its save loaded):
// each draws its map's terrain once its pictures are there, whatever the game before it left;
// and the wheel's zoom of one map is no scale the next map's wheel could not give.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/text.h"
#include "game/gra.h"
#include "game/save_writer.h"
#include "gui/check_box.h"
#include "gui/control.h"
#include "gui/list_box.h"
#include "gui/texture_slot.h"
#include "menus/main_menu.h"
#include "menus/menu.h"
#include "menus/pause_menu.h"
#include "menus/scenario_menus.h"
#include "menus/scenario_settings_menu.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "shell/startup.h"
#include "test_paths.h"
#include "test_util.h"
#include "world/camera.h"
#include "world/map.h"
#include "world/model.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

class GameSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(vhtest::gameDir());
    ASSERT_TRUE(vhtest::openGameWindow(dir_, L"sequence"));
    cSaveGameWriter::setSaveRoots(dir_.path() / "Saves", dir_.path() / "PBEM Saves");
    // The view as a program starts.
    setZoomLevel(0);
    setTargetViewScale(1);
    // As the message loop does: the frames run under the application lock, which the frame sleep
    // lets the worker have between two frames.
    enterMainLoopHold();
  }
  void TearDown() override {
    plat::holdPictureUploads(false);
    leaveMainLoopHold();
    cDialogStack::closeTop(-1);
    deleteCurrentMenu();
    destroyGame();
    releaseGlobalTextureSlots();
    cSaveGameWriter::setSaveRoots({}, {});
    std::unique_ptr<cGra> none;
    vhtest::closeGameWindow(none);
    setZoomLevel(0);
    setTargetViewScale(1);
    setCurrentViewScale(1);
    fs::current_path(old_);
  }

  static void key(unsigned code) {
    plat::sendMessage(plat::WM_KEYDOWN, code, 0);
    plat::sendMessage(plat::WM_KEYUP, code, 0);
    plat::frameStep();
  }
  template <class Menu>
  static Menu* menu() {
    return dynamic_cast<Menu*>(currentMenu());
  }

  // Frames until the game plays: every picture asked for shown, the camera arrived and the zoom
  // at its target, the player's turn begun. A generous cap keeps a broken game from hanging.
  static ::testing::AssertionResult playUntilSettled(bool picturesShown = true) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    for (int calm = 0; calm < 3;) {
      plat::frameStep();
      // The turn's notices (a new turn, an event) would cover the map looked at.
      if (cGra* g = gGame(); g && g->getGameState() == GS_HUMAN_TURN) cDialogStack::closeTop(-1);
      const cGra* g = gGame();
      const cMap* map = g ? g->map.get() : nullptr;
      const bool settled = map && (!picturesShown || plat::texturesAwaitingPictures() == 0) &&
                           g->getGameState() == GS_HUMAN_TURN && currentViewScale() == targetViewScale() &&
                           std::fabs(map->camera.x - map->camera.targetX) < 1 &&
                           std::fabs(map->camera.y - map->camera.targetY) < 1;
      calm = settled ? calm + 1 : 0;
      if (std::chrono::steady_clock::now() > until)
        return ::testing::AssertionFailure() << "no settled game: state " << (g ? g->getGameState() : -1)
                                             << ", pictures awaited " << plat::texturesAwaitingPictures();
    }
    return ::testing::AssertionSuccess();
  }

  // The share of the hexes in the screen's middle, where no panel is, whose middle is drawn (not
  // black): the terrain, or a unit or a city over it.
  static double terrainShare() {
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    if (!plat::readBackBuffer(pixels, &w, &h)) return 0;
    const cMap& map = *gGame()->map;
    const float s = currentViewScale();
    int lit = 0, seen = 0;
    for (int r = 0; r < map.getHeight(); ++r)
      for (int c = 0; c < map.getWidth(); ++c) {
        // A hex's picture is 107 by 98 map pixels, 30 right of and 36 below its cell's corner.
        const plat::Vec2 corner = map.hexScreenPosition(c, r);
        const int x = static_cast<int>(corner.x + 83 * s), y = static_cast<int>(corner.y + 85 * s);
        if (x < w * 2 / 10 || x >= w * 7 / 10 || y < h * 2 / 10 || y >= h * 6 / 10) continue;
        const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
        ++seen;
        lit += plat::redOf(p) + plat::greenOf(p) + plat::blueOf(p) > 24;
      }
    return seen >= 4 ? static_cast<double>(lit) / seen : 0;
  }

  // The game plays with its terrain drawn, at a scale its wheel gives.
  // Its first frames are played as on a loaded machine: the pictures it asked for come after
  // the view has settled.
  void expectTerrain(const char* which) {
    ASSERT_TRUE(playUntilSettled(false)) << which;
    plat::holdPictureUploads(false);
    ASSERT_TRUE(playUntilSettled()) << which;
    const cMap& map = *gGame()->map;
    EXPECT_GT(terrainShare(), 0.9) << "the terrain of " << which << ": camera " << map.camera.x << ","
                                   << map.camera.y << " target " << map.camera.targetX << ","
                                   << map.camera.targetY << " scale " << currentViewScale() << " bounds "
                                   << map.minCameraX << ".." << map.maxCameraX << ", " << map.minCameraY
                                   << ".." << map.maxCameraY;
    EXPECT_FLOAT_EQ(targetViewScale(), map.wheelScale(zoomLevel())) << which;
  }

  // Esc, Abandon game and Yes: the single-player list.
  void abandon() {
    key(plat::VK_ESCAPE);
    ASSERT_NE(menu<cPauseMenu>(), nullptr);
    menu<cPauseMenu>()->onGuiEvent(EVENT_BUTTON_CLICKED, cPauseMenu::kAbort, nullptr);
    if (cDialogStack::top()) key(plat::VK_RETURN);  // Yes, when asked
    ASSERT_EQ(gGame(), nullptr);
    ASSERT_NE(menu<cScenarioListMenu>(), nullptr);
  }

  void quickGame(const wchar_t* name) {
    auto* list = menu<cScenarioListMenu>();
    ASSERT_NE(list, nullptr);
    list->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioListMenu::kBack, nullptr);
    ASSERT_NE(menu<cMainMenu>(), nullptr);
    selectedQuickGameName() = name;
    menu<cMainMenu>()->onGuiEvent(EVENT_BUTTON_CLICKED, cMainMenu::kQuickGame, nullptr);
    ASSERT_NE(menu<cScenarioListMenu>(), nullptr);
    plat::holdPictureUploads(true);
    plat::holdPictureUploads(true);
    menu<cScenarioListMenu>()->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioListMenu::kAxisStart, nullptr);
    ASSERT_NE(gGame(), nullptr) << toUtf8(name);
  }

  // The list's row of that name started, and in the settings the first country played by a human.
  void startFromList(int tab, const std::wstring& row) {
    auto* list = menu<cScenarioListMenu>();
    ASSERT_NE(list, nullptr);
    list->listKind = tab == 1 ? LIST_SAVED_GAMES : LIST_NEW_SCENARIOS;
    list->fillList();
    CDXUTListBox* rows = list->list();
    int found = -1;
    for (int i = 0; i < rows->getSize(); ++i)
      if (equalsNoCase(rows->getItem(i)->cell(0), row)) found = i;
    ASSERT_GE(found, 0) << toUtf8(row);
    rows->selectItem(found);
    plat::holdPictureUploads(true);
    list->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioListMenu::kStart, nullptr);
    auto* settings = menu<cScenarioSettingsMenu>();
    ASSERT_NE(settings, nullptr) << toUtf8(row);
    if (!gGame()->hasActiveHumanCountry()) {
      // The country whose turn comes first, so that the game begins with the player's turn.
      auto* countries =
          dynamic_cast<CDXUTListBox*>(settings->getControlById(cScenarioSettingsMenu::kCountries));
      ASSERT_NE(countries, nullptr);
      for (int i = 0; i < countries->getSize(); ++i)
        if (countries->getItem(i)->cell(0) == L" " + gGame()->temp.currentCountry->name)
          countries->selectItem(i);
      ASSERT_EQ(settings->selectedCountry, gGame()->temp.currentCountry);
      auto* human = dynamic_cast<CDXUTRadioButton*>(settings->getControlById(cScenarioSettingsMenu::kHuman));
      ASSERT_NE(human, nullptr);
      human->setChecked(true);
      settings->onGuiEvent(EVENT_RADIOBUTTON_CHANGED, cScenarioSettingsMenu::kHuman, nullptr);
    }
    settings->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioSettingsMenu::kOk, nullptr);
    ASSERT_EQ(currentMenu(), nullptr) << "the game started: " << toUtf8(row);
  }

  vhtest::TempDir dir_;
  fs::path old_;
};

}  // namespace

TEST_F(GameSequence, EveryGameOfARunDrawsItsTerrain) {
  showMainMenu();
  // The mouse in the middle of the screen: at an edge it would scroll the map.
  plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(512, 300));
  plat::frameStep();
  selectedQuickGameName() = L"Invasion (sample)";
  ASSERT_NE(menu<cMainMenu>(), nullptr);
  menu<cMainMenu>()->onGuiEvent(EVENT_BUTTON_CLICKED, cMainMenu::kQuickGame, nullptr);
  ASSERT_NE(menu<cScenarioListMenu>(), nullptr);
  plat::holdPictureUploads(true);
  menu<cScenarioListMenu>()->onGuiEvent(EVENT_BUTTON_CLICKED, cScenarioListMenu::kAxisStart, nullptr);
  ASSERT_NO_FATAL_FAILURE(expectTerrain("the first quick game"));
  // Zoomed out as far as the wheel goes.
  gGame()->map->zoomByWheel(-20, 0, 0);
  ASSERT_NO_FATAL_FAILURE(expectTerrain("the first quick game zoomed out"));

  ASSERT_NO_FATAL_FAILURE(abandon());
  ASSERT_NO_FATAL_FAILURE(quickGame(L"Invasion (sample)"));
  ASSERT_NO_FATAL_FAILURE(expectTerrain("the same quick game again"));

  ASSERT_NO_FATAL_FAILURE(abandon());
  ASSERT_NO_FATAL_FAILURE(startFromList(0, L"Europe 1939 (sample)"));
  ASSERT_NO_FATAL_FAILURE(expectTerrain("a new game on another map"));
  ASSERT_TRUE(gGame()->saveWriter->saveGame(L"Sequence", false).ok());
  cDialogStack::closeTop(-1);  // the save's message

  ASSERT_NO_FATAL_FAILURE(abandon());
  ASSERT_NO_FATAL_FAILURE(startFromList(1, L"Sequence"));
  ASSERT_NO_FATAL_FAILURE(expectTerrain("the new game's save loaded"));
  ASSERT_NO_FATAL_FAILURE(abandon());
}
