// Fleets: reach, moves, splits and merges, targets and fleets.csv.
#include <gtest/gtest.h>

#include <algorithm>

#include "world/fleet.h"
#include "world/sea_graph.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {

// Fixture for the fleet tests: the constructor's argument is the naval hop limit, and ships and
// sea nodes are added as each test needs them. The game owns the fleets and the fixture owns the
// ships, so a test works with plain pointers to both.
struct FleetGame : MapGame {
  // Keeps the ships alive: a fleet gets only a raw pointer through addShip, so splitting, merging
  // or destroying a fleet never frees a ship here.
  std::vector<std::unique_ptr<cJednostkaMorska>> owned;
  explicit FleetGame(int hops) : MapGame(12, 12, 2) {
    game().consts.setInt(kSlot_MovementPointsForNavalUnit_Fleets, hops);
    // Both countries admit the six ship types from 40 to 45 to ports of size 1 and up, so port
    // size stops nobody unless a test raises a minimum.
    for (int id = 1; id <= 2; ++id)
      for (int t = 0; t < 6; ++t) country(id).consts.setInt(kSlot_MinimumPortSizeToEnter_UnitType40 + t, 1);
  }
  cFleet* fleet(int owner, int node, std::vector<int> types) {
    auto f = std::make_unique<cFleet>();
    f->ownerId = owner;
    f->seaNodeId = node;
    // Ids follow the list size, 1 for the first fleet and 2 for the second. The game's counter is
    // kept in step because a fleet split off later takes the next id from it.
    f->id = static_cast<int>(game().fleets.size()) + 1;
    game().fleetIdCounter = f->id;
    f->name = L"Fleet" + std::to_wstring(f->id);
    for (int t : types) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->type = t;
      s->ownerId = owner;
      f->addShip(s.get());
      owned.push_back(std::move(s));
    }
    game().fleets.push_back(std::move(f));
    // f is empty after the move, so the pointer is fetched from the list. It stays valid while the
    // list grows, until that fleet is destroyed.
    return game().fleets.back().get();
  }
  // A line of sea zones 1 - 2 - ... - n, linked both ways.
  std::vector<int> line(int n) {
    std::vector<int> ids;
    for (int i = 0; i < n; ++i) ids.push_back(seaNode(SNK_SEA_ZONE, i, 0, L"Zone"));
    for (int i = 0; i + 1 < n; ++i) {
      link(ids[static_cast<size_t>(i)], ids[static_cast<size_t>(i + 1)]);
      link(ids[static_cast<size_t>(i + 1)], ids[static_cast<size_t>(i)]);
    }
    return ids;
  }
};

TEST(FleetReach, HopLimitAndNeverTheOwnNode) {
  FleetGame g(2);
  std::vector<int> z = g.line(5);
  cFleet* f = g.fleet(1, z[1], {41});
  // From z[1], two hops reach z[0] and z[2] with the first and z[3] with the second; z[4] would
  // need a third. Stepping back from z[0] must not add the starting node.
  EXPECT_EQ(f->updateReachableNodes(), 3);
  EXPECT_EQ(f->reachable, (std::vector<int>{z[0], z[2], z[3]}));
  EXPECT_TRUE(f->canReachNode(z[3]));
  EXPECT_FALSE(f->canReachNode(z[4]));
  EXPECT_FALSE(f->canReachNode(z[1]));
}

struct PortSizeCase {
  int sizeClass;
  int portSize;
  bool enters;
};

class FleetPortSize : public ::testing::TestWithParam<PortSizeCase> {};

TEST_P(FleetPortSize, EntersOnlyLargeEnoughPorts) {
  FleetGame g(3);
  // Only type 41 gets the tested minimum; type 40 stays at 1. The fleet holds both, so its most
  // demanding ship decides: a port of size 3 would take the 40 but must refuse the fleet when 41
  // needs 4.
  g.country(1).consts.setInt(kSlot_MinimumPortSizeToEnter_UnitType40 + 1, GetParam().sizeClass);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  int port = g.seaNode(SNK_PORT, 5, 5, L"Port", GetParam().portSize);
  // The only way here leads through the port, two hops out of three, so the hop limit can't be
  // what keeps the fleet from it.
  int beyond = g.seaNode(SNK_SEA_ZONE, 1, 0, L"Beyond");
  g.link(zone, port);
  g.link(port, beyond);
  cFleet* f = g.fleet(1, zone, {40, 41});
  f->updateReachableNodes();
  bool inPort = std::count(f->reachable.begin(), f->reachable.end(), port) == 1;
  EXPECT_EQ(inPort, GetParam().enters);
  // A port passed is a way on.
  EXPECT_EQ(std::count(f->reachable.begin(), f->reachable.end(), beyond) == 1, GetParam().enters);
}

