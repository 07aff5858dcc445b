// The rules of the human player's unit actions: split shares and default names, disbanding with
// its refund, the replacements' price and limit, the commanders' order and assignment, and
// loading a unit onto a new ship with its checks before any payment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/random.h"
#include "base/string_base.h"
#include "ship_fixture.h"
#include "units/unit_actions.h"

using namespace vh;
using vhtest::ShipWorld;

namespace {

// Transport costs 3 + type, invasion costs 1 + type, ships of 2 hit points. A port city of
// country 1 on (0, 0) is the main hex of the port node, which links to one sea zone.
class ActionWorld : public ShipWorld {
 public:
  ActionWorld() {
    // Each unit type has its own price, and the two kinds of transport differ by 2 points, so a
    // charge shows which table was read. Type 0 pays 3 by sea transport and 1 by invasion.
    for (int t = 0; t < 7; ++t) {
      setInt(kSlot_SeaTransportCost_UnitType0 + t, 3 + t);
      setInt(kSlot_AmphibiousInvasionCost_UnitType0 + t, 1 + t);
    }
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType44, 2);
    // The landing ship has one hit point more than the cargo ship, so the hp of a new ship shows
    // which slot filled it.
    setInt(kSlot_MaximumStrengthOfNavalUnits_UnitType45, 3);
    zone = zoneChain(1);
    // The port node directly follows the single sea zone, so its ID is the zone's plus one. A
    // longer chain would break this.
    port = zone + 1;
    // The zone's main hex lies far from the city, so a search for the node at (0, 0) can match
    // only the port node.
    model().seaGraph.getNode(zone)->mainColumn = 11;
    model().seaGraph.getNode(zone)->mainRow = 11;
    model().seaGraph.getNode(port)->mainColumn = 0;
    model().seaGraph.getNode(port)->mainRow = 0;
    city(0, 0, 1, 0.0f, CT_PORT);
    model().temp.currentCountry = &country(1);
  }
  int zone = 0, port = 0;
};

}  // namespace

// For land units the minimum is floor(10 / maximum strength) + 1 percent and the maximum is the
// current strength less that minimum. A minimum above the maximum means that no split is possible,
// as in the row with 100 and 0. Air strength is first turned into a percentage: 3 of 10 points is
// 30 %, and 30 - 11 = 19.
TEST(UnitActionsTest, SplitShareLimits) {
  struct Case {
    bool air;
    float maxStrength;  // land: of level 1
    int strength;       // land: percent; air: points
    int minimum, maximum;
  } cases[] = {
      {false, 4.0f, 100, 3, 97},    // floor(10 / 4) + 1
      {false, 10.0f, 30, 2, 28},    // floor(10 / 10) + 1; 30 % - 2
      {false, 20.0f, 100, 1, 99},   // floor(10 / 20) = 0
      {false, 0.05f, 100, 100, 0},  // v + 1 above 99: nothing can be given
      {true, 10.0f, 3, 11, 19},     // 30 % of an air unit with minimum 11
      {true, 10.0f, 10, 11, 89},
  };
  for (const Case& c : cases) {
    ActionWorld w;
    if (c.air) {
      w.setInt(kSlot_MaximumStrengthOfAirUnits_UnitType20, static_cast<int>(c.maxStrength));
      cJednostkaLotnicza* a = w.air(1, 2, 2);
      a->strengthValue = c.strength;
      const sSplitShare s = splitShareLimits(*a);
      EXPECT_EQ(s.minimum, c.minimum) << c.maxStrength;
      EXPECT_EQ(s.maximum, c.maximum) << c.maxStrength;
      // Both air rows give 3, although one unit has 3 points and the other 10: the share is taken
      // from the full strength, not from the current one.
      EXPECT_EQ(splitAmount(*a, 25), 3);  // 10 x 25 % = 2.5, rounded
    } else {
      w.setReal(kSlot_MaxStrengthOfLandUnitsOnLevels_UnitType0, c.maxStrength);
      cJednostkaLadowa* u = w.land(1, 2, 2);
      u->level = 1;
      u->strengthValue = c.strength;
      const sSplitShare s = splitShareLimits(*u);
      EXPECT_EQ(s.minimum, c.minimum) << c.maxStrength;
      EXPECT_EQ(s.maximum, c.maximum) << c.maxStrength;
      EXPECT_EQ(splitAmount(*u, 25), 25);  // land units give percent points
    }
  }
}

