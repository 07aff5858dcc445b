// The movement range of land units and the ranges of air units, on small maps built in code.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <queue>
#include <tuple>
#include <vector>

#include "base/helpers.h"
#include "units/unit_fixture.h"
#include "world/hex.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

// Plain costs 1, forest 5, every other terrain 2; the zone-of-control penalty 2.
void movementConsts(UnitWorld& w) {
  for (int slot : {kSlot_MovementCostForLandUnitsOnForest_UnitType0}) w.setInt(slot, 5);
  w.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 1);
  for (int slot :
       {kSlot_MovementCostForLandUnitsOnRough_UnitType0, kSlot_MovementCostForLandUnitsOnSwamp_UnitType0,
        kSlot_MovementCostForLandUnitsOnHills_UnitType0, kSlot_MovementCostForLandUnitsOnMountains_UnitType0,
        kSlot_MovementCostForLandUnitsOnDesert_UnitType0, kSlot_MovementCostForLandUnitsOnOther_UnitType0})
    w.setInt(slot, 2);
  w.setInt(kSlot_EnemyZoneOfControlPenalty_UnitType0, 2);
  w.setInt(kSlot_AttackCost_WarfareLevel0, 1);
}

void war(UnitWorld& w, int a, int b) {
  w.model().relations.setWar(a, b, true);
  w.model().relations.setWar(b, a, true);
}

using Row = std::tuple<int, int, int, int>;  // column, row, direction, cost
std::vector<Row> rowsOf(cJednostka& u) {
  std::vector<Row> out;
  for (const sReachableHex& h : u.rangeWithDirections())
    out.emplace_back(h.column, h.row, h.direction, h.cost);
  return out;
}

cJednostkaLadowa* mover(UnitWorld& w, int c, int r, int ap, int startAp) {
  cJednostkaLadowa* u = w.land(1, c, r);
  u->actionPoints = ap;
  u->startingActionPoints = startAp;
  return u;
}

}  // namespace

TEST(MovementRange, OpenPlainOneStep) {
  UnitWorld w(2, 7, 7);
  movementConsts(w);
  cJednostkaLadowa* u = mover(w, 3, 3, 1, 1);
  EXPECT_EQ(u->computeMovementRange(false), 6);
  // Window order, each with the direction back to the unit.
  std::vector<Row> expected = {{2, 2, DIR_SOUTH_EAST, 1}, {3, 2, DIR_SOUTH, 1},
                               {4, 2, DIR_SOUTH_WEST, 1}, {2, 3, DIR_NORTH_EAST, 1},
                               {4, 3, DIR_NORTH_WEST, 1}, {3, 4, DIR_NORTH, 1}};
  EXPECT_EQ(rowsOf(*u), expected);
  for (const sReachableHex& h : u->reachableHexes) {
    EXPECT_EQ(h.unit, u);
    EXPECT_EQ(w.hex(h.column, h.row).highlight & HL_RANGE_3, HL_RANGE_3) << "no points left";
  }
  EXPECT_FALSE(u->isInMoveRange(3, 3)) << "the own hex is never listed";
}

