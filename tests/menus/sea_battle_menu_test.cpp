// The sea-battle screen: where the ships stand at the start, which cell a screen point picks,
// and what the player's clicks and keys do to the battle.
#include <gtest/gtest.h>

#include "../turn/sea_fixture.h"
#include "gui/layout.h"
#include "menus/sea_battle_menu.h"
#include "shell/dialog_stack.h"
#include "turn/sea_battle_screen.h"
#include "world/map.h"

using namespace vh;

namespace {

struct PlaceCase {
  bool attacker, carrier;
  int k;
  int column, row;
};

TEST(SeaBattleScreen, StartCellsOfEachSideAndKind) {
  const PlaceCase cases[] = {
      {true, false, 0, 13, 16},   {true, false, 1, 13, 14},   {true, false, 7, 9, 14},
      {true, false, 21, 13, 22},  {true, false, 22, -1, -1},  {false, false, 0, 17, 16},
      {false, false, 3, 19, 17},  {false, false, 15, 23, 13}, {true, true, 0, 3, 16},
      {true, true, 14, 3, 30},    {true, true, 15, 1, 16},    {true, true, 29, 1, 30},
      {true, true, 30, -1, -1},   {false, true, 1, 27, 14},   {false, true, 16, 29, 14},
      {false, false, -1, -1, -1},
  };
  for (const PlaceCase& c : cases) {
    const sSeaBattleCell at = seaBattleStartCell(c.attacker, c.carrier, c.k);
    EXPECT_EQ(at.column, c.column) << c.attacker << c.carrier << " k=" << c.k;
    EXPECT_EQ(at.row, c.row) << c.attacker << c.carrier << " k=" << c.k;
  }
}

// The screen point of a cell's middle at zoom z with the view at (vx, vy) on a w x h screen.
void cellMiddle(int column, int row, int w, int h, float z, int vx, int vy, int* x, int* y) {
  const float wx = static_cast<float>(column * 83 + 84);
  const float wy = static_cast<float>(row * 98 + 85 + (column % 2 == 0 ? 49 : 0));
  *x = static_cast<int>((wx - static_cast<float>(vx)) * z + static_cast<float>(w) / 2.0f);
  *y = static_cast<int>((wy - static_cast<float>(vy)) * z + static_cast<float>(h) / 2.0f);
}

TEST(SeaBattleScreen, PicksTheCellUnderThePoint) {
  for (float zoom : {0.4f, 1.0f})
    for (int column : {0, 1, 14, 15, 30})
      for (int row : {0, 7, 30}) {
        int x = 0, y = 0, c = -1, r = -1;
        cellMiddle(column, row, 1024, 768, zoom, 1245, 1470, &x, &y);
        ASSERT_TRUE(seaBattleCellAt(x, y, 1024, 768, zoom, 1245, 1470, &c, &r)) << column << "," << row;
        EXPECT_EQ(c, column);
        EXPECT_EQ(r, row);
      }
}

TEST(SeaBattleScreen, SlantedEdgesZeroZoomAndOutsideTheGrid) {
  int c = -1, r = -1;
  // At zoom 1 with the view at (512, 384) a screen point is its world point.
  // World x 30 + 83 = 113 is column 1's line; just right of it, high up, lies column 0's row.
  ASSERT_TRUE(seaBattleCellAt(113, 36 + 98 + 2, 1024, 768, 1.0f, 512, 384, &c, &r));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 0);
  // Exactly on the column line: no division by its zero remainder.
  ASSERT_TRUE(seaBattleCellAt(113, 36 + 98 + 60, 1024, 768, 1.0f, 512, 384, &c, &r));
  EXPECT_EQ(c, 0);
  EXPECT_EQ(r, 1);
  // Low on the left edge of an even column: the odd column to its left, one row down.
  ASSERT_TRUE(seaBattleCellAt(30 + 166 + 1, 36 + 49 + 98 + 95, 1024, 768, 1.0f, 512, 384, &c, &r));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(seaBattleCellAt(0, 0, 1024, 768, 1.0f, 0, 0, &c, &r));
  EXPECT_FALSE(seaBattleCellAt(5000, 5000, 1024, 768, 1.0f, 2490, 2940, &c, &r));
  EXPECT_FALSE(seaBattleCellAt(500, 400, 1024, 768, 0.0f, 1245, 1470, &c, &r));
}

