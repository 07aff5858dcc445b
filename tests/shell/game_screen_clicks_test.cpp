// Clicks on the sample game's screen at 1024x768 delivered as window messages. One click is one
// action: a pick on the map that brings its dialog back is not also a click on that dialog.
// Panels that show themselves keep clear of the selection: a unit selected under the unit panel,
// or an assault planned under the attack panel, ends with its hex and the six around it clear of
// every shown panel, so that the next click lands on the map. The unit panel's icons open one
// dialog at a time.
#include "dialogs/panel_clearance.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/compiler_quirks.h"
#include "base/locks.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "dialogs/convoys_dialog.h"
#include "dialogs/dialog.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "dialogs/settings_dialog.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "game/screen_commands.h"
#include "gui/check_box.h"
#include "gui/frame.h"
#include "gui/hint_box.h"
#include "gui/list_box.h"
#include "platform/clock.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "platform/messages.h"
#include "shell/dialog_stack.h"
#include "shell/framework.h"
#include "test_paths.h"
#include "test_util.h"
#include "turn/convoys.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/map.h"
#include "world/sea_graph.h"

using namespace vh;
namespace fs = std::filesystem;

// ---- the shift, on its own

TEST(ClearingShift, SmallestShiftWithinReachOrLeastCovered) {
  const plat::Rect screen{0, 0, 1024, 768};
  const plat::Rect anywhere{-2000, -2000, 2000, 2000};
  const std::vector<plat::Rect> bottomLeft{{0, 400, 300, 768}};
  struct Case {
    const char* what;
    plat::Rect guard;
    std::vector<plat::Rect> obstacles;
    plat::Rect reach;
    int dx, dy;
  } const cases[] = {
      {"clear already", {400, 100, 700, 400}, bottomLeft, anywhere, 0, 0},
      {"covered: right past the panel, the shorter way", {100, 500, 400, 700}, bottomLeft, anywhere, 200, 0},
      {"covered a little: up above the panel", {20, 550, 320, 650}, {{0, 600, 300, 768}}, anywhere, 0, -50},
      {"off the screen's bottom", {500, 600, 700, 900}, {}, anywhere, 0, -132},
      {"the map reaches no farther: the least covered, then the shortest",
       {100, 500, 400, 700},
       bottomLeft,
       {0, -50, 100, 0},
       100,
       0},
      {"between two panels: aside and up",
       {280, 450, 580, 700},
       {{0, 400, 300, 768}, {560, 300, 900, 768}},
       anywhere,
       -20,
       -300},
  };
  for (const Case& c : cases) {
    const sScreenShift s = clearingShift(c.guard, c.obstacles, screen, c.reach);
    EXPECT_EQ(s.dx, c.dx) << c.what;
    EXPECT_EQ(s.dy, c.dy) << c.what;
  }
}

namespace {

bool overlap(const plat::Rect& a, const plat::Rect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

class SampleGameScreen : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    fs::current_path(vhtest::gameDir());
    ASSERT_TRUE(vhtest::openGameWindow(dir_, L"panels"));
    plat::setFrameRenderCallback(FrameRenderCallback);
    ASSERT_TRUE(vhtest::startSampleGame(game_, humanCountry()));
    if (!gUnitPanel) game_->createGamePanels();
    settings().autoShowingPanels = true;
    frames(2);
    game_->setGameStateQuiet(GS_HUMAN_TURN);  // the flight to the capital is over
    setZoomLevel(0.0f);
    setTargetViewScale(1.0f);
    setCurrentViewScale(1.0f);
    game_->map->refreshView();
  }
  void TearDown() override {
    settings().autoShowingPanels = savedAuto_;
    vhtest::closeGameWindow(game_);
    fs::current_path(old_);
  }

  virtual int humanCountry() const { return 1; }

  static void frames(int n) {
    for (int i = 0; i < n; ++i) plat::frameStep();
  }
  // Frames until the camera has reached where it is heading.
  void settle() {
    cMap& map = *game_->map;
    for (int i = 0; i < 200; ++i) {
      plat::sleepMilliseconds(5);
      frames(1);
      std::lock_guard<std::mutex> lock(map.camera.lock);
      if (map.camera.x == map.camera.targetX && map.camera.y == map.camera.targetY) return;
    }
    ADD_FAILURE() << "the camera never arrived";
  }