TEST(MovementRange, OpenPlainMatchesShortestPathsAndHighlights) {
  UnitWorld w(2, 12, 12);
  movementConsts(w);
  w.hex(5, 4).terrain = HT_FOREST;
  w.hex(6, 6).terrain = HT_HILL;
  cJednostkaLadowa* u = mover(w, 5, 5, 4, 6);  // has moved: no one-hex records
  int n = u->computeMovementRange(false);
  // A reference: plain Dijkstra over the same step costs.
  std::vector<int> best(144, 999999);
  using Item = std::pair<int, int>;
  std::priority_queue<Item, std::vector<Item>, std::greater<>> open;
  best[5 * 12 + 5] = 0;
  open.push({0, 5 * 12 + 5});
  while (!open.empty()) {
    auto [cost, at] = open.top();
    open.pop();
    if (cost != best[at]) continue;
    for (int d = 0; d < 6; ++d) {
      sHex* nb = w.model().map->getNeighbour(at % 12, at / 12, d);
      if (!nb) continue;
      int step = nb->terrain == HT_PLAIN ? 1 : nb->terrain == HT_FOREST ? 5 : 2;
      int i = nb->row * 12 + nb->column;
      if (cost + step < best[i]) open.push({best[i] = cost + step, i});
    }
  }
  int expectedCount = 0;
  for (int i = 0; i < 144; ++i)
    if (best[i] > 0 && best[i] <= 4) ++expectedCount;
  EXPECT_EQ(n, expectedCount);
  for (const sReachableHex& h : u->rangeWithDirections()) {
    EXPECT_EQ(h.cost, best[h.row * 12 + h.column]) << h.column << "," << h.row;
    // The direction leads back along a path of exactly that cost.
    int pc, pr;
    ASSERT_TRUE(cMap::neighbourPosition(h.column, h.row, h.direction, pc, pr));
    EXPECT_LT(best[pr * 12 + pc], h.cost);
    int left = 4 - h.cost;
    uint32_t mask = left == 0 ? HL_RANGE_3 : left > 1 ? HL_RANGE_1 : HL_RANGE_2;
    EXPECT_EQ(w.hex(h.column, h.row).highlight & 28u, mask);
    EXPECT_EQ(w.hex(h.column, h.row).highlightValue, left);
  }
}

TEST(MovementRange, ZoneOfControlPenaltyOnlyBetweenZones) {
  // One row of hexes: each links only to the next. Enemies at both ends make the unit's hex
  // and the next one zones of control.
  UnitWorld w(2, 4, 1);
  movementConsts(w);
  war(w, 1, 2);
  w.land(2, 0, 0);
  w.land(2, 3, 0);
  cJednostkaLadowa* u = mover(w, 1, 0, 3, 9);
  u->computeMovementRange(true);
  EXPECT_EQ(rowsOf(*u), (std::vector<Row>{{2, 0, DIR_NORTH_WEST, 3}})) << "zone to zone: 1 + 2";

  UnitWorld v(2, 4, 1);
  movementConsts(v);
  war(v, 1, 2);
  v.land(2, 0, 0);
  cJednostkaLadowa* x = mover(v, 1, 0, 3, 9);
  x->computeMovementRange(true);
  EXPECT_EQ(rowsOf(*x), (std::vector<Row>{{2, 0, DIR_NORTH_WEST, 1}, {3, 0, DIR_SOUTH_WEST, 2}}))
      << "leaving the zone costs the terrain only";
}

TEST(MovementRange, HiddenEnemyBlocksOnlyTheSilentSearch) {
  for (bool silent : {true, false}) {
    UnitWorld w(2, 5, 1);
    movementConsts(w);
    war(w, 1, 2);
    w.land(2, 3, 0)->spottedLevel = 0;
    cJednostkaLadowa* u = mover(w, 0, 0, 5, 9);
    u->computeMovementRange(silent);
    std::vector<Row> expected = {{1, 0, DIR_SOUTH_WEST, 1}, {2, 0, DIR_NORTH_WEST, 2}};
    if (!silent) {
      expected.push_back({3, 0, DIR_SOUTH_WEST, 3});
      expected.push_back({4, 0, DIR_NORTH_WEST, 4});
    }
    EXPECT_EQ(rowsOf(*u), expected) << silent;
    EXPECT_EQ(w.hex(3, 0).highlight != 0, !silent) << "the hidden enemy's hex is highlighted in the view";
  }
}

