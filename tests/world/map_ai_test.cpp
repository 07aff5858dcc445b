// The front-node grid and the map searches of the computer opponent.
#include <gtest/gtest.h>

#include <set>

#include "base/helpers.h"

#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

TEST(FrontNodes, GridForSpacingThree) {
  MapGame g(10, 10, 2);
  const auto& nodes = g.map().getFrontNodes(3);
  // Nodes sit on every third column, and the rows are staggered: columns 0 and 6 start at row 0,
  // columns 3 and 9 at row 2, which gives 4 + 3 + 4 + 3 = 14 nodes. The vector comparison also
  // fixes the order, column by column with rows ascending.
  const std::vector<sMapPos> expected = {{0, 0}, {0, 3}, {0, 6}, {0, 9}, {3, 2}, {3, 5}, {3, 8},
                                         {6, 0}, {6, 3}, {6, 6}, {6, 9}, {9, 2}, {9, 5}, {9, 8}};
  EXPECT_EQ(nodes, expected);

  // Water and hexes nobody holds are no front nodes.
  MapGame h(10, 10, 2);
  // Both hexes are nodes of the full grid above, so dropping them must leave 14 - 2 = 12.
  h.water(3, 5);
  h.control(6, 6, 0);
  std::set<std::pair<int, int>> got;
  for (sMapPos p : h.map().getFrontNodes(3)) got.insert({p.column, p.row});
  EXPECT_EQ(got.size(), 12u);
  EXPECT_FALSE(got.count({3, 5}));
  EXPECT_FALSE(got.count({6, 6}));
}

// The scratch grid serves as the witness for a rebuild: a byte written after the first build
// survives a second call with spacing 4, and is zeroed once spacing 3 forces a new grid.
TEST(FrontNodes, BuiltOnceForTheSameSpacing) {
  MapGame g(12, 12, 1);
  EXPECT_EQ(g.map().getFrontNodeSpacing(), -1);
  g.map().getFrontNodes(4);
  g.map().setScratchByte(1, 1, 7);  // building clears the scratch grid
  g.map().getFrontNodes(4);
  EXPECT_EQ(g.map().getScratchByte(1, 1), 7);
  g.map().getFrontNodes(3);
  EXPECT_EQ(g.map().getScratchByte(1, 1), 0);
  EXPECT_EQ(g.map().getFrontNodeSpacing(), 3);
}

TEST(FrontNodes, ErrorsAndNeighbours) {
  MapGame g(12, 12, 1);
  sMapPos out;
  try {
    g.map().frontNodeNeighbour(&out, 4, 10, 1);
    ADD_FAILURE() << "no grid yet";
  } catch (const cMapError& e) {
    EXPECT_STREQ(e.what(), "Error, nieustawiona odlegloscWezlowFrontowych");
  }
  // Spacing 2 is the largest refused value. A refused call must leave the stored spacing at -1,
  // which is checked after the loop.
  for (int spacing : {2, 0, -5}) {
    try {
      g.map().getFrontNodes(spacing);
      ADD_FAILURE() << spacing;
    } catch (const cMapError& e) {
      EXPECT_STREQ(e.what(), "Blad! Pozadana odleglosc wezlow frontowych musi byc wieksza od 2");
    }
  }
  EXPECT_EQ(g.map().getFrontNodeSpacing(), -1);

  struct Case {
    int spacing, column, row, dir;
    sMapPos expected;
  };
  // With an odd spacing the diagonal row step depends on column parity. For spacing 5 in direction
  // 1, column 4 goes from row 10 up 2 to row 8, while column 5 goes up 3 to row 7; for spacing 4
  // both go up 2. Results are not clipped to the map, as (-1,13), (4,15) and (0,-3) show.
  const Case cases[] = {
      {4, 4, 10, 1, {8, 8}},   {4, 5, 10, 1, {9, 8}},  {5, 5, 10, 1, {10, 7}},  {5, 4, 10, 1, {9, 8}},
      {5, 4, 10, 0, {4, 5}},   {5, 4, 10, 2, {9, 13}}, {5, 5, 10, 2, {10, 12}}, {5, 4, 10, 3, {4, 15}},
      {5, 4, 10, 4, {-1, 13}}, {5, 5, 10, 4, {0, 12}}, {5, 4, 10, 5, {-1, 8}},  {5, 5, 10, 5, {0, 7}},
      {3, 0, 0, 0, {0, -3}},
  };
  for (const Case& k : cases) {
    // The neighbour step uses the spacing of the last grid built, so each case has to select its
    // own first.
    g.map().getFrontNodes(k.spacing);
    sMapPos got = g.map().frontNodeNeighbour(&out, k.column, k.row, k.dir);
    EXPECT_EQ(got, k.expected) << "s=" << k.spacing << " (" << k.column << "," << k.row << ") dir " << k.dir;
    EXPECT_EQ(out, k.expected);
  }
  for (int dir : {-1, 6}) {
    try {
      g.map().frontNodeNeighbour(&out, 4, 4, dir);
      ADD_FAILURE() << dir;
    } catch (const cMapError& e) {
      EXPECT_STREQ(e.what(), "Error, dopuszczalne wartosci parametru kierunek od 0 do 5");
    }
  }
}

