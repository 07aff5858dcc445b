// The routing of keys, mouse, GUI events and window messages per screen, with the tutorial's
// filter and the left-press edge.
#include "shell/input_routing.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "dialogs/dialog.h"
#include "dialogs/new_turn_dialog.h"
#include "dialogs/panel.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "gui/hint_box.h"
#include "menus/menu.h"
#include "menus/tutorial.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "test_util.h"

using namespace vh;

namespace {

// Every receiver writes what it got into one shared trail.
std::vector<std::string> g_trail;

constexpr unsigned kHotKey = 'H';

// A window that takes the key-up of kHotKey through a button's hot key, noting whose it was.
void takeHotKey(cDialog& d, const std::string& name) {
  d.dialog.addButton(900, L"x", 0, 0, 10, 10, kHotKey);
  d.dialog.setCallback([name](unsigned, int, CDXUTControl*) { g_trail.push_back(name + ":msg"); });
}

struct RoutingDialog : cDialog {
  RoutingDialog(int id, std::string name, bool consumes = false) : cDialog(id), name(std::move(name)) {
    if (consumes) takeHotKey(*this, this->name);
  }
  void onGuiEvent(int, int controlId, CDXUTControl*) override {
    g_trail.push_back(name + ":gui" + std::to_string(controlId));
  }
  void onKeyboard(unsigned key, bool, bool) override {
    g_trail.push_back(name + ":key" + std::to_string(key));
  }
  bool onMouse(bool left, bool, bool, bool, bool, int, int, int) override {
    g_trail.push_back(name + ":mouse" + (left ? "1" : "0"));
    return true;
  }
  std::string name;
};

template <class Panel>
struct ProbePanel : Panel {
  ProbePanel(std::string name, bool consumes = false) : name(std::move(name)) {
    if (consumes) takeHotKey(*this, this->name);
  }
  void onGuiEvent(int, int controlId, CDXUTControl*) override {
    g_trail.push_back(name + ":gui" + std::to_string(controlId));
  }
  std::string name;
};

struct RoutingMenu : cMenu {
  void onGuiEvent(int, int controlId, CDXUTControl*) override {
    g_trail.push_back("menu:gui" + std::to_string(controlId));
  }
  void onKeyboard(unsigned key, bool, bool) override { g_trail.push_back("menu:key" + std::to_string(key)); }
  bool onMouse(bool left, bool, bool, bool, bool, int, int, int) override {
    g_trail.push_back(std::string("menu:mouse") + (left ? "1" : "0"));
    return true;
  }
};

class RoutingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createAppLock();
    g_trail.clear();
    resetGameMouseEdge();
    // Start with no menu or focused edit box, whatever ran before: either would take the messages
    // these tests send to the panels (no test leaves a dialog: the test program fails one that does).
    if (cMenu* m = currentMenu()) {
      setCurrentMenu(nullptr);
      delete m;
    }
    CDXUTDialog::clearFocus();
    game = std::make_unique<cGra>();
    game->setGameStateQuiet(GS_HUMAN_TURN);
    setGame(game.get());
  }
  void TearDown() override {
    cDialogStack::closeTop(-1);
    if (cMenu* m = currentMenu()) {
      setCurrentMenu(nullptr);
      delete m;
    }
    clearPanelPointers();
    setGame(nullptr);
  }
  cTutorial* tutorial() { return static_cast<cTutorial*>(game->tutorial.get()); }
  // A running tutorial whose steps each wait for the control (a hex step first when asked).
  void withTutorial(int expected, bool hexFirst = false) {
    std::string steps = hexFirst ? "m;1;0;0;3;4;0;-1;-1\n" : "";
    for (int i = 0; i < 3; ++i) steps += "m;0;1;" + std::to_string(expected) + ";0;0;0;-1;-1\n";
    vhtest::writeFile(tutorialDir / "markers.csv",
                      "# name;picture;flag;source;screen\nm;none.png;0;0;8;0;8;0;0;0;0\n");
    vhtest::writeFile(tutorialDir / "tutorial.csv", steps);
    game->tutorial = std::make_unique<cTutorial>(pathToWide(tutorialDir.path()) + L"/%s", nullptr);
    tutorial()->start();
  }
  size_t step() {
    const sTutorialStep* s = tutorial()->currentStep();
    return s ? static_cast<size_t>(s - tutorial()->stepList().data()) : tutorial()->stepList().size();
  }
  vhtest::TempDir tutorialDir;
  void withMenu() { setCurrentMenu(new RoutingMenu); }
  RoutingDialog* pushDialog(bool visible = true, bool consumes = false) {
    auto* d = new RoutingDialog(100, "dialog", consumes);
    d->setVisible(visible);
    cDialogStack::push(d, 0);
    return d;
  }
  std::unique_ptr<cGra> game;
};

