// The supply pass: city values by rail and by land, the units' way to their best city, neutrals
// at peace, cut-off counting and the harbour, ship and bomber top-ups.
#include <gtest/gtest.h>

#include <climits>
#include <random>

#include "countries/country.h"
#include "turn_fixture.h"
#include "units/unit.h"
#include "world/fleet.h"

using namespace vh;
using vhtest::TurnGame;

namespace {

// Country 1 leads the Allies (MaximumSupply 50, half without rail 25, plain costs 1) on a map it
// holds; its supply city S stands at (0,0) with a railway along row 0.
struct SupplyGame : TurnGame {
  cCity* s;
  SupplyGame() : TurnGame(8, 8, 4) {
    alliance(1, 4);
    alliance(2, 1);
    country(1).humanControlled = true;
    s = city(0, 0, CT_SUPPLY, L"S");
    for (int c = 0; c < 5; ++c) hex(c, 0).rail = 1;
  }
  int value(const cCity* c, int country) { return c->supplyInfo[static_cast<size_t>(country - 1)]; }
  void run() { game().supplyManager->computeSupply(); }
};

// The best city of a unit on every hex by a plain relaxation repeated until nothing changes: per
// hex the lowest (cost of the way, both ends included, minus the city's value), ties to the city
// listed first; a unit takes its own hex's city or the neighbour that leaves it the most.
struct PlainSupplySearch {
  struct Label {
    int net = INT_MAX;
    int city = 0;  // 1-based index in the model's list
  };
  std::vector<Label> labels;

  PlainSupplySearch(TurnGame& game, const int (&costs)[9]) {
    const int w = game.map().getWidth(), h = game.map().getHeight();
    labels.assign(static_cast<size_t>(w * h), Label{});
    auto belongs = [&](int controller) { return controller == 1 || controller == 2; };  // the Allies
    auto cost = [&](int terrain) { return costs[terrain >= 1 && terrain <= 8 ? terrain : 8]; };
    auto offer = [&](int at, int net, int city) {
      Label& l = labels[static_cast<size_t>(at)];
      if (net >= 0 || net > l.net || (net == l.net && city >= l.city)) return false;
      l = {net, city};
      return true;
    };
    int index = 0;
    for (auto& c : game.game().cities) {
      ++index;
      const int v = c->supplyInfo[0];
      if (c->type <= CT_PORT && belongs(game.hex(c->col, c->row).controllerId) && v > 0)
        offer(c->col + c->row * w, cost(game.hex(c->col, c->row).terrain) - v, index);
    }
    for (bool changed = true; changed;) {
      changed = false;
      for (int at = 0; at < w * h; ++at) {
        const Label from = labels[static_cast<size_t>(at)];
        if (from.net == INT_MAX) continue;
        for (int d = 0; d < 6; ++d) {
          int c, r;
          cMap::neighbourPosition(at % w, at / w, d, c, r);
          if (!game.map().isInside(c, r) || !belongs(game.hex(c, r).controllerId)) continue;
          changed |= offer(c + r * w, from.net + cost(game.hex(c, r).terrain), from.city);
        }
      }
    }
  }
  sSupplySource sourceAt(TurnGame& game, int col, int row) const {
    sSupplySource s;
    int best = 0;
    if (cCity* own = game.hex(col, row).city; own && own->type <= CT_PORT) {
      s.city = own;
      best = own->supplyInfo[0];
    }
    for (int d = 0; d < 6; ++d) {
      int c, r;
      cMap::neighbourPosition(col, row, d, c, r);
      if (!game.map().isInside(c, r)) continue;
      const Label& l = labels[static_cast<size_t>(c + r * game.map().getWidth())];
      if (l.net == INT_MAX || -l.net <= best) continue;
      best = -l.net;
      s.city = game.game().cities[static_cast<size_t>(l.city - 1)].get();
      s.distance = l.net + s.city->supplyInfo[0];
    }
    return s;
  }
};

}  // namespace