// One size below the minimum, one above, and two exactly at it, which must be let in.
INSTANTIATE_TEST_SUITE_P(Cases, FleetPortSize,
                         ::testing::Values(PortSizeCase{4, 3, false}, PortSizeCase{4, 5, true},
                                           PortSizeCase{4, 4, true}, PortSizeCase{1, 1, true}));

TEST(FleetReach, EnemyPortAndClosedStraitStopIt) {
  FleetGame g(3);
  g.war(1, 2);
  // Country 2 holds the port's hex and the hex given to the strait link. The port's size 5 is well
  // above the minimum of 1, so only the enemy's control can close it.
  g.control(5, 5, 2);
  g.control(6, 6, 2);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  int port = g.seaNode(SNK_PORT, 5, 5, L"Enemy port", 5);
  int strait = g.seaNode(SNK_SEA_ZONE, 1, 0, L"Behind strait");
  g.link(zone, port);
  g.link(zone, strait, 6, 6);
  cFleet* f = g.fleet(1, zone, {41});
  // Both neighbours are one hop away with three allowed, so a count of 0 means each way was
  // refused.
  EXPECT_EQ(f->updateReachableNodes(), 0);
}

TEST(FleetMove, StopsAtTheLastReachableNodeOfTheRoute) {
  FleetGame g(2);
  std::vector<int> z = g.line(6);
  cFleet* f = g.fleet(1, z[0], {41});
  // The target is five hops away and the limit is two, so the fleet ends at z[2]. Node ids start
  // at 1, hence the log's 1 -> 3 with 6 as the final destination.
  f->moveTo(z[5]);
  EXPECT_EQ(f->seaNodeId, z[2]);
  EXPECT_TRUE(f->hasMoved);
  EXPECT_NE(vhtest::readLogText().find(L"Fleet Fleet1 going: node 1 -> 3, final destination = 6."),
            std::wstring::npos);
  // z[3] is now a single hop away, so only hasMoved can hold the fleet back.
  f->moveTo(z[3]);
  EXPECT_EQ(f->seaNodeId, z[2]);
  EXPECT_NE(vhtest::readLogText().find(
                L"WARNING: Fleet Fleet1 wanted to go: node 3 -> 4, but it already moved this turn."),
            std::wstring::npos);
}

TEST(FleetMove, ReachableTargetAndNoRoute) {
  FleetGame g(2);
  std::vector<int> z = g.line(3);
  int island = g.seaNode(SNK_SEA_ZONE, 9, 9, L"Island");
  cFleet* f = g.fleet(1, z[0], {41});
  // Without any link there is no route, and the failed order must not use up the turn's move; the
  // next order depends on that.
  f->moveTo(island);
  EXPECT_EQ(f->seaNodeId, z[0]);
  EXPECT_FALSE(f->hasMoved);
  f->moveTo(z[2]);
  EXPECT_EQ(f->seaNodeId, z[2]);
  EXPECT_NE(vhtest::readLogText().find(L"movement finished."), std::wstring::npos);
  cFleet* idle = g.fleet(1, z[1], {41});
  // An order to the node the fleet is already on still counts as its move.
  idle->moveTo(z[1]);
  EXPECT_TRUE(idle->hasMoved);
}

