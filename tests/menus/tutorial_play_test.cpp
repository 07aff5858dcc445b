// The shipped tutorial played from its first step to its last as a player does: clicks and
// keys delivered as window messages through the program's own routing, on the real tutorial
// scenario. Every step must be reachable, and each click the tutorial waits for must also do
// what it says in the game (select, move, attack, buy).
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "game/gra.h"
#include "game/load_game.h"
#include "gui/control.h"
#include "gui/dialog.h"
#include "gui/hint_box.h"
#include "gui/layout.h"
#include "menus/tutorial.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "shell/hooks.h"
#include "test_paths.h"
#include "test_util.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/map.h"
#include "world/temp.h"

using namespace vh;
namespace fs = std::filesystem;

namespace {

class TutorialPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(vhtest::gameDir());
    ASSERT_TRUE(vhtest::openGameWindow(dir_, L"tutorial"));
    plat::setFrameRenderCallback(FrameRenderCallback);
    const fs::path folder = fs::path(vhtest::gameDir()) / "data" / "scenarios" / "Tutorial1939";
    sLoadRequest request{pathToWide(folder) + L"\\%s", LM_TUTORIAL};
    sLoadResult r = loadGameHeadless(request, game_);
    ASSERT_TRUE(r.ok()) << toUtf8(r.message);
    setGame(game_.get());
    game_->startLoadedGame();
    frames(2);
  }
  void TearDown() override {
    vhtest::closeGameWindow(game_);
    fs::current_path(old_);
  }

  cTutorial& tutorial() { return *static_cast<cTutorial*>(game_->tutorial.get()); }
  const sTutorialStep& step() {
    const sTutorialStep* s = tutorial().currentStep();
    EXPECT_NE(s, nullptr);
    static const sTutorialStep none{};
    return s ? *s : none;
  }
  static void frames(int n) {
    for (int i = 0; i < n; ++i) plat::frameStep();
  }
  static void click(int x, int y) {
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(x, y));
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::makeLParam(x, y));
    plat::sendMessage(plat::WM_LBUTTONUP, 0, plat::makeLParam(x, y));
    frames(1);
  }
  // The centre of a control on the screen, as the player sees it.
  static void clickControl(int id) {
    auto it = controlRegistry().find(id);
    ASSERT_NE(it, controlRegistry().end()) << "control " << id;
    const RECT r = it->second->getDialog()->windowRect(it->second->boundingBox);
    click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  // A screen point on the hex with no control over it.
  void clickHex(int column, int row) {
    const plat::Vec2 corner = game_->map->hexScreenPosition(column, row);
    for (int dy = 0; dy < 120; dy += 4)
      for (int dx = 0; dx < 120; dx += 4) {
        const int x = static_cast<int>(corner.x) + dx, y = static_cast<int>(corner.y) + dy;
        int c = -1, r = -1;
        if (!game_->map->hexAtScreen(x, y, &c, &r) || c != column || r != row) continue;
        plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(x, y));
        if (hintBox().control) continue;
        click(x, y);
        return;
      }
    ADD_FAILURE() << "hex (" << column << ", " << row << ") is covered or off the screen";
  }
  // A unit's move is shown hex by hex; the turn goes on once it has arrived.
  void waitForMoves() {
    for (int i = 0; i < 400 && game_->getGameState() == GS_HUMAN_MOVING; ++i) {
      plat::sleepMilliseconds(5);
      frames(1);
    }
    ASSERT_EQ(game_->getGameState(), GS_HUMAN_TURN);
  }
  void pressOk() {
    ASSERT_EQ(step().kind, TSK_TEXT);
    clickControl(step().controlId);
  }
  cUnit* unitAt(int column, int row) { return game_->map->getHex(column, row)->unit; }

  vhtest::TempDir dir_;
  fs::path old_;
  std::unique_ptr<cGra> game_;
};

}  // namespace

TEST_F(TutorialPlay, EveryStepIsPlayedWithTheMouseAndDoesWhatItSays) {
  ASSERT_TRUE(tutorial().isActive());
  const size_t count = tutorial().stepList().size();
  // Every text step tells the player what to do: its text exists. A highlight shows no words of
  // its own, so every step the player acts on comes right after a text that names it.
  const std::vector<sTutorialStep>& steps = tutorial().stepList();
  for (size_t i = 0; i < steps.size(); ++i) {
    const sTutorialStep& s = steps[i];
    if (s.kind == TSK_TEXT) {
      EXPECT_STRNE(stringBase().getText(s.key.c_str()), L"") << s.key;
    }
    if (s.kind != TSK_TEXT && s.kind != TSK_END) {
      EXPECT_TRUE(i > 0 && steps[i - 1].kind == TSK_TEXT) << "step " << i + 1 << " comes without words";
    }
  }

  pressOk();  // welcome
  // Select: the click the step waits for reaches the map and selects the unit.
  cUnit* corps = unitAt(25, 16);
  ASSERT_NE(corps, nullptr);
  clickHex(25, 16);
  ASSERT_NE(game_->temp.selectedHex, nullptr);
  EXPECT_EQ(game_->temp.selectedHex->unit, corps);
  EXPECT_EQ(step().kind, TSK_TEXT);
  pressOk();
  // Move.
  clickHex(26, 16);
  waitForMoves();
  EXPECT_EQ(unitAt(26, 16), corps);
  pressOk();
  // Plan the attack, then make it.
  cUnit* enemy = unitAt(27, 17);
  ASSERT_NE(enemy, nullptr);
  clickHex(27, 17);
  ASSERT_NE(game_->temp.assaultPlan, nullptr);
  EXPECT_TRUE(game_->temp.assaultPlan->hasAttacker(corps));
  pressOk();
  clickHex(27, 17);
  EXPECT_EQ(game_->temp.assaultPlan, nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"Player action: Executing assault"), std::wstring::npos);
  pressOk();  // the result read
  // Buy a unit.
  const double pp = game_->temp.currentCountry->productionPoints;
  clickControl(step().controlId);  // purchase
  pressOk();
  ASSERT_EQ(step().kind, TSK_LIST_ROW);
  frames(1);  // the highlight finds the row
  click(step().rectX + step().rectW / 2, step().rectY + step().rectH / 2);
  pressOk();
  ASSERT_EQ(step().kind, TSK_CONTROL);
  clickControl(step().controlId);  // buy
  EXPECT_LT(game_->temp.currentCountry->productionPoints, pp);
  pressOk();
  clickControl(step().controlId);  // close
  // Research, opened and closed.
  pressOk();
  clickControl(step().controlId);
  pressOk();
  clickControl(step().controlId);
  // End the turn.
  const cCountry* germania = game_->temp.currentCountry;
  pressOk();
  clickControl(step().controlId);
  EXPECT_TRUE(germania->finishedTurn);
  EXPECT_NE(game_->temp.currentCountry, germania);
  frames(3);
  EXPECT_TRUE(tutorial().isFinished());
  EXPECT_FALSE(tutorial().isActive());
  EXPECT_EQ(count, tutorial().stepList().size());
}
