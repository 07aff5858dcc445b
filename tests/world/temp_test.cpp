// The current-player object: move paths with their costs, the move animation with its control
// rules, the undo of a move, the assault plan holder and the selection.
#include "world/temp.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/string_base.h"
#include "countries/country.h"
#include "dialogs/panel.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "test_util.h"
#include "units/unit.h"
#include "world/assault_plan.h"
#include "world/hex.h"
#include "world/map.h"

using namespace vh;

namespace {

// Drives the current-player object through moves, undo, assault plans and selection on an 8 by 8
// map of plains held by Germania. The fixture writes the tank's reachable hexes by hand, so no
// range search takes part. A test builds a path with buildMovementPath, runs it by calling
// stepUnitMovement until it returns false, then looks at the unit, the hexes, the log and the
// panels. Path, moving unit, undo record, plan and selection all live in the same object, so an
// undo needs a finished move before it.
constexpr int kGermania = 1, kItalia = 2, kPolonia = 3;

class TempTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vhtest::resetLog(dir);
    game = std::make_unique<cGra>();
    // The code under test finds the game through a global pointer, which TearDown clears while the
    // game still exists.
    setGame(game.get());
    // Ids follow the order of these calls, so it must match the constants kGermania, kItalia and
    // kPolonia.
    addCountry(L"Germania", 5, 80);
    addCountry(L"Italia", 2, 40);
    addCountry(L"Polonia", 1, 50);
    game->relations.reset(3);
    for (int axis : {kGermania, kItalia}) {
      game->relations.setWar(axis, kPolonia, true);
      game->relations.setWar(kPolonia, axis, true);
    }
    // The margin of political strength that WhoTakesTheEnteredHex relies on.
    game->consts.setInt(
        kSlot_DiplomaticStrength_AdvantageNeededToTakeOwnershipWhenAtackingFromAlliedTerritory, 30);
    game->map = std::make_unique<cMap>(8, 8);
    for (int r = 0; r < 8; ++r)
      for (int c = 0; c < 8; ++c) {
        sHex* h = hex(c, r);
        h->terrain = HT_PLAIN;
        // With all ground Germania's, a move changes no controller unless a test first gives a hex
        // to another country.
        h->controllerId = h->ownerId = kGermania;
      }
    tank.ownerId = kGermania;
    tank.type = UT_ARMOURED_DIVISION;
    place(tank, 2, 2);
    tank.actionPoints = tank.startingActionPoints = 6;
    // A straight walk south: (2,3) costs 2, (2,4) 3, (2,5) 5; each is reached from its north.
    tank.reachableHexes = {{2, 3, DIR_NORTH, 2},
                           {2, 4, DIR_NORTH, 3},
                           {2, 5, DIR_NORTH, 5},
                           // a bend: (3,2) from (2,2) to its south-west, (4,2) from (3,2) to its north-west
                           {3, 2, DIR_SOUTH_WEST, 1},
                           {4, 2, DIR_NORTH_WEST, 2}};
    // The panels are fixture members reached through globals; TearDown clears the pointers before
    // the panels go.
    gUnitPanel = &unitPanel;
    gInfoPanel = &infoPanel;
  }
  void TearDown() override {
    clearPanelPointers();
    setGame(nullptr);
  }
  // The id is the position in the list plus 1, so 0 stays free to mean no country.
  void addCountry(const wchar_t* name, int alliance, int strength) {
    auto c = std::make_unique<cCountry>();
    c->id = static_cast<int>(game->countries.size()) + 1;
    c->name = name;
    c->alliance = alliance;
    c->politicalStrength = strength;
    game->countries.push_back(std::move(c));
  }
  sHex* hex(int c, int r) { return game->map->getHex(c, r); }
  // Links unit and hex both ways, but does not clear the hex the unit stood on before.
  void place(cUnit& u, int c, int r) {
    u.col = c;
    u.row = r;
    hex(c, r)->unit = &u;
  }
  std::vector<std::tuple<int, int, int>> steps() {
    std::vector<std::tuple<int, int, int>> out;
    for (const sPathStep& s : game->temp.path) out.emplace_back(s.column, s.row, s.cost);
    return out;
  }
  // Runs the animation to its end; the number of calls that returned true.
  int animate() {
    // The call that finishes the move returns false, so the count is one less than the number of
    // hexes: 2 for a path of three.
    int n = 0;
    while (game->temp.stepUnitMovement()) ++n;
    return n;
  }
  std::wstring text(const char* key) { return stringBase().getText(key); }

  vhtest::TempDir dir;
  std::unique_ptr<cGra> game;
  cJednostkaLadowa tank;
  cUnitPanel unitPanel;
  cInfoPanel infoPanel;
};

