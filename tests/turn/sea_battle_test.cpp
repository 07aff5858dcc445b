// Sea battles: the number of turns, the opening stages of transports and of submarines, the
// retreat and its lock, the losses of ships that share a name, the fixed-seed report and the
// search by bloc, by neutral and for raiders.
#include <gtest/gtest.h>

#include <functional>

#include "../countries/world.h"
#include "base/locks.h"
#include "base/random.h"
#include "countries/country.h"
#include "game/reports.h"
#include "sea_fixture.h"
#include "text_dialog_catcher.h"
#include "turn/sea_battle.h"
#include "turn/sea_battle_screen.h"
#include "units/unit.h"
#include "units/unit_hooks.h"
#include "world/fleet.h"

using namespace vh;
using vhtest::drawFor;
using vhtest::SeaGame;
using vhtest::TurnGame;

namespace {

// --- number of turns

struct RoundsCase {
  std::vector<int> weights;
  int total;  // the sum of the weights (the top of the draw)
  // The number the queued draw hands to rollRounds(), from 1 to total.
  int roll;
  int turns;
};

// The partial sums are 80, 155, 205, 225 and 230. The turn count is the position of the first
// partial sum that the roll does not exceed, so the cases below sit on both sides of these
// borders.
const std::vector<int> kWeights = {80, 75, 50, 20, 5};

class SeaBattleRounds : public ::testing::TestWithParam<RoundsCase> {};

// rollRounds() is static and reads the weights from the game's constants, so the weights have to
// be set and the draw queued before the call.
TEST_P(SeaBattleRounds, WeightedDraw) {
  SeaGame g;
  const RoundsCase& c = GetParam();
  g.turnWeights(c.weights);
  queueRandomDraws({drawFor(1, c.total, c.roll)});
  EXPECT_EQ(cSeaBattle::rollRounds(), c.turns);
}

// Traced with kWeights: 80 still gives one turn and 81 gives two; 155 is the last roll for two
// turns and 156 the first for three; 225 is the last for four and 226 the first for five. With {0,
// 0, 0, 0, 1} the four zero weights are passed over, so the only possible roll gives five.
INSTANTIATE_TEST_SUITE_P(Cases, SeaBattleRounds,
                         ::testing::Values(
                             // every weight 0: the draw of randomInt(1, 0) is 1, above every partial sum
                             RoundsCase{{0, 0, 0, 0, 0}, 0, 1, 5}, RoundsCase{kWeights, 230, 1, 1},
                             RoundsCase{kWeights, 230, 80, 1}, RoundsCase{kWeights, 230, 81, 2},
                             RoundsCase{kWeights, 230, 155, 2}, RoundsCase{kWeights, 230, 156, 3},
                             RoundsCase{kWeights, 230, 225, 4}, RoundsCase{kWeights, 230, 226, 5},
                             RoundsCase{kWeights, 230, 230, 5}, RoundsCase{{0, 0, 0, 0, 1}, 1, 1, 5}));

// --- opening stages

TEST(SeaBattle, TransportsOnlyHaveNoRegularPart) {
  // No draw is queued here: the number of turns drawn for the battle cannot matter when the
  // regular part is cancelled.
  SeaGame g;
  tShipList attackers{g.ship(g.fleet(1), UT_CARGO, 6)};
  tShipList defenders{g.ship(g.fleet(3), UT_AMPHIBIOUS, 6), g.ship(g.fleet(3), UT_CARGO, 4)};
  cSeaBattle battle(attackers, defenders);
  battle.run();
  EXPECT_TRUE(battle.regularPartCancelled);
  EXPECT_TRUE(battle.stageLines.empty());
  EXPECT_TRUE(battle.over);
  EXPECT_EQ(g.game().ships.size(), 3u);
  for (const auto& s : g.game().ships) EXPECT_EQ(s->hp, s->maxHp);
  // The report still reaches both sides, and only them.
  ASSERT_EQ(g.reports(1, RT_BATTLES_AT_SEA).size(), 1u);
  ASSERT_EQ(g.reports(3, RT_BATTLES_AT_SEA).size(), 1u);
  EXPECT_TRUE(g.reports(2, RT_BATTLES_AT_SEA).empty());
  // With no stage lines and no ship sunk or damaged, only the title and its blank line are left of
  // the report.
  EXPECT_EQ(g.reports(1, RT_BATTLES_AT_SEA)[0].text, L"Sea battle at Z\n\n");
}

TEST(SeaBattle, PlayByEmailKeepsARecordOfEachBattle) {
  SeaGame g;
  // The game mode and the human flags must be set before the battle is built, because autoPlay and
  // attackersHuman are already decided when the constructor returns.
  g.game().playByEmail = true;
  g.country(1).humanControlled = true;
  g.country(3).humanControlled = true;
  tShipList attackers{g.ship(g.fleet(1), UT_CARGO, 6, L"Cargo")};
  tShipList defenders{g.ship(g.fleet(3), UT_CARGO, 6, L"Freighter"),
                      g.ship(g.fleet(3), UT_CARGO, 6, L"Freighter")};
  cSeaBattle battle(attackers, defenders);
  EXPECT_TRUE(battle.autoPlay);
  EXPECT_FALSE(battle.attackersHuman);  // never in a play-by-e-mail game
  battle.run();
  ASSERT_EQ(g.game().pbemSeaBattleRecords.size(), 1u);
  const sSeaBattleRecord& r = g.game().pbemSeaBattleRecords[0];
  EXPECT_EQ(r.attackers, L"Cargo\n");
  // The name list repeats a shared name once for each ship, so the two freighters give two lines.
  EXPECT_EQ(r.defenders, L"Freighter\nFreighter\n");
  EXPECT_EQ(r.defenderShips.size(), 2u);  // two ships, one name
  EXPECT_TRUE(battle.autoFinish);
}

struct SubmarineCase {
  // Decides two things: the factor of the attacker's strike, and whether the defender makes a
  // strike roll of its own, which only a submarine does here.
  int defenderType;
  int strikeRoll;  // the attacking submarine's roll, 0..1000
  // The regular part is cancelled when this roll is below the limit, which depends on the
  // submarines present: 98 for one against one, 49 for one against a cruiser.
  int cancelRoll;  // 0..100
  bool hit;        // technology 2: below 10 per mille against submarines, 20 otherwise
  bool cancelled;
};

class SeaBattleSubmarines : public ::testing::TestWithParam<SubmarineCase> {};

// Calls fightOpeningStages() alone instead of run(), so that no regular part follows to change hit
// points or use up draws.
TEST_P(SeaBattleSubmarines, HalfFactorAndCancelledRegularPart) {
  SeaGame g;
  const SubmarineCase& c = GetParam();
  g.country(1).setTechLevel(TB_SUBMARINES, 2);
  g.country(3).setTechLevel(TB_SUBMARINES, 0);  // the defender's submarine never hits
  cJednostkaMorska* sub = g.ship(g.fleet(1), UT_SUBMARINE, 5);
  cJednostkaMorska* target = g.ship(g.fleet(3), c.defenderType, 6);
  tShipList attackers{sub}, defenders{target};
  // The constructor draws the number of turns, so this draw has to be queued before the battle is
  // built and apart from those of the opening stages.
  queueRandomDraws({drawFor(1, 230, 1)});
  cSeaBattle battle(attackers, defenders);
  // The draws must stand in the order in which the stages ask for them: the attacker's strike, the
  // choice of target if it hits, the defending submarine's strike, then the cancelling roll. One
  // too many or too few would shift every later roll to the wrong question.
  std::vector<int> draws = {drawFor(0, 1000, c.strikeRoll)};
  if (c.hit) draws.push_back(drawFor(0, 0, 0));                                // the target
  if (c.defenderType == UT_SUBMARINE) draws.push_back(drawFor(0, 1000, 999));  // tech 0: no hit either way
  draws.push_back(drawFor(0, 100, c.cancelRoll));
  queueRandomDraws(draws);
  battle.fightOpeningStages();
  ASSERT_EQ(battle.stageLines.size(), c.hit ? 1u : 0u);
  // A hit takes 2 hit points, so 6 becomes 4; after a miss the target keeps all 6 and no stage
  // line is written.
  EXPECT_EQ(target->hp, c.hit ? 4 : 6);
  if (c.hit) {
    EXPECT_EQ(battle.stageLines[0].kind, 1);
    EXPECT_EQ(battle.stageLines[0].hitPointsTaken, 2.0f);
    EXPECT_FALSE(battle.stageLines[0].destroyed);
  }
  EXPECT_EQ(battle.regularPartCancelled, c.cancelled);
}

// At technology 2 the limits are 2 * 5 = 10 against a submarine and 2 * 10 = 20 against a cruiser.
// Both comparisons are strict: 9 hits and 10 misses, 97 cancels and 98 does not. The third case
// shows that a miss does not keep the regular part from being cancelled.
INSTANTIATE_TEST_SUITE_P(Cases, SeaBattleSubmarines,
                         ::testing::Values(
                             // both sides submarines: factor 5, and cancelled below 100 - 1 - 1
                             SubmarineCase{UT_SUBMARINE, 9, 97, true, true},
                             SubmarineCase{UT_SUBMARINE, 10, 98, false, false},
                             SubmarineCase{UT_SUBMARINE, 15, 0, false, true},
                             // against a cruiser the factor is 10, and the side of submarines
                             // only cancels below 50 - 1
                             SubmarineCase{UT_CRUISER, 15, 48, true, true},
                             SubmarineCase{UT_CRUISER, 20, 49, false, false}));

TEST(SeaBattle, SubmarineSideAloneRollsWithItsOwnCount) {
  SeaGame g;
  g.country(1).setTechLevel(TB_SUBMARINES, 0);
  tShipList attackers{g.ship(g.fleet(1), UT_SUBMARINE, 5), g.ship(g.fleet(1), UT_SUBMARINE, 5)};
  tShipList defenders{g.ship(g.fleet(3), UT_CRUISER, 6)};
  // Two submarines lower the limit to 50 - 2 = 48, so 47 cancels and 48 does not. Both passes can
  // share the same ship lists, because at technology 0 the rolls of 999 miss and nothing is sunk.
  for (auto [roll, cancelled] : {std::pair{47, true}, std::pair{48, false}}) {
    queueRandomDraws({drawFor(1, 230, 1)});
    cSeaBattle battle(attackers, defenders);
    // One strike roll for each of the two submarines, then a single cancelling roll for the whole
    // side.
    queueRandomDraws({drawFor(0, 1000, 999), drawFor(0, 1000, 999), drawFor(0, 100, roll)});
    battle.fightOpeningStages();
    EXPECT_EQ(battle.regularPartCancelled, cancelled) << roll;
  }
}

TEST(SeaBattle, CarrierStrikesWithItsNavyLevel) {
  SeaGame g;
  g.country(1).setTechLevel(TB_NAVY, 4);
  cJednostkaMorska* carrier = g.ship(g.fleet(1), UT_AIRCRAFT_CARRIER, 10, L"Furious");
  tShipList attackers{carrier};
  tShipList defenders{g.ship(g.fleet(3), UT_CRUISER, 6, L"Target A"),
                      g.ship(g.fleet(3), UT_CARGO, 4, L"Target B")};
  queueRandomDraws({drawFor(1, 230, 1)});
  cSeaBattle battle(attackers, defenders);
  // Four attempts at 120 per mille: hit A, miss, hit B (sunk), hit A.
  queueRandomDraws({drawFor(0, 1000, 119), drawFor(0, 1, 0), drawFor(0, 1000, 120), drawFor(0, 1000, 0),
                    drawFor(0, 1, 1), drawFor(0, 1000, 50), drawFor(0, 0, 0)});
  battle.fightOpeningStages();
  // Four attempts leave three lines, since the miss writes none. The last target draw has the
  // range 0..0: Target B was dropped from the choice as soon as it sank, which leaves only Target
  // A.
  ASSERT_EQ(battle.stageLines.size(), 3u);
  // A: 6 - 4, then 2 - 4 gives 0 (never below), and sunk ships are gone from the game.
  EXPECT_FALSE(battle.stageLines[0].destroyed);
  EXPECT_TRUE(battle.stageLines[2].destroyed);
  EXPECT_EQ(battle.stageLines[2].targetLabel, L"Target A (Country3)");
  EXPECT_TRUE(battle.stageLines[1].destroyed);
  EXPECT_EQ(battle.stageLines[1].targetLabel, L"Target B (Country3)");
  EXPECT_EQ(battle.stageLines[0].attackerLabel, L"Furious (Country1)");
  // Both targets sunk and removed: no other roll, and no regular part.
  EXPECT_TRUE(battle.regularPartCancelled);
  // The battle works on the caller's own lists: sunk ships disappear from them as well as from the
  // game.
  EXPECT_TRUE(defenders.empty());
  EXPECT_EQ(g.game().ships.size(), 1u);
  std::vector<sReport> lost = g.reports(3, RT_LOST_NAVAL_UNITS);
  ASSERT_EQ(lost.size(), 2u);
  // Losses are reported in the order of sinking, so Target B comes first. Semicolons part the text
  // into three pairs: the lost ship and its fleet, the ship that sank it and its country, the zone
  // and the cause.
  EXPECT_EQ(lost[0].text, L"Target B\nFleet3;Furious\nCountry1;Z\nAircraft carrier attack");
}

// --- the regular part

struct RetreatCase {
  int roll;  // 1..100 against RetreatChanceOfSuccess 15
  bool success;
};

class SeaBattleRetreat : public ::testing::TestWithParam<RetreatCase> {};

// Plays a single shot through nextShot(). The weak defender is to move, and it tries to retreat
// instead of firing. A success takes it off the list, the hit point book and the screen; a failure
// leaves it in the battle but still uses up its shot.
TEST_P(SeaBattleRetreat, UnderTheLockAndCostingTheShot) {
  SeaGame g;
  g.setConst("ShipRetreats/RetreatChanceOfSuccess", "15");
  g.setConst("ShipRetreats/RetreatWithStrengthPercentageLowerThan", "30");
  g.setConst("ShipRetreats/RetreatWithEnemyAdvantage", "0");
  // Only the fifth weight counts, so every possible roll ends in five turns.
  g.turnWeights({0, 0, 0, 0, 1});  // five turns
  cJednostkaMorska* weak = g.ship(g.fleet(3), UT_CRUISER, 10, L"Weak");
  weak->hp = 2;  // below 30 % of 10
  cJednostkaMorska* enemy = g.ship(g.fleet(1), UT_BATTLESHIP, 10, L"Enemy");
  enemy->col = 1;
  weak->col = 20;
  weak->row = 3;
  tShipList attackers{enemy}, defenders{weak};
  queueRandomDraws({drawFor(1, 230, 1)});
  cSeaBattle battle(attackers, defenders);
  // run() is not called, so the test itself fills the state that the shot and the closing report
  // rely on: the hit point book, the countries, the ships' flags and the selected pair.
  battle.bookHitPoints();
  battle.countries = {1, 3};
  EXPECT_EQ(battle.turnsLeft, 5);
  for (cJednostkaMorska* s : {enemy, weak}) resetSeaBattleFlags(*s);
  battle.attackersToMove = false;
  battle.selectedAttacker = enemy;
  battle.selectedDefender = weak;

  // The sea-battle screen clears the ship's cell under the lock.
  createAppLock();
  // Static because the member functions of a local struct cannot use the automatic variables of
  // the function around it. The values therefore outlive a case and must be reset before each one.
  static bool heldWhileClearing;
  static int clearedColumn;
  heldWhileClearing = false;
  clearedColumn = -1;
  struct Screen : iSeaBattleScreen {
    bool open(cSeaBattle&) override { return false; }
    bool isOpen(const cSeaBattle&) const override { return false; }
    void clearSeaBattleCell(int col, int) override {
      heldWhileClearing = appLockHeldByMe();
      clearedColumn = col;
    }
    void disableBattleButtons() override {}
    void abandon(const cSeaBattle&) override {}
  } screen;
  {
    // The screen is registered only inside this block. It is declared outside, so it outlives its
    // registration.
    tScopedService<iSeaBattleScreen> scoped(seaBattleScreenSlot(), screen);
    g.game().changeGameState(GS_SEA_BATTLE_SCREEN);
    // The retreat roll is the only draw queued, as a ship that tries to retreat makes no roll to
    // hit.
    queueRandomDraws({drawFor(1, 100, GetParam().roll)});
    battle.nextShot();
  }
  g.game().changeGameState(GS_SEA_BATTLES);

  // The lock must be free again after a failed attempt as well as after a successful one.
  EXPECT_FALSE(appLockHeldByMe());
  const std::wstring log = vhtest::readLogText();
  // The space that ends each search text keeps the number from matching the start of a longer one.
  const size_t enter = log.find(L"AC:seabattle.cpp:1056 "), leave = log.find(L"RC:seabattle.cpp:1083 ");
  EXPECT_NE(enter, std::wstring::npos) << toUtf8(log);
  EXPECT_NE(leave, std::wstring::npos) << toUtf8(log);
  EXPECT_LT(enter, leave);
  EXPECT_EQ(enemy->hp, 10);  // no shot was fired
  EXPECT_FALSE(weak->battleFlags[SBF_READY_TO_FIRE]);
  // Set whether or not the retreat succeeds, so this flag alone does not tell that the ship has
  // left; the defenders' list and the hit point book do.
  EXPECT_TRUE(weak->battleFlags[SBF_WITHDRAWN]);
  if (GetParam().success) {
    EXPECT_NE(battle.battleLog.find(L"Weak (Country3) tried to retreat with chance 15%: success"),
              std::wstring::npos)
        << battle.battleLog;
    EXPECT_TRUE(heldWhileClearing);
    EXPECT_EQ(clearedColumn, 20);
    // The ship is taken out of the book when it leaves. An entry left there without its ship in
    // the list could be taken for a loss in the closing report.
    EXPECT_EQ(battle.hitPointBook.count(weak->id), 0u);
    // The defenders are gone: the battle ends, and the ship that left is neither lost nor damaged.
    EXPECT_TRUE(battle.over);
    std::vector<sReport> r = g.reports(1, RT_BATTLES_AT_SEA);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].text.find(L"Destroyed ships"), std::wstring::npos);
  } else {
    EXPECT_NE(battle.battleLog.find(L"Weak (Country3) tried to retreat: failed"), std::wstring::npos)
        << battle.battleLog;
    // Still the starting value: a failed retreat never touches the ship's cell.
    EXPECT_EQ(clearedColumn, -1);
    EXPECT_EQ(defenders.size(), 1u);
    EXPECT_EQ(battle.hitPointBook.count(weak->id), 1u);
  }
}