TEST(MovementRange, DirectionsComeFromTheSearchWhenAPathAsksForThem) {
  UnitWorld w(2, 7, 7);
  movementConsts(w);
  w.hex(3, 2).terrain = HT_FOREST;
  cJednostkaLadowa* u = mover(w, 3, 3, 3, 9);  // has moved: no one-hex records
  u->computeMovementRange(true);
  const std::vector<Row> expected = rowsOf(*u);
  ASSERT_FALSE(expected.empty());
  u->computeMovementRange(true);
  for (const sReachableHex& h : u->reachableHexes) EXPECT_EQ(h.direction, kDirectionNotBuilt);
  // What happens on the map between the range and the path does not change the range's paths.
  war(w, 1, 2);
  w.land(2, 4, 2);
  EXPECT_EQ(rowsOf(*u), expected);
  EXPECT_EQ(u->rangeSearch, nullptr) << "the search goes once its directions are built";
  EXPECT_EQ(rowsOf(*u), expected);
  u->computeMovementRange(true);
  u->clearReachableHexes();
  EXPECT_EQ(u->rangeSearch, nullptr);
}

TEST(MovementRange, SnowRaisesTheCost) {
  UnitWorld w(1, 2, 1);
  movementConsts(w);
  w.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 3);
  for (auto& c : w.model().countries) c->consts.setReal(kSlot_Weather_WinterMoveCostModifier, 100.0f);
  w.country(1).winterMoveModifier = 50.0f;
  w.hex(1, 0).weather = WEATHER_SNOW;
  cJednostkaLadowa* u = mover(w, 0, 0, 10, 11);
  u->computeMovementRange(true);
  EXPECT_EQ(rowsOf(*u), (std::vector<Row>{{1, 0, DIR_SOUTH_WEST, 4}})) << "3 x 1.5, truncated";
}

TEST(MovementRange, FreeStepsAreClampedToOne) {
  UnitWorld w(1, 5, 1);
  movementConsts(w);
  w.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, -3);
  cJednostkaLadowa* u = mover(w, 0, 0, 2, 9);
  u->computeMovementRange(true);
  EXPECT_EQ(rowsOf(*u), (std::vector<Row>{{1, 0, DIR_SOUTH_WEST, 1}, {2, 0, DIR_NORTH_WEST, 2}}));
}

TEST(MovementRange, OneHexMoveSpendsEverything) {
  UnitWorld w(1, 7, 7);
  movementConsts(w);
  for (int c = 0; c < 7; ++c)
    for (int r = 0; r < 7; ++r) w.hex(c, r).terrain = HT_FOREST;
  w.hex(2, 3).terrain = HT_WATER;
  w.setInt(kSlot_MovementCostForLandUnitsOnOther_UnitType0, 5);  // water pays the "other" cost
  struct Case {
    int freeze;
    int startAp;
    size_t count;
  };
  for (Case c : {Case{0, 2, 5}, Case{1, 2, 0}, Case{0, 3, 0}}) {
    cJednostkaLadowa* u = mover(w, 3, 3, 2, c.startAp);
    u->freezeTime = c.freeze;
    u->computeMovementRange(false);
    EXPECT_EQ(u->reachableHexes.size(), c.count) << c.freeze << " " << c.startAp;
    if (c.count) {
      EXPECT_EQ(rowsOf(*u), (std::vector<Row>{{3, 2, DIR_NORTH, 2},
                                              {4, 2, DIR_NORTH_EAST, 2},
                                              {4, 3, DIR_SOUTH_EAST, 2},
                                              {3, 4, DIR_SOUTH, 2},
                                              {2, 2, DIR_NORTH_WEST, 2}}));
    }
    w.hex(3, 3).unit = nullptr;
  }
}

TEST(MovementRange, SpecialMoveOfAnImmobileUnit) {
  UnitWorld w(1, 7, 7);
  movementConsts(w);
  cJednostkaLadowa* u = mover(w, 3, 3, 0, 0);
  w.land(1, 3, 2);  // an own unit on the northern neighbour
  EXPECT_EQ(u->computeMovementRange(false), 5);
  for (const sReachableHex& h : u->reachableHexes) EXPECT_EQ(h.cost, 0);
  u->specialMoveUsed = true;
  EXPECT_EQ(u->computeMovementRange(false), 0);
  auto* harbour = w.land<cMulberry>(1, 0, 0, UT_MULBERRY);
  EXPECT_EQ(harbour->computeMovementRange(true), 0);
}

