// What a country is asked about units: air cover and the interceptor over a hex, its total
// sea-transport points, its units by type, and its view of the units under the fog of war.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/helpers.h"
#include "base/settings.h"
#include "units/unit_fixture.h"

using namespace vh;

namespace {

// Countries 1 and 2 are allies at war with country 3. Fighters reach 3 hexes at every level.
class AirCover : public ::testing::Test {
 protected:
  AirCover() {
    w.setInt(kSlot_RangesBasicValue_FightersIntercept, 3);
    w.setInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack, 3);
    for (int l = 0; l < 5; ++l) {
      const int slot = kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                       kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * l;
      w.model().consts.setReal(slot, l == 1 ? 1.5f : 1.0f);
      for (auto& c : w.model().countries) c->consts.setReal(slot, l == 1 ? 1.5f : 1.0f);
    }
    w.country(1).alliance = AL_ALLIES;
    w.country(2).alliance = AL_ALLIES;
    w.country(3).alliance = AL_AXIS;
    for (int a : {1, 2}) {
      w.model().relations.setWar(a, 3, true);
      w.model().relations.setWar(3, a, true);
    }
    // A sea zone in the top-left corner.
    zone = w.seaNode(0);
    for (int c = 0; c < 3; ++c)
      for (int r = 0; r < 3; ++r) {
        w.hex(c, r).terrain = HT_WATER;
        w.hex(c, r).seaZoneId = static_cast<uint16_t>(zone);
      }
  }
  cJednostkaLotnicza* fighter(int owner, int c, int r, int strength, int level = 1) {
    cJednostkaLotnicza* u = w.air(owner, c, r);
    u->strengthValue = strength;
    u->level = level;
    return u;
  }
  cJednostkaMorska* carrier(int owner, int node, int hp) {
    return w.ship(owner, UT_AIRCRAFT_CARRIER, w.fleet(owner, ++fleets, node), hp);
  }

  vhtest::UnitWorld w;
  int zone = 0;
  int fleets = 0;
};

}  // namespace

TEST_F(AirCover, InterceptRangeFollowsTheAircraftLevel) {
  EXPECT_EQ(w.country(1).getFighterInterceptRange(), 3) << "level 0 flies with the first multiplier";
  w.country(1).techLevels[TB_AIRCRAFT] = 2;
  EXPECT_EQ(w.country(1).getFighterInterceptRange(), 4) << "3 x 1.5, truncated";
}

TEST_F(AirCover, CoverAndDefenceOverLand) {
  EXPECT_FLOAT_EQ(w.country(1).getAirSuperiorityRatio(6, 6), -1.0f) << "no enemy fighter in range";
  fighter(1, 6, 8, 6);                                    // own, 2 hexes
  fighter(2, 8, 6, 2);                                    // allied, 2 hexes
  fighter(1, 11, 11, 9);                                  // own, out of range
  fighter(3, 6, 4, 4);                                    // enemy, in range
  fighter(3, 6, 11, 7);                                   // enemy, out of range
  w.air(1, 6, 7, UT_TACTICAL_BOMBER)->strengthValue = 9;  // bombers give no cover
  EXPECT_EQ(w.country(1).sumInterceptorStrength(6, 6), 8);
  EXPECT_EQ(w.country(1).sumEnemyAirDefence(6, 6), 4);
  EXPECT_FLOAT_EQ(w.country(1).getAirSuperiorityRatio(6, 6), 2.0f);
}

TEST_F(AirCover, EnemyCarriersDefendEverySeaZoneWhereverTheyLie) {
  const int far = w.seaNode(0);
  carrier(3, far, 4);   // on the other side of the map: counts
  carrier(3, zone, 2);  // below the minimum strength
  carrier(1, zone, 9);  // own
  EXPECT_EQ(w.country(1).sumEnemyAirDefence(1, 1), 4);
  EXPECT_EQ(w.country(1).sumEnemyAirDefence(5, 5), 0) << "land without fighters";
  w.hex(8, 8).terrain = HT_WATER;  // water outside every sea zone
  EXPECT_EQ(w.country(1).sumEnemyAirDefence(8, 8), 0);
}

