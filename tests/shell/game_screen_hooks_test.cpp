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

// Without auto-showing, the computer's turns hide the four panels and the human turn's start
// brings back each one as the player had it: one the player hid stays hidden, the attack panel
// starts the turn hidden, the diplomacy panel comes back as it was.
TEST_F(GameScreenHooksTest, SwitchedOffPanelsComeBackAfterTheComputersTurns) {
  const bool savedAuto = settings().autoShowingPanels.load();
  settings().autoShowingPanels = false;
  game.createGamePanels();
  ASSERT_TRUE(gUnitPanel && gHexPanel && gAttackPanel && gDiplomacyPanel);
  struct Case {
    const char* what;
    bool unitHidden, hexHidden, diplomacyHidden;
  } const cases[] = {
      {"both shown", false, false, true},
      {"the unit panel hidden by the player", true, false, true},
      {"the hex panel hidden by the player", false, true, false},
      {"both hidden by the player", true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    gUnitPanel->setHidden(c.unitHidden);
    gHexPanel->setHidden(c.hexHidden);
    gAttackPanel->setHidden(false);
    gDiplomacyPanel->setHidden(c.diplomacyHidden);
    game.enterAiTurnState();
    for (cPanel* panel : {static_cast<cPanel*>(gUnitPanel), static_cast<cPanel*>(gHexPanel),
                          static_cast<cPanel*>(gAttackPanel), static_cast<cPanel*>(gDiplomacyPanel)})
      EXPECT_TRUE(panel->isHidden()) << "during the computer's turns";
    game.enterHumanTurnState();
    EXPECT_EQ(gUnitPanel->isHidden(), c.unitHidden);
    EXPECT_EQ(gHexPanel->isHidden(), c.hexHidden);
    EXPECT_TRUE(gAttackPanel->isHidden());
    EXPECT_EQ(gDiplomacyPanel->isHidden(), c.diplomacyHidden);
  }
  settings().autoShowingPanels = savedAuto;
}

// The computer's turns give the info panel a look that takes no clicks, so none of its buttons
// opens a dialog of the country the worker plays; the human turn gives the clicks back.
TEST_F(GameScreenHooksTest, TheInfoPanelTakesNoClicksDuringTheComputersTurns) {
  game.createGamePanels();
  ASSERT_NE(gInfoPanel, nullptr);
  game.enterAiTurnState();
  EXPECT_FALSE(gInfoPanel->dialog.mouseInput);
  EXPECT_FALSE(gInfoPanel->humanTurnLook);
  game.enterHumanTurnState();
  EXPECT_TRUE(gInfoPanel->dialog.mouseInput);
  EXPECT_TRUE(gInfoPanel->humanTurnLook);
}
