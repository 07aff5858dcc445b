// The human player's map actions: pixel to hex, assault plans built and executed by clicks,
// the landing-failure bands, and a scripted turn from selection to the battle's result.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <set>
#include <utility>

#include "base/helpers.h"
#include "base/random.h"
#include "base/settings.h"
#include "base/string_base.h"
#include "game/game_hooks_fallbacks.h"
#include "game/screen_commands.h"
#include "gui/hint_box.h"
#include "units/unit_hooks.h"
#include "world/assault_plan.h"
#include "world/battle_fixture.h"
#include "world/camera.h"
#include "world/combat_result.h"

using namespace vh;
using vhtest::BattleGame;

namespace {

bool mapLogHas(const std::wstring& part) { return vhtest::readLogText().find(part) != std::wstring::npos; }

// A map seen at scale 1 with the camera placed so that a screen point is its own map pixel
// in the hex grid (px = x, py = y).
struct GridView {
  explicit GridView(cMap& map) : previousScale(currentViewScale()) {
    cMap::setScreenSize(1024, 768);
    setCurrentViewScale(1.0f);
    map.camera.x = 512 + 30;
    map.camera.y = 384 + 36;
  }
  ~GridView() { setCurrentViewScale(previousScale); }
  GridView(const GridView&) = delete;
  GridView& operator=(const GridView&) = delete;
  float previousScale;
};

}  // namespace

TEST(MapActions, PixelToHexAtTheHexEdges) {
  BattleGame g(6, 6);
  GridView view(g.map());
  struct Case {
    int px, py;
    int col, row;  // -1: no hex
  };
  for (Case k : {
           Case{53, 96, 0, 0},              // inside hex (0, 0) (even columns drop half a row)
           Case{83, 108, 0, 0},             // fx = 0 above the middle: the upper-left neighbour
           Case{83, 98 + 49, 1, 1},         // fx = 0, fy = 49 exactly: the column's own hex
           Case{83, 98 + 60, 0, 1},         // fx = 0 below the middle of an odd column
           Case{166, 49 + 98 + 10, 1, 1},   // even column, upper left: same row
           Case{166, 49 + 98 + 60, 1, 2},   // even column, lower left: the row below
           Case{176, 49 + 98 + 10, 1, 1},   // (49 - 10) / 10 = 3.9: still the left neighbour
           Case{189, 49 + 98 + 10, 2, 1},   // (49 - 10) / 23 = 1.7: the hex itself
           Case{83, 10, -1, -1},            // the upper-left neighbour of row 0 lies off the map
           Case{6 * 83 + 40, 100, -1, -1},  // beyond the last column
       }) {
    int c = -1, r = -1;
    const bool found = g.map().hexAtScreen(k.px, k.py, &c, &r);
    EXPECT_EQ(found, k.col >= 0) << k.px << "," << k.py;
    if (found) {
      EXPECT_EQ(c, k.col) << k.px << "," << k.py;
      EXPECT_EQ(r, k.row) << k.px << "," << k.py;
    }
  }
}

TEST(MapActions, HoveredHexEveryStateButClicksOnlyInTheHumanTurn) {
  BattleGame g(6, 6);
  GridView view(g.map());
  g.game().temp.currentCountry = &g.country(1);
  auto* a = g.land(1, 0, 0, UT_INFANTRY_DIVISION, 1, 100);
  hintBox().control = nullptr;
  hintBox().mouseX = 53;
  hintBox().mouseY = 96;
  for (int state : {GS_COMPUTER_TURNS, GS_HUMAN_TURN}) {
    g.game().setGameStateQuiet(state);
    g.game().onMapClick(true, false, false, false, false, 0, 0, 0);
    EXPECT_EQ(g.game().temp.hoveredHex, &g.hex(0, 0));
    EXPECT_EQ(g.game().temp.selectedUnit == a, state == GS_HUMAN_TURN) << state;
    EXPECT_EQ(g.game().mapActionMode, state == GS_HUMAN_TURN ? 4 : 0) << state;
  }
}