  // A hex's picture on the screen (107 by 98 map pixels below and right of its cell's corner).
  plat::Rect hexRect(int column, int row) const {
    const float s = currentViewScale();
    const plat::Vec2 p = game_->map->hexScreenPosition(column, row);
    return plat::Rect{static_cast<int>(p.x + 30 * s), static_cast<int>(p.y + 36 * s),
                      static_cast<int>(p.x + 137 * s), static_cast<int>(p.y + 134 * s)};
  }
  plat::Vec2 centre(int column, int row) const {
    const plat::Rect r = hexRect(column, row);
    return {static_cast<float>(r.left + r.right) / 2, static_cast<float>(r.top + r.bottom) / 2};
  }
  // The camera where the hex's centre stands at (x, y) on the screen.
  void putHexAt(int column, int row, int x, int y) {
    cMap& map = *game_->map;
    const plat::Vec2 now = centre(column, row);
    float cx, cy;
    {
      std::lock_guard<std::mutex> lock(map.camera.lock);
      cx = map.camera.x;
      cy = map.camera.y;
    }
    map.setCameraTarget(cx + (now.x - static_cast<float>(x)), cy + (now.y - static_cast<float>(y)));
    const plat::Vec2 at = centre(column, row);
    ASSERT_NEAR(at.x, x, 2) << "the camera reaches no farther";
    ASSERT_NEAR(at.y, y, 2) << "the camera reaches no farther";
  }
  // The shown panels' outlines, read from their frames (the minimap's background, the info bar's
  // controls) rather than from the code under test.
  static std::vector<plat::Rect> panelOutlines() {
    std::vector<plat::Rect> out;
    const std::pair<cPanel*, int> framed[] = {{gUnitPanel, 351},
                                              {gHexPanel, 401},
                                              {gAttackPanel, 451},
                                              {gDiplomacyPanel, 601},
                                              {gMinimapPanel, 310}};
    for (const auto& [panel, id] : framed) {
      if (!panel || panel->isHidden()) continue;
      if (const CDXUTControl* c = panel->dialog.getControlById(id))
        out.push_back(panel->dialog.windowRect(c->boundingBox));
    }
    if (gInfoPanel)
      for (int i = 0; i < gInfoPanel->dialog.getControlCount(); ++i)
        if (const CDXUTControl* c = gInfoPanel->dialog.getControlAt(i); c->visible)
          out.push_back(gInfoPanel->dialog.windowRect(c->boundingBox));
    return out;
  }
  std::vector<std::pair<int, int>> neighbourhood(int column, int row) const {
    std::vector<std::pair<int, int>> hexes{{column, row}};
    for (int d = 0; d < 6; ++d)
      if (int c = -1, r = -1; cMap::neighbourPosition(column, row, d, c, r) && game_->map->isInside(c, r))
        hexes.emplace_back(c, r);
    return hexes;
  }
  // Which of the hex and its neighbours a shown panel covers or the screen cuts ("" for none).
  std::string coveredAround(int column, int row) const {
    std::string covered;
    const plat::Rect screen{0, 0, cMap::screenWidth(), cMap::screenHeight()};
    for (const auto& [c, r] : neighbourhood(column, row)) {
      const plat::Rect h = hexRect(c, r);
      bool hidden =
          h.left < screen.left || h.top < screen.top || h.right > screen.right || h.bottom > screen.bottom;
      for (const plat::Rect& p : panelOutlines()) hidden = hidden || overlap(h, p);
      VH_GCC12_FALSE_RESTRICT_BEGIN;
      if (hidden) covered += "(" + std::to_string(c) + "," + std::to_string(r) + ")";
      VH_GCC12_FALSE_RESTRICT_END;
    }
    return covered;
  }
  // A left click at the hex's centre as the window delivers it; false when a control is under it.
  bool clickHex(int column, int row) {
    const plat::Vec2 p = centre(column, row);
    const auto at = plat::makeLParam(static_cast<int>(p.x), static_cast<int>(p.y));
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, at);
    if (hintBox().control) return false;
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    plat::sendMessage(plat::WM_LBUTTONUP, 0, at);
    return true;
  }
  // Own land units ready to act, away from the map's edges.
  std::vector<cJednostkaLadowa*> ownLandUnits() const {
    std::vector<cJednostkaLadowa*> units;
    for (const auto& u : game_->landUnits)
      if (u->ownerId == 1 && u->col >= 4 && u->row >= 4 && u->col < game_->map->getWidth() - 4 &&
          u->row < game_->map->getHeight() - 4)
        units.push_back(u.get());
    return units;
  }
  // Moves the unit onto a free land hex.
  void place(cJednostka* unit, int column, int row) {
    cMap& map = *game_->map;
    ASSERT_TRUE(map.isInside(column, row));
    sHex* to = map.getHex(column, row);
    ASSERT_TRUE(to->isLand());
    ASSERT_EQ(to->unit, nullptr);
    map.getHex(unit->col, unit->row)->unit = nullptr;
    unit->col = column;
    unit->row = row;
    to->unit = unit;
  }
  // A free land neighbour of the hex, the lowest on the screen first, none of the given ones.
  bool freeNeighbour(int column, int row, const std::vector<std::pair<int, int>>& not_, int& outC,
                     int& outR) {
    std::vector<std::pair<int, int>> free;
    for (const auto& [c, r] : neighbourhood(column, row)) {
      const sHex* h = game_->map->getHex(c, r);
      if ((c == column && r == row) || !h->isLand() || h->unit) continue;
      if (std::find(not_.begin(), not_.end(), std::make_pair(c, r)) != not_.end()) continue;
      free.emplace_back(c, r);
    }
    if (free.empty()) return false;
    std::sort(free.begin(), free.end(), [](const auto& a, const auto& b) {
      return cMap::pixelY(a.first, a.second) > cMap::pixelY(b.first, b.second);
    });
    outC = free.front().first;
    outR = free.front().second;
    return true;
  }

  vhtest::TempDir dir_;
  fs::path old_;
  std::unique_ptr<cGra> game_;
  bool savedAuto_ = settings().autoShowingPanels.load();
};

