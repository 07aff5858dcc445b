// Ships leaving the naval reserve into fleets, and a fleet's reconnaissance of land hexes.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/helpers.h"
#include "ship_fixture.h"
#include "test_util.h"

using namespace vh;
using vhtest::ShipWorld;

namespace {

// Builds a ship that the naval reserve owns; the returned pointer only refers to it. The pointer
// is taken before the move, since s is empty afterwards. IDs are raised before use, so the first
// ship in a new world is Reserve1 with ID 1.
cJednostkaMorska* reserveShip(ShipWorld& w, int owner, int type) {
  auto s = std::make_unique<cJednostkaMorska>();
  s->setType(type);
  s->ownerId = owner;
  s->id = ++w.model().nextShipId;
  s->name = L"Reserve" + std::to_wstring(s->id);
  s->hp = s->maxHp = 3;
  s->inReserve = true;
  cJednostkaMorska* raw = s.get();
  w.model().navalReserve.push_back(std::move(s));
  return raw;
}

}  // namespace

// Both ways look for the owner's last fleet at the node. Placement takes it even if it has moved,
// while deployment passes over moved fleets and falls back to the earlier one.
TEST(ShipFleetsTest, ScriptedPlacementAndDeploymentJoinDifferentFleets) {
  struct Case {
    const char* what;
    bool deploy;        // joinFleetAt, else assignToSeaNode
    bool lastHasMoved;  // the owner's last fleet at the node; an earlier one there has not moved
    bool joinsLast;     // else the earlier one
  };
  const Case cases[] = {
      {"placement, last fleet unmoved", false, false, true},
      {"placement, last fleet moved", false, true, true},
      {"deployment, last fleet unmoved", true, false, true},
      {"deployment, last fleet moved", true, true, false},
  };
  for (const Case& c : cases) {
    ShipWorld w;
    int zone = w.zoneChain(1);
    // This fleet and the one of country 2 are decoys: one has the right owner at the wrong node,
    // the other the right node but the wrong owner, and it is added after both candidates.
    w.fleet(1, 7, zone + 1);  // elsewhere
    cFleet* earlier = w.fleet(1, 3, zone);
    cFleet* last = w.fleet(1, 9, zone);
    w.fleet(2, 8, zone);  // another owner's
    last->hasMoved = c.lastHasMoved;
    w.model().fleetIdCounter = 9;
    cJednostkaMorska* s = reserveShip(w, 1, UT_CRUISER);
    if (c.deploy)
      s->joinFleetAt(zone);
    else
      s->assignToSeaNode(zone);
    EXPECT_EQ(s->fleet, c.joinsLast ? last : earlier) << c.what;
    EXPECT_EQ(w.model().fleets.size(), 4u) << c.what << ": no new fleet";
    EXPECT_FALSE(s->inReserve) << c.what;
    EXPECT_TRUE(w.model().navalReserve.empty()) << c.what;
    // The ship goes from the reserve to the end of the ships' list as the same object, so s stays
    // valid.
    EXPECT_EQ(w.model().ships.back().get(), s) << c.what;
    ASSERT_NE(s->fleet, nullptr) << c.what;
    EXPECT_EQ(s->fleet->ships.back(), s) << c.what;
  }
}

