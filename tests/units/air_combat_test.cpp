// Air fights and interceptions with exact dice: the column and its clamp, the avoidance roll,
// a carrier attacking, the interception outcomes, commander rolls and the computer's weakest
// target.
#include <gtest/gtest.h>

#include "air_fixture.h"
#include "base/random.h"
#include "units/air_combat.h"
#include "world/combat_result.h"

namespace {

using namespace vh;
using vhtest::AirGame;

// Column-revealing tables: the attacker loses column + 4 (0..8), the defender the die.
void columnTables(AirGame& g) {
  // The attacker's table ignores the die and the defender's ignores the column, so one fight
  // reveals both inputs: an attacker loss of 5 means column 1, and the defender loss is the die
  // itself.
  g.setAirTables([](int c, int) { return c + 4; }, [](int, int d) { return d; });
}

// The column range is -4 to 4 with both ends included. A raw 4 stays as it is and a raw 5 becomes
// 4, so the rows on either side of an end catch a limit that is off by one.
TEST(AirCombatTable, ColumnIsClamped) {
  struct Case {
    int raw, column;
  } cases[] = {{-40, -4}, {-5, -4}, {-4, -4}, {-1, -1}, {0, 0}, {3, 3}, {4, 4}, {5, 4}, {99, 4}};
  for (const Case& c : cases) EXPECT_EQ(clampAirCombatColumn(c.raw), c.column) << c.raw;
}

// Raw columns go in unclamped: -9 is read as -4 and gives 0, 9 is read as 4 and gives 8. The
// defender's pair (1, 6) would give 1 instead of 6 if column and die changed places.
TEST(AirCombatTable, LossesReadTheClampedColumnAndDie) {
  AirGame g;
  columnTables(g);
  EXPECT_EQ(airCombatAttackerLoss(-9, 3), 0);
  EXPECT_EQ(airCombatAttackerLoss(9, 3), 8);
  EXPECT_EQ(airCombatAttackerLoss(1, 3), 5);
  EXPECT_EQ(airCombatDefenderLoss(1, 6), 6);
  EXPECT_EQ(airCombatDefenderLoss(1, 1), 1);
}

// The attacker adds its level minus one, the defender its full level. In the first row level 3
// counts as 2 for the attacker, while level 1 counts as 1 for the defender.
TEST(AirFight, ColumnFromTheTermsClampedAtTheTableEnds) {
  struct Case {
    int attackerStrength, attackerLevel, defenderStrength, defenderLevel, die;
    int attackerLoss;  // column + 4
  } cases[] = {
      // (10 + 2) - (1 + 1) = 10: column 4
      {10, 3, 5, 1, 2, 8},
      // (1 + 0) - (9 + 3) = -11: column -4
      {1, 1, 9, 3, 4, 0},
      // (6 + 1) - (4 + 2) = 1
      {6, 2, 4, 2, 1, 5},
  };
  for (const Case& c : cases) {
    AirGame g;
    columnTables(g);
    auto* attacker = g.air(1, 2, 2, UT_FIGHTER, c.attackerStrength, c.attackerLevel);
    auto* defender = g.air(2, 4, 2, UT_FIGHTER, c.defenderStrength, c.defenderLevel);
    // A triple holds the two ends of the range and the value to come out. Triples are used up in
    // order, so they must follow the order in which the fight rolls.
    g.draws({{1, 6, c.die}});
    sCombatResult r;
    // The call is made on the defender and the attacker is passed in; the result's attacker fields
    // describe the argument.
    defender->airFight(&r, attacker);
    EXPECT_EQ(r.kind, CK_AIR_FIGHT);
    EXPECT_EQ(r.attackerCountryId, 1);
    EXPECT_EQ(r.defenderCountryId, 2);
    EXPECT_FLOAT_EQ(r.attackerLosses, static_cast<float>(c.attackerLoss));
    // The reported loss is not cut to what the unit had: in the first row a defender of strength 1
    // is reported as losing 2.
    EXPECT_FLOAT_EQ(r.defenderLosses, static_cast<float>(c.die));
    // Reading the attacker here needs it to survive, as a destroyed air unit leaves the game. The
    // rows see to that: 10 - 8, 1 - 0 and 6 - 5 stay above zero. The first row's defender dies, so
    // a new check must not read it.
    EXPECT_EQ(attacker->actionPoints, 4) << "an air attacker spends one action point";
  }
}

TEST(AirFight, SupplyShiftJoinsTheColumnAndLogsTheShift) {
  AirGame g;
  columnTables(g);
  // The shift is looked up by the unit's supply, the last argument of air(): supply 20 finds +2
  // for the attacker and supply 5 finds -1 for the defender.
  g.setEverywhere(ST_AIR_COLUMN_SHIFT + 20, 2);
  g.setEverywhere(ST_AIR_COLUMN_SHIFT + 5, -1);
  auto* attacker = g.air(1, 2, 2, UT_FIGHTER, 5, 1, 20);
  auto* defender = g.air(2, 4, 2, UT_FIGHTER, 5, 1, 5);
  g.draws({{1, 6, 3}});
  sCombatResult r;
  defender->airFight(&r, attacker);
  // (5 + 0 + 2) - (5 + 1 - 1) = 2
  EXPECT_FLOAT_EQ(r.attackerLosses, 6.0f);
  const std::wstring log = vhtest::readLogText();
  // The logged numbers are the terms of the column, not the unit's raw values: the attacker's
  // level 1 appears as 0, and the supply shown is the shift, 2 or -1, not 20 or 5.
  EXPECT_NE(
      log.find(
          L"Unit1 (strength:5, level:0, supply:2) airfight with Unit2 (strength:5, level:1, supply: -1)"),
      std::wstring::npos);
  EXPECT_NE(log.find(L"Column = +2, D6=3, att losses=6, def losses=3"), std::wstring::npos);
}

TEST(AirFight, AvoidanceRollZeroesTheProtectedSidesLosses) {
  struct Case {
    bool attackerCommander, defenderCommander;
    int attackerRoll, defenderRoll;  // 0: no draw
    float attackerLoss, defenderLoss;
  } cases[] = {
      // chance = skill 5 x 20 = 100: a draw below it succeeds
      {true, false, 50, 0, 0.0f, 2.0f},
      {false, true, 0, 99, 3.0f, 0.0f},
      {true, true, 99, 1, 0.0f, 0.0f},
      // a draw of 100 is not below the chance
      {true, true, 100, 100, 3.0f, 2.0f},
  };
  for (const Case& c : cases) {
    AirGame g;
    g.setAirTables(3, 2);
    g.setEverywhere(kSlot_PortStrike_AvoidingDamageInAirCombatForEachSkillPoint, 20);
    auto* attacker = g.air(1, 2, 2, UT_FIGHTER, 8);
    auto* defender = g.air(2, 4, 2, UT_FIGHTER, 8);
    if (c.attackerCommander) g.commander(attacker, 5);
    if (c.defenderCommander) g.commander(defender, 5);
    // The order of the draws is the column die, then the attacker's avoidance roll, then the
    // defender's. A side without a commander makes no roll, so a triple queued for it would be
    // taken by the next draw.
    std::vector<std::array<int, 3>> rolls = {{1, 6, 1}};
    if (c.attackerRoll) rolls.push_back({1, 100, c.attackerRoll});
    if (c.defenderRoll) rolls.push_back({1, 100, c.defenderRoll});
    rolls.push_back({1, 6, 6});  // must remain for the check below
    g.draws(rolls);
    sCombatResult r;
    defender->airFight(&r, attacker);
    EXPECT_FLOAT_EQ(r.attackerLosses, c.attackerLoss);
    EXPECT_FLOAT_EQ(r.defenderLosses, c.defenderLoss);
    EXPECT_EQ(attacker->strengthValue, 8 - static_cast<int>(c.attackerLoss));
    EXPECT_EQ(defender->strengthValue, 8 - static_cast<int>(c.defenderLoss));
    // The texts come with a loss of 0 all the same.
    EXPECT_NE(r.attackerLossText.find(L"Losses in the air fight"), std::wstring::npos);
    EXPECT_NE(r.defenderLossText.find(L"Losses in the air fight"), std::wstring::npos);
    EXPECT_EQ(randomInt(1, 6), 6) << "no further draw was made";
    // Draws left over from a failed case would otherwise feed the next one and make it fail too.
    clearQueuedRandomDraws();
  }
}

TEST(AirFight, CarrierAttackerUsesNavyLevelMinusOneAndSupplyThirty) {
  AirGame g;
  columnTables(g);
  g.setEverywhere(ST_AIR_COLUMN_SHIFT + 30, 1);
  g.country(1).techLevels[TB_NAVY] = 3;
  // Skill 5 x 50 gives a chance of 250, which no draw from 1 to 100 can miss. If the carrier did
  // roll, its loss would drop to 0 and the check for 7 would show it.
  g.setEverywhere(kSlot_PortStrike_AvoidingDamageInAirCombatForEachSkillPoint, 50);
  cJednostkaMorska* ship = g.carrier(1, 4, 10);
  g.commander(ship, 5);  // a carrier makes no avoidance roll
  auto* defender = g.air(2, 4, 2, UT_FIGHTER, 3, 1, 0);
  // The column die takes the 2. The 5 must still be waiting at the end, which proves that neither
  // side drew again.
  g.draws({{1, 6, 2}, {1, 6, 5}});
  sCombatResult r;
  defender->airFight(&r, ship);
  // (4 + 2 + 1) - (3 + 1 + 0) = 3: the attacker loses 7, more than its 4 hit points.
  EXPECT_FLOAT_EQ(r.attackerLosses, 7.0f);
  EXPECT_TRUE(r.attackerUnitDestroyed);
  EXPECT_LE(ship->hp, 0);
  EXPECT_EQ(g.game().ships.size(), 1u) << "a destroyed attacking ship is left to the caller";
  EXPECT_EQ(defender->strengthValue, 1);
  EXPECT_FALSE(r.defenderDestroyed);
  EXPECT_EQ(randomInt(1, 6), 5);
}

TEST(AirFight, DestroyedUnitsLeaveTheGameWithTexts) {
  AirGame g;
  // The attacker ends at exactly 0 (4 - 4) and the defender at -1 (3 - 4), so both reaching zero
  // and passing below it count as destroyed.
  g.setAirTables(4, 4);
  auto* attacker = g.air(1, 2, 2, UT_FIGHTER, 4);
  auto* defender = g.air(2, 4, 2, UT_FIGHTER, 3);
  g.draws({{1, 6, 1}});
  sCombatResult r;
  defender->airFight(&r, attacker);
  EXPECT_TRUE(r.attackerUnitDestroyed);
  EXPECT_TRUE(r.defenderDestroyed);
  EXPECT_TRUE(g.game().airUnits.empty());
  EXPECT_EQ(g.hex(2, 2).unit, nullptr);
  EXPECT_EQ(g.hex(4, 2).unit, nullptr);
  EXPECT_NE(r.defenderInfoText.find(L"Unit destroyed!"), std::wstring::npos);
  EXPECT_NE(r.attackerInfoText.find(L"Unit destroyed!"), std::wstring::npos)
      << vh::toUtf8(r.attackerInfoText);
  // The relations record the table's loss for both sides: 4 is booked for the defender too, though
  // it had only 3 to lose.
  EXPECT_FLOAT_EQ(g.game().relations.getLosses(1, 2), 4.0f);
  EXPECT_FLOAT_EQ(g.game().relations.getLosses(2, 1), 4.0f);
}

// --- interception

struct InterceptCase {
  const char* what;
  // The two losses are named as the tables name them, where the interceptor is the attacker. The
  // result turns this round and calls the mission the attacker, so the checks below compare them
  // crosswise.
  int missionStrength, fighterStrength, attackerLoss, defenderLoss;
  bool succeeded, decided, missionDestroyed, fighterDestroyed;
};

// An interception succeeds only when the mission loses strictly more than an interceptor that
// survives. With losses 1 and 3 it does; with 2 and 2 it does not.
TEST(Interception, OutcomeMatrix) {
  const InterceptCase cases[] = {
      {"equal losses fail", 8, 8, 2, 2, false, false, false, false},
      {"mission lost more", 8, 8, 1, 3, true, true, false, false},
      {"interceptor lost more", 8, 8, 3, 1, false, false, false, false},
      {"mission destroyed", 5, 8, 1, 6, true, true, true, false},
      {"fighter destroyed", 8, 5, 6, 2, false, false, false, true},
      // Both destroyed: the fighter's death decides, the mission is left with what it has.
      {"both destroyed", 5, 5, 6, 6, false, false, false, true},
  };
  for (const InterceptCase& c : cases) {
    AirGame g;
    g.setAirTables(c.attackerLoss, c.defenderLoss);
    auto* mission = g.air(1, 2, 2, UT_TACTICAL_BOMBER, c.missionStrength);
    auto* fighter = g.air(2, 4, 2, UT_FIGHTER, c.fighterStrength);
    g.draws({{1, 6, 3}});
    sCombatResult r;
    const bool got = mission->tryIntercept(fighter, &r);
    EXPECT_EQ(got, c.succeeded) << c.what;
    EXPECT_EQ(r.kind, CK_INTERCEPTION) << c.what;
    EXPECT_TRUE(r.interceptionFought) << c.what;
    EXPECT_EQ(r.interceptionDecided, c.decided) << c.what;
    EXPECT_EQ(r.attackerUnitDestroyed, c.missionDestroyed) << c.what;
    EXPECT_EQ(r.defenderDestroyed, c.fighterDestroyed) << c.what;
    EXPECT_EQ(g.alive(mission), !c.missionDestroyed) << c.what;
    EXPECT_EQ(g.alive(fighter), !c.fighterDestroyed) << c.what;
    EXPECT_FLOAT_EQ(r.attackerLosses, static_cast<float>(c.defenderLoss)) << c.what;
    EXPECT_FLOAT_EQ(r.defenderLosses, static_cast<float>(c.attackerLoss)) << c.what;
    EXPECT_EQ(r.attackerCountryId, 1);
    EXPECT_EQ(r.defenderCountryId, 2);
    // A destroyed mission has left the game, so its strength may be read only after this check.
    // When both fall, the mission stays in the game with 5 - 6 = -1.
    if (g.alive(mission)) {
      EXPECT_EQ(mission->strengthValue, c.missionStrength - c.defenderLoss) << c.what;
    }
  }
}

// Unlike in airFight, both sides add their full level, and the interceptor's term is subtracted
// from the mission's: (6 + 2) - (3 + 2) = 3. A stronger mission therefore costs the interceptor
// more.
TEST(Interception, ColumnFromMissionAgainstInterceptorTerms) {
  struct Case {
    int interceptorType;
    int column;
  } cases[] = {
      // mission 6 + level 2 against a fighter of 3 + level 2: column 3
      {UT_FIGHTER, 3},
      // any other type adds nothing: 8 clamps to 4
      {UT_TACTICAL_BOMBER, 4},
  };
  for (const Case& c : cases) {
    AirGame g;
    g.setAirTables([](int col, int) { return col + 4; }, [](int, int) { return 0; });
    auto* mission = g.air(1, 2, 2, UT_TACTICAL_BOMBER, 6, 2);
    auto* interceptor = g.air(2, 4, 2, c.interceptorType, 30, 2);
    interceptor->strengthValue = 3;
    g.draws({{1, 6, 1}});
    sCombatResult r;
    mission->tryIntercept(interceptor, &r);
    // The loss of 7 or 8 is more than the interceptor's strength of 3, so it is gone by now and
    // only the result may be read.
    EXPECT_FLOAT_EQ(r.defenderLosses, static_cast<float>(c.column + 4)) << c.interceptorType;
  }
}

TEST(Interception, CarrierInterceptorKeepsItsMinimumHealth) {
  AirGame g;
  g.setAirTables(9, 1);
  // The floor is a share of the full hit points: 30 percent of 10 is 3. A loss of 9 would leave 1,
  // so the ship stops at 3 and 7 is reported. As 7 is more than the mission's 1, the interception
  // fails.
  g.setEverywhereReal(kSlot_CarrierAirStrike_MinimumHealthPercentage, 30.0f);
  g.country(2).techLevels[TB_NAVY] = 2;
  auto* mission = g.air(1, 2, 2, UT_TACTICAL_BOMBER, 8);
  cJednostkaMorska* ship = g.carrier(2, 10, 10);
  g.draws({{1, 6, 4}});
  sCombatResult r;
  EXPECT_FALSE(mission->tryIntercept(ship, &r));
  EXPECT_EQ(ship->hp, 3);
  EXPECT_FLOAT_EQ(r.defenderLosses, 7.0f) << "the hit points actually lost";
  EXPECT_EQ(mission->strengthValue, 7);
}

TEST(Interception, ShipOnMissionIsFlaggedButNotRemoved) {
  AirGame g;
  g.setAirTables(1, 9);
  g.setEverywhereReal(kSlot_CarrierAirStrike_MinimumHealthPercentage, 0.0f);
  cJednostkaMorska* ship = g.carrier(1, 4, 10);
  auto* fighter = g.air(2, 4, 2, UT_FIGHTER, 8);
  g.draws({{1, 6, 2}});
  sCombatResult r;
  EXPECT_TRUE(ship->tryIntercept(fighter, &r));
  EXPECT_TRUE(r.attackerUnitDestroyed);
  EXPECT_TRUE(r.interceptionDecided);
  // The table says 9, but a ship on a mission is reported with the 4 hit points it had. The
  // fighter loses 1, so the interception succeeds.
  EXPECT_FLOAT_EQ(r.attackerLosses, 4.0f);
  EXPECT_EQ(g.game().ships.size(), 1u);
  EXPECT_EQ(fighter->strengthValue, 7);
}

TEST(Interception, LandUnitsAreNeverIntercepted) {
  AirGame g;
  auto* land = g.land(1, 2, 2, UT_INFANTRY_DIVISION, 1, 100);
  auto* fighter = g.air(2, 4, 2, UT_FIGHTER, 8);
  sCombatResult r;
  EXPECT_FALSE(land->tryIntercept(fighter, &r));
  // The flag tells an interception that never took place from one that was fought and failed;
  // tryIntercept returns false for both.
  EXPECT_FALSE(r.interceptionFought);
}

// --- commander rolls

TEST(CommanderRolls, ChanceFromSkillConstantAndInfluence) {
  AirGame g;
  g.setEverywhere(kSlot_PortStrike_HittingShipBonusForEachSkillPoint, 7);
  g.setEverywhere(kSlot_PortStrike_DoubleDamageToLandUnitForEachSkillPoint, 10);
  // A percentage: 100 makes the indirect factor 1 / distance.
  g.setEverywhere(kSlot_Commander_MaximumEffectivityForIndirect, 100);
  auto* bomber = g.air(1, 2, 2, UT_TACTICAL_BOMBER, 8);
  EXPECT_EQ(bomber->getShipHitBonus(), 0) << "no commander";
  // A 1 is the draw most likely to succeed, so the refusal comes from the missing commander and
  // not from bad luck. It must still be in the queue afterwards.
  g.draws({{1, 100, 1}});
  EXPECT_FALSE(bomber->rollDoubleDamage());
  EXPECT_EQ(randomInt(1, 100), 1) << "no commander, no draw";

  // A commander in range three hexes away: factor 1/3.
  auto* hq = g.air(1, 5, 2, UT_FIGHTER, 8);
  cCommander* cmd = g.commander(hq, 3);
  bomber->setCommanderInRangeId(cmd);
  EXPECT_EQ(bomber->getShipHitBonus(), 7) << "truncate(3 x 7 / 3)";
  // chance truncate(30 / 3) = 10: 9 succeeds, 10 does not
  g.draws({{1, 100, 9}, {1, 100, 10}});
  EXPECT_TRUE(bomber->rollDoubleDamage());
  EXPECT_FALSE(bomber->rollDoubleDamage());
  // The attached commander counts in full.
  EXPECT_EQ(hq->getShipHitBonus(), 21);
}

// --- the computer's weakest target

TEST(WeakestTarget, LowestScoreInRangeEarliestOnTies) {
  AirGame g(20, 20);
  g.setEverywhere(kSlot_RangesBasicValue_FightersIntercept, 4);
  // The multiplier is set to 1 on five technology levels in a row, so the range does not hang on
  // which of them is looked up.
  for (int l = 0; l < 5; ++l)
    g.setEverywhereReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels + l, 1.0f);
  g.country(1).techLevels[TB_AIRCRAFT] = 1;
  g.setEverywhere(ST_AIR_COLUMN_SHIFT + 10, -3);
  auto* hunter = g.air(1, 5, 5, UT_FIGHTER, 8);
  const int range = hunter->getAttackRange();
  // The candidates below stand right beside the hunter, and the one out of range is placed from
  // this value.
  ASSERT_GT(range, 1);
  // These three have strength 1 and would win on score, so a filter that let one through would
  // change the answer.
  g.air(2, 5, 6, UT_TACTICAL_BOMBER, 1);           // wrong type
  g.air(3, 6, 5, UT_FIGHTER, 1);                   // not at war
  g.air(2, 5, 5 + range + 2, UT_FIGHTER, 1);       // out of range
  auto* first = g.air(2, 4, 5, UT_FIGHTER, 5, 2);  // 7
  g.air(2, 6, 6, UT_FIGHTER, 6, 1);                // 7, later: keeps the first
  EXPECT_EQ(hunter->aiFindWeakestTarget(UT_FIGHTER), first);
  // The score is strength plus full level plus the supply shift, here -3 for supply 10. Equal
  // scores keep the unit found first; one point less, 8 + 1 - 3 = 6, is enough to replace it.
  auto* weaker = g.air(2, 4, 6, UT_FIGHTER, 9, 1, 10);  // 9 + 1 - 3 = 7: a tie again
  EXPECT_EQ(hunter->aiFindWeakestTarget(UT_FIGHTER), first);
  weaker->strengthValue = 8;  // 6
  EXPECT_EQ(hunter->aiFindWeakestTarget(UT_FIGHTER), weaker);
  // With no unit of the wanted type the search gives null, so a caller has to check the answer.
  EXPECT_EQ(hunter->aiFindWeakestTarget(UT_STRATEGIC_BOMBER), nullptr);
}

}  // namespace
