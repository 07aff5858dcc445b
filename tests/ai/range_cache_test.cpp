// The attack phase's range cache: a kept range comes back only while nothing it read changed,
// and whatever it gives equals a fresh search.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "ai/range_cache.h"
#include "units/unit_fixture.h"
#include "world/hex.h"

using namespace vh;
using vhtest::UnitWorld;

namespace {

using Row = std::tuple<int, int, int>;  // column, row, cost
std::vector<Row> rowsOf(const cJednostkaLadowa& u) {
  std::vector<Row> out;
  for (const sReachableHex& h : u.reachableHexes) out.emplace_back(h.column, h.row, h.cost);
  return out;
}

struct CacheWorld {
  CacheWorld() : w(2, 20, 20) {
    w.setInt(kSlot_MovementCostForLandUnitsOnPlain_UnitType0, 1);
    w.setInt(kSlot_MovementCostForLandUnitsOnForest_UnitType0, 3);
    w.setInt(kSlot_MovementCostForLandUnitsOnOther_UnitType0, 2);
    w.setInt(kSlot_EnemyZoneOfControlPenalty_UnitType0, 2);
    w.model().relations.setWar(1, 2, true);
    w.model().relations.setWar(2, 1, true);
    for (int c = 0; c < 20; ++c)
      for (int r = 0; r < 20; ++r) w.hex(c, r).terrain = HT_PLAIN;
    unit = w.land(1, 5, 5);
    unit->actionPoints = unit->startingActionPoints = 3;
  }
  // The range the cache gives after noting the changes, beside a fresh search's.
  void expectFresh(cRangeCache& cache, const std::string& what) {
    cache.noteChanges();
    cache.computeRange(unit);
    const std::vector<Row> cached = rowsOf(*unit);
    unit->computeMovementRange(true);
    EXPECT_EQ(cached, rowsOf(*unit)) << what;
  }
  UnitWorld w;
  cJednostkaLadowa* unit = nullptr;
};

}  // namespace

TEST(RangeCache, KeptRangeComesBackWhileNothingChanged) {
  CacheWorld cw;
  cRangeCache cache(1);
  cache.noteChanges();
  cache.computeRange(cw.unit);
  const std::vector<Row> first = rowsOf(*cw.unit);
  ASSERT_FALSE(first.empty());
  cw.unit->clearReachableHexes();
  cache.noteChanges();
  cache.computeRange(cw.unit);
  EXPECT_EQ(rowsOf(*cw.unit), first);
}

// Each change inside the window (the unit's hex and its action points + 1 round it), on its edge
// and far outside it: the cache's range equals a fresh search every time.
TEST(RangeCache, ChangesInAndOutOfTheWindowGiveAFreshSearchesRange) {
  struct Case {
    const char* what;
    int col, row;
    std::function<void(CacheWorld&, sHex&)> change;
  };
  const std::vector<Case> cases = {
      {"forest beside the unit", 6, 5, [](CacheWorld&, sHex& h) { h.terrain = HT_FOREST; }},
      {"snow two hexes off", 5, 7, [](CacheWorld&, sHex& h) { h.weather = WEATHER_SNOW; }},
      {"enemy at the window's edge", 9, 5, [](CacheWorld& cw, sHex&) { cw.w.land(2, 9, 5); }},
      {"enemy three hexes off", 8, 5, [](CacheWorld& cw, sHex&) { cw.w.land(2, 8, 5); }},
      {"enemy control beside the unit", 5, 4, [](CacheWorld& cw, sHex&) { cw.w.control(5, 4, 2); }},
      {"water far away", 18, 18, [](CacheWorld&, sHex& h) { h.terrain = HT_WATER; }},
  };
  for (const Case& c : cases) {
    CacheWorld cw;
    cRangeCache cache(1);
    cw.expectFresh(cache, std::string(c.what) + ", before");
    c.change(cw, cw.w.hex(c.col, c.row));
    cw.expectFresh(cache, c.what);
  }
}

// A hex first read by a range searched after it changed is seen as it is then, and a later
// change to it still reaches the range.
TEST(RangeCache, AHexWatchedLaterIsSeenFromThen) {
  CacheWorld cw;
  cRangeCache cache(1);
  cw.expectFresh(cache, "first");
  cw.w.hex(12, 5).terrain = HT_FOREST;  // outside the unit's window
  cw.unit->col = 10;                    // the window now holds it
  cw.w.hex(5, 5).unit = nullptr;
  cw.w.hex(10, 5).unit = cw.unit;
  cw.expectFresh(cache, "moved");
  cw.w.hex(12, 5).terrain = HT_PLAIN;
  cw.expectFresh(cache, "the forest cleared");
}

// Candidates kept with a range come back while the range is given back, for the same run of
// entries, and are gone once a change in the window has it searched again.
TEST(RangeCache, KeptCandidatesLastAsLongAsTheirRange) {
  CacheWorld cw;
  cJednostkaLadowa* enemy = cw.w.land(2, 9, 9);
  cRangeCache cache(1);
  cache.noteChanges();
  cache.computeRange(cw.unit);
  const std::vector<cRangeCache::sCandidate> candidates = {{enemy, {8, 8, 1, 2, cw.unit}}};
  const size_t run = cw.unit->reachableHexes.size() + 1;
  cache.keepCandidates(cw.unit, run, candidates);
  ASSERT_NE(cache.keptCandidates(cw.unit, run), nullptr);
  EXPECT_EQ(cache.keptCandidates(cw.unit, run)->front().target, enemy);
  EXPECT_EQ(cache.keptCandidates(cw.unit, run - 1), nullptr) << "another run of entries";
  cw.w.hex(15, 15).terrain = HT_FOREST;  // outside the window
  cache.noteChanges();
  cache.computeRange(cw.unit);
  EXPECT_NE(cache.keptCandidates(cw.unit, run), nullptr) << "a change outside the window";
  cw.w.hex(6, 6).terrain = HT_FOREST;
  cache.noteChanges();
  EXPECT_EQ(cache.keptCandidates(cw.unit, run), nullptr) << "a change noted, the range not yet given";
  cache.computeRange(cw.unit);
  EXPECT_EQ(cache.keptCandidates(cw.unit, run), nullptr) << "the range searched again";
}

// The window the kept candidates may read: action points + 1 round the unit, none for a unit
// without points beyond its neighbours.
TEST(RangeCache, InsideWindowIsTheSearchWindow) {
  CacheWorld cw;  // the unit at (5,5) with 3 points
  const std::vector<std::tuple<int, int, bool>> cases = {{5, 5, true},   {9, 5, true},  {1, 1, true},
                                                         {10, 5, false}, {5, 0, false}, {0, 9, false}};
  for (const auto& [c, r, inside] : cases)
    EXPECT_EQ(cRangeCache::insideWindow(*cw.unit, c, r), inside) << c << "," << r;
  cw.unit->actionPoints = -2;
  EXPECT_TRUE(cRangeCache::insideWindow(*cw.unit, 6, 6));
  EXPECT_FALSE(cRangeCache::insideWindow(*cw.unit, 7, 5));
}