TEST(AirCoverThreshold, HalfTheMaximumStrengthIsNoInterceptor) {
  struct Case {
    int strength;
    bool candidate;
  };
  // The maximum fighter strength is 10: exactly half is no candidate, one more is.
  for (const Case& k : {Case{5, false}, Case{6, true}}) {
    vhtest::UnitWorld w;
    w.setInt(kSlot_RangesBasicValue_FightersIntercept, 3);
    for (int l = 0; l < 5; ++l)
      w.country(1).consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                                      kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * l,
                                  1.0f);
    cJednostkaLotnicza* u = w.air(1, 5, 6);
    u->strengthValue = k.strength;
    EXPECT_EQ(w.country(1).findBestInterceptor(5, 5), k.candidate ? u : nullptr) << k.strength;
  }
}

TEST_F(AirCover, InterceptorOverLandPowerAndTies) {
  fighter(1, 6, 7, 5);                              // at the threshold
  cJednostkaLotnicza* first = fighter(2, 6, 8, 6);  // allied, power 7
  fighter(1, 7, 6, 6);                              // own, power 7: the tie keeps the first
  fighter(1, 5, 6, 9)->interceptionLocked = true;   // kept out by the player
  fighter(3, 6, 5, 10);                             // the enemy's
  fighter(1, 6, 11, 10);                            // beyond its attack range
  EXPECT_EQ(w.country(1).findBestInterceptor(6, 6), first);
  cJednostkaLotnicza* stronger = fighter(1, 5, 7, 6, 2);  // power 8
  EXPECT_EQ(w.country(1).findBestInterceptor(6, 6), stronger);
  // The supply level's column shift joins the power.
  w.setSupplyRow(ST_AIR_COLUMN_SHIFT, 5, -2);
  EXPECT_EQ(w.country(1).findBestInterceptor(6, 6), stronger) << "every candidate shifts alike";
  first->supply = 0;
  w.setSupplyRow(ST_AIR_COLUMN_SHIFT, 0, 3);
  EXPECT_EQ(w.country(1).findBestInterceptor(6, 6), first);
}

TEST_F(AirCover, InterceptorOverSeaIsAnEnemyCarrierOfThatZone) {
  const int far = w.seaNode(0);
  carrier(3, far, 9);   // elsewhere
  carrier(3, zone, 2);  // too weak
  cJednostkaMorska* best = carrier(3, zone, 6);
  carrier(3, zone, 6);                             // equal: the first stays
  cJednostkaMorska* allied = carrier(2, zone, 9);  // not at war with country 1
  EXPECT_EQ(w.country(1).findBestInterceptor(1, 1), best);
  EXPECT_EQ(w.country(2).findBestInterceptor(1, 1), best);
  EXPECT_EQ(w.country(3).findBestInterceptor(1, 1), allied) << "country 3 meets its enemy's carrier";
  EXPECT_EQ(w.country(1).findBestInterceptor(5, 5), nullptr) << "no fighter over land";
}

TEST_F(AirCover, TotalSeaTransportPoints) {
  w.setInt(kSlot_SeaTransportCost_UnitType0, 5);
  w.setInt(kSlot_AmphibiousInvasionCost_UnitType0, 2);
  cCountry& c = w.country(1);
  c.seaTransportPoints = 3;
  c.seaTransportPointsOnConvoys = 2;
  cFleet* f = w.fleet(1, 1, zone);
  w.ship(1, UT_CARGO, f);                 // empty: nothing
  w.aboard(w.ship(1, UT_CARGO, f));       // one division aboard: 5
  w.aboard(w.ship(1, UT_AMPHIBIOUS, f));  // amphibious points, not transport
  w.aboard(w.ship(2, UT_CARGO, w.fleet(2, 2, zone)));
  EXPECT_EQ(c.getTotalSeaTransportPoints(), 10);
  c.amphibiousPointsInUse = 1;
  c.countAmphibiousPointsInUse();
  EXPECT_EQ(c.amphibiousPointsInUse, 3);
}