TEST(MapActions, LandingFailureBands) {
  BattleGame g;
  struct Case {
    float friendly, enemy;
    int chance;
  };
  for (Case k : {Case{0, 0, 0},    // no ship on either side
                 Case{10, 0, 1},   // no enemy: the band above 150
                 Case{0, 10, 95},  // R = 0
                 Case{25, 100, 95}, Case{26, 100, 80}, Case{50, 100, 80}, Case{51, 100, 70},
                 Case{60, 100, 70}, Case{61, 100, 50}, Case{90, 100, 30}, Case{100, 100, 20},
                 Case{125, 100, 10}, Case{150, 100, 5}, Case{151, 100, 1}})
    EXPECT_EQ(failedDisembarkChance(g.country(1).consts, k.friendly, k.enemy), k.chance)
        << k.friendly << "/" << k.enemy;
}

TEST(MapActions, NavySupportAndReactionRollPerShip) {
  BattleGame g;
  const int node = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Sea");
  const int other = g.seaNode(SNK_SEA_ZONE, 1, 0, L"Far sea");
  auto fleet = [&](int owner, int at) {
    auto f = std::make_unique<cFleet>();
    f->ownerId = owner;
    f->seaNodeId = at;
    g.game().fleets.push_back(std::move(f));
    return g.game().fleets.back().get();
  };
  auto ship = [&](cFleet* f, int type) {
    auto s = std::make_unique<cJednostkaMorska>();
    s->setType(type);
    s->ownerId = f->ownerId;
    s->fleet = f;
    f->ships.push_back(s.get());
    g.game().ships.push_back(std::move(s));
  };
  cFleet* own = fleet(1, node);
  ship(own, UT_BATTLESHIP);
  ship(own, UT_CARGO);
  ship(fleet(2, node), UT_CRUISER);
  ship(fleet(2, other), UT_CRUISER);  // no passage from the far sea: never joins
  g.game().temp.currentCountry = &g.country(1);
  const int joinAttack =
      g.country(1).consts.getInt(kSlot_NavyParticipatingInInvasion_ProbabilityOfAttackingShipToJoin);
  vhtest::queueDice(1, 100, {1, joinAttack});  // both of the own ships join
  std::vector<cJednostkaMorska*> joined;
  int transports = -1;
  const float f = g.game().friendlyNavySupport(1, node, &joined, &transports);
  EXPECT_EQ(joined.size(), 2u);
  EXPECT_EQ(transports, 1);
  EXPECT_FLOAT_EQ(f, joined[0]->getAttackValue() + joined[1]->getAttackValue());
  vhtest::queueDice(1, 100, {100});  // the enemy cruiser stays away
  EXPECT_EQ(g.game().enemyNavyReaction(1, node, &joined), 0.0f);
  EXPECT_TRUE(joined.empty());
}