TEST(FleetShips, SplitAndMerge) {
  FleetGame g(2);
  std::vector<int> z = g.line(1);
  cFleet* source = g.fleet(1, z[0], {40, 41, 42, 43});
  source->ships[1]->battleFlags[0] = true;
  source->ships[3]->battleFlags[0] = true;
  // The marks choose the ships for this call and for removeMarkedShips, so they are cleared only
  // after both. Clearing them earlier would leave the ships in the source as well.
  std::unique_ptr<cFleet> split = source->createFromMarkedShips();
  source->removeMarkedShips();
  source->clearShipMarks();
  split->clearShipMarks();
  EXPECT_EQ(split->id, 2);
  EXPECT_EQ(split->seaNodeId, z[0]);
  EXPECT_EQ(split->ownerId, 1);
  ASSERT_EQ(split->ships.size(), 2u);
  EXPECT_EQ(split->ships[0]->type, 41);
  // The ship must point to its new fleet even though it was removed from the source afterwards.
  EXPECT_EQ(split->ships[0]->fleet, split.get());
  ASSERT_EQ(source->ships.size(), 2u);
  EXPECT_EQ(source->ships[1]->type, 42);
  for (auto* s : split->ships) EXPECT_FALSE(s->battleFlags[0]);

  // Merge back: the marks stay set on the moved ships.
  split->ships[0]->battleFlags[0] = true;
  // The source holds types 40 and 42 by now, so the returning 41 is appended at index 2 and the
  // split keeps only its 43.
  split->transferMarkedShips(*source);
  ASSERT_EQ(source->ships.size(), 3u);
  EXPECT_EQ(source->ships[2]->type, 41);
  EXPECT_EQ(source->ships[2]->fleet, source);
  EXPECT_TRUE(source->ships[2]->battleFlags[0]);
  EXPECT_EQ(split->ships.size(), 1u);
}

TEST(FleetShips, StrengthAndZones) {
  FleetGame g(2);
  std::vector<int> z = g.line(1);
  cFleet* f = g.fleet(1, z[0], {41, 42});
  f->ships[0]->hp = 3;
  f->ships[1]->hp = 4;
  f->ships[0]->maxHp = f->ships[1]->maxHp = 5;
  f->ships[0]->assignedSeaZoneId = 7;
  f->ships[1]->assignedSeaZoneId = 8;
  int zone = 0;
  // With differing zones the answer is false, yet zone is still written, here with the last ship's
  // 8.
  EXPECT_FALSE(f->shipsShareZone(zone));
  EXPECT_EQ(zone, 8);
  // Marking also uses up the assignments: they are reset to -1, on the unmarked ship too, which is
  // why both ships share zone -1 below.
  f->markShipsInZone(8);
  EXPECT_TRUE(f->ships[1]->battleFlags[0]);
  EXPECT_FALSE(f->ships[0]->battleFlags[0]);
  EXPECT_EQ(f->totalStrengthPoints(), 7);
  EXPECT_EQ(f->totalMaxStrengthPoints(), 10);
  EXPECT_EQ(f->ships[0]->assignedSeaZoneId, -1);
  EXPECT_TRUE(f->shipsShareZone(zone));
  EXPECT_EQ(zone, -1);
}

TEST(FleetList, ClampedAtAndDestroy) {
  FleetGame g(2);
  std::vector<int> z = g.line(1);
  cFleet* a = g.fleet(1, z[0], {});
  cFleet* b = g.fleet(1, z[0], {});
  std::vector<cFleet*> list{a, b};
  EXPECT_EQ(clampedFleetAt(list, 0), a);
  // An index past the end gives the last fleet; only an empty list gives null.
  EXPECT_EQ(clampedFleetAt(list, 5), b);
  EXPECT_EQ(clampedFleetAt({}, 0), nullptr);
  struct Watch : iFleetWatch {
    cFleet* forgotten = nullptr;
    void fleetForgotten(cFleet* f) override { forgotten = f; }
  } watch;
  tScopedService<iFleetWatch> scoped(fleetWatchSlot(), watch);
  // The game's list owned the fleet, so a dangles from here on; the check below compares the
  // address and must not read through it.
  a->destroy();
  EXPECT_EQ(watch.forgotten, a);
  ASSERT_EQ(g.game().fleets.size(), 1u);
  EXPECT_EQ(g.game().fleets[0].get(), b);
}

TEST(FleetPort, LeavesAPortThatFell) {
  FleetGame g(2);
  int port = g.seaNode(SNK_PORT, 5, 5, L"Port", 3);
  int other = g.seaNode(SNK_PORT, 6, 6, L"Other", 3);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Open sea");
  // The other port is linked first, so taking simply the first neighbour would fail: the fleet has
  // to pick the sea zone.
  g.link(port, other);
  g.link(port, zone);
  cFleet* f = g.fleet(1, port, {41});
  EXPECT_TRUE(f->leaveEnemyPort());
  EXPECT_EQ(f->seaNodeId, zone);
  EXPECT_FALSE(f->leaveEnemyPort());  // a sea zone has no sea zone linked
}