TEST_F(AirCover, UnitsCountedByStatisticsSlotAndByType) {
  w.land(1, 5, 5, UT_INFANTRY_DIVISION);
  w.land(1, 6, 6, UT_ARMOURED_CORPS);
  w.land<cMulberry>(1, 7, 7, UT_MULBERRY);  // no slot
  w.land(2, 8, 8, UT_INFANTRY_DIVISION);    // another country's
  w.air(1, 9, 9, UT_STRATEGIC_BOMBER);
  cFleet* f = w.fleet(1, 1, zone);
  w.aboard(w.ship(1, UT_CARGO, f));
  w.ship(1, UT_CRUISER, f);
  auto* reserve = new cJednostkaLadowa();
  reserve->setType(UT_INFANTRY_DIVISION);
  reserve->ownerId = 1;
  reserve->inReserve = true;
  w.model().reservePool.emplace_back(reserve);
  auto* reserveFighter = new cJednostkaLotnicza();
  reserveFighter->setType(UT_FIGHTER);
  reserveFighter->ownerId = 1;
  reserveFighter->inReserve = true;
  w.model().reservePool.emplace_back(reserveFighter);
  auto* docked = new cJednostkaMorska();
  docked->setType(UT_AIRCRAFT_CARRIER);
  docked->ownerId = 1;
  w.model().navalReserve.emplace_back(docked);

  std::array<std::pair<int, int>, 32> t{};
  t[3] = {99, 99};  // zeroed first
  w.country(1).countUnits(t);
  using P = std::pair<int, int>;
  EXPECT_EQ(t[0], P(2, 1)) << "one on the map, one aboard; one in reserve";
  EXPECT_EQ(t[16], P(2, 1));
  EXPECT_EQ(t[5], P(1, 0));
  EXPECT_EQ(t[21], P(1, 0));
  EXPECT_EQ(t[3], P(0, 0));
  EXPECT_EQ(t[7], P(1, 0)) << "strategic bomber";
  EXPECT_EQ(t[25], P(1, 0));
  EXPECT_EQ(t[9], P(0, 1)) << "fighter";
  EXPECT_EQ(t[23], P(0, 1));
  EXPECT_EQ(t[10], P(1, 0)) << "cruiser";
  EXPECT_EQ(t[28], P(1, 0));
  EXPECT_EQ(t[12], P(0, 1)) << "carrier";
  EXPECT_EQ(t[26], P(0, 1));
  EXPECT_EQ(t[14], P(1, 0)) << "cargo";
  EXPECT_EQ(t[30], P(1, 0));
  int total = 0;
  for (const P& p : t) total += p.first + p.second;
  EXPECT_EQ(total, 2 * 9) << "each unit twice, the harbour and the other country's unit not at all";
}

namespace {
struct FogGuard {
  int before = settings().fogOfWar.load();
  explicit FogGuard(int value) { settings().fogOfWar = value; }
  ~FogGuard() { settings().fogOfWar = before; }
  FogGuard(const FogGuard&) = delete;
  FogGuard& operator=(const FogGuard&) = delete;
};
}  // namespace

TEST_F(AirCover, VisibilityWithAndWithoutFog) {
  cJednostkaLadowa* own = w.land(1, 5, 5);
  cJednostkaLadowa* near = w.land(3, 6, 5);
  cJednostkaLadowa* far = w.land(3, 11, 11);
  cJednostkaLotnicza* remembered = w.air(3, 11, 5);
  for (cUnit* u : std::initializer_list<cUnit*>{own, near, far, remembered}) u->spottedLevel = SL_FAR;
  {
    FogGuard fog(0);
    w.country(1).recalculateUnitsVisibility();
    for (cUnit* u : std::initializer_list<cUnit*>{own, near, far, remembered})
      EXPECT_EQ(u->spottedLevel, SL_FULL);
  }
  FogGuard fog(1);
  w.country(1).spottedEnemies[remembered] = SL_NEAR;
  w.country(1).recalculateUnitsVisibility();
  EXPECT_EQ(own->spottedLevel, SL_FULL);
  EXPECT_EQ(near->spottedLevel, SL_FULL) << "next to an own unit";
  EXPECT_EQ(far->spottedLevel, SL_NOT_SEEN);
  EXPECT_EQ(remembered->spottedLevel, SL_NEAR) << "the remembered sighting";
}