// The worker's sections under the application lock are traced with the line each is taken at
// and the line it is left at, under the sea battles' own name.
TEST(SeaBattle, LockedSectionsAreTracedWhereTheyAreTakenAndWhereTheyAreLeft) {
  struct Screen : iSeaBattleScreen {
    bool open(cSeaBattle&) override { return true; }
    bool isOpen(const cSeaBattle&) const override { return false; }
    void clearSeaBattleCell(int, int) override {}
    void disableBattleButtons() override {}
    void abandon(const cSeaBattle&) override {}
  };
  const struct {
    const char* what;
    // Sets up and fights its own battle in a fresh game, after the lock has been created, so that
    // the section wanted is entered.
    std::function<void(SeaGame&)> play;
    const wchar_t *enter, *leave;
  } cases[] = {
      {"the stage report",
       [](SeaGame& g) {
         // Technology 2 against a cruiser gives a limit of 20, so the roll of 15 hits and writes
         // the stage line that there is to report. The roll of 48 is below 49 and cancels the
         // regular part.
         g.country(1).setTechLevel(TB_SUBMARINES, 2);
         tShipList attackers{g.ship(g.fleet(1), UT_SUBMARINE, 5)};
         tShipList defenders{g.ship(g.fleet(3), UT_CRUISER, 6)};
         queueRandomDraws({drawFor(1, 230, 1)});
         cSeaBattle battle(attackers, defenders);
         // A hit, its target, and the regular part cancelled.
         queueRandomDraws({drawFor(0, 1000, 15), drawFor(0, 0, 0), drawFor(0, 100, 48)});
         battle.run();
       },
       L"AC:seabattle.cpp:850 ", L"RC:seabattle.cpp:855 "},
      {"the sea-battle screen",
       [](SeaGame& g) {
         // A human attacker outside a play-by-e-mail game is what leads run() to the screen. The
         // flag has to be set before the battle is built.
         g.country(1).humanControlled = true;
         tShipList attackers{g.ship(g.fleet(1), UT_CRUISER, 6)};
         tShipList defenders{g.ship(g.fleet(3), UT_CRUISER, 6)};
         queueRandomDraws({drawFor(1, 230, 1)});
         cSeaBattle battle(attackers, defenders);
         Screen screen;
         // Must stay in scope for the whole of run(), which looks the screen up through this slot.
         tScopedService<iSeaBattleScreen> scoped(seaBattleScreenSlot(), screen);
         battle.run();
       },
       L"AC:seabattle.cpp:881 ", L"RC:seabattle.cpp:885 "},
      {"the raiders' report",
       [](SeaGame& g) {
         g.country(3).humanControlled = true;
         g.setConst("ChanceOfSurpriseAttack/UnitType43", "1000");
         g.ship(g.fleet(3, FF_RAIDERS), UT_SUBMARINE, 5, L"U-47");
         g.ship(g.fleet(1), UT_CARGO, 1, L"Freighter");
         // In order: the surprise attack passes, the only target is taken, the damage is 1, and
         // the hit succeeds, which sinks the freighter with its single hit point.
         queueRandomDraws({drawFor(1, 1000, 1), drawFor(1, 1, 1), drawFor(0, 100, 0), drawFor(1, 100, 1)});
         playSeaBattles();
       },
       L"AC:seabattle.cpp:248 ", L"RC:seabattle.cpp:253 "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SeaGame g;
    vhtest::TextDialogCatcher dialogs;
    // Each case has its own lock, created before the battle and deleted before the log is read.
    createAppLock();
    c.play(g);
    deleteAppLock();
    const std::wstring log = vhtest::readLogText();
    const size_t enter = log.find(c.enter), leave = log.find(c.leave);
    ASSERT_NE(enter, std::wstring::npos) << toUtf8(log);
    ASSERT_NE(leave, std::wstring::npos) << toUtf8(log);
    EXPECT_LT(enter, leave);
  }
}

// The roll must be below the chance of 15: 14 is the last success and 15 itself already fails.
INSTANTIATE_TEST_SUITE_P(Cases, SeaBattleRetreat,
                         ::testing::Values(RetreatCase{1, true}, RetreatCase{14, true},
                                           RetreatCase{15, false}, RetreatCase{100, false}));

TEST(SeaBattle, ShipsOfOneNameAreCountedApart) {
  SeaGame g;
  cFleet* f = g.fleet(1);
  cJednostkaMorska* first = g.ship(f, UT_CRUISER, 8, L"Aurora");
  cJednostkaMorska* second = g.ship(f, UT_CRUISER, 8, L"Aurora");
  cJednostkaMorska* third = g.ship(f, UT_CRUISER, 8, L"Aurora");
  cJednostkaMorska* foe = g.ship(g.fleet(3), UT_BATTLESHIP, 12, L"Bismark");
  tShipList attackers{first, second, third}, defenders{foe};
  queueRandomDraws({drawFor(1, 230, 1)});
  cSeaBattle battle(attackers, defenders);
  battle.bookHitPoints();
  battle.countries = {1, 3};
  // The book is kept by ship id. Kept by name, the three Auroras would share one entry and the
  // count would be 2.
  EXPECT_EQ(battle.hitPointBook.size(), 4u);
  // Changed only after the booking, because the report gives the difference between the booked and
  // the present hit points: 8 - 5 = 3 for the first Aurora, 12 - 11 = 1 for the foe.
  first->hp = 5;
  second->hp = 0;
  foe->hp = 11;
  battle.cleanupTurn();  // the second Aurora sinks
  EXPECT_EQ(attackers.size(), 2u);
  battle.finish();
  std::vector<sReport> r = g.reports(3, RT_BATTLES_AT_SEA);
  ASSERT_EQ(r.size(), 1u);
  // One Aurora stands among the destroyed and another among the damaged, while the untouched third
  // is not listed. The title is absent because run() was not called.
  EXPECT_EQ(r[0].text,
            L"\n\nDestroyed ships:\nAurora\n\n\nDamaged ships:\nBismark (Country3) lost 1 HP\nAurora "
            L"(Country1) lost 3 HP\n");
}

// One battle in the zone with a fixed seed: the same report every time.
std::wstring foughtReport(unsigned seed) {
  // A new game for each call, so that nothing from an earlier battle can reach the next one.
  SeaGame g;
  g.country(1).setTechLevel(TB_NAVY, 3);
  g.country(3).setTechLevel(TB_NAVY, 2);
  g.country(3).setTechLevel(TB_SUBMARINES, 3);
  cFleet* a = g.fleet(1);
  cFleet* d = g.fleet(3);
  tShipList attackers{g.ship(a, UT_BATTLESHIP, 14, L"Valiant"), g.ship(a, UT_CRUISER, 8, L"Aurora"),
                      g.ship(a, UT_CRUISER, 8, L"Aurora")};
  tShipList defenders{g.ship(d, UT_BATTLESHIP, 14, L"Scharn"), g.ship(d, UT_CRUISER, 8, L"Emden"),
                      g.ship(d, UT_SUBMARINE, 6, L"U-31")};
  // Seeded after the ships are made and before the battle is built, since the constructor already
  // draws the number of turns.
  seedRandom(seed);
  cSeaBattle battle(attackers, defenders);
  battle.run();
  std::vector<sReport> r = g.reports(1, RT_BATTLES_AT_SEA);
  return r.empty() ? std::wstring() : r.back().text;
}

TEST(SeaBattle, FixedSeedGivesTheSameReport) {
  for (unsigned seed : {1u, 7u, 12345u}) {
    std::wstring first = foughtReport(seed);
    // Guards the comparison below: without a report both calls would return an empty string and
    // still be equal.
    EXPECT_NE(first.find(L"Sea battle at Z"), std::wstring::npos) << first;
    EXPECT_EQ(foughtReport(seed), first) << seed;
  }
}

// --- the search

TEST(SeaBattleSearch, GameStateBackToThreeAndNoBattleWithoutEnemies) {
  SeaGame g;
  g.ship(g.fleet(1), UT_CRUISER, 8);
  g.ship(g.fleet(2), UT_CRUISER, 8);
  // Starts from the state of the battles, so that the check below proves that playSeaBattles()
  // itself changes it back, even when there is nobody to fight.
  g.game().changeGameState(GS_SEA_BATTLES);
  playSeaBattles();
  EXPECT_EQ(g.game().gameState(), GS_BETWEEN_TURNS);
  EXPECT_TRUE(g.reports(1, RT_BATTLES_AT_SEA).empty());
}

struct SearchCase {
  const char* what;
  bool axisLeader;      // country 3 leads the Axis
  bool attackerActive;  // the Allied fleet's "Is active?"
  const char* engage;   // NavalBattle/EngagementChance
  // Each side that searches and finds the other adds one line, so two searching leaders give 2.
  int possibleBattles;  // "Possible battle" log lines
};

class SeaBattleSearchCases : public ::testing::TestWithParam<SearchCase> {};

TEST_P(SeaBattleSearchCases, WhoMeetsWhom) {
  SeaGame g;
  const SearchCase& c = GetParam();
  // Country 3 leads the Axis unless told otherwise; here it becomes a plain member of it.
  if (!c.axisLeader) g.alliance(3, AL_AXIS);
  g.setConst("NavalBattle/EngagementChance", c.engage);
  // Raises detection for these unit types so that it does not decide the result, which leaves the
  // leader, the active flag and the engagement chance to do so.
  for (int t = 40; t <= 45; ++t)
    g.setConst(("DetectingAbilityOfNavalUnits/UnitType" + std::to_string(t)).c_str(), "1000");
  // Too strong to sink or to retreat in one battle: the second search always finds them.
  g.ship(g.fleet(1, FF_REGULAR, c.attackerActive), UT_CRUISER, 1000);
  g.ship(g.fleet(3), UT_CRUISER, 1000);
  playSeaBattles();
  int possible = 0;
  for (const std::wstring& line : TurnGame::logLines())
    if (line.find(L"Possible battle") != std::wstring::npos) ++possible;
  EXPECT_EQ(possible, c.possibleBattles) << c.what;
  // Country 4 has no ship in the battle, yet it has a report exactly when a battle was found.
  EXPECT_EQ(g.reports(4, RT_BATTLES_AT_SEA).empty(), c.possibleBattles == 0) << c.what;
  EXPECT_EQ(g.game().gameState(), GS_BETWEEN_TURNS);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeaBattleSearchCases,
    ::testing::Values(SearchCase{"both leaders search each other", true, true, "100", 2},
                      SearchCase{"an inactive fleet finds no one but is found", true, false, "100", 1},
                      SearchCase{"no engagement: no battle and no log line", true, true, "0", 0},
                      SearchCase{"without an Axis leader only the Allies search", false, true, "100", 1}));

TEST(SeaBattleSearch, RaidersStrikeFirstAndTheSunkShipIsGoneBeforeTheSearch) {
  SeaGame g;
  g.setConst("ChanceOfSurpriseAttack/UnitType43", "1000");
  g.ship(g.fleet(3, FF_RAIDERS), UT_SUBMARINE, 5, L"U-47");
  g.ship(g.fleet(1), UT_CARGO, 1, L"Freighter");
  // The attack passes, takes the only target, does 1 damage and hits.
  queueRandomDraws({drawFor(1, 1000, 1), drawFor(1, 1, 1), drawFor(0, 100, 0), drawFor(1, 100, 1)});
  playSeaBattles();
  // Only the raider is left: the freighter is removed from the game during the raid, so no enemy
  // remains for the search that follows.
  ASSERT_EQ(g.game().ships.size(), 1u);
  EXPECT_EQ(g.game().ships[0]->name, L"U-47");
  std::vector<sReport> raids = g.reports(3, RT_RAIDER_ACTIVITY);
  ASSERT_EQ(raids.size(), 1u);
  // rfind() from position 0 finds only a match at the very start, so the text must begin with this
  // heading.
  EXPECT_EQ(raids[0].text.rfind(L"Raiders activity - Z\n\n", 0), 0u) << raids[0].text;
  // The raid is reported to the raider's owner, the loss to the owner of the sunk ship.
  EXPECT_EQ(g.reports(1, RT_LOST_NAVAL_UNITS).size(), 1u);
  EXPECT_EQ(g.game().gameState(), GS_BETWEEN_TURNS);
}

}  // namespace
