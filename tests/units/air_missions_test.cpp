// Reconnaissance and nuclear strikes: an intercepted recon reveals nothing but costs its point,
// the recon disk is cut at the map edge, the strike kills everything but the striker on
// controlled hexes, and social unrest stays within 0..100.
#include <gtest/gtest.h>

#include "air_fixture.h"
#include "base/helpers.h"
#include "base/random.h"
#include "countries/country.h"
#include "world/combat_result.h"
#include "world/hex.h"

namespace {

using namespace vh;
using vhtest::AirGame;

// Base for the recon and nuclear tests: four countries on a 10 by 10 map, all at the same aircraft
// technology level, so that outcomes depend only on the units, tables and draws each test sets.
class MissionGame : public AirGame {
 public:
  MissionGame() : AirGame(10, 10, 4) {
    // The multipliers below are 1.0 on all five technology levels, so the base range of 3 holds
    // whichever level a country has. The fighters that the recon tests place at (6, 4) are then
    // close enough to meet a mission to (5, 5).
    setEverywhere(kSlot_RangesBasicValue_FightersIntercept, 3);
    setEverywhere(kSlot_MaximumStrengthOfAirUnits_UnitType20, 10);
    for (int l = 0; l < 5; ++l)
      setEverywhereReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels + l, 1.0f);
    for (int id = 1; id <= 4; ++id) country(id).techLevels[TB_AIRCRAFT] = 2;
  }
  // Counts the hexes whose visibility is exactly 4, the value recon gives its disk; each
  // comparison adds 0 or 1. It is an absolute count, so a fixture that set hexes to 4 beforehand
  // would upset the tests that compare it with 0 or with the disk's size.
  int revealed() {
    int n = 0;
    for (int c = 0; c < map().getWidth(); ++c)
      for (int r = 0; r < map().getHeight(); ++r) n += hex(c, r).visibility == 4;
    return n;
  }
};

// The interceptor is the attacker in the air fight and the scout its defender, so setAirTables(0,
// 3) costs the fighter nothing and the scout 3, from 8 to 5.
TEST(Recon, InterceptedReconRevealsNothingButCostsItsPoint) {
  MissionGame g;
  g.setAirTables(0, 3);  // the mission loses more: intercepted
  cJednostkaLotnicza* scout = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 8);
  g.air(2, 6, 4, UT_FIGHTER, 8);
  cJednostkaLadowa* enemy = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
  enemy->spottedLevel = 0;
  // The fight takes one die. Its value has no effect here, because the tables return the same
  // losses for every column and die, but queuing it keeps the draw fixed.
  g.draws({{1, 6, 1}});
  sCombatResult r;
  scout->recon(5, 5, &r);
  EXPECT_EQ(scout->actionPoints, 4);
  EXPECT_TRUE(scout->airReconDone);
  EXPECT_EQ(r.kind, CK_INTERCEPTION);
  EXPECT_EQ(g.revealed(), 0);
  EXPECT_EQ(enemy->spottedLevel, 0);
  EXPECT_EQ(scout->strengthValue, 5);
}

// The same position with the balance turned: the fighter loses 2 and the scout 1, so the scout
// flies on with 8 - 1 = 7. Both this and an unopposed recon report CK_RECON; interceptionFought
// tells that there was a fight.
TEST(Recon, FailedInterceptionCostsStrengthThenReveals) {
  MissionGame g;
  g.setAirTables(2, 1);
  cJednostkaLotnicza* scout = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 8);
  g.air(2, 6, 4, UT_FIGHTER, 8);
  g.draws({{1, 6, 1}});
  sCombatResult r;
  scout->recon(5, 5, &r);
  EXPECT_EQ(r.kind, CK_RECON);
  EXPECT_TRUE(r.interceptionFought);
  EXPECT_EQ(scout->strengthValue, 7);
  EXPECT_GT(g.revealed(), 0);
}