class PanelClearance : public SampleGameScreen {};
class UnitPanelClicks : public SampleGameScreen {};

}  // namespace

// A unit selected under the unit panel's place, at the bottom left, right and middle of the
// screen: the map glides once so that it and its neighbours stand clear of every panel.
TEST_F(PanelClearance, ASelectedUnitAndItsNeighboursEndClearOfEveryShownPanel) {
  const std::vector<cJednostkaLadowa*> units = ownLandUnits();
  ASSERT_FALSE(units.empty());
  const cJednostkaLadowa* unit = units.front();
  struct Place {
    const char* where;
    int x, y;
  } const places[] = {{"bottom left", 160, 690},
                      {"left edge", 60, 450},
                      {"bottom right, beside the minimap", 760, 700},
                      {"bottom middle", 512, 720}};
  for (const Place& p : places) {
    SCOPED_TRACE(p.where);
    game_->temp.resetSelection();
    frames(1);
    putHexAt(unit->col, unit->row, p.x, p.y);
    ASSERT_TRUE(clickHex(unit->col, unit->row)) << "the unit's hex is free to click";
    ASSERT_EQ(game_->temp.selectedUnit, unit);
    ASSERT_FALSE(gUnitPanel->isHidden());
    settle();
    EXPECT_EQ(coveredAround(unit->col, unit->row), "");
    // Once: where the player scrolls the map afterwards, it stays.
    putHexAt(unit->col, unit->row, p.x, p.y);
    frames(3);
    EXPECT_NE(coveredAround(unit->col, unit->row), "");
  }
}

