// City regions, the world topography groups and the strategic-move groups built on them.
#include <gtest/gtest.h>

#include "base/string_base.h"
#include "world/city.h"
#include "world/strategic_moves.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {

// A 9x5 map: land in columns 0-3 and 5-6, water in column 4 and columns 7-8 except an island
// hex at (8, 2).
struct IslandGame : MapGame {
  // The two loops over columns 4 and 7 cut the land in two, and the exception at row 2 leaves (8,
  // 2) as a single land hex with water on its west side. The tests below depend on these exact
  // coordinates, so moving the water changes which cities can share a region or a group.
  IslandGame() : MapGame(9, 5, 3) {
    for (int r = 0; r < 5; ++r) {
      water(4, r);
      water(7, r);
      if (r != 2) water(8, r);
    }
  }
};

TEST(Regions, NearestCityOverLand) {
  IslandGame g;
  cCity* west = g.city(0, 0, CT_SUPPLY, L"West");
  cCity* far = g.city(3, 4, CT_NORMAL, L"Far");
  cCity* island = g.city(6, 2, CT_PORT, L"Island");
  // Regions are assigned only after all cities are placed, and regionAt reads what this call left
  // behind.
  g.game().temp.assignRegions();
  cTemp& t = g.game().temp;
  EXPECT_EQ(t.regionAt(0, 0), west);
  EXPECT_EQ(t.regionAt(1, 0), west);
  EXPECT_EQ(t.regionAt(3, 3), far);
  EXPECT_EQ(t.regionAt(5, 0), island);   // the island's land is its city's
  EXPECT_EQ(t.regionAt(4, 2), nullptr);  // water
  EXPECT_EQ(t.regionAt(8, 2), nullptr);  // land no city reaches
  // Coordinates off the 9x5 map must yield null, just as water does.
  EXPECT_EQ(t.regionAt(20, 20), nullptr);
}

// Two cities two steps from the hex between them: the one listed first reaches it first.
TEST(Regions, TiesGoToTheRegionThatReachesFirst) {
  // Swapping the columns keeps A first in creation order but moves it to the other side. A tie
  // settled by column instead of by order would pass one round and fail the other.
  for (bool swap : {false, true}) {
    IslandGame g;
    cCity* a = g.city(swap ? 2 : 0, 1, CT_NORMAL, L"A");
    cCity* b = g.city(swap ? 0 : 2, 1, CT_NORMAL, L"B");
    g.game().temp.assignRegions();
    EXPECT_EQ(g.game().temp.regionAt(1, 1)->name, a->name) << swap;
    (void)b;
  }
}

TEST(Regions, ResourcesCityIsNoCentreButItsLandIsCrossed) {
  IslandGame g;
  g.city(0, 0, CT_RESOURCES, L"Mine");
  cCity* town = g.city(3, 0, CT_NORMAL, L"Town");
  cCity* other = g.city(0, 4, CT_NORMAL, L"Other");
  g.game().temp.assignRegions();
  g.game().temp.computeWorldTopography();
  // The mine's own hex still belongs to a region, but to that of another city. Which of the two
  // gets it is left open here.
  EXPECT_NE(g.game().temp.regionAt(0, 0), nullptr);
  EXPECT_NE(g.game().temp.regionAt(0, 0)->type, CT_RESOURCES);
  ASSERT_EQ(g.game().temp.topographyGroups.size(), 1u);
  // The comparison covers order as well as content: the members stand in the order the cities were
  // created, with the mine left out.
  EXPECT_EQ(g.game().temp.topographyGroups[0], (std::vector<cCity*>{town, other}));
}

TEST(Topography, IslandsMakeTheirOwnGroups) {
  IslandGame g;
  cCity* west = g.city(0, 0, CT_SUPPLY, L"West");
  cCity* island = g.city(6, 2, CT_PORT, L"Island");
  cCity* west2 = g.city(3, 4, CT_NORMAL, L"West2");
  g.game().temp.assignRegions();
  g.game().temp.computeWorldTopography();
  const auto& groups = g.game().temp.topographyGroups;
  ASSERT_EQ(groups.size(), 2u);
  // Island was created between West and West2, yet West2 is in the first group. Members are
  // gathered by land connection, and the groups follow their earliest city.
  EXPECT_EQ(groups[0], (std::vector<cCity*>{west, west2}));
  EXPECT_EQ(groups[1], (std::vector<cCity*>{island}));
  // The arguments are two hexes, not two cities. No city stands on (1, 1) or (3, 3), so the answer
  // has to come through the regions these hexes belong to.
  EXPECT_TRUE(g.map().citiesShareGroup(1, 1, 3, 3));
  EXPECT_FALSE(g.map().citiesShareGroup(1, 1, 5, 1));
  EXPECT_FALSE(g.map().citiesShareGroup(1, 1, 8, 2));  // no region there
  // Once the temporary data is released, the pair that shared a group above no longer does.
  g.game().temp.release();
  EXPECT_FALSE(g.map().citiesShareGroup(1, 1, 3, 3));
}