// There are no enemy aircraft, so no die is queued. The three divisions near the corner start at
// levels 0, 4 and 6: recon lifts the first to 3 and must not pull the others down to it.
TEST(Recon, DiskCutAtTheMapEdgeAndUnitsSpotted) {
  MissionGame g;
  cJednostkaLotnicza* scout = g.air(1, 8, 8, UT_TACTICAL_BOMBER, 8);
  cJednostkaLadowa* unseen = g.land(2, 1, 0, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* near = g.land(2, 0, 1, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* full = g.land(2, 2, 0, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* outside = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
  unseen->spottedLevel = 0;
  near->spottedLevel = 4;
  full->spottedLevel = 6;
  outside->spottedLevel = 0;
  g.country(1).spottedEnemies[near] = 2;  // an existing sighting stays as it is
  sCombatResult r;
  scout->recon(0, 0, &r);
  // Counting by distance avoids a fixed number that depends on the hex layout. A whole disk of
  // radius 2 has 1 + 6 + 12 = 19 hexes, so a smaller count proves that the corner cut it.
  int expected = 0;
  for (int c = 0; c < 10; ++c)
    for (int rr = 0; rr < 10; ++rr) expected += hexDistance(0, 0, c, rr) <= 2;
  EXPECT_EQ(g.revealed(), expected);
  EXPECT_LT(expected, 19) << "part of the disk lies off the map";
  EXPECT_EQ(unseen->spottedLevel, 3);
  EXPECT_EQ(near->spottedLevel, 4);
  EXPECT_EQ(full->spottedLevel, 6);
  EXPECT_EQ(outside->spottedLevel, 0);
  EXPECT_EQ(g.country(1).spottedEnemies[unseen], 3);
  EXPECT_EQ(g.country(1).spottedEnemies[near], 2);
  // Uses count because operator[] would insert an entry for a missing unit, and the absence of one
  // is what is being checked.
  EXPECT_EQ(g.country(1).spottedEnemies.count(full), 0u);
  EXPECT_EQ(r.kind, CK_RECON);
}

// The id 0 call comes first so that the untouched action points and flag can be seen before the
// valid call changes them. A sea recon costs one point, 5 to 4, as a land one does.
TEST(Recon, SeaNodeWithoutAnIdDoesNothing) {
  MissionGame g;
  cJednostkaLotnicza* scout = g.air(1, 1, 1, UT_TACTICAL_BOMBER, 8);
  sCombatResult r;
  scout->reconSeaNode(0, &r);
  EXPECT_EQ(scout->actionPoints, 5);
  EXPECT_FALSE(scout->airReconDone);
  const int zone = g.seaNode(SNK_SEA_ZONE, 3, 3, L"Zone");
  scout->reconSeaNode(zone, &r);
  EXPECT_EQ(scout->actionPoints, 4);
  EXPECT_TRUE(scout->airReconDone);
  EXPECT_EQ(r.kind, CK_RECON);
}

// --- nuclear strikes

class NukeGame : public MissionGame {
 public:
  // The base constructor has already set up the four countries, which the alliances and hex
  // control below rely on.
  NukeGame() {
    setEverywhere(kSlot_Nuke_RangeOfDestruction, 1);
    setEverywhere(kSlot_Nuke_IncreaseOfOwnersSocialUnrestPercentage, 20);
    setEverywhere(kSlot_Nuke_IncreaseOfAlliesSocialUnrestPercentage, 10);
    // 1 and 4 are allies; 2 and 3 are allies; the target area belongs to 2, partly to 1.
    alliance(1, AL_ALLIES);
    alliance(4, AL_ALLIES);
    alliance(2, AL_AXIS);
    alliance(3, AL_AXIS);
    // The block goes to country 2 first, and the two single hexes are then overwritten. In the
    // other order the loop would take them back, and country 1 would no longer count as hit.
    for (int c = 4; c <= 6; ++c)
      for (int r = 4; r <= 6; ++r) control(c, r, 2);
    control(5, 6, 1);
    control(4, 5, 0);  // nobody's: ignored
    country(1).nuclearBombs = 2;
  }
};

// With a range of 1 around (5, 5), each neighbour tests one rule: own and allied units die too,
// the striker survives at (5, 4), and an enemy on the uncontrolled hex (4, 5) is spared.
TEST(NuclearStrike, KillsEveryoneButTheStrikerOnControlledHexes) {
  NukeGame g;
  cJednostkaLotnicza* bomber = g.air(1, 5, 4, UT_STRATEGIC_BOMBER, 10);  // inside the range
  cJednostkaLadowa* enemy = g.land(2, 5, 5, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* own = g.land(1, 5, 6, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* ally = g.land(4, 6, 5, UT_INFANTRY_DIVISION, 1, 100);
  cJednostkaLadowa* spared = g.land(2, 4, 5, UT_INFANTRY_DIVISION, 1, 100);  // uncontrolled hex
  cJednostkaLadowa* far = g.land(2, 7, 5, UT_INFANTRY_DIVISION, 1, 100);     // distance 2
  // The casts only silence unused-variable warnings. These three units are gone from landUnits
  // after the strike, so the checks go through their hexes and not through the pointers; the two
  // left are spared and far.
  static_cast<void>(enemy), static_cast<void>(own), static_cast<void>(ally);
  sCombatResult r;
  bomber->nuclearStrike(&g.hex(5, 5), &r);
  EXPECT_EQ(r.kind, CK_NUCLEAR);
  EXPECT_EQ(r.attackerCountryId, 1);
  EXPECT_EQ(r.defenderCountryId, 2);
  EXPECT_TRUE(r.defenderDestroyed);
  EXPECT_EQ(g.hex(5, 5).unit, nullptr);
  EXPECT_EQ(g.hex(5, 6).unit, nullptr);
  EXPECT_EQ(g.hex(6, 5).unit, nullptr);
  EXPECT_EQ(g.hex(5, 4).unit, bomber);
  EXPECT_EQ(g.hex(4, 5).unit, spared);
  EXPECT_EQ(g.hex(7, 5).unit, far);
  EXPECT_EQ(g.game().landUnits.size(), 2u);
  EXPECT_EQ(g.country(1).nuclearBombs, 1);
  EXPECT_EQ(bomber->actionPoints, 5) << "the strike itself spends none";
}

// Country 2 holds several of the hexes in range and country 1 only (5, 6), yet each gets the
// owners' increase once. From 95, both 95 + 20 and 95 + 10 stop at 100; with negative increases,
// 10 - 50 stops at 0.
TEST(NuclearStrike, UnrestDirectForHitCountriesAlliesOnceAndClamped) {
  struct Case {
    int owners, allies;
    float start;
    float hit1, hit2, ally3, ally4;
  } cases[] = {
      // 1 and 2 hit directly; 3 is 2's ally, 4 is 1's ally.
      {20, 10, 0.0f, 20.0f, 20.0f, 10.0f, 10.0f},
      {20, 10, 95.0f, 100.0f, 100.0f, 100.0f, 100.0f},
      {-50, -50, 10.0f, 0.0f, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& c : cases) {
    // A new game for each case, so that neither unrest nor spent bombs carry over.
    NukeGame g;
    g.setEverywhere(kSlot_Nuke_IncreaseOfOwnersSocialUnrestPercentage, c.owners);
    g.setEverywhere(kSlot_Nuke_IncreaseOfAlliesSocialUnrestPercentage, c.allies);
    for (int id = 1; id <= 4; ++id) g.country(id).socialUnrest = c.start;
    cJednostkaLotnicza* bomber = g.air(1, 1, 1, UT_STRATEGIC_BOMBER, 10);
    sCombatResult r;
    bomber->nuclearStrike(&g.hex(5, 5), &r);
    EXPECT_FLOAT_EQ(g.country(1).socialUnrest, c.hit1) << c.owners;
    EXPECT_FLOAT_EQ(g.country(2).socialUnrest, c.hit2) << c.owners;
    EXPECT_FLOAT_EQ(g.country(3).socialUnrest, c.ally3) << c.owners;
    EXPECT_FLOAT_EQ(g.country(4).socialUnrest, c.ally4) << c.owners;
  }
}

// Country 1 is both hit and an ally of country 2, and gets 20, not 20 + 10. Country 3 is now
// allied with two hit countries and still gets 10, not 20.
TEST(NuclearStrike, AHitCountryAlliedWithAnotherGetsOnlyTheDirectIncrease) {
  NukeGame g;
  g.alliance(1, AL_AXIS);  // now allied with 2, and hit itself
  cJednostkaLotnicza* bomber = g.air(1, 1, 1, UT_STRATEGIC_BOMBER, 10);
  sCombatResult r;
  bomber->nuclearStrike(&g.hex(5, 5), &r);
  EXPECT_FLOAT_EQ(g.country(1).socialUnrest, 20.0f);
  EXPECT_FLOAT_EQ(g.country(3).socialUnrest, 10.0f);
  EXPECT_FLOAT_EQ(g.country(4).socialUnrest, 0.0f) << "allied with none that was hit";
}

// The city stands on the target hex itself. The test looks for the report's city heading and for a
// fall in production, not for an exact remainder.
TEST(NuclearStrike, CitiesAreHitOnce) {
  NukeGame g;
  g.setEverywhere(kSlot_Nuke_PermanentLossOfPPPercentage, 50);
  cCity* city = g.city(5, 5);
  city->productionPoints = 10.0f;
  cJednostkaLotnicza* bomber = g.air(1, 1, 1, UT_STRATEGIC_BOMBER, 10);
  sCombatResult r;
  bomber->nuclearStrike(&g.hex(5, 5), &r);
  EXPECT_NE(r.defenderLossText.find(L"Cities hit:"), std::wstring::npos);
  EXPECT_LT(city->productionPoints, 10.0f);
}

}  // namespace
