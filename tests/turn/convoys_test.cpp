// Convoys: the refusals in their order, delivery of resources and supplies, losses at sea,
// creation and removal, and convoys.csv.
#include <gtest/gtest.h>

#include "base/random.h"
#include "countries/country.h"
#include "turn_fixture.h"
#include "units/unit.h"
#include "world/fleet.h"

using namespace vh;
using vhtest::TurnGame;

namespace {

// Country 1 leads the Allies, 2 is its ally, 3 its enemy, 4 a neutral. The port P1 (a supply
// port of country 1) at (0,0) and the port P2 at (0,6) open on the sea zone Z of column 7.
struct ConvoyGame : TurnGame {
  // The cities are held as plain pointers and the nodes by ID, because the manager's calls take
  // either one or the other.
  cCity *p1, *p2;
  int n1, n2, z;
  ConvoyGame() : TurnGame(8, 8, 4) {
    alliance(1, 4);
    alliance(2, 1);
    war(1, 3);
    for (int r = 0; r < 8; ++r) water(7, r, 1);
    p1 = city(0, 0, CT_SUPPLY_PORT, L"P1");
    p2 = city(0, 6, CT_PORT, L"P2");
    n1 = seaNode(SNK_PORT, 0, 0, L"P1");
    n2 = seaNode(SNK_PORT, 0, 6, L"P2");
    z = seaNode(SNK_SEA_ZONE, 7, 3, L"Z");
    // A link runs one way only, so each port needs one out to the zone and one back for convoys to
    // sail in both directions.
    for (int n : {n1, n2}) {
      link(n, z);
      link(z, n);
    }
    for (cCity* c : {p1, p2}) {
      // One entry for each of the four countries, at the country's ID minus one: index 0 is
      // country 1.
      c->supplyInfo.assign(4, 0);
      c->convoyInfo.assign(4, false);
    }
    // The full supply of 50, which P1 must have to send supplies. P2 starts at 0.
    p1->supplyInfo[0] = 50;
    country(1).seaTransportPoints = 100;
    country(1).productionPoints = 100.0;
    // Both ports lie in one land group. A convoy is refused when its arrival city is in no group.
    groups = {{p1, p2}};
  }
  // Builds a convoy outside the manager, so that a test can call execute directly and read the
  // result. It belongs to country 1 unless the test changes ownerId.
  cKonwoj convoy(int kind, int value, cCity* from, cCity* to) {
    cKonwoj c;
    c.ownerId = 1;
    c.kind = kind;
    c.value = value;
    c.departure = from;
    c.arrival = to;
    return c;
  }
  // Two land units of country 1 drawing from P2 (transport cost 3 each).
  void unitsAtArrival() {
    // Together they need 2 * 3 = 6 transport points, the number that the supply tests below count
    // with.
    for (int i = 0; i < 2; ++i) {
      auto* u = unit(1, 1, 5 + i);
      u->setType(UT_INFANTRY_DIVISION);
      sources.push_back({u, p2, 1});
    }
  }
  void enemyFleetAtZone(const char* chance) {
    setConst("ConvoysInterception/BaseChancePercentage", chance);
    // Equal limits take the chance out of the amount destroyed, and 1000 is far more than the 6
    // points a supply convoy uses here.
    setConst("ConvoysInterception/MinimalDestroyedSTPUnitType41", "1000");
    setConst("ConvoysInterception/MaximalDestroyedSTPUnitType41", "1000");
    auto fleet = std::make_unique<cFleet>();
    fleet->ownerId = 3;
    fleet->seaNodeId = z;
    auto ship = std::make_unique<cJednostkaMorska>();
    ship->type = UT_BATTLESHIP;
    ship->ownerId = 3;
    // The fleet only points to the ship while the game owns it. The pointer has to be taken before
    // the move below, which leaves ship empty.
    fleet->ships.push_back(ship.get());
    game().ships.push_back(std::move(ship));
    game().fleets.push_back(std::move(fleet));
  }
  // The land groups and the units' supply sources that execute takes as arguments. Tests change
  // them to bring about a refusal.
  Topography groups;
  SupplySourceList sources;
};

}  // namespace