// select, move (state 8, then 7), a plan with two attackers, one removed, executed.
TEST(MapActions, ScriptedTurnFromSelectionToTheBattle) {
  BattleGame g;
  cGra& game = g.game();
  game.temp.currentCountry = &g.country(1);
  game.setGameStateQuiet(GS_HUMAN_TURN);
  auto* a = g.land(1, 2, 0, UT_INFANTRY_DIVISION, 1, 100);  // moves to (2, 1), above the defender
  auto* b = g.land(1, 3, 2, UT_INFANTRY_DIVISION, 1, 100);  // direction 1 of the defender
  auto* d = g.land(2, 2, 2, UT_INFANTRY_DIVISION, 1, 60);

  // Selecting the unit: the move order.
  game.clickHex(g.hex(2, 0), false);
  EXPECT_EQ(game.temp.selectedUnit, a);
  EXPECT_EQ(game.mapActionMode, 4);
  // Its range (one hex for one point), as the movement range marks it.
  a->reachableHexes = {{2, 1, 1, 1}};
  g.hex(2, 1).highlight |= HL_RANGE_1;
  g.map().listMarkedHex(&g.hex(2, 1));

  game.clickHex(g.hex(2, 1), false);
  EXPECT_EQ(game.getGameState(), GS_HUMAN_MOVING);
  EXPECT_EQ(game.mapActionMode, 0);
  EXPECT_EQ(g.hex(2, 0).unit, nullptr);
  EXPECT_TRUE(mapLogHas(L"Player action: Move / Unit1 from (2, 0) to (2, 1)"));
  while (game.temp.stepUnitMovement()) {
  }
  game.endMoveAnimationState();
  EXPECT_EQ(game.getGameState(), GS_HUMAN_TURN);
  EXPECT_EQ(g.hex(2, 1).unit, a);
  EXPECT_EQ(a->actionPoints, 9);

  // A plan against the enemy next to it, a second attacker added and taken out again.
  game.clickHex(g.hex(2, 1), false);
  game.clickHex(g.hex(2, 2), false);
  ASSERT_NE(game.temp.assaultPlan, nullptr);
  EXPECT_EQ(game.mapActionMode, 7);
  EXPECT_EQ(game.temp.assaultPlan->defender, d);
  EXPECT_EQ(game.temp.assaultPlan->attackers[0], a);
  game.clickHex(g.hex(3, 2), false);
  EXPECT_EQ(game.temp.assaultPlan->attackers[1], b);
  EXPECT_EQ(game.temp.assaultPlan->countAttackers(), 2);
  game.clickHex(g.hex(3, 2), false);
  EXPECT_EQ(game.temp.assaultPlan->countAttackers(), 1);
  EXPECT_EQ(game.mapActionMode, 7);
  EXPECT_TRUE(mapLogHas(L"Player action: Unit added to assault plan"));
  EXPECT_TRUE(mapLogHas(L"Player action: Unit removed from assault"));

  // Execution: 10 against 6 is column 1; attacker's die 4 (30 %), defender's die 5 (0.4), no
  // computer bonus, retreat roll 50 against a chance of trunc(0.5 x (100 - 42) x 0.7) = 20.
  BattleGame::dice(4, 5, {{100, 50}});
  game.clickHex(g.hex(2, 2), false);
  EXPECT_EQ(game.temp.assaultPlan, nullptr);
  EXPECT_EQ(game.mapActionMode, 0);
  const sCombatResult& r = game.lastCombatResult;
  EXPECT_EQ(lastLandBattle().column, 1);
  EXPECT_FALSE(lastLandBattle().weakerThanOneToOne);
  EXPECT_EQ(d->strengthValue, 42);  // trunc(60 x 30 / 100) = 18 points off
  EXPECT_EQ(a->strengthValue, 93);  // 0.4 x 1.8 = 0.72 of a maximum of 10: 7 %
  EXPECT_EQ(b->strengthValue, 100);
  EXPECT_EQ(a->actionPoints, 7);
  EXPECT_NEAR(r.defenderLosses, 1.8f, 1e-5);
  EXPECT_NEAR(r.attackerLosses, 0.72f, 1e-5);
  EXPECT_FALSE(r.defenderRetreated || r.defenderDestroyed || r.defenderSurrendered ||
               r.attackerUnitDestroyed);
  EXPECT_FALSE(a->attacked);  // one attacker: no flags
  EXPECT_FALSE(d->wasAttacked);
  EXPECT_EQ(r.attackerLossText, L"Strength lost: 0.72\n");
  EXPECT_EQ(r.defenderLossText, L"Strength lost: 1.80\n");
  EXPECT_EQ(r.attackerInfoText,
            L"Armour 100%, directions 100%, weather 100%, fortifications 100%, river 100%\n"
            L"\nColumn: 1\n"
            L"Effective strength: 10.00\n");
  EXPECT_EQ(r.defenderInfoText,
            L"Terrain 100%, city 100%, weather 100%, entrenchment 100%, nearby units +0.00\n"
            L"Effective strength: 6.00\n");
  ASSERT_EQ(game.reports->size(), 2u);
  EXPECT_TRUE(mapLogHas(L"Player action: Executing assault "));
  EXPECT_TRUE(mapLogHas(L"Retreat check failed. Defender stands fast."));
}