// The search settles hexes by levels of value (a heap past 65,536 levels); whatever the order,
// every hex must end with the cheapest way and, among equal ways, the city listed first.
TEST(Supply, SearchFindsTheCheapestWayAndTheFirstListedCity) {
  struct Case {
    const char* what;
    unsigned seed;
    int costs[9];  // by terrain byte: water (as Other), Plain .. Other
    int lowValue, highValue;
  };
  const Case cases[] = {
      {"plain steps of one", 1, {9, 1, 1, 1, 1, 1, 1, 1, 9}, 1, 20},
      {"mixed costs", 2, {99, 1, 2, 2, 3, 2, 3, 1, 99}, 5, 40},
      {"free steps and equal values", 3, {0, 1, 0, 2, 0, 1, 3, 0, 0}, 12, 12},
      {"the widest span of levels", 4, {7, 1, 2, 3, 4, 5, 6, 7, 8}, 65537, 65537},
      {"values past the levels (a heap)", 5, {9, 1, 2, 3, 1, 2, 3, 1, 9}, 70000, 70030},
      {"values past the levels with equal ways", 6, {0, 1, 0, 2, 0, 1, 3, 0, 0}, 70000, 70000},
  };
  const char* const kTerrains[] = {"Plain", "Forest",    "Rough",  "Swamp",
                                   "Hills", "Mountains", "Desert", "Other"};
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.what);
    TurnGame g(15, 11, 3);
    g.alliance(1, 4);
    g.alliance(2, 1);
    g.alliance(3, 5);
    for (int t = 0; t < 8; ++t)
      g.setConst((std::string("MovementCostForLandUnitsOn") + kTerrains[t] + "/UnitType2").c_str(),
                 std::to_string(tc.costs[t + 1]).c_str());
    std::mt19937 rng(tc.seed);
    for (int c = 0; c < 15; ++c)
      for (int r = 0; r < 11; ++r) {
        g.hex(c, r).terrain = static_cast<uint8_t>(rng() % 10);  // 9: no terrain, costs as Other
        const unsigned who = rng() % 20;
        g.control(c, r, who < 10 ? 1 : who < 15 ? 2 : who < 18 ? 3 : 0);
      }
    for (int i = 0; i < 14; ++i) g.city(static_cast<int>(rng() % 15), static_cast<int>(rng() % 11), i % 5);
    cSupplyManager::resetCityTables();
    std::uniform_int_distribution<int> value(tc.lowValue, tc.highValue);
    for (auto& c : g.game().cities) c->supplyInfo[0] = rng() % 7 == 0 ? 0 : value(rng);
    cSupplyManager& supply = *g.game().supplyManager;
    supply.allocateGrid();
    const PlainSupplySearch plain(g, tc.costs);
    cJednostkaLadowa probe;
    probe.ownerId = 1;
    int reached = 0;
    for (int c = 0; c < 15; ++c)
      for (int r = 0; r < 11; ++r) {
        probe.col = c;
        probe.row = r;
        const sSupplySource found = supply.findUnitSupplyPath(&probe, 1, 0);
        const sSupplySource expected = plain.sourceAt(g, c, r);
        EXPECT_EQ(found.city, expected.city) << c << "," << r;
        EXPECT_EQ(found.distance, expected.distance) << c << "," << r;
        if (expected.city && expected.city != g.hex(c, r).city) ++reached;
      }
    EXPECT_GT(reached, 40);  // the ways cross many hexes, not only the cities' own
  }
}

TEST(Supply, CityValueByRailAndByLand) {
  for (auto [own, expected] : {std::pair{2, 25}, std::pair{30, 30}}) {
    SupplyGame g;
    cCity* railCity = g.city(4, 0, CT_NORMAL, L"R");
    cCity* landCity = g.city(0, 5, CT_NORMAL, L"L");
    landCity->supply = own;
    g.run();
    EXPECT_EQ(g.value(g.s, 1), 50);
    EXPECT_EQ(g.value(railCity, 1), 50);
    EXPECT_EQ(g.value(landCity, 1), expected);
  }
}

TEST(Supply, GroupWithoutSourceGivesOwnValues) {
  SupplyGame g;
  g.control(0, 0, 3);  // the supply city is lost
  for (int r = 0; r < 8; ++r) g.control(3, r, 3);
  cCity* cut = g.city(6, 6, CT_NORMAL, L"Cut");
  cut->supply = 7;
  g.run();
  EXPECT_EQ(g.value(cut, 1), 7);
}