// Each unit's level is the best that any own or allied unit within range gives it, whatever
// the layout: units stacked on a hex, at the map's edges and off the map's grid, land and air
// spotters, with and without advanced reconnaissance, at several fog-of-war ranges.
TEST_F(AirCover, VisibilityIsTheBestLevelAnyFriendlyUnitGives) {
  std::vector<cUnit*> units;
  uint32_t seed = 12345;
  auto next = [&](int n) {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
  };
  for (int i = 0; i < 40; ++i) {
    const int owner = 1 + next(3);
    const int c = next(12), r = next(12);
    if (i % 5 == 4)
      units.push_back(w.air(owner, c, r));
    else
      units.push_back(w.land(owner, w.hex(c, r).unit ? -1 : c, r));  // a taken hex: off the grid
  }
  units.push_back(w.land(1, -3, 20));  // a friendly unit off the grid
  units.push_back(w.land(3, 14, 2));   // an enemy off the grid
  const bool advancedBefore = settings().advancedRecon.load();
  for (const int range : {1, 2, 3, 5}) {
    for (const bool advanced : {false, true}) {
      FogGuard fog(range);
      settings().advancedRecon = advanced;
      w.country(1).spottedEnemies.clear();
      w.country(1).recalculateUnitsVisibility();
      for (const cUnit* t : units) {
        int expected = t->ownerId == 3 ? SL_NOT_SEEN : SL_FULL;
        for (const cUnit* s : units) {
          if (s->ownerId == 3) continue;
          const int d = hexDistance(s->col, s->row, t->col, t->row);
          if (d <= range) expected = std::max(expected, advanced ? spottedLevelAtDistance(d) : int{SL_FULL});
        }
        EXPECT_EQ(t->spottedLevel, expected)
            << "range " << range << (advanced ? ", advanced" : "") << ", unit at " << t->col << "," << t->row
            << " of country " << t->ownerId;
      }
    }
  }
  settings().advancedRecon = advancedBefore;
}

// A moved unit's look round it reaches exactly the units within range, in every direction and
// on both sides of the range's edge, and off the map's grid; what it records is what it saw.
TEST_F(AirCover, ALookRoundAMovedUnitReachesExactlyTheUnitsInRange) {
  cJednostkaLadowa* mover = w.land(1, 6, 6);
  std::vector<cUnit*> others;
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 12; ++r)
      if ((c != 6 || r != 6) && (c + r) % 2 == 0) others.push_back(w.land(3, c, r));
  others.push_back(w.land(3, -1, 6));
  others.push_back(w.air(3, 6, 9));
  const bool advancedBefore = settings().advancedRecon.load();
  for (const int range : {1, 2, 3}) {
    for (const bool advanced : {false, true}) {
      FogGuard fog(range);
      settings().advancedRecon = advanced;
      for (cUnit* u : others) u->spottedLevel = SL_NOT_SEEN;
      w.country(1).spottedEnemies.clear();
      mover->spottedNewEnemy = false;
      mover->spotAround(true);
      bool anyInRange = false;
      for (const cUnit* u : others) {
        const int d = hexDistance(mover->col, mover->row, u->col, u->row);
        const int expected = d > range ? SL_NOT_SEEN : advanced ? spottedLevelAtDistance(d) : SL_FULL;
        anyInRange |= d <= range;
        EXPECT_EQ(u->spottedLevel, expected) << "range " << range << ", unit at " << u->col << "," << u->row;
        EXPECT_EQ(w.country(1).spottedEnemies.count(u), advanced && d <= range ? 1u : 0u)
            << "range " << range << ", unit at " << u->col << "," << u->row;
      }
      EXPECT_EQ(mover->spottedNewEnemy, anyInRange) << "range " << range;
    }
  }
  settings().advancedRecon = advancedBefore;
}