// The first unit attacks a defender under the attack panel's place; a second unit then joins the
// plan on its first click.
TEST_F(PanelClearance, AnAssaultPlannedUnderTheAttackPanelTakesASecondUnitOnTheFirstClick) {
  std::vector<cJednostkaLadowa*> own = ownLandUnits();
  ASSERT_GE(own.size(), 2u);
  cJednostkaLadowa* first = own[0];
  cJednostkaLadowa* second = own[1];
  cJednostkaLadowa* enemy = nullptr;
  for (const auto& u : game_->landUnits)
    if (u->ownerId != 1 && game_->relations.isAtWar(1, u->ownerId)) enemy = u.get();
  ASSERT_NE(enemy, nullptr) << "the sample has a country at war with country 1";
  int ec = -1, er = -1, sc = -1, sr = -1;
  ASSERT_TRUE(freeNeighbour(first->col, first->row, {}, ec, er));
  place(enemy, ec, er);
  ASSERT_TRUE(freeNeighbour(ec, er, {{first->col, first->row}}, sc, sr));
  place(second, sc, sr);
  for (cJednostkaLadowa* u : {first, second}) {
    u->actionPoints = u->startingActionPoints = 4;
    u->attacked = false;
  }
  enemy->spottedLevel = SL_FULL;
  enemy->wasAttacked = 0;

  // The defender where the attack panel will stand; the first unit above it is still clear.
  putHexAt(ec, er, 450, 640);
  ASSERT_TRUE(clickHex(first->col, first->row));
  ASSERT_EQ(game_->temp.selectedUnit, first);
  settle();
  ASSERT_TRUE(clickHex(ec, er));
  ASSERT_NE(game_->temp.assaultPlan, nullptr);
  frames(1);
  ASSERT_FALSE(gAttackPanel->isHidden());
  settle();
  EXPECT_EQ(coveredAround(ec, er), "");
  ASSERT_TRUE(clickHex(sc, sr)) << "the second unit is under a panel";
  ASSERT_NE(game_->temp.assaultPlan, nullptr);
  EXPECT_TRUE(game_->temp.assaultPlan->hasAttacker(second));
  EXPECT_TRUE(game_->temp.assaultPlan->hasAttacker(first));
}

// The type-upgrade and split icons wait for no reply, yet neither opens a second dialog: a double
// click opens one split dialog, and while a dialog of the panel is open the window's clicks go to
// it, so no icon of the panel is reached.
TEST_F(UnitPanelClicks, ADoubleClickOrAClickBesideAnOpenDialogOpensNoSecondDialog) {
  auto iconAt = [](int id) {
    const CDXUTControl* c = gUnitPanel->dialog.getControlById(id);
    EXPECT_NE(c, nullptr) << id;
    const plat::Rect r = c ? gUnitPanel->dialog.windowRect(c->boundingBox) : plat::Rect{};
    return plat::makeLParam((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  auto enabled = [](int id) {
    const CDXUTControl* c = gUnitPanel->dialog.getControlById(id);
    return c && c->visible && c->enabled;
  };
  // An own unit whose split icon is enabled, selected in the middle of the screen.
  cJednostkaLadowa* unit = nullptr;
  for (cJednostkaLadowa* u : ownLandUnits()) {
    game_->temp.resetSelection();
    putHexAt(u->col, u->row, 600, 300);
    ASSERT_TRUE(clickHex(u->col, u->row));
    frames(1);
    if (enabled(cUnitPanel::kSplit)) {
      unit = u;
      break;
    }
  }
  ASSERT_NE(unit, nullptr) << "a unit of the sample that may split";
  settle();

  const auto split = iconAt(cUnitPanel::kSplit);
  plat::sendMessage(plat::WM_MOUSEMOVE, 0, split);
  plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, split);
  plat::sendMessage(plat::WM_LBUTTONUP, 0, split);
  plat::sendMessage(plat::WM_LBUTTONDBLCLK, plat::MK_LBUTTON, split);
  plat::sendMessage(plat::WM_LBUTTONUP, 0, split);
  frames(1);
  ASSERT_EQ(cDialogStack::size(), 1);
  cDialogStack::closeTop(-1);
  frames(1);

  // The rename dialog open: the split and type-upgrade icons beside it open nothing.
  const auto rename = iconAt(cUnitPanel::kRename);
  plat::sendMessage(plat::WM_MOUSEMOVE, 0, rename);
  plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, rename);
  plat::sendMessage(plat::WM_LBUTTONUP, 0, rename);
  frames(1);
  ASSERT_EQ(cDialogStack::size(), 1);
  cDialog* renaming = cDialogStack::top();
  for (int id : {static_cast<int>(cUnitPanel::kSplit), 973}) {
    const auto at = iconAt(id);
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, at);
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    plat::sendMessage(plat::WM_LBUTTONUP, 0, at);
    frames(1);
    EXPECT_EQ(cDialogStack::size(), 1) << id;
    EXPECT_EQ(cDialogStack::top(), renaming) << id;
  }
  EXPECT_EQ(gUnitPanel->pendingDialog, 1);
}