TEST_F(RoutingTest, KeysGoToVisibleTopDialogElseHotKeys) {
  struct Case {
    int dialog;  // 0 none, 1 visible, 2 hidden
    std::vector<std::string> trail;
    int hotKeys;
  };
  for (Case c : {Case{0, {}, 1}, Case{1, {"dialog:key65"}, 0}, Case{2, {}, 1}}) {
    g_trail.clear();
    game->screenInput = {};
    if (c.dialog) pushDialog(c.dialog == 1);
    GameKeyboardCallback('A', true, false);
    EXPECT_EQ(g_trail, c.trail) << c.dialog;
    EXPECT_EQ(game->screenInput.keys, c.hotKeys) << c.dialog;
    cDialogStack::closeTop(-1);
  }
}

TEST_F(RoutingTest, MenuKeysAndMouseGoToCurrentMenu) {
  MenuKeyboardCallback('B', true, false);
  EXPECT_FALSE(MenuMouseCallback(true, false, false, false, false, 0, 1, 1));
  EXPECT_TRUE(g_trail.empty());
  withMenu();
  MenuKeyboardCallback('B', true, false);
  EXPECT_TRUE(MenuMouseCallback(true, false, false, false, false, 0, 1, 1));
  EXPECT_EQ(g_trail, (std::vector<std::string>{"menu:key66", "menu:mouse1"}));
}

TEST_F(RoutingTest, LeftPressEdgeOnGameScreen) {
  // Raw left states of successive mouse events and the first value the map handler sees.
  const bool raw[] = {false, true, true, true, false, true, false};
  const bool press[] = {false, true, false, false, false, true, false};
  for (size_t i = 0; i < std::size(raw); ++i) {
    GameMouseCallback(raw[i], false, false, false, false, 0, 10, 10);
    EXPECT_EQ(game->screenInput.lastLeftPress, press[i]) << i;
  }
  EXPECT_EQ(game->screenInput.clicks, static_cast<int>(std::size(raw)));
  // The hint box keeps the raw state while the map sees a drag as no press.
  GameMouseCallback(true, false, false, false, false, 0, 10, 10);
  GameMouseCallback(true, false, false, false, false, 0, 30, 10);
  EXPECT_FALSE(game->screenInput.lastLeftPress);
  EXPECT_TRUE(hintBox().leftDown);
  GameMouseCallback(false, false, false, false, false, 0, 30, 10);
  EXPECT_FALSE(hintBox().leftDown);
}

TEST_F(RoutingTest, MouseGoesToVisibleTopDialogInsteadOfMap) {
  pushDialog();
  GameMouseCallback(true, false, false, false, false, 0, 5, 5);
  GameMouseCallback(true, false, false, false, false, 0, 5, 5);
  EXPECT_EQ(g_trail, (std::vector<std::string>{"dialog:mouse1", "dialog:mouse0"}));
  EXPECT_EQ(game->screenInput.clicks, 0);
}