TEST(Supply, UnitsDrawValueMinusTheWay) {
  SupplyGame g;
  auto* near = g.unit(1, 3, 0);
  auto* inCity = g.unit(1, 0, 0);
  g.run();
  EXPECT_EQ(near->supply, 47);
  EXPECT_EQ(near->supplySourceCol, 0);
  EXPECT_EQ(inCity->supply, 50);
  // An ally's unit draws from the leader's city too.
  SupplyGame h;
  auto* allied = h.unit(2, 2, 0);
  h.run();
  EXPECT_EQ(allied->supply, 48);
}

TEST(Supply, UnitInItsSupplyCityNeedsNoFriendlyNeighbour) {
  SupplyGame g;
  for (int c = 0; c < 2; ++c)
    for (int r = 0; r < 2; ++r) g.control(c, r, 3);
  g.control(0, 0, 1);
  auto* u = g.unit(1, 0, 0);
  g.run();
  EXPECT_EQ(u->supply, 50);
  EXPECT_EQ(u->supplySourceCol, 0);
}

TEST(Supply, NeutralAtPeaceGetsHalf) {
  SupplyGame g;
  auto* land = g.unit(4, 6, 6);
  auto* air = g.unit<cJednostkaLotnicza>(4, 6, 7);
  g.run();
  EXPECT_EQ(land->supply, 25);
  EXPECT_EQ(air->supply, 25);
}

TEST(Supply, CutOffCounting) {
  TurnGame g(6, 6, 2);
  g.alliance(1, 4);
  auto* land = g.unit(1, 3, 3);
  auto* air = g.unit<cJednostkaLotnicza>(1, 4, 4);
  land->supply = 10;
  land->turnsWithoutSupply = 0;  // a new land unit starts with one
  air->supply = 10;
  // NoSupply 3: the land unit keeps its supply for two impulses, then it is cut off.
  const int expectedSupply[] = {10, 10, 0};
  const int expectedTurns[] = {1, 2, 2};
  for (int i = 0; i < 3; ++i) {
    g.game().supplyManager->computeSupply();
    EXPECT_EQ(land->supply, expectedSupply[i]) << i;
    EXPECT_EQ(land->turnsWithoutSupply, expectedTurns[i]) << i;
    EXPECT_EQ(air->supply, 0);
  }
  EXPECT_EQ(land->supplySourceCol, -1);
}

TEST(Supply, HarbourOffersFallWithDistance) {
  TurnGame g(3, 8, 1);
  g.setConst("Mulberry/SupplyGeneratedByMulberry", "3.5");
  auto* m = g.unit<cMulberry>(1, 0, 0);
  m->setType(UT_MULBERRY);
  auto* d1 = g.unit(1, 0, 1);
  auto* d2 = g.unit(1, 0, 2);
  auto* d3 = g.unit(1, 0, 3);
  auto* d4 = g.unit(1, 0, 4);
  d1->supply = 5;
  d1->turnsWithoutSupply = 1;  // takes the lower offer
  d3->supply = 5;
  d3->turnsWithoutSupply = 2;
  d4->turnsWithoutSupply = 2;
  g.game().supplyManager->supplyFromMulberries();
  EXPECT_EQ(d1->supply, 2);
  EXPECT_EQ(d1->turnsWithoutSupply, 0);
  EXPECT_EQ(d2->supply, 1);
  EXPECT_EQ(d3->supply, 0);
  EXPECT_EQ(d3->turnsWithoutSupply, 0);
  EXPECT_EQ(d4->turnsWithoutSupply, 2);  // the flood stopped before it
  EXPECT_EQ(m->turnsWithoutSupply, 0);
}