TEST(Convoys, RefusalsInTheirOrder) {
  struct Case {
    const char* name;
    // A plain function pointer, so the lambdas capture nothing and reach the game and the convoy
    // only through their arguments.
    void (*setUp)(ConvoyGame&, cKonwoj&);
    const wchar_t* details;
  };
  const Case cases[] = {
      {"same city", [](ConvoyGame& g, cKonwoj& c) { c.arrival = g.p1; },
       L"convoy_not_executed:_departure_city_is_the_same_like_arrival_city!"},
      {"neutral at peace",
       [](ConvoyGame& g, cKonwoj& c) {
         // The neutral also gets the departure port, so P1 is its own and its neutrality is left
         // as the reason.
         c.ownerId = 4;
         g.control(0, 0, 4);
       },
       L"convoy_not_executed:_supply_convoys_are_not_executed_for_neutral_countries_not_waging_war_(like_"
       L"Country4)"},
      {"resources from an ally's port",
       [](ConvoyGame& g, cKonwoj& c) {
         c.kind = CK_RESOURCES;
         g.control(0, 0, 2);
       },
       L"departure_city_must_be_controlled_by_convoy's_owner._P1_is_not_controlled_by_Country1."},
      {"enemy arrival", [](ConvoyGame& g, cKonwoj&) { g.control(0, 6, 3); },
       L"convoy_not_executed:_P2_is_controlled_by_enemy."},
      {"resources within one country", [](ConvoyGame&, cKonwoj& c) { c.kind = CK_RESOURCES; },
       L"transporting_resources_within_one_country_is_not_needed."},
      {"neutral's departure", [](ConvoyGame& g, cKonwoj&) { g.control(0, 0, 4); },
       L"convoy_not_executed:_invalid_departure_city._P1_must_be_friendly_controlled"},
      // Each reason of a supply convoy's departure is named as it is: P1 is a source itself.
      {"departure short of supply", [](ConvoyGame& g, cKonwoj&) { g.p1->supplyInfo[0] = 49; },
       L"convoy_not_executed:_supply_of_P1_is_49,_below_its_full_50."},
      {"departure took a convoy",
       [](ConvoyGame& g, cKonwoj&) {
         // At 30 the port is also below its full 50, as in the case before, but the convoy mark
         // must decide which reason is named.
         g.p1->supplyInfo[0] = 30;
         g.p1->convoyInfo[0] = true;
       },
       L"convoy_not_executed:_P1_took_its_supply_from_a_convoy_this_turn"},
      {"departure without a land link to a source",
       [](ConvoyGame& g, cKonwoj& c) {
         c.departure = g.p2;
         c.arrival = g.p1;
       },
       L"convoy_not_executed:_invalid_departure_city._P2_must_have_land_connection_with_valid_supply_source"},
      {"supplies to a neutral", [](ConvoyGame& g, cKonwoj&) { g.control(0, 6, 4); },
       L"convoy_not_executed:_cannot_send_supplies_to_enemy_or_neutral_countries"},
      {"no route", [](ConvoyGame& g, cKonwoj&) { g.game().seaGraph.getNode(g.z)->links.clear(); },
       L"convoy_not_executed:_there_is_no_sea_connection_between_P1_and_P2"},
      {"no production points carried",
       [](ConvoyGame& g, cKonwoj& c) {
         c.kind = CK_RESOURCES;
         c.value = 0;
         g.control(0, 6, 2);
       },
       L"convoy_not_executed:_convoy_cannot_transport_0_production_points"},
      {"owner without production points",
       [](ConvoyGame& g, cKonwoj& c) {
         c.kind = CK_RESOURCES;
         g.control(0, 6, 2);
         // Only whole points can be sent, so half a point counts as none.
         g.country(1).productionPoints = 0.5;
       },
       L"convoy_not_executed:_Country1_has_no_production_points!"},
      {"arrival in no city group", [](ConvoyGame& g, cKonwoj&) { g.groups = {{g.p1}}; },
       L"CRITICAL ERROR! City P2 has not been found in any city group"},
      {"no units to supply", [](ConvoyGame&, cKonwoj&) {},
       L"convoy_not_executed:_there_aren't_any_units_that_could_use_supplies_provided_by_this_convoy!"},
      {"no transport points",
       [](ConvoyGame& g, cKonwoj&) {
         // Without units the convoy would already be refused for having nobody to supply, and the
         // transport points would not be reached.
         g.unitsAtArrival();
         g.country(1).seaTransportPoints = 0;
       },
       L"convoy_not_executed:_Country1_has_no_sea_transport_points"},
      {"resources short of transport points",
       [](ConvoyGame& g, cKonwoj& c) {
         // Resources cost one transport point each: 10 are needed and 5 are there, so nothing
         // sails. A supply convoy that is short still sails with a part.
         c.kind = CK_RESOURCES;
         g.control(0, 6, 2);
         g.country(1).seaTransportPoints = 5;
       },
       L"doesn't_have_enough_sea_transport_points_to_execute_this_convoy_(5_available,_10_needed)"},
  };
  // The base convoy breaks no rule before the check for units to supply, where it fails as it
  // stands. Supply cases for later checks must add units, and resource cases must hand P2 to
  // country 2, since resources within one country are refused earlier.
  for (const Case& tc : cases) {
    ConvoyGame g;
    cKonwoj c = g.convoy(CK_SUPPLY, 10, g.p1, g.p2);
    tc.setUp(g, c);
    sConvoyResult r;
    c.execute(r, g.groups, g.sources);
    EXPECT_NE(r.details.find(tc.details), std::wstring::npos)
        << tc.name << ": " << std::string(r.details.begin(), r.details.end());
    EXPECT_EQ(r.outcome, L"convoy_not_executed") << tc.name;
    // A refused convoy must not book transport points, as booked points are given back at the next
    // execution.
    EXPECT_EQ(g.country(1).seaTransportPointsOnConvoys, 0) << tc.name;
  }
}