TEST(FleetTargets, NoEnemyNearCountsNothing) {
  FleetGame g(2);
  g.war(1, 2);
  g.country(1).setTechLevel(TB_AIRCRAFT, 1);
  g.country(1).consts.setInt(kSlot_RangesBasicValue_CarriersToLandAttack, 2);
  g.country(1).consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels, 1.0f);
  for (int r = 0; r < 12; ++r) g.water(0, r, 1);
  g.hex(1, 3).coastal = 1;
  g.hex(1, 3).seaZoneId = 1;
  // Built only after the water and coast hexes are set, since the index is derived from them.
  g.map().buildZoneCoastIndex();
  // The first node gets id 1, the zone number already written on the hexes.
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  cFleet* f = g.fleet(1, zone, {40});
  // The fleet's own country's unit stands closer than the later enemy and must not count as a
  // target.
  g.unit(1, 2, 3);
  EXPECT_EQ(f->markAttackTargets(false), 0);
  auto* enemy = g.unit(2, 3, 3);
  enemy->spottedLevel = 5;
  EXPECT_EQ(f->markAttackTargets(false), 1);
  EXPECT_EQ(g.hex(3, 3).highlight & HL_FLEET_TARGET, 0u);  // counting marks nothing
  EXPECT_EQ(f->markAttackTargets(true), 1);
  EXPECT_NE(g.hex(3, 3).highlight & HL_FLEET_TARGET, 0u);
  enemy->spottedLevel = 2;  // not seen well enough for a strike
  EXPECT_EQ(f->markAttackTargets(false), 0);
}

TEST(FleetsFile, ReadsAndWritesAndChecksNodes) {
  // These rows end after the active flag, without the two patrol fields, and the last row has no
  // line break.
  const std::string text =
      "#Fleets\r\n#ID;Name;Country ID;Sea node ID;Formation [0=regular 1=raiders];Has Moved? [0=false "
      "1=true];"
      "Order (AI);Destination sea node ID (AI);Invasion hex X(AI);Invasion hex Y (AI);Is active? [0=false "
      "1=true]"
      "\r\n1;Home Fleet;1;3;0;0;0;-1;-1;-1;1;\r\n2;Raiders;2;1;1;1;4;2;5;6;0;";
  std::vector<std::unique_ptr<cFleet>> fleets;
  sLoadResult r = readFleetsText(text, L"fleets.csv", 3, 2, fleets);
  ASSERT_TRUE(r) << vh::toUtf8(r.message);
  ASSERT_EQ(fleets.size(), 2u);
  EXPECT_EQ(fleets[1]->formation, FF_RAIDERS);
  EXPECT_TRUE(fleets[1]->hasMoved);
  EXPECT_FALSE(fleets[1]->active);
  EXPECT_EQ(fleets[1]->invasionRow, 6);
  // Written back with the computer's patrol, which saves add (a row without it: none).
  fleets[1]->patrolMode = 1;
  fleets[1]->patrolZone = 2;
  // The first row had no patrol fields, so it is written with the defaults 0 and -1.
  const std::string written = fleetsText(fleets);
  EXPECT_EQ(
      written,
      "#Fleets\r\n#ID;Name;Country ID;Sea node ID;Formation [0=regular 1=raiders];Has Moved? [0=false "
      "1=true];Order (AI);Destination sea node ID (AI);Invasion hex X(AI);Invasion hex Y (AI);Is active? "
      "[0=false 1=true];Patrol mode (AI);Patrol sea zone (AI)"
      "\r\n1;Home Fleet;1;3;0;0;0;-1;-1;-1;1;0;-1;\r\n2;Raiders;2;1;1;1;4;2;5;6;0;1;2;");
  std::vector<std::unique_ptr<cFleet>> again;
  ASSERT_TRUE(readFleetsText(written, L"fleets.csv", 3, 2, again));
  EXPECT_EQ(again[1]->patrolZone, 2);
  EXPECT_EQ(fleetsText(again), written);
  r = readFleetsText(text, L"fleets.csv", 2, 2, fleets);
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"fleets.csv line 3: sea node 3 does not exist"), std::wstring::npos)
      << vh::toUtf8(r.message);
  r = readFleetsText("1;A;1;1;0;x;0;-1;-1;-1;1\n", L"fleets.csv", 3, 2, fleets);
  ASSERT_FALSE(r);
  EXPECT_NE(r.message.find(L"Has Moved?"), std::wstring::npos);
  // Neither failed read emptied the list; it still holds the two fleets from before.
  EXPECT_EQ(fleets.size(), 2u);
}

}  // namespace