TEST(UnitActionsTest, DefaultSplitNameTakesANumberBelowNinetyAndThePattern) {
  ActionWorld w;
  // The pattern is stored per country and unit type; the name is the drawn number, a space and
  // this text.
  w.country(1).setUnitNamePattern(UT_INFANTRY_DIVISION, L"Rifle Division");
  cJednostkaLadowa* u = w.land(1, 2, 2);
  // 90 x 364 = 32760, which leaves 7. A draw of 90 wraps to 0, so 0 is a possible number and 90 is
  // not.
  queueRandomDraws({32767, 90, 5});
  EXPECT_EQ(defaultSplitName(*u), L"7 Rifle Division");  // 32767 mod 90
  EXPECT_EQ(defaultSplitName(*u), L"0 Rifle Division");
  EXPECT_EQ(defaultSplitName(*u), L"5 Rifle Division");
  // Draws still queued would otherwise be handed to whatever asks for a random number next, even
  // in another test.
  clearQueuedRandomDraws();
}

// The refund is half the price of the unit's current strength points. For land units these come
// from the percentage: 40 % of 10 points at level 1 is 4, and 4 x 0.5 x 10 = 20. Air strength is
// already in points: 6 x 0.5 x 2.5 = 7.5.
TEST(UnitActionsTest, DisbandPaysHalfTheRepairValueOnlyForARemovedUnit) {
  struct Case {
    bool air;
    int strength;
    float cost;
    double refund;
  } cases[] = {
      {false, 40, 10.0f, 20.0},  // 4.0 strength points x 0.5 x 10
      {false, 100, 3.0f, 15.0},
      {true, 6, 2.5f, 7.5},
  };
  for (const Case& c : cases) {
    ActionWorld w;
    w.setReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0, c.cost);
    w.setReal(kSlot_CostOfRepairingOneStrengthPointInAirUnit_UnitType20, c.cost);
    w.country(1).productionPoints = 100.0;
    cJednostka* u = nullptr;
    if (c.air) {
      u = w.air(1, 3, 3);
    } else {
      u = w.land(1, 3, 3);
      static_cast<cJednostkaLadowa*>(u)->level = 1;
    }
    u->strengthValue = c.strength;
    // disbandRefund only quotes the amount. The production points checked below rise by one
    // refund, not two, so quoting pays nothing.
    EXPECT_DOUBLE_EQ(disbandRefund(*u, &w.country(1)), c.refund);
    // This takes the unit off its hex and out of its list, so u must not be used after the call.
    EXPECT_DOUBLE_EQ(disbandUnit(u, &w.country(1)), c.refund);
    EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 100.0 + c.refund);
    EXPECT_EQ(w.hex(3, 3).unit, nullptr);
    EXPECT_TRUE(w.model().landUnits.empty());
    EXPECT_TRUE(w.model().airUnits.empty());
  }
  // A unit whose kill leaves it listed (it names a transport whose list does not hold it) was
  // not removed: nothing is paid for it.
  ActionWorld w;
  w.setReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0, 10.0f);
  w.country(1).productionPoints = 50.0;
  cJednostkaLadowa* u = w.land(1, 3, 3);
  u->level = 1;
  cJednostkaMorska* s = w.ship(1, UT_CARGO, w.fleet(1, 1, w.port), 2);
  // The link goes one way only: the unit names the ship, but the ship's own list doesn't name the
  // unit.
  u->transporter = s;
  EXPECT_DOUBLE_EQ(disbandUnit(u, &w.country(1)), 0.0);
  EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 50.0);
  EXPECT_TRUE(modelOwnsUnit(w.model(), u));
}