TEST(Convoys, ResourcesAreCutToThePointsTheOwnerHasThisTimeOnly) {
  ConvoyGame g;
  g.control(0, 6, 2);
  // Only the whole 20 points sail and the fraction stays: 20.7 - 20 = 0.7.
  g.country(1).productionPoints = 20.7;
  cKonwoj c = g.convoy(CK_RESOURCES, 50, g.p1, g.p2);
  sConvoyResult r;
  c.execute(r, g.groups, g.sources);
  EXPECT_EQ(r.outcome, L"success");
  EXPECT_EQ(r.pointsUsed, 20);  // ProductionPoints cost 1 per point
  EXPECT_NEAR(g.country(1).productionPoints, 0.7, 1e-9);
  EXPECT_NEAR(g.country(2).productionPoints, 20.0, 1e-9);
  // The order itself keeps its 50. Only this voyage is cut, so a later one can carry more if the
  // owner has more.
  EXPECT_EQ(c.value, 50);
  EXPECT_EQ(g.country(1).seaTransportPointsOnConvoys, 20);
  EXPECT_NE(r.details.find(L"carry_resources_worth_50_pp,_while_Country1_has_only_20_pp"),
            std::wstring::npos);
}

TEST(Convoys, SupplyShortfallDeliversInProportion) {
  ConvoyGame g;
  g.unitsAtArrival();
  // Half of the need. The convoy sails with what there is, and pointsNeeded still reports the full
  // 6.
  g.country(1).seaTransportPoints = 3;  // 6 needed
  cKonwoj c = g.convoy(CK_SUPPLY, 50, g.p1, g.p2);
  sConvoyResult r;
  c.execute(r, g.groups, g.sources);
  EXPECT_EQ(r.pointsNeeded, 6);
  EXPECT_EQ(r.pointsUsed, 3);
  EXPECT_EQ(r.outcome, L"success");
  // 3 of 6 points carry half of MaximumSupply; P2 is offered it by land only, so half again.
  EXPECT_EQ(g.p2->supplyInfo[0], 25);
  EXPECT_TRUE(g.p2->convoyInfo[0]);
  EXPECT_EQ(g.p1->supplyInfo[0], 50);  // already higher: kept, not marked
  EXPECT_FALSE(g.p1->convoyInfo[0]);
  // The 3 points move from the free ones to those on convoys, where the next execution finds them
  // to return.
  EXPECT_EQ(g.country(1).seaTransportPoints, 0);
  EXPECT_EQ(g.country(1).seaTransportPointsOnConvoys, 3);
}

TEST(Convoys, DestroyedConvoyReturnsNothing) {
  ConvoyGame g;
  // The interception is rolled: a fixed generator, whatever ran before.
  seedRandom(1);
  g.unitsAtArrival();
  // At a chance of 100 the enemy fleet in the only zone between the ports meets the convoy.
  g.enemyFleetAtZone("100");
  cKonwoj c = g.convoy(CK_SUPPLY, 50, g.p1, g.p2);
  sConvoyResult r;
  c.execute(r, g.groups, g.sources);
  EXPECT_EQ(r.outcome, L"failure");
  EXPECT_EQ(r.pointsLost, r.pointsUsed);
  // 100 - 6 = 94. The lost points are not booked as on convoys either, so the next execution has
  // nothing to return.
  EXPECT_EQ(g.country(1).seaTransportPoints, 94);
  EXPECT_EQ(g.country(1).seaTransportPointsOnConvoys, 0);
  EXPECT_EQ(g.p2->supplyInfo[0], 0);
}

