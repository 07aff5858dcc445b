// Air strikes on units with exact dice: a land unit's loss, its floor and the column from the
// strength before the strike; ships' hit points and anti-aircraft fire; air units under a
// bomber and under a carrier.
#include <gtest/gtest.h>

#include <cmath>

#include "air_fixture.h"
#include "base/random.h"
#include "base/string_base.h"
#include "units/air_strike.h"
#include "world/combat_result.h"
#include "world/hex.h"

namespace {

using namespace vh;
using vhtest::AirGame;

// Neutral terms (each 100), a strength-point loss of d2 × 10 percent of the maximum strength,
// attacker losses of 10 × column + d1 and effectiveness penalties of 100 × column + d2.
class StrikeGame : public AirGame {
 public:
  StrikeGame() {
    setEverywhere(kSlot_MaximumStrengthOfAirUnits_UnitType21, 10);
    for (int l = 0; l < 5; ++l) setEverywhere(kSlot_AirStrikeEffectivenessModifiers_AttackerLevel1 + l, 100);
    for (int s = 0; s < kSupplyLevels; ++s) setEverywhere(ST_AIR_STRIKE + s, 100);
    for (int t = 0; t < 7; ++t)
      setEverywhere(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainPlain + t, 100);
    for (int w = 0; w < 3; ++w) setEverywhere(kSlot_AirStrikeEffectivenessModifiers_WeatherClear + w, 100);
    setEverywhere(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainCity, 100);
    setEverywhere(kSlot_AirStrikeEffectivenessModifiers_PercentagePenaltyForEachFortLevel, 10);
    setEverywhereReal(kSlot_Trenches_TrenchBonusMultiplier, 5.0f);
    for (int l = 0; l < 5; ++l) {
      setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModSmall + l, 0);
      setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_DefenderLossesLevelModLarge + l, 0);
    }
    setEverywhere(kSlot_AirStrike_MinLandUnitBaseStrengthAfterAirStrike, 20);
    setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_FortsOrDigModifier, -1);
    for (int c = 1; c <= 5; ++c)
      for (int d = 1; d <= 6; ++d) {
        setEverywhere(kSlot_CRTInAirStrikeForDiceRolls_AttackerLossesColumn1 + (c - 1) + 5 * (d - 1),
                      10 * c + d);
        setEverywhere(
            kSlot_CRTInAirStrikeForDiceRolls_DefenderEffectivenessLossesColumn1 + 6 * (c - 1) + (d - 1),
            100 * c + d);
      }
    setEverywhere(kSlot_PortStrike_DoubleDamageToLandUnitForEachSkillPoint, 20);
    setEverywhere(kSlot_PortStrike_AvoidingDamageInAirCombatForEachSkillPoint, 20);
  }

  // The defender's losses per die as ten percent of this unit's maximum strength each.
  void lossesInTenths(const cJednostkaLadowa& u) {
    for (int d = 1; d <= 6; ++d)
      game().consts.setReal(kSlot_CRTInAirStrikeForDiceRolls_DefenderLosses + d - 1,
                            static_cast<float>(d) * u.getMaxStrength() / 10.0f);
  }

  cJednostkaLotnicza* bomber(int strength = 10) { return air(1, 1, 1, UT_TACTICAL_BOMBER, strength, 1, 0); }
};

TEST(LandStrike, LossFloorAndColumnFromTheStrengthBefore) {
  struct Case {
    int level, before, attackerDie, defenderDie;
    int after;   // strength value afterwards (within one percent for a cut loss)
    int column;  // from the strength before the strike
  } cases[] = {
      {5, 100, 1, 3, 70, 5},  // full strength, level 5: column 5
      {3, 60, 2, 1, 50, 1},   // 40 missing: penalty 2
      {4, 79, 6, 2, 59, 3},   // 21 missing: penalty 1
      {1, 30, 3, 3, 20, 1},   // would end at 0: stops at the floor of 20
      {1, 20, 4, 6, 20, 1},   // at the floor: no loss at all
      {2, 15, 5, 2, 15, 1},   // below it: none either
  };
  for (const Case& c : cases) {
    StrikeGame g;
    g.setEverywhereReal(kSlot_Trenches_TrenchBonusMultiplier, 0.0f);  // entrenchment term 100
    cJednostkaLotnicza* b = g.bomber(10);
    cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, c.level, c.before);
    u->trenchBonusMultiplier = 2;
    g.lossesInTenths(*u);
    g.draws({{1, 6, c.attackerDie}, {1, 6, c.defenderDie}, {1, 6, 6}});
    sCombatResult r;
    u->sufferAirStrike(&r, b, &g.hex(5, 5));
    const sAirStrikeTrace& t = lastAirStrike();
    EXPECT_EQ(t.column, c.column) << c.before;
    EXPECT_NEAR(u->strengthValue, c.after, 1) << c.before;
    EXPECT_EQ(r.kind, CK_AIR_STRIKE_LAND);
    EXPECT_EQ(r.attackerCountryId, 1);
    EXPECT_EQ(r.defenderCountryId, 2);
    EXPECT_FLOAT_EQ(r.defenderLosses, static_cast<float>(c.before - u->strengthValue)) << c.before;
    // The unit fires back, loses effectiveness by d2 and its trenches whatever the loss.
    EXPECT_EQ(t.attackerLoss, 10 * c.column + c.attackerDie) << c.before;
    EXPECT_EQ(b->strengthValue, 10 - t.attackerLoss) << c.before;
    EXPECT_FLOAT_EQ(u->airStrikeEffect, static_cast<float>(100 * c.column + c.defenderDie)) << c.before;
    EXPECT_EQ(u->trenchBonusMultiplier, 1) << c.before;
    EXPECT_EQ(randomInt(1, 6), 6) << "two dice, no more";
    clearQueuedRandomDraws();
  }
}

