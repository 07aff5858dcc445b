// The game screen's hot keys and panel commands: bookmarks, scrolling flags, display switches
// stored in Settings.ini, next unit, the pause and end-turn commands.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "base/ini_file.h"
#include "base/paths.h"
#include "base/settings.h"
#include "game/game_hooks.h"
#include "game/game_hooks_fallbacks.h"
#include "game/gra.h"
#include "game/screen_commands.h"
#include "game/screen_commands_fallbacks.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "platform/messages.h"
#include "world/battle_fixture.h"
#include "world/camera.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

bool logHas(const std::wstring& part) { return vhtest::readLogText().find(part) != std::wstring::npos; }

std::vector<std::pair<int, int>> g_toggled;
int g_pauseMenus = 0;
int g_confirmations = 0;
int g_settingsDialogs = 0;

struct KeysGame : BattleGame {
  // The installed services come back after the test; meanwhile nothing opens a real dialog.
  struct Messages : cLoggedGameMessages {
    void pushEndTurnConfirmation() override { ++g_confirmations; }
    void pushSettingsDialog() override { ++g_settingsDialogs; }
  } messages;
  struct Dialogs : cNoScreenDialogs {
    bool toggleDialog(int id, int param) override {
      g_toggled.emplace_back(id, param);
      return true;
    }
  } dialogs;
  struct Menus : cNoGameMenus {
    void openPauseMenu() override { ++g_pauseMenus; }
  } menus;
  cNoGamePanels panels;
  cNoTutorial noTutorial;
  tScopedService<iGameMessages> scopedMessages{gameMessagesSlot(), messages};
  tScopedService<iScreenDialogs> scopedDialogs{screenDialogsSlot(), dialogs};
  tScopedService<iGameMenus> scopedMenus{gameMenusSlot(), menus};
  tScopedService<iGamePanels> scopedPanels{gamePanelsSlot(), panels};
  tScopedService<iTutorial> scopedTutorial{tutorialSlot(), noTutorial};
  KeysGame() {
    g_toggled.clear();
    g_pauseMenus = g_confirmations = g_settingsDialogs = 0;
    game().temp.currentCountry = &country(1);
    game().setGameStateQuiet(GS_HUMAN_TURN);
    setViewMap(&map());
  }
  ~KeysGame() = default;
  KeysGame(const KeysGame&) = delete;
  KeysGame& operator=(const KeysGame&) = delete;
  void press(unsigned key) {
    game().onKeyboard(key, true, false);
    game().onKeyboard(key, false, false);
  }
};

}  // namespace

TEST(GameKeys, CtrlDigitStoresThePlaceAndTheDigitGoesThere) {
  KeysGame g;
  g.map().camera.x = 415.0f;
  g.map().camera.y = 300.0f;
  g.game().onKeyboard(plat::VK_CONTROL, true, false);
  g.press('3');
  g.game().onKeyboard(plat::VK_CONTROL, false, false);
  EXPECT_EQ(g.map().getPlayerPlace(3), (sMapPos{5, 3}));
  CenterAtHex(0, 0, false);
  g.press('3');
  EXPECT_EQ(cameraTarget().column, 5);
  EXPECT_EQ(cameraTarget().row, 3);
  g.press('4');  // never stored: (-1, -1) is ignored
  EXPECT_EQ(cameraTarget().column, 5);
  // The slot clamps of the map's bookmarks.
  g.map().setPlayerPlace(12, 1, 2);
  g.map().setPlayerPlace(-3, 3, 4);
  EXPECT_EQ(g.map().getPlayerPlace(9), (sMapPos{1, 2}));
  EXPECT_EQ(g.map().getPlayerPlace(-1), (sMapPos{3, 4}));
}

TEST(GameKeys, ArrowFlagsFollowTheirOwnKeys) {
  KeysGame g;
  struct Step {
    unsigned key;
    bool down;
    int flags;
  };
  for (Step s : {Step{plat::VK_LEFT, true, 1}, Step{plat::VK_RIGHT, true, 5}, Step{plat::VK_UP, true, 7},
                 Step{plat::VK_LEFT, false, 6}, Step{plat::VK_DOWN, true, 14}, Step{plat::VK_UP, false, 12},
                 Step{plat::VK_RIGHT, false, 8}, Step{plat::VK_DOWN, false, 0}}) {
    g.game().onKeyboard(s.key, s.down, false);
    EXPECT_EQ(g.game().arrowKeys, s.flags) << s.key << s.down;
  }
}