TEST(Convoys, ExecutionReturnsLastImpulsesPointsAndReportsOnlyAfterTurnZero) {
  // Turn 0 and a later turn differ only in the report: the convoy sails and its result is kept in
  // both.
  for (int turn : {0, 3}) {
    ConvoyGame g;
    g.game().turn = turn;
    g.unitsAtArrival();
    // No free points, only 4 from the last impulse. They must come back before the convoys run, or
    // this one would be refused for lack of transport points. It needs 6 and sails with the 4.
    g.country(1).seaTransportPointsOnConvoys = 4;
    g.country(1).seaTransportPoints = 0;
    ASSERT_NE(g.game().convoys->createSupplyConvoy(g.p1, g.p2, 1), -1);
    g.game().convoys->executeCountryConvoys(1, g.groups, g.sources);
    EXPECT_EQ(g.country(1).seaTransportPoints, 0);  // 4 came back, 4 sailed
    EXPECT_EQ(g.country(1).seaTransportPointsOnConvoys, 4);
    ASSERT_EQ(g.game().convoys->resultsOf(1)->size(), 1u);
    // The result above is there on turn 0 too; only the report to the player is held back.
    EXPECT_EQ(g.game().reports->size(), turn > 0 ? 1u : 0u);
  }
}

TEST(Convoys, CreateRemoveAndMark) {
  ConvoyGame g;
  cConvoysManager& m = *g.game().convoys;
  // A refused creation returns -1 in place of an ID, here and in the calls below.
  EXPECT_EQ(m.createSupplyConvoy(g.p1, g.city(3, 3), 1), -1);  // not a port
  int a = m.createSupplyConvoy(g.p1, g.p2, 1);
  EXPECT_EQ(m.of(1)->back().value, 50);  // MaximumSupply minus P2's 0
  // The same two ports the other way round, which makes it a separate convoy that the exact
  // removal below must leave alone.
  int b = m.createConvoyBetweenNodes(g.n2, g.n1, 1);
  EXPECT_EQ(m.createConvoyBetweenNodes(g.z, g.n1, 1), -1);  // no port city
  EXPECT_EQ(m.createConvoyBetweenNodes(99, g.n1, 1), -1);
  // The last four numbers are the column and row of the departure and then of the arrival: (0,0)
  // to (0,6).
  int c = m.addConvoy(1, CK_RESOURCES, 7, 0, 0, 0, 6);
  EXPECT_LT(a, b);
  EXPECT_LT(b, c);
  // There is no city at (2,2), so nothing is added.
  EXPECT_EQ(m.addConvoy(1, CK_RESOURCES, 7, 0, 0, 2, 2), -1);
  EXPECT_TRUE(m.hasConvoyToCity(g.p2, 1));
  // Owner, kind and both cities must match. Convoy a goes, while b sails the other way and c
  // carries resources, so both stay.
  m.removeConvoys(1, CK_SUPPLY, 0, 0, 0, 6);
  ASSERT_EQ(m.of(1)->size(), 2u);
  EXPECT_EQ((*m.of(1))[0].id, b);
  // -1 stands for any city. This removes c and keeps b, which is of the other kind.
  m.removeConvoys(1, CK_RESOURCES, -1, -1, -1, -1);
  ASSERT_EQ(m.of(1)->size(), 1u);
  m.removeFirstConvoy(1);
  EXPECT_TRUE(m.of(1)->empty());
  EXPECT_EQ(m.markPortNodesOfCountry(g.country(1)), 2);
  EXPECT_TRUE(g.hex(0, 0).highlight & 0x8000);
  EXPECT_TRUE(g.hex(0, 6).highlight & 0x8000);
  // Marking destinations clears the earlier marks first and leaves out the start, so only P2 keeps
  // the 0x8000 bit.
  EXPECT_EQ(m.markDestinationPortNodes(g.country(1), g.n1), 1);
  EXPECT_FALSE(g.hex(0, 0).highlight & 0x8000);
  EXPECT_TRUE(g.hex(0, 6).highlight & 0x8000);
}