// The limit is the smallest of the missing strength, the supply table's value, the enemy hex cap
// and the whole points that the production points can pay for. At 60 % strength, 40 are missing,
// supply allows 25 and 100 / 0.5 = 200 could be paid, so 25 wins. A part of a point can't be
// bought: 5 / 2 gives 2.
TEST(UnitActionsTest, ReplacementsLimitTable) {
  struct Case {
    const char* what;
    bool air;
    int strength;
    double pp;
    int supply;
    bool enemyHex;
    float price;
    int limit;
  } cases[] = {
      // Land: price = max strength 10 x cost 5 / 100 x (1 + 10 x (level 1 - 1) / 100) = 0.5.
      {"full strength", false, 100, 100.0, 5, false, 0.5f, 0},
      {"supply table", false, 60, 100.0, 5, false, 0.5f, 25},
      {"missing strength", false, 90, 100.0, 5, false, 0.5f, 10},
      {"enemy hex", false, 60, 100.0, 5, true, 0.5f, 10},
      {"production points", false, 60, 3.0, 5, false, 0.5f, 6},
      {"PP below one point", false, 60, 0.4, 5, false, 0.5f, 0},
      {"no supply", false, 60, 100.0, 0, false, 0.5f, 0},
      // Air: price = cost 2 x (1 + 20 x 0 / 100) = 2; max strength 10.
      {"air missing points", true, 7, 100.0, 5, false, 2.0f, 3},
      {"air supply table", true, 1, 100.0, 5, false, 2.0f, 4},
      {"air enemy hex", true, 1, 100.0, 5, true, 2.0f, 2},  // 10 / 5
      {"air production points", true, 1, 5.0, 5, false, 2.0f, 2},
  };
  for (const Case& c : cases) {
    ActionWorld w;
    w.setReal(kSlot_CostOfRepairingOneStrengthPointInLandUnit_UnitType0, 5.0f);
    w.setReal(kSlot_CostOfRepairingOneStrengthPointInAirUnit_UnitType20, 2.0f);
    w.setInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_LandUnits, 10);
    w.setInt(kSlot_AdditionalCostOfStrengthPointsPerUnitLevel_AirUnits, 20);
    w.setInt(kSlot_SupplyLevels_LandUnitMaxSupplyAtEnemyTerritory, 10);
    w.setInt(kSlot_SupplyLevels_AirUnitMaxSupplyAtEnemyTerritory, 5);
    // These rows are read at supply 5: 25 percent points for land units and 4 strength points for
    // air units. At supply 0 nothing can be bought.
    w.setSupplyRow(ST_LAND_REPLACEMENTS, 5, 25);
    w.setSupplyRow(ST_AIR_REPLACEMENTS, 5, 4);
    w.country(1).productionPoints = c.pp;
    // The cast gives the two branches a common type; pointers to two sibling classes can't be
    // mixed in one conditional expression.
    cJednostka* u = c.air ? static_cast<cJednostka*>(w.air(1, 4, 4)) : w.land(1, 4, 4);
    u->level = 1;
    u->strengthValue = c.strength;
    u->supply = c.supply;
    // Handing the hex to country 2 makes the enemy territory cap apply, which pushes the land
    // limit from 25 down to 10.
    if (c.enemyHex) w.control(4, 4, 2);
    const sReplacementOffer o = replacementOffer(*u);
    EXPECT_FLOAT_EQ(o.price, c.price) << c.what;
    EXPECT_EQ(o.limit, c.limit) << c.what;
  }
}

TEST(UnitActionsTest, BuyingReplacementsCostsActionPointsPPAndExperience) {
  ActionWorld w;
  w.setReal(kSlot_UnitExperience_ExpCostForOneReinforcementPoint_Land, 0.5f);
  w.country(1).productionPoints = 10.0;
  cJednostkaLadowa* u = w.land(1, 4, 4);
  u->level = 1;
  u->strengthValue = 50;
  u->actionPoints = 3;
  u->experience = 20;
  // Three points at 0.5 cost 1.5 production points. The experience cost is also 3 x 0.5 = 1.5, but
  // experience is a whole number, so just 1 is taken. The remaining action points are lost,
  // however few points are bought.
  buyReplacements(*u, 3, 0.5f);
  EXPECT_EQ(u->strengthValue, 53);
  EXPECT_EQ(u->actionPoints, 0);
  EXPECT_DOUBLE_EQ(w.country(1).productionPoints, 8.5);
  EXPECT_EQ(u->experience, 19);  // 1.5 truncated
  buyReplacements(*u, 0, 0.5f);  // nothing
  EXPECT_EQ(u->strengthValue, 53);
}

TEST(UnitActionsTest, CommandersListOrderAndAssignment) {
  ActionWorld w;
  w.commander(1, 1, UC_LAND, 3);
  w.commander(2, 1, UC_LAND, 5);
  w.commander(3, 1, UC_LAND, 5);
  w.commander(4, 1, UC_LAND, 4);
  w.commander(5, 2, UC_LAND, 9);   // another country
  w.commander(6, 1, UC_NAVAL, 9);  // another kind
  std::vector<int> ids;
  for (cCommander* c : commandersOfKind(w.model(), 1, UC_LAND)) ids.push_back(c->id);
  // Higher levels come first. Commanders 2 and 3 share level 5 and keep the order of their IDs.
  EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 1}));
  ids.clear();
  for (cCommander* c : commandersOfKind(w.model(), 1, UC_NAVAL)) ids.push_back(c->id);
  EXPECT_EQ(ids, std::vector<int>{6});

  cJednostkaLadowa* u = w.land(1, 5, 5);
  cCommander* best = commandersOfKind(w.model(), 1, UC_LAND).front();
  // Assignment sets the link on both sides, unit to commander and commander to unit, together with
  // the state. Setting one side by hand would leave the two out of step.
  assignCommander(*u, best);
  EXPECT_EQ(u->commander, best);
  EXPECT_EQ(best->unit, u);
  EXPECT_EQ(best->state, CS_ASSIGNED);
  EXPECT_EQ(u->commanderInRangeId, -1);
  // A null commander clears both links and sends the former one back to headquarters instead of
  // making him free at once.
  assignCommander(*u, nullptr);  // recall
  EXPECT_EQ(u->commander, nullptr);
  EXPECT_EQ(best->unit, nullptr);
  EXPECT_EQ(best->state, CS_ON_WAY_TO_HQ);
}