TEST_F(RoutingTest, TutorialHexStepKeepsOtherMouseInputFromTheScreen) {
  withTutorial(500, true);
  pushDialog();
  // Moves, right clicks and misses never reach the dialog or the map during a hex step.
  EXPECT_FALSE(GameMouseCallback(false, false, false, false, false, 0, 5, 5));
  EXPECT_FALSE(GameMouseCallback(false, true, false, false, false, 0, 5, 5));
  EXPECT_FALSE(GameMouseCallback(true, false, false, false, false, 0, 5, 5));
  EXPECT_TRUE(g_trail.empty());
  EXPECT_EQ(game->screenInput.clicks, 0);
  EXPECT_EQ(step(), 0u);
  EXPECT_TRUE(tutorial()->isExpectedHexClick(3, 4));
  EXPECT_FALSE(tutorial()->isExpectedHexClick(4, 3));
}

TEST_F(RoutingTest, TutorialFilterOnGuiEvents) {
  withTutorial(500);
  withMenu();
  pushDialog();
  ProbePanel<cUnitPanel> unit("unit");
  ProbePanel<cHexPanel> hex("hex");
  ProbePanel<cAttackPanel> attack("attack");
  ProbePanel<cDiplomacyPanel> diplomacy("diplomacy");
  gUnitPanel = &unit;
  gHexPanel = &hex;
  gAttackPanel = &attack;
  gDiplomacyPanel = &diplomacy;

  struct Case {
    void (*callback)(int, int, CDXUTControl*);
    std::vector<std::string> delivered500;
  };
  const Case cases[] = {
      {MenuGuiEventCallback, {"menu:gui500"}},
      {DialogGuiEventCallback, {"dialog:gui500"}},
      // Every one of the four panels receives a panel's event, in this order.
      {PanelGuiEventCallback, {"unit:gui500", "hex:gui500", "attack:gui500", "diplomacy:gui500"}},
  };
  for (const Case& c : cases) {
    withTutorial(500);
    g_trail.clear();
    c.callback(0x101, 501, nullptr);
    EXPECT_TRUE(g_trail.empty()) << "a disallowed control is dropped";
    EXPECT_EQ(step(), 0u);
    c.callback(0x101, 500, nullptr);
    EXPECT_EQ(g_trail, c.delivered500);
    EXPECT_EQ(step(), 1u) << "the awaited control advances the tutorial";
    g_trail.clear();
    c.callback(0x101, 272, nullptr);
    EXPECT_EQ(g_trail.size(), c.delivered500.size()) << "an always-allowed control is delivered";
    EXPECT_EQ(step(), 1u) << "without advancing";
  }
}

TEST_F(RoutingTest, InfoAndMinimapPanelEventsAdvanceOnEveryAllowedControl) {
  withTutorial(500);
  GamePanelGuiEventCallback(0x101, 501, nullptr);
  EXPECT_EQ(game->screenInput.commands, 0);
  EXPECT_EQ(step(), 0u);
  GamePanelGuiEventCallback(0x101, 275, nullptr);
  EXPECT_EQ(game->screenInput.commands, 1);
  EXPECT_EQ(step(), 1u);
  // Once the tutorial has finished every control is delivered again.
  GamePanelGuiEventCallback(0x101, 500, nullptr);
  GamePanelGuiEventCallback(0x101, 500, nullptr);
  EXPECT_TRUE(tutorial()->isFinished());
  GamePanelGuiEventCallback(0x101, 501, nullptr);
  EXPECT_EQ(game->screenInput.commands, 4);
}

TEST_F(RoutingTest, WithoutTutorialEveryEventIsDelivered) {
  withMenu();
  MenuGuiEventCallback(0x101, 501, nullptr);
  DialogGuiEventCallback(0x101, 501, nullptr);  // no top dialog: nothing
  pushDialog(false);
  DialogGuiEventCallback(0x101, 502, nullptr);  // hidden top dialog: nothing
  EXPECT_EQ(g_trail, (std::vector<std::string>{"menu:gui501"}));
}