// A held arrow key scrolls the map in the frame move, the mouse resting mid-screen.
TEST(GameKeys, HeldArrowScrollsTheMap) {
  struct Case {
    unsigned key;
    int dx, dy;
  } cases[] = {{plat::VK_RIGHT, 1, 0}, {plat::VK_LEFT, -1, 0}, {plat::VK_DOWN, 0, 1}, {plat::VK_UP, 0, -1}};
  sGuiLayoutEntry& edge = *guiLayoutEntry(291);
  const sGuiLayoutEntry savedEdge = edge;
  edge.x = edge.y = 5;
  edge.width = 1019;
  edge.height = 763;
  const int width = settings().screenWidth.load(), height = settings().screenHeight.load();
  const bool windowed = settings().windowed.load();
  const float scale = currentViewScale(), target = targetViewScale();
  for (bool full : {false, true})
    for (const Case& c : cases) {
      KeysGame g;
      // After the game fixture, which starts from fresh settings: a screen of no size holds no
      // mouse and nothing would scroll.
      settings().screenWidth.store(1024);
      settings().screenHeight.store(768);
      settings().windowed.store(!full);
      // No zoom under way: its end would set the camera's limits of the small map anew.
      setCurrentViewScale(1.0f);
      setTargetViewScale(1.0f);
      hintBox().mouseX = 500;
      hintBox().mouseY = 300;
      // The fixture's small map would fit the screen and hold the camera still: room to scroll.
      g.map().minCameraX = g.map().minCameraY = 0;
      g.map().maxCameraX = g.map().maxCameraY = 10000;
      g.map().setCameraTarget(5000.0f, 5000.0f);
      const float x = g.map().camera.targetX, y = g.map().camera.targetY;
      // Frames of some time: a frame of none would leave the camera where it is and take the
      // target back to it.
      GameFrameMoveCallback(1.0, 0.02f);
      EXPECT_EQ(g.map().camera.targetX, x) << "nothing held";
      g.game().onKeyboard(c.key, true, false);
      GameFrameMoveCallback(1.01, 0.02f);
      g.game().onKeyboard(c.key, false, false);
      const float dx = g.map().camera.targetX - x, dy = g.map().camera.targetY - y;
      EXPECT_EQ((dx > 0) - (dx < 0), c.dx) << c.key << " full screen " << full;
      EXPECT_EQ((dy > 0) - (dy < 0), c.dy) << c.key << " full screen " << full;
    }
  edge = savedEdge;
  setCurrentViewScale(scale);
  setTargetViewScale(target);
  settings().screenWidth.store(width);
  settings().screenHeight.store(height);
  settings().windowed.store(windowed);
}