TEST(ShipFleetsTest, NewFleetsOfPlacementHaveMovedAndThoseOfDeploymentHaveNot) {
  for (bool deploy : {false, true}) {
    ShipWorld w;
    int zone = w.zoneChain(1);
    cFleet* moved = w.fleet(1, 4, zone);
    moved->hasMoved = true;
    w.model().fleetIdCounter = 4;
    cJednostkaMorska* s = reserveShip(w, 1, UT_SUBMARINE);
    // Each way needs a node where it finds no fleet to join. For deployment a moved fleet is
    // enough; placement would join that one, so it goes to the port, where there is none.
    if (deploy)
      s->joinFleetAt(zone);
    else
      s->assignToSeaNode(zone + 1);
    ASSERT_NE(s->fleet, nullptr);
    ASSERT_NE(s->fleet, moved);
    EXPECT_EQ(s->fleet->id, 5);
    EXPECT_EQ(w.model().fleetIdCounter, 5);
    EXPECT_EQ(s->fleet->name, L"fleet_#5");
    EXPECT_EQ(s->fleet->ownerId, 1);
    EXPECT_EQ(s->fleet->seaNodeId, deploy ? zone : zone + 1);
    EXPECT_EQ(s->fleet->formation, FF_REGULAR);
    // A fleet made by deployment can still move this turn, one made by placement cannot.
    EXPECT_EQ(s->fleet->hasMoved, !deploy);
    EXPECT_EQ(s->fleet->ships, std::vector<cJednostkaMorska*>{s});
    EXPECT_EQ(w.model().fleets.back().get(), s->fleet);
  }
}

TEST(ShipFleetsTest, PlacementAtAnUnknownNodeLeavesTheShipInTheReserve) {
  // Node IDs start at 1, so these are one past the end, one before the start and a negative one.
  // Each must leave the ship untouched and log a warning.
  for (int node : {3, 0, -1}) {
    ShipWorld w;
    w.zoneChain(1);  // nodes 1 and 2
    cJednostkaMorska* s = reserveShip(w, 1, UT_CRUISER);
    s->assignToSeaNode(node);
    EXPECT_EQ(s->fleet, nullptr) << node;
    EXPECT_TRUE(s->inReserve) << node;
    EXPECT_EQ(w.model().navalReserve.size(), 1u) << node;
    EXPECT_TRUE(w.model().fleets.empty()) << node;
    EXPECT_NE(vhtest::readLogText().find(L"WARNING: Could not find sea node with ID = " +
                                         std::to_wstring(node) + L" while assigning ship Reserve1 (ID = 1)"),
              std::wstring::npos)
        << node;
  }
}

TEST(ShipFleetsTest, ReconRadiusFollowsTheAircraftLevel) {
  struct Case {
    int level;
    int seen;  // hexes given visibility 4 around (5, 5) on the 12 x 12 map
  };
  // A full disc of radius r has 1 + 3r(r + 1) hexes: 7 for level 1 and 19 for level 2. From (5, 5)
  // neither disc reaches the map's edge.
  for (const Case& c : {Case{1, 7}, Case{2, 19}}) {
    ShipWorld w;
    w.war(1, 2);
    w.country(1).setTechLevel(TB_AIRCRAFT, c.level);
    cJednostkaMorska* s = w.ship(1, UT_CRUISER, w.fleet(1, 1, w.zoneChain(1)));
    cJednostkaLadowa* hidden = w.land(2, 5, 5);
    hidden->spottedLevel = 0;
    cJednostkaLadowa* seen = w.land(2, 5, 6);
    seen->spottedLevel = 4;
    // Three hexes from the centre, outside both radii.
    cJednostkaLadowa* far = w.land(2, 5, 8);
    far->spottedLevel = 0;
    s->reconHex(&w.hex(5, 5));
    int count = 0;
    for (int col = 0; col < 12; ++col)
      for (int row = 0; row < 12; ++row)
        if (w.hex(col, row).visibility == 4) {
          ++count;
          // Together with the count, this shows that the whole disc is seen and nothing beyond it.
          EXPECT_LE(hexDistance(5, 5, col, row), c.level);
        }
    EXPECT_EQ(count, c.seen) << c.level;
    EXPECT_EQ(hidden->spottedLevel, 3);
    EXPECT_EQ(seen->spottedLevel, 4) << "already spotted units keep their level";
    EXPECT_EQ(far->spottedLevel, 0);
    // Only the newly found unit is recorded as spotted; the one known before is neither added nor
    // lowered to level 3.
    EXPECT_EQ(w.country(1).spottedEnemies.count(hidden), 1u);
    EXPECT_EQ(w.country(1).spottedEnemies.count(seen), 0u);
    EXPECT_TRUE(s->reconDone);
  }
}