TEST(MovementRange, IsInMoveRangeLogsItsAnswer) {
  UnitWorld w(1, 5, 5);
  movementConsts(w);
  cJednostkaLadowa* u = mover(w, 2, 2, 1, 1);
  u->computeMovementRange(true);
  EXPECT_TRUE(u->isInMoveRange(2, 1));
  EXPECT_FALSE(u->isInMoveRange(4, 4));
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Pole jest w zasi\u010F\u017C\u02DDgu ruchu jednostki"), std::wstring::npos);
  EXPECT_NE(log.find(L"Pole jest poza zasi\u010F\u017C\u02DDgiem ruchu jednostki"), std::wstring::npos);
}

// --- air units

namespace {
void airConsts(UnitWorld& w) {
  w.setInt(kSlot_RangesBasicValue_FightersRebase, 2);
  w.setInt(kSlot_RangesBasicValue_FightersIntercept, 2);
  w.setInt(kSlot_RangesBasicValue_StrategicAttack, 3);
  w.setInt(kSlot_AirUnitsRebase_SupplyToRebaseUnitType20, 50);
  for (auto& c : w.model().countries) {
    c->consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels, 1.0f);
    c->setTechLevel(TB_AIRCRAFT, 1);
  }
  w.model().temp.currentCountry = &w.country(1);
}
}  // namespace

TEST(AirRange, RebaseRangeCountsFreeFriendlyLand) {
  UnitWorld w(2, 12, 12);
  airConsts(w);
  cJednostkaLotnicza* a = w.air(1, 5, 5);
  a->actionPoints = a->startingActionPoints = 5;
  a->supply = 5;  // threshold 10 x 50 % = 5
  w.hex(5, 4).terrain = HT_WATER;
  w.land(1, 6, 5);
  EXPECT_EQ(a->markRebaseRange(false), 18 - 2);
  EXPECT_EQ(a->markRebaseRange(true), 16);
  EXPECT_EQ(w.hex(5, 3).highlight & (HL_REBASE | HL_DIM), HL_REBASE);
  EXPECT_EQ(w.hex(0, 0).highlight & HL_DIM, HL_DIM);
  a->supply = 4;
  EXPECT_EQ(a->markRebaseRange(false), 0);
  a->supply = 5;
  a->actionPoints = 4;
  EXPECT_EQ(a->computeMovementRange(true), 0) << "an air unit that has acted";
}

TEST(AirRange, ReconAndNuclearTargets) {
  UnitWorld w(2, 12, 12);
  airConsts(w);
  war(w, 1, 2);
  for (int c = 7; c < 12; ++c)
    for (int r = 0; r < 12; ++r) w.control(c, r, 2);
  cJednostkaLotnicza* a = w.air(1, 5, 5, UT_STRATEGIC_BOMBER);
  w.setInt(kSlot_RangesBasicValue_StrategicAttack, 2);
  a->actionPoints = 3;
  // Within 2 of (5,5): the column 7 hexes (5,4)..(7,6) reach: count them directly.
  int expected = 0;
  for (int c = 0; c < 12; ++c)
    for (int r = 0; r < 12; ++r)
      if (c >= 7 && hexDistance(5, 5, c, r) <= 2) ++expected;
  EXPECT_GT(expected, 0);
  EXPECT_EQ(a->markReconRange(false), expected);
  EXPECT_EQ(a->markNuclearTargets(true), expected);
  EXPECT_EQ(w.hex(7, 5).highlight & HL_NUCLEAR, HL_NUCLEAR);
  a->airReconDone = true;
  EXPECT_EQ(a->markReconRange(false), 0);
  a->actionPoints = 0;
  EXPECT_EQ(a->markNuclearTargets(false), 0);
}