namespace {
class PanelClicks : public SampleGameScreen {};
}  // namespace

// The hint box forgets the hovered control when a dialog closes or a computer's turn turns the
// info bar's input off, while the mouse rests on it. A click there then still belongs to the
// panel: the unit panel's frame after a dialog went, End turn after the computer's turns.
TEST_F(PanelClicks, AClickOnAShownPanelsControlOrFrameNeverReachesTheMap) {
  const bool savedSkip = settings().skipEndTurnConfirmation;
  settings().skipEndTurnConfirmation = false;
  cJednostkaLadowa* unit = ownLandUnits().at(0);
  putHexAt(unit->col, unit->row, 600, 300);
  ASSERT_TRUE(clickHex(unit->col, unit->row));
  ASSERT_FALSE(gUnitPanel->isHidden());
  settle();
  game_->map->refreshView();

  auto centreOf = [](cPanel* panel, const CDXUTControl* c) {
    const plat::Rect r = panel->dialog.windowRect(c->boundingBox);
    return std::make_pair((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  };
  // A point of the unit panel's frame where no icon or text of the panel lies.
  auto frameOnly = [&]() -> std::pair<int, int> {
    const CDXUTControl* frame = gUnitPanel->dialog.getControlById(351);
    EXPECT_NE(frame, nullptr);
    if (!frame) return {-1, -1};
    const plat::Rect r = gUnitPanel->dialog.windowRect(frame->boundingBox);
    for (int y = r.top + 2; y < r.bottom; y += 3)
      for (int x = r.left + 2; x < r.right; x += 3)
        if (gUnitPanel->dialog.getControlAtPoint(x, y) == frame) return {x, y};
    ADD_FAILURE() << "the frame is covered everywhere";
    return {-1, -1};
  };
  struct Case {
    const char* what;
    std::pair<int, int> at;
    void (*forget)();
  } const cases[] = {
      {"the unit panel's frame after a dialog closed", frameOnly(),
       [] { hintBox().setControl(nullptr, false); }},
      {"End turn after the computer's turns", centreOf(gInfoPanel, gInfoPanel->dialog.getControlById(343)),
       [] {
         gInfoPanel->setAITurnMode();
         gInfoPanel->setHumanTurnMode();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto [x, y] = c.at;
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(x, y));
    c.forget();
    sHex* const selected = game_->temp.selectedHex;
    ASSERT_NE(selected, nullptr);
    game_->screenInput = {};
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(x + 1, y));
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, plat::makeLParam(x + 1, y));
    plat::sendMessage(plat::WM_LBUTTONUP, 0, plat::makeLParam(x + 1, y));
    frames(1);
    EXPECT_EQ(game_->temp.selectedHex, selected) << "the map took the click";
    EXPECT_EQ(game_->screenInput.clicks, 0);
    EXPECT_EQ(game_->temp.hoveredHex, nullptr);
  }
  // End turn itself was pressed: its confirmation is open.
  EXPECT_EQ(cDialogStack::size(), 1);
  settings().skipEndTurnConfirmation = savedSkip;
}

// "Panels show themselves" switched in the settings dialog, clicked as a player does: the panels
// follow at once, switched off both stay up (showing "-" with nothing selected) and the selection
// is kept.
TEST_F(PanelClicks, SwitchingSelfShowingPanelsAppliesAtOnceAndKeepsTheSelection) {
  auto clickAt = [](const CDXUTDialog& d, const RECT& r) {
    const RECT w = d.windowRect(r);
    const auto at = plat::makeLParam((w.left + w.right) / 2, (w.top + w.bottom) / 2);
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, at);
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, at);
    plat::sendMessage(plat::WM_LBUTTONUP, 0, at);
    frames(1);
  };
  // The settings dialog on its Interface tab, the check box clicked.
  auto switchTo = [&](bool on) {
    auto* d = new cDialogUstawien();
    cDialogStack::push(d, 0);
    frames(1);
    auto* tabs = dynamic_cast<CDXUTTabFrame*>(d->dialog.getControlById(cDialogUstawien::kTabs));
    ASSERT_NE(tabs, nullptr);
    int tab[4];
    tabs->getTabRect(tab, 4);
    clickAt(d->dialog, RECT{tab[0], tab[1], tab[0] + tab[2], tab[1] + tab[3]});
    auto* box = dynamic_cast<CDXUTCheckBox*>(d->dialog.getControlById(177));
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->visible) << "the Interface tab shows the check box";
    if (box->getChecked() != on) clickAt(d->dialog, box->boundingBox);
    EXPECT_EQ(settings().autoShowingPanels.load(), on);
    cDialogStack::closeTop(-1);
    frames(1);
  };
  switchTo(true);
  game_->temp.resetSelection();
  frames(1);
  ASSERT_TRUE(gUnitPanel->isHidden());
  ASSERT_TRUE(gHexPanel->isHidden());
  switchTo(false);
  EXPECT_FALSE(gUnitPanel->isHidden());
  EXPECT_FALSE(gHexPanel->isHidden());
  EXPECT_TRUE(gAttackPanel->isHidden());

  // A unit selected while the panels show themselves: switched off, it stays selected and shown.
  switchTo(true);
  cJednostkaLadowa* unit = ownLandUnits().at(0);
  putHexAt(unit->col, unit->row, 600, 300);
  ASSERT_TRUE(clickHex(unit->col, unit->row));
  ASSERT_FALSE(gUnitPanel->isHidden());
  switchTo(false);
  EXPECT_FALSE(gUnitPanel->isHidden());
  EXPECT_FALSE(gHexPanel->isHidden());
  EXPECT_EQ(game_->temp.selectedUnit, unit);
  switchTo(true);
  EXPECT_TRUE(gUnitPanel->isHidden());
  EXPECT_TRUE(gHexPanel->isHidden());
}