TEST(LandStrike, EffectivenessTermsAndItsLowerBound) {
  StrikeGame g;
  g.setEverywhere(kSlot_AirStrikeEffectivenessModifiers_WeatherSnow, 1);
  g.setEverywhere(kSlot_AirStrikeEffectivenessModifiers_DefenderTerrainForest, 1);
  g.hex(5, 5).weather = 1;
  g.hex(5, 5).terrain = HT_FOREST;
  g.hex(5, 5).fortification = 3;
  cJednostkaLotnicza* b = g.bomber(5);
  cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
  u->trenchBonusMultiplier = 4;
  g.draws({{1, 6, 1}, {1, 6, 1}});
  sCombatResult r;
  u->sufferAirStrike(&r, b, &g.hex(5, 5));
  const sAirStrikeTerms& t = lastAirStrike().terms;
  EXPECT_FLOAT_EQ(t.strength, 50.0f);
  EXPECT_FLOAT_EQ(t.terrain, 1.0f);
  EXPECT_FLOAT_EQ(t.weather, 1.0f);
  EXPECT_FLOAT_EQ(t.fort, 70.0f);
  EXPECT_FLOAT_EQ(t.entrenchment, 80.0f);
  EXPECT_FLOAT_EQ(lastAirStrike().effectiveness, 1.0f) << "never below 1";
}

// A fort whose penalty reaches 100 (level 5 at 20 per level, or a huge penalty) holds the fort
// term at 1 and the strike goes on; it once ended the program.
TEST(LandStrike, FortPenaltyOfAHundredOrMoreHoldsTheTermAtOne) {
  for (int penalty : {20, 2147483647}) {
    StrikeGame g;
    g.setEverywhere(kSlot_AirStrikeEffectivenessModifiers_PercentagePenaltyForEachFortLevel, penalty);
    g.hex(5, 5).fortification = 5;
    cJednostkaLotnicza* b = g.bomber(10);
    cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 5, 100);
    g.draws({{1, 6, 1}, {1, 6, 1}});
    sCombatResult r;
    u->sufferAirStrike(&r, b, &g.hex(5, 5));
    EXPECT_FLOAT_EQ(lastAirStrike().terms.fort, 1.0f) << penalty;
    EXPECT_EQ(r.kind, CK_AIR_STRIKE_LAND) << penalty;
  }
}

TEST(LandStrike, CommanderDoublesTheDamageAndSparesTheAttacker) {
  StrikeGame g;
  cJednostkaLotnicza* b = g.bomber(10);
  g.commander(b, 5);  // chances of 100
  cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 5, 100);
  g.lossesInTenths(*u);
  g.draws({{1, 6, 2}, {1, 6, 2}, {1, 100, 1}, {1, 100, 1}});
  sCombatResult r;
  u->sufferAirStrike(&r, b, &g.hex(5, 5));
  EXPECT_TRUE(lastAirStrike().doubled);
  EXPECT_TRUE(lastAirStrike().avoided);
  EXPECT_NEAR(u->strengthValue, 60, 1);
  EXPECT_EQ(b->strengthValue, 10);
  EXPECT_FLOAT_EQ(r.attackerLosses, 0.0f);
}