TEST(GameKeys, DisplaySwitchesAreStoredButTwo) {
  KeysGame g;
  const std::filesystem::path file = g.dir().path() / "Settings.ini";
  settingsStore().fileName = pathToWide(file);
  settingsStore().loaded = true;
  struct Case {
    unsigned key;      // a key, or a panel control ID above 300
    const char* name;  // the stored key; null: not stored
    bool isInt;
  };
  for (Case k :
       {Case{plat::VK_F1 + 1, "MapDisplay/ShowGrid", false},
        Case{plat::VK_F1 + 2, "MapDisplay/ShowWeather", false},
        Case{plat::VK_F1 + 3, "MapDisplay/ShowCityName", false},
        Case{plat::VK_F1 + 4, "UnitsDisplay/ShowName", false}, Case{plat::VK_F1 + 5, "Border/Mode", true},
        Case{plat::VK_F1 + 6, "MapDisplay/OwnershipMode", true},
        Case{plat::VK_F1 + 9, "MapDisplay/ShowAirSuperiority", false},
        Case{plat::VK_SPACE, "UnitsDisplay/ShowUnit", false}, Case{318, "Border/Mode", true},
        Case{319, "MapDisplay/OwnershipMode", true}, Case{320, "MapDisplay/Mode", true},
        Case{321, "MapDisplay/ShowAirSuperiority", false}, Case{plat::VK_F1 + 7, nullptr, false},
        Case{plat::VK_F1 + 8, nullptr, false}}) {
    if (k.key > 300)
      g.game().onGuiEvent(257, static_cast<int>(k.key), nullptr);
    else
      g.press(k.key);
    cIniFile saved;
    ASSERT_TRUE(saved.load(pathToWide(file)));
    if (!k.name) {
      EXPECT_FALSE(saved.hasKey("MapDisplay/ShowAPLeft")) << k.key;
      continue;
    }
    const sSettings& s = settings();
    if (k.isInt) {
      const int now = std::string(k.name) == "Border/Mode"       ? s.borderMode.load()
                      : std::string(k.name) == "MapDisplay/Mode" ? s.mapMode.load()
                                                                 : s.ownershipMode.load();
      EXPECT_EQ(saved.getInt(k.name, -1), now) << k.name;
    } else {
      const bool now = std::string(k.name) == "MapDisplay/ShowGrid"       ? s.showGrid.load()
                       : std::string(k.name) == "MapDisplay/ShowWeather"  ? s.showWeather.load()
                       : std::string(k.name) == "MapDisplay/ShowCityName" ? s.showCityNames.load()
                       : std::string(k.name) == "UnitsDisplay/ShowName"   ? s.showUnitNames.load()
                       : std::string(k.name) == "UnitsDisplay/ShowUnit"   ? s.showUnits.load()
                                                                          : s.showAirSuperiority.load();
      EXPECT_EQ(saved.getBool(k.name, !now), now) << k.name;
    }
  }
  // The modes cycle through their values.
  settings().ownershipMode = 3;
  g.press(plat::VK_F1 + 6);
  EXPECT_EQ(settings().ownershipMode.load(), 0);
  settings().borderMode = 2;
  g.press(plat::VK_F1 + 5);
  EXPECT_EQ(settings().borderMode.load(), 0);
  // The two unstored switches did switch.
  const bool ap = settings().showApLeft;
  g.press(plat::VK_F1 + 7);
  EXPECT_NE(settings().showApLeft.load(), ap);
}

TEST(GameKeys, TabWrapsAndSkipsOthersAndSpentUnits) {
  KeysGame g;
  auto* a = g.land(1, 0, 0, UT_INFANTRY_DIVISION, 1, 100);
  auto* b = g.land(1, 1, 0, UT_INFANTRY_DIVISION, 1, 100);
  auto* c = g.land(1, 2, 0, UT_INFANTRY_DIVISION, 1, 100);
  g.land(2, 3, 0, UT_INFANTRY_DIVISION, 1, 100);  // another country's
  b->actionPoints = 0;
  g.game().temp.selectHex(2, 0);
  g.press(plat::VK_TAB);
  EXPECT_EQ(g.game().temp.selectedUnit, a);
  EXPECT_EQ(cameraTarget().column, 0);
  g.press(plat::VK_TAB);
  EXPECT_EQ(g.game().temp.selectedUnit, c);  // b has no action points
  g.game().onGuiEvent(257, 329, nullptr);    // next
  EXPECT_EQ(g.game().temp.selectedUnit, a);
  g.game().onGuiEvent(257, 328, nullptr);  // previous: wraps back to c
  EXPECT_EQ(g.game().temp.selectedUnit, c);
  // A selected own unit missing from the lists: Tab only logs; the button starts at the front.
  auto stray = std::make_unique<cJednostkaLadowa>();
  stray->ownerId = 1;
  stray->col = 5;
  stray->row = 5;
  g.hex(5, 5).unit = stray.get();
  g.game().temp.selectHex(5, 5);
  g.press(plat::VK_TAB);
  EXPECT_TRUE(logHas(L"Jednostka z heksa zaznaczonego nie jest na liscie jednostek ladowych, TAB problem"));
  EXPECT_EQ(g.game().temp.selectedHex, &g.hex(5, 5));
  g.game().onGuiEvent(257, 329, nullptr);
  EXPECT_EQ(g.game().temp.selectedUnit, a);
  g.hex(5, 5).unit = nullptr;
}