TEST(Convoys, CsvRoundTripAndBadRows) {
  ConvoyGame g;
  cConvoysManager& m = *g.game().convoys;
  m.addConvoy(1, CK_RESOURCES, 7, 0, 0, 0, 6);
  m.addConvoy(2, CK_SUPPLY, 3, 0, 6, 0, 0);
  (*m.of(1))[0].route = {g.n1, g.n2};  // the last voyage's route comes back too
  std::string text = m.text();
  // "#Convoys" and its line break fill the first 10 characters, so a search from 10 finds the end
  // of the second line and the text compared is the two header lines.
  EXPECT_EQ(text.substr(0, text.find("\r\n", 10)),
            "#Convoys\r\n#ID;Owner ID;Type [0=supplies 1=PP];Value (PP amount);Departure port ID;Destination "
            "port ID;Route (sea node IDs);");
  vhtest::writeFile(g.dir().path() / "convoys.csv", text);
  // The loader puts the file name in place of %s.
  std::wstring pattern = (g.dir().path() / "%s").wstring();
  cConvoysManager read;
  ASSERT_TRUE(read.load(pattern));
  // Writing the loaded convoys again must give the same text, which covers every saved field of
  // both countries at once.
  EXPECT_EQ(read.text(), text);
  EXPECT_EQ((*read.of(1))[0].route, (std::vector<int>{g.n1, g.n2}));
  // Each row has one wrong value: node 9 does not exist, node 3 is the sea zone and no port,
  // country 7 does not exist, "x" is no type, and the route passes a missing node 99.
  for (const char* bad :
       {"#Convoys\r\n1;1;0;5;9;2;\r\n", "#Convoys\r\n1;1;0;5;3;2;\r\n", "#Convoys\r\n1;7;0;5;1;2;\r\n",
        "#Convoys\r\n1;1;x;5;1;2;\r\n", "#Convoys\r\n1;1;0;5;1;2;1 99;\r\n"}) {
    vhtest::writeFile(g.dir().path() / "convoys.csv", bad);
    cConvoysManager keep;
    keep.resize(4);
    sLoadResult r = keep.load(pattern);
    EXPECT_FALSE(r) << bad;
    // The message has to name the file, so that a failed load of a save can be traced.
    EXPECT_NE(r.message.find(L"convoys.csv"), std::wstring::npos) << bad;
  }
}

// Like the other files of a save, convoys.csv has no final line break; a file written with one
// by an older build still loads the same convoys.
TEST(Convoys, CsvEndsWithoutLineBreakAndOlderEndingsLoad) {
  ConvoyGame g;
  cConvoysManager& m = *g.game().convoys;
  auto endsWithLineBreak = [](const std::string& t) {
    return t.size() >= 2 && t.substr(t.size() - 2) == "\r\n";
  };
  // With no convoys the text is just the header, which ends with the ";" of its last column.
  EXPECT_FALSE(endsWithLineBreak(m.text())) << "no convoys";
  EXPECT_EQ(m.text().back(), ';');
  m.addConvoy(1, CK_RESOURCES, 7, 0, 0, 0, 6);
  m.addConvoy(2, CK_SUPPLY, 3, 0, 6, 0, 0);
  const std::string text = m.text();
  EXPECT_FALSE(endsWithLineBreak(text));
  EXPECT_EQ(text.back(), ';');
  std::wstring pattern = (g.dir().path() / "%s").wstring();
  // The same text as it is written now and with one more line break at the end.
  for (const std::string& ending : {std::string(), std::string("\r\n")}) {
    vhtest::writeFile(g.dir().path() / "convoys.csv", text + ending);
    cConvoysManager read;
    ASSERT_TRUE(read.load(pattern)) << ending.size();
    // The extra line break must neither add a convoy nor be written out again.
    EXPECT_EQ(read.text(), text) << ending.size();
  }
}

// After a load the next convoy takes an ID above every loaded one, whichever country holds it.
TEST(Convoys, NewConvoyAfterALoadTakesAnUnusedId) {
  {
    TurnGame g(6, 6, 2);
    // The highest ID sits with country 2 and a lower one with country 1, so the search has to take
    // the maximum over all countries.
    g.game().convoys->of(2)->push_back(cKonwoj(7));
    g.game().convoys->of(1)->push_back(cKonwoj(3));
    g.game().initNextIds();
    EXPECT_GT(cKonwoj().id, 7);
  }
  TurnGame g(6, 6, 2);
  // The counter outlives a game: the block above left it past 7. With no convoys loaded, this call
  // has to bring it down again.
  g.game().initNextIds();
  EXPECT_EQ(cKonwoj().id, 2);  // one past 0, raised by the constructor
}