TEST(LandStrike, CarrierStrikeUsesHitPointsAndShoreBombardmentEffect) {
  StrikeGame g;
  g.country(1).techLevels[TB_NAVY] = 2;
  g.setEverywhere(kSlot_AirStrikeEffectivenessModifiers_AttackerLevel1 + 1, 50);
  cJednostkaMorska* ship = g.carrier(1, 5, 10);
  cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 5, 100);
  g.draws({{1, 6, 1}, {1, 6, 4}});
  sCombatResult r;
  u->sufferAirStrike(&r, ship, &g.hex(5, 5));
  EXPECT_FLOAT_EQ(lastAirStrike().terms.strength, 50.0f);
  EXPECT_FLOAT_EQ(lastAirStrike().terms.level, 50.0f);
  EXPECT_FLOAT_EQ(u->shoreBombardmentEffect, 504.0f);
  EXPECT_FLOAT_EQ(u->airStrikeEffect, 0.0f);
  EXPECT_LE(ship->hp, 0);
  EXPECT_TRUE(r.attackerUnitDestroyed);
  const std::wstring killed = stringBase().getText("report_unit_killed");
  const size_t first = r.attackerInfoText.find(killed);
  ASSERT_NE(first, std::wstring::npos);
  EXPECT_EQ(r.attackerInfoText.find(killed, first + 1), std::wstring::npos) << "said once";
  EXPECT_EQ(g.game().ships.size(), 1u) << "the caller removes the ship";
}

TEST(LandStrike, DestroyedUnitLeavesTheGame) {
  StrikeGame g;
  g.setEverywhere(kSlot_AirStrike_MinLandUnitBaseStrengthAfterAirStrike, -100);
  cJednostkaLotnicza* b = g.bomber(10);
  cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 20);
  g.lossesInTenths(*u);
  g.draws({{1, 6, 1}, {1, 6, 6}});
  sCombatResult r;
  u->sufferAirStrike(&r, b, &g.hex(5, 5));
  EXPECT_TRUE(r.defenderDestroyed);
  EXPECT_EQ(g.hex(5, 5).unit, nullptr);
  EXPECT_TRUE(g.game().landUnits.empty());
  EXPECT_NE(r.defenderInfoText.find(L"Unit destroyed!"), std::wstring::npos);
}

// StG 2 (a level-3 tactical bomber of 9 strength points) at supply 45 strikes Army Poznan (a
// level-2 infantry corps at full strength) in the open, with the sample's rule constants: the
// supply term is whole, and four strikes take several strength points.
TEST(LandStrike, AWellSuppliedBomberTakesStrengthWithTheSampleConstants) {
  float taken = 0.0f;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    AirGame g;
    cJednostkaLotnicza* b = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 9, 3, 45);
    cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_CORPS, 2, 100);
    const float before = u->getStrength();
    seedRandom(seed);
    sCombatResult r;
    u->sufferAirStrike(&r, b, &g.hex(5, 5));
    EXPECT_FLOAT_EQ(lastAirStrike().terms.supply, 100.0f) << seed;
    EXPECT_GE(lastAirStrike().effectiveness, 80.0f) << seed;
    taken += before - u->getStrength();
  }
  EXPECT_GE(taken, 2.0f);
}

// --- ships

TEST(ShipStrike, HitsDoubleAndDestroyChancesThenAntiAircraftFire) {
  struct Case {
    const char* what;
    int hp;
    std::vector<std::array<int, 3>> rolls;
    int hpAfter, bomberAfter;
  } cases[] = {
      // 3 -> 2, double (40 <= 40) -> 1, no destroy (11 > 10); chance 1 x 5 x 1 = 5, roll 4 hits
      {"double", 3, {{1, 100, 40}, {1, 100, 11}, {0, 100, 4}}, 1, 4},
      // no double (41), destroyed (10): 0 hit points, no anti-aircraft chance
      {"destroy", 5, {{1, 100, 41}, {1, 100, 10}, {0, 100, 0}}, 0, 5},
      // the first hit sinks it: no further rolls but the fire's, which cannot hit
      {"first hit", 1, {{0, 100, 0}}, 0, 5},
      // chance 1 x 5 x 3 = 15: a roll of 15 misses
      {"miss", 4, {{1, 100, 90}, {1, 100, 90}, {0, 100, 15}}, 3, 5},
  };
  for (const Case& c : cases) {
    AirGame g;
    g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDoubleLosses, 40);
    g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDestroyingShip, 10);
    g.country(1).techLevels[TB_NAVY] = 2;
    g.country(2).techLevels[TB_NAVY] = 2;
    cJednostkaLotnicza* b = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 5);
    cJednostkaMorska* ship = g.carrier(2, c.hp, 10, UT_CRUISER);
    auto rolls = c.rolls;
    rolls.push_back({1, 6, 6});
    g.draws(rolls);
    sCombatResult r;
    ship->sufferAirStrike(&r, b, nullptr);
    EXPECT_EQ(ship->hp, c.hpAfter) << c.what;
    EXPECT_FLOAT_EQ(r.defenderLosses, static_cast<float>(c.hp - c.hpAfter)) << c.what;
    EXPECT_EQ(b->strengthValue, c.bomberAfter) << c.what;
    EXPECT_EQ(randomInt(1, 6), 6) << c.what << ": the rolls as listed";
    clearQueuedRandomDraws();
  }
}