TEST(GameKeys, EscapeOpensThePauseMenuOnlyInTheHumanTurn) {
  for (int state : {GS_BETWEEN_TURNS, GS_HUMAN_TURN, GS_HUMAN_MOVING, GS_COMPUTER_TURNS}) {
    KeysGame g;
    g.game().setGameStateQuiet(state);
    g.press(plat::VK_ESCAPE);
    EXPECT_EQ(g_pauseMenus, state == GS_HUMAN_TURN || state == GS_HUMAN_MOVING ? 1 : 0) << state;
    EXPECT_EQ(g.game().getGameState(), state);
  }
}

// Every order that waits for a pick on the map is cancelled by Escape, its marks cleared and the
// dialog that sent the player there shown again; the pause menu waits for the next Escape.
TEST(GameKeys, EscapeCancelsEveryPickingModeBeforeItPauses) {
  struct Shown : cNoConvoysDialog {
    void showConvoysDialog() override { ++convoys; }
    int convoys = 0;
  };
  struct Fleets : cNoFleetsDialog {
    void refreshTopDialog(int id) override { fleets += id == DLG_FLEETS; }
    int fleets = 0;
  };
  for (int mode : {5, 6, 8, 9, 10, 11, 13, 14, 15, 16, 17, 20, 21, 22}) {
    KeysGame g;
    Shown shown;
    Fleets fleets;
    tScopedService<iConvoysDialog> scopedConvoys{convoysDialogSlot(), shown};
    tScopedService<iFleetsDialog> scopedFleets{fleetsDialogSlot(), fleets};
    g.game().beginPicking(mode);
    g.map().getHex(2, 2)->setHighlight(HL_ROUTE, 1);
    g.press(plat::VK_ESCAPE);
    EXPECT_EQ(g.game().mapActionMode, 0) << mode;
    EXPECT_EQ(g.map().getHex(2, 2)->highlight & HL_ROUTE, 0u) << mode;
    EXPECT_EQ(g_pauseMenus, 0) << mode;
    EXPECT_EQ(shown.convoys, mode == 14 || mode == 15 ? 1 : 0) << mode;
    EXPECT_EQ(fleets.fleets, mode == 13 || mode == 16 || mode == 17 ? 1 : 0) << mode;
    g.press(plat::VK_ESCAPE);
    EXPECT_EQ(g_pauseMenus, 1) << mode;
  }
  // A unit ready to move waits for no pick: Escape pauses at once.
  KeysGame g;
  g.game().mapActionMode = 4;
  g.press(plat::VK_ESCAPE);
  EXPECT_EQ(g_pauseMenus, 1);
  EXPECT_EQ(g.game().mapActionMode, 4);
}

TEST(GameKeys, LettersClickTheInfoPanelsButtons) {
  KeysGame g;
  for (auto [key, dialog, param] : {std::tuple{'U', DLG_UNITS, 1}, std::tuple{'P', DLG_PURCHASE, 0},
                                    std::tuple{'T', DLG_RESEARCH, 0}, std::tuple{'R', DLG_STATISTICS, 0},
                                    std::tuple{'C', DLG_CONVOYS, 0}, std::tuple{'I', DLG_HOT_KEYS, 0}}) {
    g_toggled.clear();
    g.press(static_cast<unsigned>(key));
    ASSERT_EQ(g_toggled.size(), 1u) << key;
    EXPECT_EQ(g_toggled[0], (std::pair<int, int>{dialog, param})) << key;
  }
  g_toggled.clear();
  g.game().onGuiEvent(257, 333, nullptr);
  EXPECT_EQ(g_toggled, (std::vector<std::pair<int, int>>{{DLG_UNITS, 0}}));
}

