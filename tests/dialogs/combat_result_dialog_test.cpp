// The combat result dialog's countdown with its pause and resume, its title and icons by the
// result, and the convoy results dialog's rows.
#include <gtest/gtest.h>

#include "dialogs/combat_result_dialog.h"
#include "gui/controls.h"
#include "gui/edit_box.h"
#include "gui/layout.h"
#include "gui/list_box.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "turn/convoys.h"
#include "world/battle_fixture.h"
#include "world/combat_result.h"

using namespace vh;

namespace {

// Gives each test a fresh battle game with the real text tables loaded, because the expected
// strings, such as "Land battle" or "Closing in 2 s", are the wording of those tables and not
// their keys.
struct CombatResultDialogTest : ::testing::Test {
  void SetUp() override {
    cDialogStack::closeTop(-1);
    resetGuiLayout();
    g = std::make_unique<vhtest::BattleGame>();
    g->loadTexts({"battle.tsv", "dialogs.tsv"});
  }
  void TearDown() override {
    // The dialogs close while the game they were opened on still exists.
    cDialogStack::closeTop(-1);
    g.reset();
    resetGuiLayout();
  }

  static std::wstring staticText(cDialog& d, int id) {
    auto* s = dynamic_cast<CDXUTStatic*>(d.dialog.getControlById(id));
    return s ? s->getText() : L"<none>";
  }
  // A control that does not exist counts as not shown.
  static bool shown(cDialog& d, int id) {
    CDXUTControl* c = d.dialog.getControlById(id);
    return c && c->getVisible();
  }

  std::unique_ptr<vhtest::BattleGame> g;
};

}  // namespace

// The first case counts 3 s down to 2, holds there through a 5 s tick while paused, then goes on:
// 1.5 s more leave 0.5 s, shown as 0, and the last 0.6 s close the dialog.
TEST_F(CombatResultDialogTest, CountdownPauseAndResume) {
  // Each step: an action, then what the dialog shows and whether it is still open.
  enum Action { Tick, Space, Enter };
  // The two texts are null in steps that close the dialog, since the loop leaves before it
  // compares them.
  struct Step {
    Action action;
    float seconds;
    const wchar_t* waiting;
    const wchar_t* button;
    bool open;
  };
  struct Case {
    // The delay is in milliseconds, while the steps tick in seconds.
    float delayMs;
    std::vector<Step> steps;
  } cases[] = {
      {3000,
       {{Tick, 1.0f, L"Closing in 2 s", L"Pause", true},
        {Space, 0, L"Closing in 2 s", L"Resume", true},
        {Tick, 5.0f, L"Closing in 2 s", L"Resume", true},
        {Space, 0, L"Closing in 2 s", L"Pause", true},
        {Tick, 1.5f, L"Closing in 0 s", L"Pause", true},
        {Tick, 0.6f, nullptr, nullptr, false}}},
      {-1, {{Tick, 10.0f, L"Click Close to go on", L"Pause", true}, {Enter, 0, nullptr, nullptr, false}}},
      // A negative delay never counts down, whatever the button says.
      {-1,
       {{Space, 0, L"Click Close to go on", L"Pause", true},
        {Space, 0, L"Click Close to go on", L"Resume", true},
        {Tick, 10.0f, L"Click Close to go on", L"Resume", true},
        {Space, 0, L"Click Close to go on", L"Pause", true},
        {Tick, 10.0f, L"Click Close to go on", L"Pause", true}}},
  };
  for (const Case& c : cases) {
    sCombatResult result;
    auto* d = new cDialogWynikuWalki(result, c.delayMs);
    cDialogStack::push(d, 0);
    // A negative delay marks the dialog idle from the start, before a key is pressed.
    EXPECT_EQ(d->autoCloseIdle, c.delayMs < 0 ? 1 : 0);
    int n = 0;
    for (const Step& s : c.steps) {
      ++n;
      if (s.action == Tick)
        d->tickAutoClose(s.seconds);
      else
        d->onKeyboard(s.action == Space ? plat::VK_SPACE : plat::VK_RETURN, true, false);
      // Once a step has closed the dialog, d may be compared with the stack's entries but not
      // read, hence the ASSERT here and the break below.
      ASSERT_EQ(cDialogStack::contains(d), s.open) << c.delayMs << " step " << n;
      if (!s.open) break;
      EXPECT_EQ(staticText(*d, cDialogWynikuWalki::kWaiting), s.waiting) << c.delayMs << " step " << n;
      EXPECT_EQ(staticText(*d, cDialogWynikuWalki::kPause), s.button) << c.delayMs << " step " << n;
    }
    // The third case ends with its dialog still open, so it is closed before the next one is
    // pushed.
    cDialogStack::closeTop(-1);
  }
}