TEST(ShipStrike, DamagedCarrierDrawsNoFireUndamagedOneDoes) {
  struct Case {
    int attackerHp;
    int chance;
  } cases[] = {{9, 0}, {10, 6}};  // (1 + 1) x 1 x 3
  for (const Case& c : cases) {
    AirGame g;
    g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDoubleLosses, 0);
    g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDestroyingShip, 0);
    g.country(1).techLevels[TB_NAVY] = 3;
    g.country(2).techLevels[TB_NAVY] = 3;
    cJednostkaMorska* attacker = g.carrier(1, c.attackerHp, 10);
    cJednostkaMorska* target = g.carrier(2, 4, 10);
    EXPECT_EQ(shipAntiAircraftChance(*target, *attacker), c.chance ? 8 : 0) << "before the hit";
    g.draws({{1, 100, 50}, {1, 100, 50}, {0, 100, 5}});
    sCombatResult r;
    target->sufferAirStrike(&r, attacker, nullptr);
    EXPECT_EQ(lastAirStrike().antiAircraftChance, c.chance);
    EXPECT_EQ(attacker->hp, c.chance > 5 ? c.attackerHp - 1 : c.attackerHp);
    if (c.chance > 5) {
      EXPECT_NE(r.attackerInfoText.find(L"\n- "), std::wstring::npos);
    }
  }
}

TEST(ShipStrike, AvoidanceRollSparesTheAirAttacker) {
  AirGame g;
  g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDoubleLosses, 0);
  g.setEverywhere(kSlot_SeaZoneStrike_ChanceForDestroyingShip, 0);
  g.setEverywhere(kSlot_PortStrike_AvoidingDamageInAirCombatForEachSkillPoint, 20);
  g.country(1).techLevels[TB_NAVY] = 1;
  g.country(2).techLevels[TB_NAVY] = 1;
  cJednostkaLotnicza* b = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 5);
  g.commander(b, 5);
  cJednostkaMorska* ship = g.carrier(2, 4, 10, UT_BATTLESHIP);
  g.draws({{1, 100, 99}, {1, 100, 99}, {0, 100, 0}, {1, 100, 1}});
  sCombatResult r;
  ship->sufferAirStrike(&r, b, nullptr);
  EXPECT_EQ(b->strengthValue, 5);
  EXPECT_TRUE(r.attackerInfoText.empty());
}

// --- air units

TEST(AirUnitStrike, OnlyACarrierMakesItFight) {
  AirGame g;
  g.setAirTables(1, 2);
  cJednostkaLotnicza* target = g.air(2, 5, 5, UT_FIGHTER, 8);
  cJednostkaLotnicza* b = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 5);
  sCombatResult r;
  target->sufferAirStrike(&r, b, &g.hex(5, 5));
  EXPECT_EQ(target->strengthValue, 8);
  EXPECT_EQ(r.kind, CK_LAND_BATTLE) << "untouched";
  cJednostkaMorska* ship = g.carrier(1, 10, 10);
  g.draws({{1, 6, 1}});
  target->sufferAirStrike(&r, ship, &g.hex(5, 5));
  EXPECT_EQ(r.kind, CK_AIR_FIGHT);
  EXPECT_EQ(target->strengthValue, 6);
  EXPECT_EQ(ship->hp, 9);
}

// --- the hex strike's unit part

TEST(HexStrike, StrikesTheUnitAndRemovesADestroyedAttacker) {
  StrikeGame g;
  cJednostkaLotnicza* b = g.bomber(3);
  cJednostkaLadowa* u = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 5, 100);
  g.lossesInTenths(*u);
  g.draws({{1, 6, 1}, {1, 6, 1}});
  sCombatResult r;
  g.hex(5, 5).airStrike(&r, b);
  EXPECT_EQ(r.kind, CK_AIR_STRIKE_LAND);
  EXPECT_TRUE(r.attackerUnitDestroyed);
  EXPECT_EQ(g.hex(1, 1).unit, nullptr);
  EXPECT_TRUE(g.game().airUnits.empty());
  EXPECT_NEAR(u->strengthValue, 97, 1);
}

}  // namespace