// Step costs are the differences of the totals: (2,5) at 5, (2,4) at 3 and (2,3) at 2 give 2, 1
// and 2 in the order of the walk.
TEST_F(TempTest, PathsAndTheirCosts) {
  using Steps = std::vector<std::tuple<int, int, int>>;
  struct Case {
    int column, row;
    Steps steps;
  };
  const Case cases[] = {
      {2, 5, {{2, 3, 2}, {2, 4, 1}, {2, 5, 2}}},  // three hexes: the costs add up to 5
      {4, 2, {{3, 2, 1}, {4, 2, 1}}},             // the bend through an odd column
      {2, 3, {{2, 3, 2}}},                        // adjacent and in range: its cost
      {1, 2, {{1, 2, 6}}},                        // adjacent, not in range: all action points
  };
  for (const Case& c : cases) {
    // Building a path does not move the tank, and it replaces the path before it, so all rows
    // start from (2,2).
    game->temp.buildMovementPath(&tank, c.column, c.row);
    EXPECT_EQ(steps(), c.steps) << c.column << "," << c.row;
    EXPECT_EQ(game->temp.movingUnit, &tank);
    EXPECT_EQ(game->temp.conqueringCountry, kGermania);
  }
}

// The path is found by walking back from the target, so the log runs the other way round from the
// finished path.
TEST_F(TempTest, ThreeHexPathLogsTargetFirst) {
  game->temp.buildMovementPath(&tank, 2, 5);
  std::wstring log = vhtest::readLogText();
  size_t a = log.find(L"Adding hex (2,5) to path (cost 2)");
  size_t b = log.find(L"Adding hex (2,4) to path (cost 1)");
  size_t c = log.find(L"Adding hex (2,3) to path (cost 2)");
  ASSERT_NE(a, std::wstring::npos);
  ASSERT_NE(b, std::wstring::npos);
  ASSERT_NE(c, std::wstring::npos);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
}

// The walk back follows directions that may lead nowhere. In row 2, (2,5) points south to (2,6),
// which points north to (2,5) again, so without a stop it would never end. A broken path is
// dropped whole and no unit is left moving.
TEST_F(TempTest, BrokenWalkBackIsDroppedWithALogLine) {
  struct Case {
    std::vector<sReachableHex> range;
    int column, row;
  };
  const Case cases[] = {
      {{{2, 5, DIR_NORTH, 5}}, 2, 5},                        // the predecessor (2,4) is not reachable
      {{{2, 5, DIR_SOUTH, 5}, {2, 6, DIR_NORTH, 4}}, 2, 5},  // a loop between two cells
      {{{2, 5, 9, 5}}, 2, 5},                                // no such direction
      {{{40, 40, DIR_NORTH, 1}}, 40, 40},                    // far outside the grid: never written
  };
  for (const Case& c : cases) {
    vhtest::resetLog(dir);
    tank.reachableHexes = c.range;
    game->temp.buildMovementPath(&tank, c.column, c.row);
    EXPECT_TRUE(game->temp.path.empty());
    EXPECT_EQ(game->temp.movingUnit, nullptr);
    // With no path there is nothing to step, and the call must say so instead of touching a
    // missing unit.
    EXPECT_FALSE(game->temp.stepUnitMovement());
    EXPECT_NE(vhtest::readLogText().find(L"broken"), std::wstring::npos);
  }
}