TEST(UnitActionsTest, LoadingOntoANewShipIsCheckedBeforePaying) {
  struct Case {
    const char* what;
    int shipType;
    bool portCity;
    bool portNode;
    bool loaded;
    int stp, aip;
  } cases[] = {
      {"sea transport", UT_CARGO, true, true, true, 17, 20},
      {"amphibious", UT_AMPHIBIOUS, true, true, true, 20, 19},
      {"no port next to the unit", UT_CARGO, false, true, false, 20, 20},
      {"no node at the port", UT_AMPHIBIOUS, true, false, false, 20, 20},
  };
  for (const Case& c : cases) {
    ActionWorld w;
    cCountry& owner = w.country(1);
    // Both pools start equal, so the table shows which one was charged. The unit is of type 0: 20
    // - 3 = 17 by sea transport, 20 - 1 = 19 by invasion.
    owner.seaTransportPoints = owner.amphibiousPoints = 20;
    if (!c.portCity) w.hex(0, 0).city->type = CT_NORMAL;
    // The city remains a port, but no sea node has (0, 0) as its main hex any more, so the new
    // ship would have nowhere to lie.
    if (!c.portNode) w.model().seaGraph.getNode(w.port)->mainColumn = 9;
    w.model().fleetIdCounter = 4;
    cJednostkaLadowa* u = w.land(1, 1, 1);
    w.model().temp.selectedHex = &w.hex(1, 1);
    EXPECT_EQ(u->loadOntoNewShip(c.shipType), c.loaded) << c.what;
    EXPECT_EQ(owner.seaTransportPoints, c.stp) << c.what;
    EXPECT_EQ(owner.amphibiousPoints, c.aip) << c.what;
    if (!c.loaded) {
      // A refusal must leave everything as it was: the unit on its hex, no ship created and both
      // pools untouched.
      EXPECT_EQ(w.hex(1, 1).unit, u) << c.what;
      EXPECT_TRUE(w.model().ships.empty()) << c.what;
      continue;
    }
    cJednostkaMorska* s = u->transporter;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->type, c.shipType);
    EXPECT_EQ(s->hp, c.shipType == UT_CARGO ? 2 : 3);
    EXPECT_EQ(s->name,
              formatText(c.shipType == UT_CARGO ? "transport_#%i" : "landing_task_force_#%i", s->id));
    ASSERT_NE(s->fleet, nullptr);
    // The counter holds the last ID used, so after 4 the new fleet gets 5, and its default name
    // carries the same number.
    EXPECT_EQ(s->fleet->id, 5);
    EXPECT_EQ(s->fleet->seaNodeId, w.port);
    EXPECT_EQ(s->fleet->name, formatText("fleet_#%i", 5));
    EXPECT_EQ(w.hex(1, 1).unit, nullptr);
    // A column of -1 means that the unit is off the map. The selection is cleared too, since its
    // hex no longer holds the unit.
    EXPECT_EQ(u->col, -1);
    EXPECT_EQ(w.model().temp.selectedHex, nullptr);
    // The kind of ship decides which list takes the unit over from the land units. The object
    // itself is moved, not copied, so u stays valid.
    auto& list = c.shipType == UT_CARGO ? w.model().seaTransportedUnits : w.model().amphibiousUnits;
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].get(), u);
  }
  // A moved fleet of the owner at the node takes the new ship.
  ActionWorld w;
  w.country(1).seaTransportPoints = 20;
  cFleet* moved = w.fleet(1, 1, w.port);
  // Neither having moved nor being inactive stops a fleet from taking a new ship; otherwise a
  // second fleet would appear at the port.
  moved->hasMoved = true;
  moved->active = false;
  cJednostkaLadowa* u = w.land(1, 1, 0);
  ASSERT_TRUE(u->loadOntoNewShip(UT_CARGO));
  EXPECT_EQ(u->transporter->fleet, moved);
  EXPECT_EQ(w.model().fleets.size(), 1u);
}