// The port's hint goes when the map moves its marker away from under the pointer, and when the
// convoys dialog comes back over it after the pick of the ports, and stays gone while the
// pointer moves over the dialog.
TEST_F(PanelClicks, APortsHintGoesWhenTheConvoysDialogComesBackOverIt) {
  const sWezelGrafuMorz* port = nullptr;
  for (const auto& node : game_->seaGraph.nodes)
    if (node->kind == SNK_PORT && game_->map->isInside(node->ownUnitColumn, node->ownUnitRow)) {
      port = node.get();
      break;
    }
  ASSERT_NE(port, nullptr);
  const int col = port->ownUnitColumn, row = port->ownUnitRow;
  putHexAt(col, row, 600, 300);
  frames(1);
  // The map moving under the resting pointer takes the hint away with the marker.
  const plat::Vec2 on = centre(col, row);
  plat::sendMessage(plat::WM_MOUSEMOVE, 0, plat::makeLParam(static_cast<int>(on.x), static_cast<int>(on.y)));
  ASSERT_EQ(hintBox().hoverable, port);
  putHexAt(col, row, 400, 250);
  frames(2);
  EXPECT_NE(hintBox().hoverable, port) << "the hint stayed where its marker was";
  putHexAt(col, row, 600, 300);
  frames(1);
  auto* convoys = new cDialogKonwojow();
  cDialogStack::push(convoys, 0);
  frames(1);
  convoys->beginConvoyOnMap();
  ASSERT_FALSE(convoys->isVisible()) << "the country has a port to start from";
  // The departure picked beside the port (no port there: the pick goes on to the destination),
  // then the destination on the port itself; the dialog is back under the resting pointer.
  int besideC = -1, besideR = -1;
  for (const auto& [c, r] : neighbourhood(col, row))
    if ((c != col || r != row) && game_->map->getHex(c, r)->seaNodeMarker == 0) {
      besideC = c;
      besideR = r;
    }
  ASSERT_GE(besideC, 0);
  ASSERT_TRUE(clickHex(besideC, besideR));
  frames(1);
  ASSERT_FALSE(convoys->isVisible());
  const plat::Vec2 at = centre(col, row);
  const auto lp = plat::makeLParam(static_cast<int>(at.x), static_cast<int>(at.y));
  plat::sendMessage(plat::WM_MOUSEMOVE, 0, lp);
  ASSERT_EQ(hintBox().hoverable, port) << "the pointer on the port's marker shows its hint";
  plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, lp);
  plat::sendMessage(plat::WM_LBUTTONUP, 0, lp);
  frames(1);
  ASSERT_TRUE(convoys->isVisible());
  ASSERT_EQ(cDialogStack::top(), convoys);
  EXPECT_EQ(hintBox().hoverable, nullptr);
  plat::sendMessage(plat::WM_MOUSEMOVE, 0,
                    plat::makeLParam(static_cast<int>(at.x) + 1, static_cast<int>(at.y)));
  frames(1);
  EXPECT_EQ(hintBox().hoverable, nullptr);
  EXPECT_EQ(game_->temp.hoveredHex, nullptr);
  cDialogStack::closeTop(-1);
}

