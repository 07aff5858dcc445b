// Automatic convoy planning: sources, destinations and the convoys asked for.
#include <gtest/gtest.h>

#include <algorithm>

#include "../world/world_fixture.h"
#include "ai/country_ai.h"
#include "countries/convoys.h"
#include "world/city.h"
#include "world/sea_graph.h"
#include "world/strategic_moves.h"

using namespace vh;
using vhtest::MapGame;

namespace {

struct Convoy {
  cCity* from;
  cCity* to;
  int owner;
  bool operator==(const Convoy&) const = default;
};

class FakeConvoys : public iConvoysManager {
 public:
  void removeFirstConvoy(int countryId) override {
    auto it = std::find_if(list.begin(), list.end(), [&](const Convoy& c) { return c.owner == countryId; });
    if (it != list.end()) list.erase(it);
    ++removals;
  }
  bool hasConvoyToCity(const cCity* city, int countryId) const override {
    return std::any_of(list.begin(), list.end(),
                       [&](const Convoy& c) { return c.to == city && c.owner == countryId; });
  }
  int createSupplyConvoy(cCity* from, cCity* to, int countryId) override {
    ++attempts;
    if (!from->isPort() || !to->isPort() || to == refused) return -1;
    list.push_back({from, to, countryId});
    return static_cast<int>(list.size());
  }
  std::vector<Convoy> list;
  int removals = 0;
  int attempts = 0;
  const cCity* refused = nullptr;  // convoys to it cannot be made
};

// Country 1 holds a supply city S with ports P1 and P2 on one railway; the ports D and E lie
// in rail groups of their own. Sea: P1 and P2 open on zone Z; D and E on zone Y behind Z.
struct ConvoyGame : MapGame {
  FakeConvoys convoys;
  cCity *s, *p1, *p2, *d, *e;
  int z, y;
  ConvoyGame() : MapGame(10, 10, 3) {
    game().convoyRules = &convoys;
    s = city(0, 0, CT_SUPPLY, L"S");
    p1 = city(1, 0, CT_PORT, L"P1");
    p2 = city(2, 0, CT_PORT, L"P2");
    d = city(5, 5, CT_PORT, L"D");
    e = city(7, 7, CT_PORT, L"E");
    z = seaNode(SNK_SEA_ZONE, 9, 0, L"Z");
    y = seaNode(SNK_SEA_ZONE, 9, 9, L"Y");
    for (cCity* port : {p1, p2, d, e}) {
      int node = seaNode(SNK_PORT, port->col, port->row, port->name.c_str(), 3);
      int zone = port->row == 0 ? z : y;
      link(node, zone);
      link(zone, node);
    }
    link(z, y);
    link(y, z);
    game().strategicMoves.reset();
    game().strategicMoves.setRailTopography(1, {{s, p1, p2}, {d}, {e}});
  }
  void planFor(int country) { game().country(country)->planAutomaticConvoys(); }
};

TEST(ConvoyPlanning, EachCutOffGroupGetsOneConvoyFromTheFirstNearestSource) {
  ConvoyGame g;
  std::vector<cCity*> sources;
  g.country(1).collectConvoySources(sources);
  EXPECT_EQ(sources, (std::vector<cCity*>{g.p1, g.p2}));
  g.planFor(1);
  // Equal routes from P1 and P2: the one earlier in the city list sails.
  EXPECT_EQ(g.convoys.list, (std::vector<Convoy>{{g.p1, g.d, 1}, {g.p1, g.e, 1}}));
}

TEST(ConvoyPlanning, ShorterRouteWins) {
  ConvoyGame g;
  // P2 gets a direct link to Y.
  int p2Node = g.game().seaGraph.findNodeAtHex(2, 0);
  g.link(p2Node, g.y);
  g.planFor(1);
  ASSERT_EQ(g.convoys.list.size(), 2u);
  EXPECT_EQ(g.convoys.list[0].from, g.p2);
}

TEST(ConvoyPlanning, NoSupplyCityNoConvoy) {
  ConvoyGame g;
  g.control(0, 0, 2);
  g.hex(0, 0).ownerId = 2;
  std::vector<cCity*> sources;
  g.country(1).collectConvoySources(sources);
  EXPECT_TRUE(sources.empty());
  g.planFor(1);
  EXPECT_TRUE(g.convoys.list.empty());
}

TEST(ConvoyPlanning, BlocLeaderSupplyCityCounts) {
  ConvoyGame g;
  g.alliance(1, AL_ALLIES);
  g.alliance(3, AL_ALLIES_LEADER);
  g.hex(0, 0).ownerId = 3;
  g.hex(0, 0).controllerId = 3;
  std::vector<cCity*> sources;
  g.country(1).collectConvoySources(sources);
  EXPECT_EQ(sources.size(), 2u);
}

TEST(ConvoyPlanning, EnemyStraitBlocksTheGroupBehindIt) {
  ConvoyGame g;
  g.war(1, 2);
  g.control(8, 8, 2);
  g.game().seaGraph.getNode(g.z)->links.back().straitColumn = 8;  // the link Z -> Y
  g.game().seaGraph.getNode(g.z)->links.back().straitRow = 8;
  g.planFor(1);
  EXPECT_TRUE(g.convoys.list.empty());
}

TEST(ConvoyPlanning, SecondCallRemovesOneAndSkipsServedGroups) {
  ConvoyGame g;
  g.planFor(1);
  ASSERT_EQ(g.convoys.list.size(), 2u);
  g.planFor(1);
  EXPECT_EQ(g.convoys.removals, 2);
  EXPECT_EQ(g.convoys.list, (std::vector<Convoy>{{g.p1, g.e, 1}, {g.p1, g.d, 1}}));
}

TEST(ConvoyPlanning, GroupWithASourceNeedsNoConvoy) {
  ConvoyGame g;
  g.game().strategicMoves.setRailTopography(1, {{g.s, g.p1, g.p2, g.d}, {g.e}});
  g.planFor(1);
  // D, now rail-linked to S, is a source itself and the nearest one to E.
  EXPECT_EQ(g.convoys.list, (std::vector<Convoy>{{g.d, g.e, 1}}));
}

}  // namespace

// The computer's convoy step: the same choice, counted in its turn's record.
TEST(AiConvoys, ShortestRouteAndNoRetryOfAFailedDestination) {
  ConvoyGame g;
  g.link(g.game().seaGraph.findNodeAtHex(2, 0), g.y);
  cCountryAI ai(1);
  ai.country = &g.country(1);
  ai.convoyActions();
  EXPECT_EQ(g.convoys.removals, 1);
  EXPECT_EQ(g.convoys.list, (std::vector<Convoy>{{g.p2, g.d, 1}, {g.p2, g.e, 1}}));

  ConvoyGame h;
  h.convoys.refused = h.d;
  cCountryAI other(1);
  other.country = &h.country(1);
  other.convoyActions();
  // D failed once and is not tried again this turn; E behind it still gets its convoy.
  EXPECT_EQ(h.convoys.attempts, 2);
  EXPECT_EQ(h.convoys.list, (std::vector<Convoy>{{h.p1, h.e, 1}}));
}