TEST_F(CombatResultDialogTest, TitleIconsAndSides) {
  sCombatResult unknown;
  // A kind without a title of its own falls back to the plain "Battle".
  unknown.kind = 12;
  unknown.attackerCountryId = 1;
  // Country 0 means there is no second side: its flag and frame are not created at all, rather
  // than hidden.
  unknown.defenderCountryId = 0;
  unknown.cityHit = true;
  unknown.attackerInfoText = L"Attack";
  unknown.attackerLosses = 1.5f;
  unknown.attackerLossText = L"Lost";
  cDialogWynikuWalki d(unknown, 1000);
  EXPECT_EQ(staticText(d, cDialogWynikuWalki::kTitle), L"Battle");
  for (int i = 0; i < cDialogWynikuWalki::kIconCount; ++i) {
    const int id = cDialogWynikuWalki::kFirstIcon + i;
    EXPECT_EQ(shown(d, id), id == 926 || id == 928) << id;
  }
  EXPECT_NE(d.dialog.getControlById(cDialogWynikuWalki::kFirstFlag), nullptr);
  EXPECT_EQ(d.dialog.getControlById(cDialogWynikuWalki::kSecondFlag), nullptr);
  EXPECT_EQ(d.dialog.getControlById(cDialogWynikuWalki::kSecondFrame), nullptr);
  auto* memo = dynamic_cast<CDXUTMemo*>(d.dialog.getControlById(cDialogWynikuWalki::kFirstText));
  ASSERT_NE(memo, nullptr);
  // Losses are written with two decimals, so 1.5 reads 1.50, and a blank line parts them from the
  // loss text.
  EXPECT_EQ(std::wstring(memo->getText()), L"Attack\nLosses: 1.50\n\nLost");

  // Apart from the destroyed defender this result keeps its defaults, whose kind is titled "Land
  // battle".
  sCombatResult land;
  land.defenderDestroyed = true;
  cDialogWynikuWalki l(land, 1000);
  EXPECT_EQ(staticText(l, cDialogWynikuWalki::kTitle), L"Land battle");
  EXPECT_TRUE(shown(l, 923));
  EXPECT_FALSE(shown(l, 922));
}

TEST_F(CombatResultDialogTest, ConvoyResultsRowsAndDetails) {
  g->game().convoys = std::make_unique<cConvoysManager>();
  g->game().convoys->results.resize(3);
  // The results are indexed from 0 while the dialog's number starts at 1: rows put in slot 1 are
  // shown by dialog 2, and dialog 1 reads the empty slot 0.
  auto& rows = g->game().convoys->results[1];
  for (int i = 0; i < 3; ++i) {
    sConvoyResult r;
    r.departureName = L"From" + std::to_wstring(i);
    r.arrivalName = L"To";
    r.cargo = L"Supply";
    r.pointsNeeded = 10 + i;
    r.details = L"Details " + std::to_wstring(i);
    rows.push_back(r);
  }
  cDialogWynikuKonwojow d(2);
  auto* list = dynamic_cast<CDXUTListBox*>(d.dialog.getControlById(cDialogWynikuKonwojow::kList));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getSize(), 3);
  EXPECT_EQ(list->getSelectedIndex(), 0);
  auto* memo = dynamic_cast<CDXUTMemo*>(d.dialog.getControlById(cDialogWynikuKonwojow::kDetails));
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(std::wstring(memo->getText()), L"Details 0");
  list->selectItem(2, false);
  // The test delivers the selection to the dialog itself, and the details must then follow from
  // row 0 to row 2.
  d.onGuiEvent(0, cDialogWynikuKonwojow::kList, list);
  EXPECT_EQ(std::wstring(memo->getText()), L"Details 2");

  cDialogWynikuKonwojow none(1);
  auto* empty = dynamic_cast<CDXUTListBox*>(none.dialog.getControlById(cDialogWynikuKonwojow::kList));
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->getSize(), 0);
}