// Ctrl+C is the messages of a game played by e-mail; in another game the key is the plain C, the
// convoys, as the game screen's key table has it.
TEST(GameKeys, CtrlCOpensTheEmailMessagesInAnEmailGameAndTheConvoysElsewhere) {
  struct Chat : cNoPbemChat {
    int pushed = 0;
    void pushPbemChat() override { ++pushed; }
  };
  struct Case {
    bool byEmail;
    bool ctrl;
    int convoys;
    int chats;
  };
  for (Case k :
       {Case{false, false, 1, 0}, Case{false, true, 1, 0}, Case{true, false, 1, 0}, Case{true, true, 0, 1}}) {
    KeysGame g;
    Chat chat;
    tScopedService<iPbemChat> scopedChat{pbemChatSlot(), chat};
    g.game().playByEmail = k.byEmail;
    g.country(1).alliance = AL_ALLIES;  // a country with no side is the computer's in an e-mail game
    if (k.ctrl) g.game().onKeyboard(plat::VK_CONTROL, true, false);
    g.press('C');
    if (k.ctrl) g.game().onKeyboard(plat::VK_CONTROL, false, false);
    const auto convoys = std::count(g_toggled.begin(), g_toggled.end(), std::pair<int, int>{DLG_CONVOYS, 0});
    EXPECT_EQ(convoys, k.convoys) << "e-mail " << k.byEmail << " ctrl " << k.ctrl;
    EXPECT_EQ(g_toggled.size(), static_cast<size_t>(k.convoys));
    EXPECT_EQ(chat.pushed, k.chats) << "e-mail " << k.byEmail << " ctrl " << k.ctrl;
  }
}

TEST(GameKeys, EndTurnAsksUnlessSwitchedOffOrInTheTutorial) {
  struct Case {
    bool skipConfirmation;
    eLoadMode mode;
    int confirmations;
  };
  for (Case k :
       {Case{false, LM_NEW_SCENARIO, 1}, Case{true, LM_NEW_SCENARIO, 0}, Case{false, LM_TUTORIAL, 0}}) {
    KeysGame g;
    settings().skipEndTurnConfirmation = k.skipConfirmation;
    g.game().loadMode = k.mode;
    g.press('Q');
    EXPECT_EQ(g_confirmations, k.confirmations) << k.skipConfirmation << k.mode;
  }
}

// The worker plays the computer's countries: a key that gives an order for the country whose
// turn it is waits for a human's turn, the display keys still work.
TEST(GameKeys, OrderKeysWaitForTheHumanTurnDisplayKeysDoNot) {
  struct Case {
    int state;
    bool currentIsHuman;
    bool orders;  // the order keys act
  };
  for (Case k : {Case{GS_COMPUTER_TURNS, false, false}, Case{GS_COMPUTER_MOVING, false, false},
                 Case{GS_BETWEEN_TURNS, true, false}, Case{GS_SEA_BATTLES, true, false},
                 Case{GS_COMPUTER_TURNS, true, false}, Case{GS_HUMAN_TURN, true, true},
                 Case{GS_HUMAN_MOVING, true, true}}) {
    KeysGame g;
    g.country(1).humanControlled = k.currentIsHuman;
    g.game().setGameStateQuiet(k.state);
    settings().skipEndTurnConfirmation = false;
    g.land(1, 0, 0, UT_INFANTRY_DIVISION, 1, 100);
    auto* next = g.land(1, 1, 0, UT_INFANTRY_DIVISION, 1, 100);
    for (unsigned key : {'P', 'C', 'U', 'R', 'T'}) {
      g_toggled.clear();
      g.press(key);
      EXPECT_EQ(g_toggled.size(), k.orders ? 1u : 0u) << static_cast<char>(key) << " state " << k.state;
    }
    g.press('Q');
    EXPECT_EQ(g_confirmations, k.orders ? 1 : 0) << k.state;
    g.press(plat::VK_F1);
    EXPECT_EQ(g_settingsDialogs, k.orders ? 1 : 0) << k.state;
    g.press(plat::VK_TAB);
    EXPECT_EQ(g.game().temp.selectedUnit, k.orders ? next : nullptr) << k.state;
    const bool grid = settings().showGrid;
    g.press(plat::VK_F1 + 1);
    EXPECT_NE(settings().showGrid.load(), grid) << k.state;
    g.press(plat::VK_F1 + 1);
    const bool names = settings().showUnitNames;
    g.press(plat::VK_F1 + 4);
    EXPECT_NE(settings().showUnitNames.load(), names) << k.state;
  }
}