namespace {

// Water in column 0 (zone 1); column 1 is its coast. Country 1 at war with 2, 3 neutral,
// 4 allied with 1.
struct CoastGame : MapGame {
  CoastGame() : MapGame(7, 7, 4) {
    alliance(1, AL_ALLIES);
    alliance(4, AL_ALLIES);
    war(1, 2);
    for (int r = 0; r < 7; ++r) {
      water(0, r, 1);
      hex(1, r).seaZoneId = 1;
      hex(1, r).coastal = 1;
      // The whole coast starts with the neutral, whose hexes do not qualify, so only hexes a test
      // hands to someone else can be found.
      control(1, r, 3);
    }
  }
};

}  // namespace

TEST(MapSearches, CoastalHexNear) {
  struct Case {
    int holder;
    bool unitThere;
    int maxDistance;
    bool found;
  };
  // Enemy, allied and own coast qualify, a neutral's does not, and a unit standing there rules the
  // hex out. The limit is not a strict distance: the hex at distance 2 is still found with
  // maxDistance 1, but not with 0.
  for (Case k :
       {Case{2, false, 3, true}, Case{4, false, 3, true}, Case{1, false, 3, true}, Case{3, false, 3, false},
        Case{2, true, 3, false}, Case{2, false, 1, true}, Case{2, false, 0, false}}) {
    CoastGame g;
    g.control(1, 3, k.holder);  // distance 2 from the start (3,3)
    if (k.unitThere) g.unit(k.holder, 1, 3);
    int c = -1, r = -1;
    bool found = g.map().findCoastalHexNear(&g.country(1), 3, 3, 1, k.maxDistance, &c, &r, false);
    EXPECT_EQ(found, k.found) << "holder " << k.holder << " max " << k.maxDistance;
    if (k.found) {
      EXPECT_EQ(c, 1);
      EXPECT_EQ(r, 3);
    }
  }
  // Another zone's coast does not count.
  CoastGame g;
  g.control(1, 3, 2);
  int c, r;
  // The enemy-held hex (1,3) would qualify for zone 1; only the zone asked for differs.
  EXPECT_FALSE(g.map().findCoastalHexNear(&g.country(1), 3, 3, 2, 5, &c, &r, false));
  // With ownOnly only the start hex is looked at.
  g.control(1, 3, 1);
  // The start (2,3) is not coastal, and its own-held neighbour (1,3) is ignored in spite of
  // maxDistance 5.
  EXPECT_FALSE(g.map().findCoastalHexNear(&g.country(1), 2, 3, 1, 5, &c, &r, true));
  EXPECT_TRUE(g.map().findCoastalHexNear(&g.country(1), 1, 3, 1, 0, &c, &r, true));
  g.control(1, 4, 4);
  EXPECT_FALSE(g.map().findCoastalHexNear(&g.country(1), 1, 4, 1, 5, &c, &r, true));  // an ally's is not own
}