// Strategic moves of a unit whose supply source is at West.
struct StrategicGame : IslandGame {
  cCity* west;
  cCity* west2;
  cCity* island;
  StrategicGame() {
    west = city(0, 0, CT_SUPPLY, L"West");
    west2 = city(3, 4, CT_NORMAL, L"West2");
    island = city(6, 2, CT_PORT, L"Island");
    game().temp.assignRegions();
    game().temp.computeWorldTopography();
    game().strategicMoves.reset();
    // Country 1 gets by hand the same grouping that the world topography yields. This comes after
    // reset, so that the groups set here are the ones the tests find.
    game().strategicMoves.setLandTopography(1, {{west, west2}, {island}});
  }
  // Puts a unit at (1, 1) and points its supply source at (0, 0), the hex of West. The default
  // type gives a land unit; the air cases name theirs.
  template <class U = cJednostkaLadowa>
  U* mover(int owner) {
    U* u = unit<U>(owner, 1, 1);
    u->supplySourceCol = 0;
    u->supplySourceRow = 0;
    return u;
  }
};

// One row of the table for CanMove. Each row after the first changes one or more fields of
// SameGroup, which is the plain case that succeeds.
struct MoveCase {
  const char* name;
  int target;  // 0 west2, 1 island, 2 west
  bool air;
  int alliance;  // of country 1
  bool sourceWithoutCity;
  int freeze;
  bool hostileTarget;
  bool expected;
};

class StrategicMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(StrategicMoves, CanMove) {
  const MoveCase& k = GetParam();
  StrategicGame g;
  g.alliance(1, k.alliance);
  // Replaces the groups set by the fixture with none, so a member of the alliance cannot reach
  // even West2, which SameGroup reaches.
  if (k.alliance == AL_ALLIES) g.game().strategicMoves.setLandTopography(1, {});
  // The two branches have different pointer types, so one is cast to the common base and the other
  // converts to it.
  cJednostka* u = k.air ? static_cast<cJednostka*>(g.mover<cJednostkaLotnicza>(1)) : g.mover(1);
  u->freezeTime = k.freeze;
  // Moves the source from (0, 0) to (1, 0), where no city stands.
  if (k.sourceWithoutCity) u->supplySourceCol = 1;
  cCity* targets[] = {g.west2, g.island, g.west};
  if (k.hostileTarget) g.control(targets[k.target]->col, targets[k.target]->row, 2);
  EXPECT_EQ(g.game().strategicMoves.canMoveStrategically(u, targets[k.target]), k.expected);
}