TEST(Supply, ShipsOffTheCoast) {
  struct Case {
    int own, enemy;
    bool human;
    int supply;
  };
  // Friendly and enemy values 1 per ship, Maximum 20; the coastal hex is one hex away.
  for (const Case& c :
       {Case{2, 0, true, 1}, Case{2, 3, true, 0}, Case{1, 0, false, 19}, Case{0, 0, true, 0}}) {
    TurnGame g(6, 6, 2);
    g.alliance(1, 4);
    g.war(1, 2);
    g.country(1).humanControlled = c.human;
    for (int r = 0; r < 6; ++r) g.water(5, r, 1);
    g.hex(4, 2).coastal = 1;
    g.hex(4, 2).seaZoneId = 1;
    g.seaNode(SNK_SEA_ZONE, 5, 2, L"Z");
    auto* u = g.unit(1, 3, 2);
    for (auto [owner, count] : {std::pair{1, c.own}, std::pair{2, c.enemy}}) {
      if (count == 0) continue;
      auto fleet = std::make_unique<cFleet>();
      fleet->ownerId = owner;
      fleet->seaNodeId = 1;
      for (int i = 0; i < count; ++i) {
        auto ship = std::make_unique<cJednostkaMorska>();
        ship->type = UT_BATTLESHIP;
        ship->ownerId = owner;
        fleet->ships.push_back(ship.get());
        g.game().ships.push_back(std::move(ship));
      }
      g.game().fleets.push_back(std::move(fleet));
    }
    g.game().supplyManager->supplyFromShips();
    EXPECT_EQ(u->supply, c.supply) << c.own << " " << c.enemy;
  }
}

// The ships' offers are worked out once per owner: units of owners taken in turn each get their
// own, and an owner no ship offers anything gets nothing.
TEST(Supply, ShipsOfferEachOwnerItsOwn) {
  TurnGame g(6, 6, 3);
  g.alliance(1, 4);
  g.alliance(3, 1);
  g.war(1, 2);
  g.country(1).humanControlled = true;
  for (int r = 0; r < 6; ++r) {
    g.water(5, r, 1);
    g.hex(4, r).coastal = 1;
    g.hex(4, r).seaZoneId = 1;
  }
  g.seaNode(SNK_SEA_ZONE, 5, 2, L"Z");
  for (int r = 0; r < 6; ++r) g.control(4, r, 1);
  g.control(4, 3, 2);
  g.control(4, 4, 3);
  auto fleet = std::make_unique<cFleet>();
  fleet->ownerId = 1;
  fleet->seaNodeId = 1;
  for (int i = 0; i < 3; ++i) {
    auto ship = std::make_unique<cJednostkaMorska>();
    ship->type = UT_BATTLESHIP;
    ship->ownerId = 1;
    fleet->ships.push_back(ship.get());
    g.game().ships.push_back(std::move(ship));
  }
  g.game().fleets.push_back(std::move(fleet));
  // On the coast: owner 1, its enemy 2, its ally 3 (no ships of its own), owner 1 again.
  auto* first = g.unit(1, 4, 1);
  auto* enemy = g.unit(2, 4, 3);
  auto* ally = g.unit(3, 4, 4);
  auto* again = g.unit(1, 4, 5);
  for (auto* u : {first, enemy, ally, again}) u->supply = 0;
  g.game().supplyManager->supplyFromShips();
  EXPECT_EQ(first->supply, 3);
  EXPECT_EQ(enemy->supply, 0);
  EXPECT_EQ(ally->supply, 0);
  EXPECT_EQ(again->supply, 3);
}

TEST(Supply, BombersDropSuppliesWithTheDice) {
  TurnGame g(8, 8, 1);
  auto* bomber = g.unit<cJednostkaLotnicza>(1, 2, 2);
  bomber->setType(UT_TACTICAL_BOMBER);
  bomber->strengthValue = 3;
  bomber->supply = 20;  // at MaxValue: it takes nothing itself
  auto* low = g.unit(1, 3, 3);
  auto* high = g.unit(1, 4, 3);
  low->supply = 0;
  high->supply = 19;
  // Chance 10: a raw draw of 0 gives 1 (a hit), 32767 gives 100 (a miss).
  vh::queueRandomDraws({0, 32767, 0, 0, 0, 0});
  g.game().supplyManager->supplyFromBombers();
  EXPECT_EQ(low->supply, 2);
  EXPECT_EQ(high->supply, 20);  // capped at MaxValue
}