TEST_F(TempTest, AdjacentMoveFlagWithoutStartingActionPoints) {
  // The order matters: the first round leaves the flag at 1, so the second also proves that
  // building a path sets it back to 0.
  for (int start : {0, 6}) {
    tank.startingActionPoints = start;
    game->temp.buildMovementPath(&tank, 2, 3);
    EXPECT_EQ(tank.specialMoveUsed, start == 0 ? 1 : 0);
  }
}

TEST_F(TempTest, AnimationSpendsCostsAndPlacesTheUnit) {
  hex(2, 2)->unit = nullptr;  // the game lifts the unit off its hex when the move starts
  game->temp.buildMovementPath(&tank, 2, 5);
  EXPECT_EQ(animate(), 2);
  EXPECT_EQ(tank.col, 2);
  EXPECT_EQ(tank.row, 5);
  // 6 action points less 2 + 1 + 2 leaves 1.
  EXPECT_EQ(tank.actionPoints, 1);
  EXPECT_EQ(hex(2, 5)->unit, &tank);
  EXPECT_EQ(game->temp.movingUnit, nullptr);
  EXPECT_EQ(game->temp.conqueringCountry, 0);
  // The end of the move stays in these globals after the moving unit has been cleared.
  EXPECT_EQ(gMoveEndColumn, 2);
  EXPECT_EQ(gMoveEndRow, 5);
}

// The path was built through the enemy's hex, as the range is written by hand, so the check has to
// come during the walk. The tank is set down on the last free hex, (2,3), and the rest of the path
// is dropped.
TEST_F(TempTest, EnemyOnTheWayEndsTheMove) {
  cJednostkaLadowa enemy;
  enemy.ownerId = kPolonia;
  place(enemy, 2, 4);
  hex(2, 2)->unit = nullptr;
  game->temp.buildMovementPath(&tank, 2, 5);
  EXPECT_TRUE(game->temp.stepUnitMovement());   // into (2,3)
  EXPECT_FALSE(game->temp.stepUnitMovement());  // (2,4) holds an enemy: stop
  EXPECT_EQ(tank.row, 3);
  EXPECT_EQ(hex(2, 3)->unit, &tank);
  EXPECT_EQ(hex(2, 4)->unit, &enemy);
  EXPECT_TRUE(game->temp.path.empty());
}

// An ally's strength is weighed against the mover's with the margin of 30. In row 2 Italia has 40
// against 80, so Germania takes the hex; in row 3 it has 95 against 60, a lead of 35, and takes it
// itself.
TEST_F(TempTest, WhoTakesTheEnteredHex) {
  struct Case {
    const char* what;
    int mover;
    int moverStrength;
    int leftController;  // controller of the hex the unit leaves
    int leftStrength;
    int enteredController, enteredOwner;
    int expected;
  };
  const Case cases[] = {
      {"an ally's hex stays with the ally", kGermania, 80, kGermania, 80, kItalia, kItalia, kItalia},
      {"from a stronger ally's ground the ally takes it", kItalia, 40, kGermania, 80, kPolonia, kPolonia,
       kGermania},
      {"unless the mover is stronger by the margin", kItalia, 95, kGermania, 60, kPolonia, kPolonia, kItalia},
      {"own ground: the mover takes it", kGermania, 80, kGermania, 80, kPolonia, kPolonia, kGermania},
      {"allied territory goes back to its owner", kGermania, 80, kGermania, 80, kPolonia, kItalia, kItalia},
  };
  for (const Case& c : cases) {
    game->country(c.mover)->politicalStrength = c.moverStrength;
    // On its own ground the mover is also the controller, and its strength has just been set.
    if (c.leftController != c.mover) game->country(c.leftController)->politicalStrength = c.leftStrength;
    tank.ownerId = c.mover;
    hex(2, 2)->controllerId = static_cast<uint8_t>(c.leftController);
    hex(2, 3)->controllerId = static_cast<uint8_t>(c.enteredController);
    hex(2, 3)->ownerId = static_cast<uint8_t>(c.enteredOwner);
    // The row before left the tank on (2,3), so it is put back with full action points.
    tank.col = 2;
    tank.row = 2;
    tank.actionPoints = 6;
    game->temp.buildMovementPath(&tank, 2, 3);
    animate();
    EXPECT_EQ(hex(2, 3)->controllerId, c.expected) << c.what;
    // Rows set strengths for some countries and not others, so the usual values are restored for
    // the next one.
    game->country(kGermania)->politicalStrength = 80;
    game->country(kItalia)->politicalStrength = 40;
  }
}