TEST(AirRange, AirFightNeedsASpottedEnemyPlane) {
  UnitWorld w(2, 12, 12);
  airConsts(w);
  war(w, 1, 2);
  cJednostkaLotnicza* a = w.air(1, 5, 5);
  a->actionPoints = 1;
  cJednostkaLotnicza* enemy = w.air(2, 6, 5);
  enemy->spottedLevel = 2;
  EXPECT_EQ(a->markAirFightTargets(false), 0);
  enemy->spottedLevel = 4;
  EXPECT_EQ(a->markAirFightTargets(true), 1);
  EXPECT_EQ(w.hex(6, 5).highlight & HL_AIR_FIGHT, HL_AIR_FIGHT);
}

// The search against the plain recursive relaxation it replaces, written here as the rules
// state it: on random terrain with enemies, hidden enemies and closed territory, every record
// (hex, direction, cost) and its order must agree.
namespace {

struct RefSearch {
  cMap& map;
  int ap, c0, r0, side;
  std::vector<sReachableHex> cells;
  std::vector<int> marks;
  std::function<int(const sHex&, bool, int)> step;
  int index(int c, int r) const {
    int dc = c - c0, dr = r - r0;
    return dc < 0 || dr < 0 || dc >= side || dr >= side ? -1 : dc + side * dr;
  }
  void expand(int c, int r) {
    int C = cells[index(c, r)].cost;
    if (C > ap) return;
    const int dirs[6][2] = {{DIR_NORTH, DIR_SOUTH},           {DIR_SOUTH, DIR_NORTH},
                            {DIR_NORTH_EAST, DIR_SOUTH_WEST}, {DIR_SOUTH_EAST, DIR_NORTH_WEST},
                            {DIR_SOUTH_WEST, DIR_NORTH_EAST}, {DIR_NORTH_WEST, DIR_SOUTH_EAST}};
    for (const auto& d : dirs) {
      int nc, nr;
      if (!cMap::neighbourPosition(c, r, d[0], nc, nr) || !map.isInside(nc, nr)) continue;
      int j = index(nc, nr);
      int n = C + step(*map.getHex(nc, nr), marks[index(c, r)] == 1, marks[j]);
      if (n < cells[j].cost && n <= ap) {
        cells[j] = {nc, nr, d[1], n};
        expand(nc, nr);
      }
    }
  }
};

// The records of the relaxation for a unit at (col, row) with ap points on a side x side map:
// country 3's hexes and water are closed (a land unit never enters water, whatever its cost),
// country 2's units are the enemies.
std::vector<Row> relaxationRows(UnitWorld& w, int side, int col, int row, int ap, bool silent) {
  const int cells = (side + 1) * (side + 1);
  RefSearch ref{*w.model().map, ap, 0, 0, side + 1, {}, {}, {}};
  ref.cells.assign(cells, sReachableHex{0, 0, 0, 999999});
  ref.marks.assign(cells, 0);
  for (int r = 0; r < side; ++r)
    for (int c = 0; c < side; ++c) {
      const sHex& h = w.hex(c, r);
      int i = ref.index(c, r);
      if (h.controllerId == 3 || h.terrain == HT_WATER) {
        ref.marks[i] = 2;
        continue;
      }
      if (h.unit && h.unit->ownerId == 2) {
        if (silent || h.unit->spottedLevel != 0) ref.marks[i] = 2;
        for (int d = 0; d < 6; ++d) {
          int nc, nr;
          cMap::neighbourPosition(c, r, d, nc, nr);
          int j = ref.index(nc, nr);
          if (j >= 0 && w.model().map->isInside(nc, nr) && ref.marks[j] != 2) ref.marks[j] = 1;
        }
      }
    }
  ref.step = [](const sHex& h, bool fromZone, int mark) {
    if (mark == 2) return 99999;
    int cost = h.terrain == HT_PLAIN ? 1 : h.terrain == HT_FOREST ? 5 : 2;
    return cost + (fromZone && mark == 1 ? 2 : 0);
  };
  ref.cells[ref.index(col, row)] = {col, row, 0, 0};
  ref.expand(col, row);
  std::vector<Row> rows;
  for (const sReachableHex& h : ref.cells)
    if (h.cost > 0 && h.cost <= ap) rows.emplace_back(h.column, h.row, h.direction, h.cost);
  return rows;
}

}  // namespace