namespace {
// Germania, whose new convoy from Hammonia may sail to Tarentum.
class MapPickClicks : public SampleGameScreen {
 protected:
  int humanCountry() const override { return 4; }

  const sWezelGrafuMorz& port(const wchar_t* name) const {
    for (const auto& n : game_->seaGraph.nodes)
      if (n->kind == SNK_PORT && n->name == name) return *n;
    throw std::runtime_error("no such port in the sample");
  }
  static std::pair<int, int> centreOf(cDialog& d, int id) {
    const CDXUTControl* c = d.dialog.getControlById(id);
    EXPECT_NE(c, nullptr) << id;
    const plat::Rect r = c ? d.dialog.windowRect(c->boundingBox) : plat::Rect{};
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  static void clickAt(std::pair<int, int> at) {
    const auto p = plat::makeLParam(at.first, at.second);
    plat::sendMessage(plat::WM_MOUSEMOVE, 0, p);
    plat::sendMessage(plat::WM_LBUTTONDOWN, plat::MK_LBUTTON, p);
    plat::sendMessage(plat::WM_LBUTTONUP, 0, p);
    frames(1);
  }
};
}  // namespace

// The destination port picked where the convoys dialog's Delete button stands: the click that
// brings the dialog back makes the convoy and does nothing more.
TEST_F(MapPickClicks, TheClickThatPicksAConvoysDestinationDeletesNothing) {
  constexpr int kNew = 945, kDelete = 950;
  plat::sendMessage(plat::WM_KEYDOWN, 'C', 0);
  plat::sendMessage(plat::WM_KEYUP, 'C', 0);
  frames(1);
  ASSERT_EQ(cDialogStack::size(), 1);
  cDialog& convoys = *cDialogStack::top();
  ASSERT_EQ(convoys.id, DLG_CONVOYS);
  std::vector<cKonwoj>& list = *game_->convoys->of(4);
  const size_t before = list.size();
  const auto deleteAt = centreOf(convoys, kDelete);

  clickAt(centreOf(convoys, kNew));
  ASSERT_FALSE(convoys.dialog.visible) << "the dialog steps aside for the pick";
  const sWezelGrafuMorz& from = port(L"Hammonia");
  putHexAt(from.ownUnitColumn, from.ownUnitRow, 600, 300);
  ASSERT_TRUE(clickHex(from.ownUnitColumn, from.ownUnitRow));
  ASSERT_EQ(game_->mapActionMode, 15) << "the departure was taken";
  const sWezelGrafuMorz& to = port(L"Tarentum");
  putHexAt(to.ownUnitColumn, to.ownUnitRow, deleteAt.first, deleteAt.second);
  ASSERT_TRUE(clickHex(to.ownUnitColumn, to.ownUnitRow));
  frames(1);

  ASSERT_EQ(cDialogStack::top(), &convoys);
  EXPECT_TRUE(convoys.dialog.visible);
  // Back with no row selected, and so with nothing for Delete to act on.
  const auto* rows = static_cast<CDXUTListBox*>(convoys.dialog.getControl(944, CONTROL_LISTBOX));
  ASSERT_NE(rows, nullptr);
  EXPECT_EQ(rows->getSelectedIndex(), -1);
  EXPECT_FALSE(convoys.dialog.getControlById(kDelete)->enabled);
  ASSERT_EQ(list.size(), before + 1) << "the new convoy was deleted by the same click";
  EXPECT_EQ(list.back().departure ? list.back().departure->name : L"", L"Hammonia");
  EXPECT_EQ(list.back().arrival ? list.back().arrival->name : L"", L"Tarentum");
}