TEST_F(TempTest, UndoCases) {
  cJednostkaLadowa other;
  other.ownerId = kGermania;
  place(other, 6, 6);

  // Nothing moved yet.
  game->temp.moveUndo.undo(&tank);
  EXPECT_NE(vhtest::readLogText().find(text("undo_impossible._no_unit_has_moved_yet!")), std::wstring::npos);

  // A move into Polonian ground: the entered hex changes hands.
  hex(2, 3)->controllerId = kPolonia;
  hex(2, 3)->rail = 1;
  hex(2, 3)->railRestore = 3;
  hex(2, 2)->unit = nullptr;
  game->temp.buildMovementPath(&tank, 2, 3);
  animate();
  ASSERT_EQ(hex(2, 3)->controllerId, kGermania);
  // Changed after the move, so the undo can't simply leave the railway as it finds it: it must use
  // the values recorded on entry.
  hex(2, 3)->rail = 0;  // the railway was cut meanwhile: the undo puts it back
  hex(2, 3)->railRestore = 0;
  ASSERT_FALSE(game->temp.moveUndo.changedHexes.empty());

  // Another unit may not undo it.
  vhtest::resetLog(dir);
  // The log was emptied first, so the message found can come from this attempt alone.
  game->temp.moveUndo.undo(&other);
  EXPECT_NE(vhtest::readLogText().find(text("undo_impossible._only_last_unit_moved_may_undo_its_movement.")),
            std::wstring::npos);
  EXPECT_EQ(tank.row, 3);

  // The moved unit undoes it.
  tank.specialMoveUsed = 1;
  // Counting from 0 leaves out the refreshes made by the move itself.
  unitPanel.refreshes = 0;
  game->temp.moveUndo.undo(&tank);
  EXPECT_EQ(tank.col, 2);
  EXPECT_EQ(tank.row, 2);
  // The 2 points spent on the step come back, and the flag set just before the undo is cleared.
  EXPECT_EQ(tank.actionPoints, 6);
  EXPECT_EQ(tank.specialMoveUsed, 0);
  EXPECT_EQ(hex(2, 2)->unit, &tank);
  EXPECT_EQ(hex(2, 3)->unit, nullptr);
  EXPECT_EQ(hex(2, 3)->controllerId, kPolonia);
  EXPECT_NE(hex(2, 3)->rail, 0);
  EXPECT_EQ(hex(2, 3)->railRestore, 3);
  EXPECT_EQ(game->temp.selectedHex, hex(2, 2));
  EXPECT_EQ(game->temp.mapMode, 4);
  // With the unit cleared from the record, the second undo below is refused as if nothing had
  // moved.
  EXPECT_EQ(game->temp.moveUndo.unit, nullptr);
  EXPECT_GE(unitPanel.refreshes, 1);

  // A second undo finds nothing.
  vhtest::resetLog(dir);
  game->temp.moveUndo.undo(&tank);
  EXPECT_NE(vhtest::readLogText().find(text("undo_impossible._no_unit_has_moved_yet!")), std::wstring::npos);
  EXPECT_EQ(tank.row, 2);
}