// Escape or the pause button in every state that can be paused, then Resume.
TEST(MapActions, PauseAndResumeKeepWhatTheyInterrupted) {
  struct Menus : cNoGameMenus {
    int pauseMenus = 0;
    void openPauseMenu() override { ++pauseMenus; }
  } menus;
  tScopedService<iGameMenus> scoped(gameMenusSlot(), menus);
  int& pauseMenus = menus.pauseMenus;
  BattleGame g;
  cGra& game = g.game();
  game.temp.currentCountry = &g.country(1);
  game.setGameStateQuiet(GS_HUMAN_TURN);
  auto* a = g.land(1, 2, 0, UT_INFANTRY_DIVISION, 1, 100);

  // A move on its way: the unit has left its start hex when the pause comes.
  game.clickHex(g.hex(2, 0), false);
  a->reachableHexes = {{2, 1, 1, 1}};
  g.hex(2, 1).highlight |= HL_RANGE_1;
  g.map().listMarkedHex(&g.hex(2, 1));
  game.clickHex(g.hex(2, 1), false);
  ASSERT_EQ(game.getGameState(), GS_HUMAN_MOVING);
  ASSERT_EQ(g.hex(2, 0).unit, nullptr);
  game.pause();
  EXPECT_EQ(game.getGameState(), GS_PAUSED);
  EXPECT_EQ(g.hex(2, 1).unit, a) << "the move is finished before anything can be saved or abandoned";
  EXPECT_EQ(game.temp.movingUnit, nullptr);
  game.resume();
  EXPECT_EQ(game.getGameState(), GS_HUMAN_TURN);
  EXPECT_EQ(g.hex(2, 1).unit, a);

  // The human turn and the camera's flight come back as they were; a second pause (the menu's
  // own) keeps the first one's state.
  for (int state : {GS_HUMAN_TURN, GS_CAMERA_FLYING}) {
    game.setGameStateQuiet(state);
    game.pause();
    game.pause();
    EXPECT_EQ(game.getGameState(), GS_PAUSED);
    game.resume();
    EXPECT_EQ(game.getGameState(), state);
  }
  // The pause button during the computer's turns does nothing.
  game.setGameStateQuiet(GS_COMPUTER_TURNS);
  game.onGuiEvent(0, 342, nullptr);
  EXPECT_EQ(game.getGameState(), GS_COMPUTER_TURNS);
  EXPECT_EQ(pauseMenus, 0);

  // Once play is finished Resume does not return: the pause menu opens again.
  for (bool handedOver : {false, true}) {
    game.gameOver = handedOver ? 0 : 1;
    game.pbemTurnHandedOver = handedOver;
    game.playByEmail = handedOver;
    game.setGameStateQuiet(handedOver ? GS_BETWEEN_TURNS : GS_HUMAN_TURN);
    game.pause();
    pauseMenus = 0;
    game.resume();
    EXPECT_EQ(game.getGameState(), GS_PAUSED);
    EXPECT_EQ(pauseMenus, 1);
    game.endHumanTurn();
    EXPECT_EQ(game.getGameState(), GS_PAUSED) << "no end of turn either";
  }
}