TEST(MapSearches, CoastalSearchWalksOutwardInOrder) {
  CoastGame g;
  // Two qualifying hexes: (1,2) at distance 2 and (1,6) at distance 3+; the nearer one wins.
  g.control(1, 2, 2);
  g.control(1, 6, 2);
  int c = -1, r = -1;
  // A limit of 6 puts both hexes within reach, so the answer depends on the search order and not
  // on the range.
  ASSERT_TRUE(g.map().findCoastalHexNear(&g.country(1), 3, 2, 1, 6, &c, &r, false));
  EXPECT_EQ(c, 1);
  EXPECT_EQ(r, 2);
}

TEST(MapSearches, WeakestEnemyNear) {
  MapGame g(8, 8, 3);
  g.war(1, 2);
  // Owner and holder are separate arguments so that a unit can stand on a hex controlled by
  // another country.
  auto put = [&](int owner, int c, int r, int strength, int holder) {
    auto* u = g.unit(owner, c, r);
    u->strengthValue = strength;
    g.control(c, r, holder);
    return u;
  };
  // Only the units of strength 50 and 30 qualify, and the start hex itself counts, so (3,3) wins
  // with 30. The other three are weaker on purpose: each would win if its own exclusion were not
  // applied.
  put(2, 2, 2, 50, 2);
  put(2, 3, 3, 30, 2);
  put(3, 2, 3, 10, 3);  // a neutral's unit
  put(2, 4, 4, 20, 3);  // an enemy unit on a neutral's hex is skipped
  put(2, 7, 7, 5, 2);   // too far
  g.water(5, 5);
  int c = -1, r = -1;
  ASSERT_TRUE(g.map().findWeakestEnemyNear(&g.country(1), 3, 3, 2, &c, &r));
  EXPECT_EQ(c, 3);
  EXPECT_EQ(r, 3);
  // Effectiveness scales the strength.
  g.hex(2, 2).unit->name = L"weak";
  static_cast<cJednostkaLadowa*>(g.hex(2, 2).unit)->effectiveness = 50;  // 25 effective
  // This leaves (2,2) as the only qualifying unit within range.
  g.hex(3, 3).unit = nullptr;
  ASSERT_TRUE(g.map().findWeakestEnemyNear(&g.country(1), 3, 3, 2, &c, &r));
  EXPECT_EQ(c, 2);
  EXPECT_EQ(r, 2);
  EXPECT_FALSE(g.map().findWeakestEnemyNear(&g.country(3), 3, 3, 3, &c, &r));  // at war with nobody
}

TEST(MapObject, AirUnitRange) {
  MapGame g(12, 12, 1);
  cCountry& owner = g.country(1);
  owner.setTechLevel(3, 2);
  owner.consts.setInt(kSlot_RangesBasicValue_FightersIntercept, 3);
  owner.consts.setInt(kSlot_RangesBasicValue_StrategicAttack, 5);
  // The five entries run from 1.0 to 3.0 in steps of 0.5, so the result tells which one was read.
  // The ranges below need 1.5, the entry at index 1; the 2.0 at index 2 would give 6 and 10.
  for (int level = 0; level < 5; ++level)
    owner.consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                             kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * level,
                         1.0f + 0.5f * level);
  auto* fighter = g.unit<cJednostkaLotnicza>(1, 6, 6);
  fighter->type = UT_FIGHTER;
  EXPECT_EQ(fighter->getAttackRange(), 4);  // trunc(3 x 1.5)
  fighter->type = UT_STRATEGIC_BOMBER;
  EXPECT_EQ(fighter->getAttackRange(), 7);  // trunc(5 x 1.5)
  fighter->type = UT_FIGHTER;
  g.map().markUnitRange(fighter, &g.hex(6, 6));
  // Range 4 around (6,6) fits inside the 12 by 12 map, so the loop checks the complete disc as
  // well as the unmarked hexes outside it. Only the range bit is tested.
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 12; ++r)
      EXPECT_EQ((g.hex(c, r).highlight & HL_UNIT_RANGE) != 0, hexDistance(6, 6, c, r) <= 4) << c << "," << r;
  cJednostkaLadowa tank;
  // The fighter's marks must go first, or they would be counted among the marked hexes below.
  g.map().clearHighlights(0xFFFFFFFFu, false);
  g.map().markUnitRange(&tank, &g.hex(1, 1));  // a land unit has no range to show beyond its hex
  EXPECT_EQ(g.map().getMarkedHexes().size(), 1u);
}