// A human Allied fleet against an Axis fleet of the computer, on the screen.
struct ScreenGame : vhtest::SeaGame {
  cJednostkaMorska *own1, *own2, *enemy1, *enemy2;
  tShipList attackers, defenders;
  std::unique_ptr<cSeaBattle> battle;
  cSeaBattleMenu* menu = nullptr;
  ScreenGame() {
    resetGuiLayout();
    country(1).humanControlled = true;
    cFleet* a = fleet(1);
    cFleet* d = fleet(3);
    own1 = ship(a, 41, 10, L"Alpha");
    own2 = ship(a, 42, 10, L"Bravo");
    enemy1 = ship(d, 41, 10, L"Xray");
    enemy2 = ship(d, 42, 10, L"Yankee");
    attackers = {own1, own2};
    defenders = {enemy1, enemy2};
    battle = std::make_unique<cSeaBattle>(attackers, defenders);
    for (cJednostkaMorska* s : {own1, own2, enemy1, enemy2}) {
      resetSeaBattleFlags(*s);
      s->battleFlags[SBF_TARGETABLE] = true;
    }
    battle->turnsLeft = 3;
    battle->attackersToMove = true;
    battle->pickRandomPair();
    menu = new cSeaBattleMenu(battle.get());
    setCurrentMenu(menu);
  }
  ~ScreenGame() {
    if (currentMenu() == menu) {
      setCurrentMenu(nullptr);
      delete menu;
    }
    resetGuiLayout();
  }
  ScreenGame(const ScreenGame&) = delete;
  ScreenGame& operator=(const ScreenGame&) = delete;
  // A left click (press and release) on the cell's middle.
  void click(int column, int row) {
    int x = 0, y = 0;
    cellMiddle(column, row, cMap::screenWidth(), cMap::screenHeight(), menu->zoom, menu->viewX, menu->viewY,
               &x, &y);
    menu->onMouse(true, false, false, false, false, 0, x, y);
    menu->onMouse(false, false, false, false, false, 0, x, y);
  }
  bool enabled(int id) { return menu->getControlById(id) && menu->getControlById(id)->enabled; }
};

TEST(SeaBattleScreen, ShipsStandOnTheirSidesAndTheScreenIsTheBattles) {
  ScreenGame g;
  EXPECT_EQ(g.menu->cell(13, 16)->unit, g.own1);
  EXPECT_EQ(g.menu->cell(13, 14)->unit, g.own2);
  EXPECT_EQ(g.menu->cell(17, 16)->unit, g.enemy1);
  EXPECT_EQ(g.own1->col, 13);
  EXPECT_TRUE(g.menu->cell(0, 5)->highlight & cSeaBattleMenu::kCarrierColumn);
  EXPECT_TRUE(g.menu->cell(30, 5)->highlight & cSeaBattleMenu::kCarrierColumn);
  EXPECT_FALSE(g.menu->cell(4, 5)->highlight & cSeaBattleMenu::kCarrierColumn);
  EXPECT_EQ(g.game().gameState(), GS_SEA_BATTLE_SCREEN);
  EXPECT_TRUE(seaBattleMenuScreen().isOpen(*g.battle));
  // A ship that leaves the battle leaves its cell.
  seaBattleMenuScreen().clearSeaBattleCell(17, 16);
  EXPECT_EQ(g.menu->cell(17, 16)->unit, nullptr);
  seaBattleMenuScreen().clearSeaBattleCell(40, -3);  // outside the grid: nothing
}