// A plane is undone like a tank, but the map mode ends at 12 instead of 4. After clear() the
// record is gone, so the second undo leaves the plane on (5,6).
TEST_F(TempTest, UndoOfAnAirUnitAndAfterClear) {
  cJednostkaLotnicza plane;
  plane.ownerId = kGermania;
  place(plane, 5, 5);
  plane.actionPoints = 4;
  plane.reachableHexes = {{5, 6, DIR_NORTH, 1}};
  hex(5, 5)->unit = nullptr;
  game->temp.buildMovementPath(&plane, 5, 6);
  animate();
  game->temp.moveUndo.undo(&plane);
  EXPECT_EQ(plane.row, 5);
  EXPECT_EQ(plane.actionPoints, 4);
  EXPECT_EQ(game->temp.mapMode, 12);

  // The undo brought the plane back to (5,5) with its points, so the same path can be flown again.
  game->temp.buildMovementPath(&plane, 5, 6);
  animate();
  game->temp.moveUndo.clear();  // a battle makes the undo impossible
  game->temp.moveUndo.undo(&plane);
  EXPECT_EQ(plane.row, 6);
}

TEST_F(TempTest, AssaultPlanHolder) {
  cJednostkaLadowa defender, a1, a2;
  // The gap between the two attackers checks that empty slots are skipped: the plan counts the
  // defender, a1 and a2, which makes 3.
  cUnit* attackers[6] = {&a1, nullptr, &a2, nullptr, nullptr, nullptr};
  struct Case {
    bool defended, attacked;
    bool onlyDefender;
    bool kept;
  };
  // A plan goes stale once its defender was attacked or one of its attackers has attacked. Row 4
  // shows the exception: a plan holding just the defender is kept although he was attacked.
  for (Case c : {Case{false, false, false, true}, Case{true, false, false, false},
                 Case{false, true, false, false}, Case{true, false, true, true}}) {
    defender.wasAttacked = c.defended;
    // The flag is on the second attacker, so a check that stopped at the first, or at the empty
    // slot, would miss it.
    a2.attacked = c.attacked;
    cUnit* none[6] = {};
    game->temp.createAssaultPlan(&defender, 4, 4, c.onlyDefender ? none : attackers);
    ASSERT_NE(game->temp.assaultPlan, nullptr);
    EXPECT_EQ(game->temp.assaultPlan->participantCount(), c.onlyDefender ? 1 : 3);
    game->temp.dropStaleAssaultPlan();
    EXPECT_EQ(game->temp.assaultPlan != nullptr, c.kept) << c.defended << c.attacked << c.onlyDefender;
  }
  // The last row keeps its plan, so there is one here to delete.
  game->temp.deleteAssaultPlan();
  EXPECT_EQ(game->temp.assaultPlan, nullptr);
}

TEST_F(TempTest, SelectionAndStatusLine) {
  game->temp.selectHex(3, 4);
  EXPECT_EQ(game->temp.selectedHex, hex(3, 4));
  EXPECT_NE(infoPanel.status.find(L"3|4"), std::wstring::npos) << vh::toUtf8(infoPanel.status);
  // The status must stay a single line.
  EXPECT_EQ(infoPanel.status.find(L'\n'), std::wstring::npos);
  EXPECT_TRUE(hex(3, 4)->highlight & HL_SELECTED);

  game->temp.selectHex(2, 2);
  // Selecting a hex also selects the unit on it, and the highlight leaves the hex chosen before.
  EXPECT_EQ(game->temp.selectedUnit, &tank);
  EXPECT_FALSE(hex(3, 4)->highlight & HL_SELECTED);

  game->temp.selectHex(-5, 99);  // off the map: the first hex
  EXPECT_EQ(game->temp.selectedHex, hex(0, 0));
  // The tank was selected until now; an empty hex must clear it, not keep the old unit.
  EXPECT_EQ(game->temp.selectedUnit, nullptr);

  game->temp.resetSelection();
  EXPECT_EQ(game->temp.selectedHex, nullptr);
  EXPECT_FALSE(hex(0, 0)->highlight & HL_SELECTED);

  // A line break becomes a space, so both words survive on one line.
  game->temp.setStatusText(L"two\nlines");
  EXPECT_EQ(infoPanel.status, L"two lines");
}

}  // namespace