TEST_F(RoutingTest, WindowMessages) {
  ProbePanel<cDiplomacyPanel> diplomacy("diplomacy");
  ProbePanel<cHexPanel> hex("hex", true);
  ProbePanel<cUnitPanel> unit("unit", true);
  ProbePanel<cInfoPanel> info("info", true);
  gDiplomacyPanel = &diplomacy;
  gHexPanel = &hex;
  gUnitPanel = &unit;
  gInfoPanel = &info;
  bool stop = false;
  auto send = [&] { return MsgProcCallback(plat::WM_KEYUP, kHotKey, 0, &stop); };

  // In game state 1 no panel hears anything.
  game->setGameStateQuiet(GS_LOADED);
  EXPECT_EQ(send(), 0);
  EXPECT_TRUE(g_trail.empty());
  EXPECT_FALSE(stop);

  // Otherwise the panels in their order until one takes it: the hex panel before the unit panel.
  game->setGameStateQuiet(GS_HUMAN_TURN);
  EXPECT_EQ(send(), 0);
  EXPECT_EQ(g_trail, (std::vector<std::string>{"hex:msg"}));
  EXPECT_TRUE(stop);

  // A hidden panel takes nothing: the unit panel is next.
  g_trail.clear();
  hex.setHidden(true);
  send();
  EXPECT_EQ(g_trail, (std::vector<std::string>{"unit:msg"}));

  // A visible top dialog comes first and alone, even when it does not take the message.
  g_trail.clear();
  pushDialog();
  send();
  EXPECT_TRUE(g_trail.empty());
  EXPECT_FALSE(stop);
  cDialogStack::closeTop(-1);
  pushDialog(true, true);
  send();
  EXPECT_EQ(g_trail, (std::vector<std::string>{"dialog:msg"}));
  EXPECT_TRUE(stop);

  // With a menu and no dialog the panels hear nothing.
  cDialogStack::closeTop(-1);
  g_trail.clear();
  withMenu();
  send();
  EXPECT_TRUE(g_trail.empty());
}

}  // namespace

namespace {

TEST_F(RoutingTest, NewTurnDialogClosesOnKeyOrClick) {
  struct Case {
    const char* what;
    void (*input)();
    bool closes;
  };
  const Case cases[] = {
      {"Enter", [] { GameKeyboardCallback(plat::VK_RETURN, true, false); }, true},
      {"Escape", [] { GameKeyboardCallback(plat::VK_ESCAPE, true, false); }, true},
      {"another key", [] { GameKeyboardCallback('A', true, false); }, false},
      {"a press", [] { GameMouseCallback(true, false, false, false, false, 0, 1, 1); }, false},
      {"press and release",
       [] {
         GameMouseCallback(true, false, false, false, false, 0, 1, 1);
         GameMouseCallback(false, false, false, false, false, 0, 1, 1);
       },
       true},
  };
  for (const Case& c : cases) {
    GameMouseCallback(false, false, false, false, false, 0, 1, 1);
    cDialogStack::push(new cDialogNowejTury(1), 0);
    game->screenInput = {};
    c.input();
    EXPECT_EQ(cDialogStack::size() == 0, c.closes) << c.what;
    EXPECT_EQ(game->screenInput.keys + game->screenInput.clicks, 0) << "the dialog took " << c.what;
    cDialogStack::closeTop(-1);
  }
}

}  // namespace

namespace {

// A menu whose button ends the tutorial (as leaving a tutorial game does).
struct TutorialEndingMenu : cMenu {
  void onGuiEvent(int, int, CDXUTControl*) override {
    cGra* g = gGame();
    g->tutorial.reset();
  }
};

TEST_F(RoutingTest, EventThatEndsTheTutorialDoesNotAdvanceIt) {
  withTutorial(500);
  setCurrentMenu(new TutorialEndingMenu);
  MenuGuiEventCallback(0x101, 500, nullptr);  // under AddressSanitizer a stale tutorial would show
  EXPECT_EQ(game->tutorial, nullptr);
}

}  // namespace