// Small action points are searched level by level over rows of bits (up to 30 points, a window
// of 63 columns), more by cost buckets: both against the relaxation, on seeds of each size. The
// search reads only the hexes within ap + 1 steps; the crowded cases, from an even column and an
// odd one, put enemies at that edge, where a hex ap steps away is in a zone of control or not.
TEST(MovementRange, SameRecordsAsThePlainRelaxation) {
  struct Case {
    int side;  // of the square map; the unit stands in its middle, or a column to its right
    int ap;
    unsigned seeds;
    int hexesPerEnemy = 40;
    int right = 0;
  };
  const Case cases[] = {{16, 7, 12},       {16, 1, 4},        {16, 30, 4},      {16, 31, 4},
                        {70, 30, 2},       {70, 34, 2},       {20, 5, 8, 3, 0}, {20, 5, 8, 3, 1},
                        {20, 2, 16, 4, 1}, {20, 2, 16, 4, 0}, {40, 8, 4, 3, 1}, {40, 33, 2, 3, 0}};
  for (const Case& k : cases)
    for (unsigned seed = 1; seed <= k.seeds; ++seed) {
      const int side = k.side, mid = side / 2, col = mid + k.right;
      UnitWorld w(3, side, side);
      movementConsts(w);
      war(w, 1, 2);
      std::srand(seed);
      for (int c = 0; c < side; ++c)
        for (int r = 0; r < side; ++r) {
          int roll = std::rand() % 10;
          w.hex(c, r).terrain = static_cast<uint8_t>(roll < 5 ? HT_PLAIN : roll == 9 ? HT_WATER : roll - 4);
          if (std::rand() % 15 == 0) w.control(c, r, 3);  // at peace: closed
        }
      for (int i = 0; i < side * side / k.hexesPerEnemy; ++i) {
        int c = std::rand() % side, r = std::rand() % side;
        if (!w.hex(c, r).unit) w.land(2, c, r)->spottedLevel = std::rand() % 2 ? 0 : 3;
      }
      w.hex(col, mid).unit = nullptr;
      w.control(col, mid, 1);
      bool silent = seed % 2 == 0;
      cJednostkaLadowa* u = mover(w, col, mid, k.ap, k.ap + 2);
      u->computeMovementRange(silent);

      const std::vector<Row> expected = relaxationRows(w, side, col, mid, k.ap, silent);
      EXPECT_EQ(rowsOf(*u), expected)
          << "side " << side << ", action points " << k.ap << ", seed " << seed << ", column " << col;
    }
}

// The search reads only the hexes within ap + 1 steps of the unit. With the unit in an enemy's
// zone of control (the enemy to its north), a hex ap steps away costs more when an enemy holds
// it from one step further: a second enemy is put on every hex of the map in turn, for a unit on
// an even column and on an odd one, against the relaxation.
TEST(MovementRange, AnEnemyOneStepBeyondReachStillHoldsItsZone) {
  constexpr int kSide = 9, kRow = 4;
  for (int ap : {1, 2})
    for (int col : {4, 5})
      for (int c = 0; c < kSide; ++c)
        for (int r = 0; r < kSide; ++r) {
          if ((c == col && r == kRow) || (c == col && r == kRow - 1)) continue;
          UnitWorld w(3, kSide, kSide);
          movementConsts(w);
          war(w, 1, 2);
          w.land(2, col, kRow - 1);
          w.land(2, c, r);
          cJednostkaLadowa* u = mover(w, col, kRow, ap, ap + 2);
          u->computeMovementRange(true);
          EXPECT_EQ(rowsOf(*u), relaxationRows(w, kSide, col, kRow, ap, true))
              << "action points " << ap << ", unit's column " << col << ", enemy at " << c << "," << r;
        }
}