TEST(MapActions, LastAttackerRemovedCancelsAndAClickElsewhereToo) {
  for (bool removeLast : {true, false}) {
    BattleGame g;
    cGra& game = g.game();
    game.temp.currentCountry = &g.country(1);
    game.setGameStateQuiet(GS_HUMAN_TURN);
    auto* a = g.land(1, 2, 1, UT_INFANTRY_DIVISION, 1, 100);
    g.land(2, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
    game.clickHex(g.hex(2, 1), false);
    game.clickHex(g.hex(2, 2), false);
    ASSERT_NE(game.temp.assaultPlan, nullptr);
    game.clickHex(removeLast ? g.hex(2, 1) : g.hex(5, 5), false);
    EXPECT_EQ(game.temp.assaultPlan, nullptr);
    EXPECT_EQ(game.mapActionMode, 0);
    EXPECT_TRUE(mapLogHas(removeLast ? L"Last unit removed from assault plan / assault plan canceled"
                                     : L"Player action: assault plan canceled"));
    EXPECT_EQ(a->actionPoints, 10);
  }
}

TEST(MapActions, AssaultPlanRefusesAUnitThatCannotAttackAndKeepsThePlan) {
  struct Case {
    int actionPoints;
    bool attacked;
    const char* hintKey;
    int col = 3, row = 2;  // next to the target at (2, 2)
  };
  for (Case k :
       {Case{0, false, "assault_refused_no_action_points"}, Case{5, true, "assault_refused_unit_attacked"},
        Case{10, false, "assault_refused_not_next_to_target", 5, 5}}) {
    BattleGame g;
    cGra& game = g.game();
    game.temp.currentCountry = &g.country(1);
    game.setGameStateQuiet(GS_HUMAN_TURN);
    auto* a = g.land(1, 2, 1, UT_INFANTRY_DIVISION, 1, 100);
    auto* tired = g.land(1, k.col, k.row, UT_INFANTRY_DIVISION, 1, 100);
    tired->setActionPoints(k.actionPoints);
    tired->attacked = k.attacked;
    auto* d = g.land(2, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
    game.clickHex(g.hex(2, 1), false);
    game.clickHex(g.hex(2, 2), false);
    ASSERT_NE(game.temp.assaultPlan, nullptr);
    game.clickHex(g.hex(k.col, k.row), false);
    ASSERT_NE(game.temp.assaultPlan, nullptr) << k.hintKey;
    EXPECT_EQ(game.temp.assaultPlan->defender, d);
    EXPECT_EQ(game.temp.assaultPlan->attackers[0], a);
    EXPECT_FALSE(game.temp.assaultPlan->hasAttacker(tired));
    EXPECT_EQ(game.mapActionMode, 7);
    EXPECT_FALSE(mapLogHas(L"Player action: assault plan canceled"));
    EXPECT_TRUE(mapLogHas(L"cannot join the assault"));
    EXPECT_EQ(hintBox().text, std::wstring(stringBase().getText(k.hintKey)));
  }
}

TEST(MapActions, NewPlanRules) {
  struct Case {
    bool ownAttacked;    // the own unit has attacked this impulse
    bool enemyAttacked;  // the enemy was attacked by several units this impulse
    bool selectEnemy;    // the enemy is selected first, the own unit clicked
    bool planExpected;
  };
  for (Case k : {Case{true, false, false, true},  // an own attacker is not tested for its flag
                 Case{false, true, false, true}, Case{false, false, true, true},  // from the enemy's side
                 Case{false, true, true, false},                                  // an enemy already attacked
                 Case{true, false, true, false}}) {
    BattleGame g;
    cGra& game = g.game();
    game.temp.currentCountry = &g.country(1);
    game.setGameStateQuiet(GS_HUMAN_TURN);
    auto* a = g.land(1, 2, 1, UT_INFANTRY_DIVISION, 1, 100);
    auto* d = g.land(2, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
    a->attacked = k.ownAttacked;
    d->wasAttacked = k.enemyAttacked;
    game.clickHex(k.selectEnemy ? g.hex(2, 2) : g.hex(2, 1), false);
    game.clickHex(k.selectEnemy ? g.hex(2, 1) : g.hex(2, 2), false);
    EXPECT_EQ(game.temp.assaultPlan != nullptr, k.planExpected)
        << k.ownAttacked << k.enemyAttacked << k.selectEnemy;
    if (game.temp.assaultPlan) {
      EXPECT_EQ(game.temp.assaultPlan->defender, d);
      EXPECT_EQ(game.temp.assaultPlan->attackers[0], a);
    }
  }
}

TEST(MapActions, OrdersWithoutTheirOperationOnlyLog) {
  // A land unit has nothing to strike, fight, bomb or reconnoitre with (6, the airborne
  // assault, has its own test below).
  for (int mode : {8, 9, 10, 11, 12, 17}) {
    BattleGame g;
    cGra& game = g.game();
    game.temp.currentCountry = &g.country(1);
    game.setGameStateQuiet(GS_HUMAN_TURN);
    auto* a = g.land(1, 1, 1, UT_INFANTRY_DIVISION, 1, 100);
    game.clickHex(g.hex(1, 1), false);
    game.mapActionMode = mode;
    g.hex(4, 4).highlight |= HL_RANGE_1;
    g.map().listMarkedHex(&g.hex(4, 4));
    game.clickHex(g.hex(4, 4), false);
    EXPECT_EQ(game.mapActionMode, 0) << mode;
    EXPECT_EQ(a->col, 1) << mode;
    EXPECT_EQ(a->actionPoints, 10) << mode;
    EXPECT_EQ(game.getGameState(), GS_HUMAN_TURN) << mode;
  }
}

namespace {

// The report and combat-result dialogs of the air orders, caught instead of shown.
std::wstring gCaughtReport;
int gCaughtResults = 0;

class CaughtScreenHooks {
 public:
  CaughtScreenHooks() {
    gCaughtReport.clear();
    gCaughtResults = 0;
  }
  CaughtScreenHooks(const CaughtScreenHooks&) = delete;
  CaughtScreenHooks& operator=(const CaughtScreenHooks&) = delete;

 private:
  struct Messages : cLoggedGameMessages {
    void showReportDialog(std::wstring_view text, std::wstring_view) override { gCaughtReport = text; }
  } messages_;
  struct Results : iCombatResultView {
    void showCombatResult(const sCombatResult&, float, bool) override { ++gCaughtResults; }
  } results_;
  tScopedService<iGameMessages> scopedMessages_{gameMessagesSlot(), messages_};
  tScopedService<iCombatResultView> scopedResults_{combatResultViewSlot(), results_};
};

}  // namespace

TEST(MapActions, AirborneAssaultLandsOnTheMarkedHex) {
  CaughtScreenHooks caught;
  BattleGame g;
  cGra& game = g.game();
  game.temp.currentCountry = &g.country(1);
  game.setGameStateQuiet(GS_HUMAN_TURN);
  auto* para = g.land(1, 1, 1, UT_AIRBORNE_DIVISION, 1, 100);
  game.clickHex(g.hex(1, 1), false);
  game.mapActionMode = 6;
  g.hex(4, 4).highlight |= HL_RANGE_1;
  g.map().listMarkedHex(&g.hex(4, 4));
  game.clickHex(g.hex(4, 4), false);
  EXPECT_EQ(game.mapActionMode, 0);
  EXPECT_EQ(g.hex(4, 4).unit, para);
  EXPECT_EQ(para->actionPoints, 9);
  EXPECT_FALSE(gCaughtReport.empty());
}

TEST(MapActions, AirFightFromTheMap) {
  CaughtScreenHooks caught;
  BattleGame g;
  cGra& game = g.game();
  game.temp.currentCountry = &g.country(1);
  game.setGameStateQuiet(GS_HUMAN_TURN);
  auto* fighter = g.unit<cJednostkaLotnicza>(1, 1, 1);
  fighter->setType(UT_FIGHTER);
  fighter->strengthValue = 8;
  fighter->actionPoints = 1;
  auto* enemy = g.unit<cJednostkaLotnicza>(2, 3, 1);
  enemy->setType(UT_FIGHTER);
  enemy->strengthValue = 8;
  game.clickHex(g.hex(1, 1), false);
  game.mapActionMode = 9;
  g.hex(3, 1).highlight |= HL_RANGE_1;
  g.map().listMarkedHex(&g.hex(3, 1));
  BattleGame::dice(1, 1);
  game.clickHex(g.hex(3, 1), false);
  vh::clearQueuedRandomDraws();
  EXPECT_EQ(game.lastCombatResult.kind, CK_AIR_FIGHT);
  EXPECT_EQ(game.lastCombatResult.attackerCountryId, 1);
  EXPECT_EQ(fighter->actionPoints, 0);
  EXPECT_EQ(game.mapActionMode, 0) << "no action points left for another fight";
}

// Each way the map waits for a pick marks exactly the hexes its next click acts on, and the
// first click on a marked hex carries the order out.
TEST(MapActions, EveryPickingModeMarksWhatItsClickTakes) {
  using Hexes = std::set<std::pair<int, int>>;
  struct Case {
    const char* name;
    // Puts the map into the picking mode as the player does; returns the hexes a click takes.
    std::function<Hexes(BattleGame&)> enter;
    std::pair<int, int> click;
    const wchar_t* logged;
  };
  const Case cases[] = {
      {"rebase of an air unit chosen in the units dialog",
       [](BattleGame& g) {
         auto* air = g.unit<cJednostkaLotnicza>(1, 1, 1);
         air->setType(UT_FIGHTER);
         air->actionPoints = air->startingActionPoints = 1;
         air->supply = g.country(1).consts.getInt(kSlot_SupplyLevels_MaximumSupply);
         g.land(1, 2, 1, UT_INFANTRY_DIVISION, 1, 100);
         g.control(4, 4, 2);
         g.game().temp.selectHex(1, 1);
         air->computeMovementRange(false);
         g.game().mapActionMode = 12;
         Hexes free;
         for (int c = 0; c < 6; ++c)
           for (int r = 0; r < 6; ++r)
             if (!g.hex(c, r).unit && g.hex(c, r).controllerId == 1 &&
                 hexDistance(1, 1, c, r) <= air->getRebaseRange())
               free.insert({c, r});
         return free;
       },
       {3, 3},
       L"Player action: Rebase / Unit1 from (1, 1) to (3, 3)"},
      {"move of a land unit reached with Tab",
       [](BattleGame& g) {
         g.land(1, 5, 5, UT_INFANTRY_DIVISION, 1, 100);  // Tab starts from the first unit
         auto* a = g.land(1, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
         g.game().selectNextUnit(false);
         Hexes reach;
         for (const sReachableHex& h : a->reachableHexes)
           if (!g.hex(h.column, h.row).unit) reach.insert({h.column, h.row});  // occupied: passed through
         return reach;
       },
       {2, 3},
       L"Player action: Move / Unit2 from (2, 2) to (2, 3)"},
      {"an open assault plan",
       [](BattleGame& g) {
         g.land(1, 2, 1, UT_INFANTRY_DIVISION, 1, 100);
         g.land(2, 2, 2, UT_INFANTRY_DIVISION, 1, 60);
         g.land(1, 3, 2, UT_INFANTRY_DIVISION, 1, 100);  // may join
         g.land(1, 1, 2, UT_INFANTRY_DIVISION, 1, 100)->setActionPoints(0);
         g.land(1, 4, 4, UT_INFANTRY_DIVISION, 1, 100);  // not next to the defender
         g.game().clickHex(g.hex(2, 1), false);
         g.game().clickHex(g.hex(2, 2), false);
         return Hexes{{2, 1}, {2, 2}, {3, 2}};
       },
       {3, 2},
       L"Player action: Unit added to assault plan"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    BattleGame g;
    cGra& game = g.game();
    game.temp.currentCountry = &g.country(1);
    game.setGameStateQuiet(GS_HUMAN_TURN);
    const Hexes expected = k.enter(g);
    ASSERT_TRUE(expected.count(k.click));
    Hexes marked;
    for (int c = 0; c < 6; ++c)
      for (int r = 0; r < 6; ++r)
        if (g.hex(c, r).highlight & 0x1FFFCu) marked.insert({c, r});
    Hexes unexpected, missing;
    std::set_difference(marked.begin(), marked.end(), expected.begin(), expected.end(),
                        std::inserter(unexpected, unexpected.end()));
    std::set_difference(expected.begin(), expected.end(), marked.begin(), marked.end(),
                        std::inserter(missing, missing.end()));
    EXPECT_TRUE(unexpected.empty()) << "marked but not taken, first at " << unexpected.begin()->first << ","
                                    << unexpected.begin()->second;
    EXPECT_TRUE(missing.empty()) << "taken but not marked, first at " << missing.begin()->first << ","
                                 << missing.begin()->second;
    game.clickHex(g.hex(k.click.first, k.click.second), false);
    EXPECT_TRUE(mapLogHas(k.logged));
  }
}
