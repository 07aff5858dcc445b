// The shipped tutorial played from its first step to its last as a player does: clicks and
// keys delivered as window messages through the program's own routing, on the real tutorial
// scenario. Every step must be reachable, and each click the tutorial waits for must also do
// what it says in the game (select, move, attack, buy).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/locks.h"
#include "base/paths.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/purchase_dialog.h"
#include "dialogs/research_dialog.h"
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
  // OK on a text whose next step waits for a hex: the map centres on that hex, and there it stays
  // while the frames go by.
  void pressOkForHex() {
    pressOk();
    ASSERT_EQ(step().kind, TSK_HEX);
    const int column = static_cast<int>(step().x), row = static_cast<int>(step().y);
    const plat::Vec2 begun = game_->map->hexScreenPosition(column, row);
    frames(20);
    const plat::Vec2 later = game_->map->hexScreenPosition(column, row);
    EXPECT_EQ(later.x, begun.x) << "the highlighted hex moved";
    EXPECT_EQ(later.y, begun.y) << "the highlighted hex moved";
  }
  // Where a dialog's visible controls lie on the screen, all together.
  static RECT area(const cDialog& d) {
    RECT out{100000, 100000, -100000, -100000};
    for (const CDXUTControl* c : d.dialog.controls) {
      if (!c->visible) continue;
      const RECT r = d.dialog.windowRect(c->boundingBox);
      out = RECT{std::min(out.left, r.left), std::min(out.top, r.top), std::max(out.right, r.right),
                 std::max(out.bottom, r.bottom)};
    }
    return out;
  }
  // The step's text beside the dialog it speaks of, none of that dialog under it.
  void expectTextBeside(int dialogId) {
    const cDialog* text = cDialogStack::top();
    const cDialog* other = cDialogStack::findById(dialogId);
    ASSERT_TRUE(text && other && text != other);
    const RECT a = area(*text), b = area(*other);
    ASSERT_GT(a.right, a.left);
    ASSERT_GT(b.right, b.left);
    const bool apart = a.right <= b.left || b.right <= a.left || a.bottom <= b.top || b.bottom <= a.top;
    EXPECT_TRUE(apart) << "the step's text covers dialog " << dialogId;
  }
  cUnit* unitAt(int column, int row) { return game_->map->getHex(column, row)->unit; }
  // The pixels of the highlight's amber inside the edges of the step's rectangle, where a list
  // row's words are: a frame of its edges leaves none there.
  static int highlightInside(const sTutorialStep& s) {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    if (!plat::readBackBuffer(px, &w, &h)) return -1;
    constexpr int kEdge = 3;
    int amber = 0;
    for (int y = s.rectY + kEdge; y < s.rectY + s.rectH - kEdge; ++y)
      for (int x = s.rectX + kEdge; x < s.rectX + s.rectW - kEdge; ++x) {
        if (x < 0 || y < 0 || x >= w || y >= h) continue;
        const uint32_t p = px[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r > 200 && g > 120 && b < 110) ++amber;
      }
    return amber;
  }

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

  pressOkForHex();  // welcome
  // Select: the click the step waits for reaches the map and selects the unit.
  cUnit* corps = unitAt(25, 16);
  ASSERT_NE(corps, nullptr);
  clickHex(25, 16);
  ASSERT_NE(game_->temp.selectedHex, nullptr);
  EXPECT_EQ(game_->temp.selectedHex->unit, corps);
  EXPECT_EQ(step().kind, TSK_TEXT);
  pressOkForHex();
  // Move.
  clickHex(26, 16);
  waitForMoves();
  EXPECT_EQ(unitAt(26, 16), corps);
  pressOkForHex();
  // Plan the attack, then make it. The attack panel comes up, and the enemy's hex stays where
  // the step put it for the text about the plan and the click that attacks.
  cUnit* enemy = unitAt(27, 17);
  ASSERT_NE(enemy, nullptr);
  const plat::Vec2 planned = game_->map->hexScreenPosition(27, 17);
  clickHex(27, 17);
  ASSERT_NE(game_->temp.assaultPlan, nullptr);
  EXPECT_TRUE(game_->temp.assaultPlan->hasAttacker(corps));
  frames(20);
  EXPECT_EQ(game_->map->hexScreenPosition(27, 17).x, planned.x);
  EXPECT_EQ(game_->map->hexScreenPosition(27, 17).y, planned.y);
  pressOkForHex();
  EXPECT_EQ(game_->map->hexScreenPosition(27, 17).x, planned.x);
  EXPECT_EQ(game_->map->hexScreenPosition(27, 17).y, planned.y);
  clickHex(27, 17);
  EXPECT_EQ(game_->temp.assaultPlan, nullptr);
  EXPECT_NE(vhtest::readLogText().find(L"Player action: Executing assault"), std::wstring::npos);
  pressOk();  // the result read
  // Buy a unit.
  const double pp = game_->temp.currentCountry->productionPoints;
  clickControl(step().controlId);  // purchase
  expectTextBeside(cDialogZakupow::kId);
  pressOk();
  ASSERT_EQ(step().kind, TSK_LIST_ROW);
  frames(2);  // the highlight finds the row, then is drawn over it
  EXPECT_EQ(highlightInside(step()), 0) << "the row's highlight covers its words";
  click(step().rectX + step().rectW / 2, step().rectY + step().rectH / 2);
  expectTextBeside(cDialogZakupow::kId);
  pressOk();
  ASSERT_EQ(step().kind, TSK_CONTROL);
  clickControl(step().controlId);  // buy
  EXPECT_LT(game_->temp.currentCountry->productionPoints, pp);
  expectTextBeside(cDialogZakupow::kId);
  pressOk();
  clickControl(step().controlId);  // close
  // Research: opened, an investment made with the Invest button the text names, closed.
  pressOk();
  clickControl(step().controlId);
  expectTextBeside(cDialogResearchu::kId);
  pressOk();
  ASSERT_EQ(step().kind, TSK_CONTROL);
  const int row = step().controlId - cDialogResearchu::kFirstInvest;
  ASSERT_TRUE(row >= 0 && row < 6) << "the step after the research text is control " << step().controlId;
  const size_t field = static_cast<size_t>(cDialogResearchu::kRowFields[static_cast<size_t>(row)]);
  cCountry* investor = game_->temp.currentCountry;
  const int investment = investor->techInvestments[field];
  const double before = investor->productionPoints;
  clickControl(step().controlId);
  EXPECT_EQ(investor->techInvestments[field], investment + 1);
  EXPECT_LT(investor->productionPoints, before);
  expectTextBeside(cDialogResearchu::kId);
  pressOk();
  ASSERT_EQ(step().controlId, cDialogResearchu::kClose);
  clickControl(step().controlId);
  EXPECT_EQ(cDialogStack::findById(cDialogResearchu::kId), nullptr);
  // End the turn. The last words say that the tutorial ends with it.
  const cCountry* germania = game_->temp.currentCountry;
  ASSERT_EQ(step().kind, TSK_TEXT);
  EXPECT_NE(std::wstring(stringBase().getText(step().key.c_str())).find(L"end of the tutorial"),
            std::wstring::npos);
  // Only the End turn click and the end step follow it.
  ASSERT_GE(steps.size(), 3u);
  EXPECT_EQ(&steps[steps.size() - 3], &step());
  EXPECT_EQ(steps.back().kind, TSK_END);
  pressOk();
  clickControl(step().controlId);
  EXPECT_TRUE(germania->finishedTurn);
  EXPECT_NE(game_->temp.currentCountry, germania);
  frames(3);
  EXPECT_TRUE(tutorial().isFinished());
  EXPECT_FALSE(tutorial().isActive());
  EXPECT_EQ(count, tutorial().stepList().size());
}
