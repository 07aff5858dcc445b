// The game screen's wiring to the dialogs: the end-of-turn command and question, the info
// panel's panel toggles and the teardown's textures, as the shell installs them.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>

#include "base/locks.h"
#include "base/settings.h"
#include "dialogs/panel.h"
#include "dialogs/text_dialogs.h"
#include "dialogs/unit_panel.h"
#include "game/game_hooks.h"
#include "game/gra.h"
#include "game/screen_commands.h"
#include "shell/dialog_stack.h"
#include "shell/hooks.h"
#include "world/panel_view.h"

using namespace vh;

namespace {

class GameScreenHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    createAppLock();
    installShellHooks();
    savedSkip = settings().skipEndTurnConfirmation.load();
    settings().skipEndTurnConfirmation = false;
    setGame(&game);
  }
  void TearDown() override {
    cDialogStack::closeTop(-1);
    game.releaseGamePanels();
    setGame(nullptr);
    settings().skipEndTurnConfirmation = savedSkip;
  }
  cGra game;
  bool savedSkip = false;
};

}  // namespace

// The program's wiring leaves no service on its fallback.
TEST_F(GameScreenHooksTest, TheProgramsWiringInstallsEveryService) {
  ASSERT_FALSE(serviceSlots().empty());
  for (const iServiceSlot* slot : serviceSlots()) EXPECT_TRUE(slot->installed()) << slot->name();
}

TEST_F(GameScreenHooksTest, EndTurnCommandAsksTheQuestion) {
  game.setGameState(GS_HUMAN_TURN);
  game.onGuiEvent(257, 343, nullptr);
  ASSERT_NE(cDialogStack::top(), nullptr);
  EXPECT_NE(dynamic_cast<cDialogPotwKoncaTury*>(cDialogStack::top()), nullptr);
  EXPECT_TRUE(modalStack().hasTopDialog());
  // No: the question goes and the turn stays.
  cDialogStack::top()->onGuiEvent(257, 706, nullptr);
  EXPECT_EQ(cDialogStack::size(), 0);
  EXPECT_EQ(game.getGameState(), GS_HUMAN_TURN);
}

TEST_F(GameScreenHooksTest, TheTurnEndsFromTheScreenOnlyInTheHumansTurn) {
  for (int state : {GS_COMPUTER_TURNS, GS_HUMAN_MOVING, GS_PAUSED}) {
    game.setGameState(state);
    cDialogPotwKoncaTury::endHumanTurn();
    EXPECT_EQ(game.getGameState(), state);
  }
}

TEST_F(GameScreenHooksTest, InfoPanelButtonsToggleTheirPanels) {
  game.createGamePanels();
  ASSERT_NE(gInfoPanel, nullptr);
  struct Case {
    int controlId;
    cPanel* panel;
  } const cases[] = {{350, gUnitPanel}, {400, gHexPanel}, {450, gAttackPanel}, {600, gDiplomacyPanel}};
  for (const Case& c : cases) {
    ASSERT_NE(c.panel, nullptr);
    const bool before = c.panel->isHidden();
    gamePanels().togglePanelHidden(c.controlId);
    EXPECT_EQ(c.panel->isHidden(), !before) << c.controlId;
    gamePanels().togglePanelHidden(c.controlId);
    EXPECT_EQ(c.panel->isHidden(), before) << c.controlId;
  }
  gamePanels().togglePanelHidden(999);  // no such panel: nothing happens
}

// Without auto-showing, the unit and hex panels are the player's: a new turn, a selection
// cleared, a dialog closed or a refresh keep them hidden or shown as the player left them.
TEST_F(GameScreenHooksTest, PanelsSwitchedOffStayAsThePlayerLeftThemAcrossTurnsAndDialogs) {
  const bool savedAuto = settings().autoShowingPanels.load();
  settings().autoShowingPanels = false;
  game.createGamePanels();
  ASSERT_TRUE(gUnitPanel && gHexPanel && gAttackPanel);
  auto passTurnsAndDialogs = [&] {
    game.enterAiTurnState();
    gUnitPanel->restoreSavedHidden();
    gHexPanel->restoreSavedHidden();
    game.enterHumanTurnState();
    game.temp.resetSelection();
    cDialogStack::push(new cDialogTekstowy(L"text", L"title"), 0);
    cDialogStack::closeTop(1);
    refreshPanel(PANEL_UNIT);
    refreshPanel(PANEL_HEX);
  };
  for (bool hidden : {true, false}) {
    gUnitPanel->setHidden(hidden);
    gHexPanel->setHidden(hidden);
    passTurnsAndDialogs();
    EXPECT_EQ(gUnitPanel->isHidden(), hidden);
    EXPECT_EQ(gHexPanel->isHidden(), hidden);
    EXPECT_TRUE(gAttackPanel->isHidden());
  }
  settings().autoShowingPanels = savedAuto;
}