// AirAnyFriendlyCity and OtherGroup both aim at Island: the air unit may go, the land unit may
// not, so groups bind only the latter. The last argument turns the name field into the test name,
// which must therefore be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrategicMoves,
    ::testing::Values(MoveCase{"SameGroup", 0, false, AL_NONE, false, 0, false, true},
                      MoveCase{"OtherGroup", 1, false, AL_NONE, false, 0, false, false},
                      MoveCase{"SourceWithoutCity", 0, false, AL_NONE, true, 0, false, false},
                      MoveCase{"Frozen", 0, false, AL_NONE, false, 1, false, false},
                      MoveCase{"HostileTarget", 0, false, AL_NONE, false, 0, true, false},
                      MoveCase{"AirAnyFriendlyCity", 1, true, AL_NONE, false, 0, false, true},
                      MoveCase{"AirNeedsASource", 1, true, AL_NONE, true, 0, false, false},
                      // an alliance member uses its own land topography: here empty
                      MoveCase{"MemberWithoutGroups", 0, false, AL_ALLIES, false, 0, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StrategicMovesGroups, NeutralUsesTheWorldTopography) {
  StrategicGame g;
  g.game().strategicMoves.setLandTopography(1, {});  // ignored for a country without alliance
  cJednostkaLadowa* u = g.mover(1);
  EXPECT_TRUE(g.game().strategicMoves.canMoveStrategically(u, g.west2));
  EXPECT_FALSE(g.game().strategicMoves.canMoveStrategically(u, g.island));
}

TEST(StrategicMovesGroups, TargetsAreMarked) {
  StrategicGame g;
  cJednostkaLadowa* u = g.mover(1);
  g.game().strategicMoves.markStrategicMoveTargets(u);
  EXPECT_NE(g.hex(3, 4).highlight & HL_STRATEGIC_MOVE, 0u);
  // The city at the supply source is itself a target.
  EXPECT_NE(g.hex(0, 0).highlight & HL_STRATEGIC_MOVE, 0u);
  EXPECT_EQ(g.hex(6, 2).highlight & HL_STRATEGIC_MOVE, 0u);
  EXPECT_EQ(g.hex(1, 1).highlight & HL_STRATEGIC_MOVE, 0u);  // the unit stands there
}

TEST(StrategicMovesGroups, RailConnection) {
  StrategicGame g;
  // These groups contradict the land on purpose: Island is joined to West2 across water, while
  // West stands alone. The answers can thus only come from this list.
  g.game().strategicMoves.setRailTopography(1, {{g.west}, {g.west2, g.island}});
  EXPECT_TRUE(g.game().strategicMoves.areRailConnected(1, g.island, g.west2));
  EXPECT_FALSE(g.game().strategicMoves.areRailConnected(1, g.west, g.west2));
  // Country 2 has no rail groups, so not even a city and itself count as connected.
  EXPECT_FALSE(g.game().strategicMoves.areRailConnected(2, g.west, g.west));
  EXPECT_TRUE(g.game().strategicMoves.getRailGroups(99).empty());
}

TEST(StrategicMovesGroups, TopographyFileRoundTrip) {
  StrategicGame g;
  std::string text = g.game().strategicMoves.writeTopographyFile();
  // The expected block must begin at the first line break, which means exactly one line precedes
  // it. That line's content is not checked.
  EXPECT_EQ(text.find("\r\nCountry;1;\r\nNew Group;\r\nCity;0;0;\r\nCity;3;4;\r\nNew Group;\r\nCity;6;2;"),
            text.find("\r\n"));
  cStrategicMovesManager read;
  std::wstring error;
  ASSERT_TRUE(read.readTopographyFile(text, L"topography.csv", &error)) << vh::toUtf8(error);
  // The groups hold city pointers, so the reader has to turn the coordinates back into the very
  // same cities.
  EXPECT_EQ(read.getLandGroups(1), g.game().strategicMoves.getLandGroups(1));
  // The read past the last line is logged, as the other line-by-line readers log it.
  const std::wstring endOfFile = std::wstring(stringBase().getText("empty_line...")) + L"\r\n";
  std::wstring log = vhtest::readLogText();
  // Without this check a short log would make the unsigned subtraction below wrap round. Only the
  // tail is compared, so the log is read before the failing reads that follow.
  ASSERT_GE(log.size(), endOfFile.size());
  EXPECT_EQ(log.substr(log.size() - endOfFile.size()), endOfFile) << vh::toUtf8(log);
  // Row 8 lies outside the five rows of the map. The reported line number counts from 1.
  EXPECT_FALSE(read.readTopographyFile("Country;1;\nNew Group;\nCity;8;8;\n", L"topography.csv", &error));
  EXPECT_NE(error.find(L"topography.csv line 3"), std::wstring::npos);
  // A line of no known kind is told with its line and the field after the kind.
  EXPECT_FALSE(read.readTopographyFile("Country;1;\nStadt;Berolinum;\n", L"topography.csv", &error));
  EXPECT_NE(error.find(L"topography.csv line 2: unknown line kind \"Stadt\" with the field \"Berolinum\""),
            std::wstring::npos)
      << vh::toUtf8(error);
}

// A railway along row 1 from column 0 to 3; country 2 holds column 3.
struct RailGame : MapGame {
  RailGame() : MapGame(6, 3, 2) {
    for (int c = 0; c <= 3; ++c) hex(c, 1).rail = 1;
    control(3, 1, 2);
    // Matches the owner of the units in the rail tests, which pass no country to the flood.
    game().temp.currentCountry = &country(1);
  }
};

TEST(RailFlood, StopsAtHexesOfOthers) {
  RailGame g;
  auto* u = g.unit(1, 0, 1);
  // The unit's own hex at column 0 is not counted, and column 3 is held by country 2.
  EXPECT_EQ(g.game().strategicMoves.markRailReachableHexes(u, true), 2);  // columns 1 and 2
  EXPECT_NE(g.hex(2, 1).highlight & HL_STRATEGIC_MOVE, 0u);
  EXPECT_EQ(g.hex(3, 1).highlight & HL_STRATEGIC_MOVE, 0u);
  std::vector<sHex*> hexes;
  EXPECT_TRUE(g.game().strategicMoves.collectRailReachableHexes(u, hexes));
  EXPECT_EQ(hexes.size(), 2u);
}

TEST(RailFlood, OffTheRailwayCollectsFromAnAdjacentRailHex) {
  RailGame g;
  auto* u = g.unit(1, 1, 2);
  // Marking needs the unit to stand on the railway; collecting, below, does not.
  EXPECT_EQ(g.game().strategicMoves.markRailReachableHexes(u, false), 0);
  std::vector<sHex*> hexes;
  EXPECT_TRUE(g.game().strategicMoves.collectRailReachableHexes(u, hexes));
  // The unit stands beside the line, so no rail hex is left out as its own: three here against two
  // in the test above.
  EXPECT_EQ(hexes.size(), 3u);  // columns 0, 1 and 2 of the railway
  // The railway ends at column 3, so (5, 0) has no rail hex next to it and there is nowhere to
  // start.
  auto* far = g.unit(1, 5, 0);
  hexes.clear();
  EXPECT_FALSE(g.game().strategicMoves.collectRailReachableHexes(far, hexes));
}

}  // namespace