TEST(SeaBattleScreen, SelectingMovingAndTheMiddleColumn) {
  ScreenGame g;
  g.click(13, 16);
  ASSERT_EQ(g.menu->selectedCell, g.menu->cell(13, 16));
  EXPECT_EQ(g.menu->shooterChosen, 1);
  EXPECT_TRUE(g.enabled(cSeaBattleMenu::kRetreat));
  EXPECT_TRUE(g.menu->cell(13, 16)->highlight & cSeaBattleMenu::kSelected);
  EXPECT_TRUE(g.menu->cell(17, 16)->highlight & cSeaBattleMenu::kTarget);
  // Other ships' destinations: odd columns 5..13 of the own half (columns 7 and 11 a row lower),
  // never the middle column.
  EXPECT_TRUE(g.menu->cell(9, 16)->highlight & cSeaBattleMenu::kMoveDestination);
  EXPECT_TRUE(g.menu->cell(11, 17)->highlight & cSeaBattleMenu::kMoveDestination);
  EXPECT_FALSE(g.menu->cell(11, 16)->highlight & cSeaBattleMenu::kMoveDestination);
  EXPECT_FALSE(g.menu->cell(3, 16)->highlight & cSeaBattleMenu::kMoveDestination);
  for (int r = 0; r < cSeaBattleMenu::kGrid; ++r)
    EXPECT_FALSE(g.menu->cell(15, r)->highlight & cSeaBattleMenu::kMoveDestination);
  g.click(15, 16);  // the middle column is no destination
  EXPECT_EQ(g.own1->col, 13);
  g.click(13, 16);
  g.click(9, 16);
  EXPECT_EQ(g.menu->cell(9, 16)->unit, g.own1);
  EXPECT_EQ(g.menu->cell(13, 16)->unit, nullptr);
  EXPECT_EQ(g.own1->col, 9);
  EXPECT_TRUE(g.own1->battleFlags[SBF_WITHDRAWN]);
  EXPECT_FALSE(g.own1->battleFlags[SBF_READY_TO_FIRE]);
  // A ship that has moved is never selected again as shooter.
  g.click(9, 16);
  EXPECT_EQ(g.menu->shooterChosen, 0);
  EXPECT_FALSE(g.enabled(cSeaBattleMenu::kRetreat));
}

TEST(SeaBattleScreen, ShotAtAnEnemyFiresAndTheCloseButtonWaitsForTheEnd) {
  ScreenGame g;
  queueRandomDraws({1, 1, 1, 1, 1, 1, 1, 1});
  g.click(13, 16);
  const size_t before = g.battle->battleLog.size();
  g.click(17, 16);
  EXPECT_GT(g.battle->battleLog.size(), before);
  EXPECT_EQ(g.menu->shooterChosen, 0);
  EXPECT_FALSE(g.own1->battleFlags[SBF_READY_TO_FIRE]);
  // C does nothing while the battle goes on.
  EXPECT_FALSE(g.enabled(cSeaBattleMenu::kClose));
  g.menu->onKeyboard('C', true, false);
  EXPECT_EQ(currentMenu(), g.menu);
  // The automatic end fights one shot a frame until the battle is over.
  g.menu->onKeyboard('E', true, false);
  for (int frame = 0; frame < 500 && !g.battle->over; ++frame) g.menu->onFrameMove(frame * 0.02, 0.02f);
  clearQueuedRandomDraws();
  EXPECT_TRUE(g.battle->over);
  EXPECT_TRUE(g.enabled(cSeaBattleMenu::kClose));
  EXPECT_FALSE(g.enabled(cSeaBattleMenu::kExecuteShot));
  g.menu->onKeyboard('C', true, false);
  EXPECT_EQ(currentMenu(), nullptr);
  EXPECT_FALSE(seaBattleMenuScreen().isOpen(*g.battle));
  EXPECT_EQ(g.game().gameState(), GS_SEA_BATTLES);
  g.menu = nullptr;
}

TEST(SeaBattleScreen, AShotWithoutATargetSelectedOnTheOtherSideIsHarmless) {
  {
    ScreenGame g;
    queueRandomDraws({1, 1, 1, 1});
    g.battle->selectedDefender = nullptr;
    g.click(13, 16);
    g.click(17, 14);
    clearQueuedRandomDraws();
    EXPECT_FALSE(g.own1->battleFlags[SBF_READY_TO_FIRE]);  // the shot was fired
  }
  {
    // Without a chosen shooter a click on an enemy does nothing.
    ScreenGame g;
    const std::wstring log = g.battle->battleLog;
    g.click(17, 16);
    EXPECT_EQ(g.battle->battleLog, log);
  }
}

}  // namespace
