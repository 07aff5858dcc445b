// The cities diagram: its file, land distances and land routes.
#include <gtest/gtest.h>

#include "world/cities_diagram.h"
#include "world/city.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {

// Five cities in a row: A(0,0) B(1,0) C(2,0) D(3,0) and E(4,0).
struct DiagramGame : MapGame {
  // Index i is the city at column i, row 0. The tests use the same number for the diagram's node,
  // so nodes[4] belongs to E; keep the order handed to build.
  std::vector<cCity*> c;
  DiagramGame() : MapGame(6, 6, 3) {
    const wchar_t* names[] = {L"A", L"B", L"C", L"D", L"E"};
    for (int i = 0; i < 5; ++i) c.push_back(city(i, 0, CT_NORMAL, names[i]));
    game().citiesDiagram.build(c);
  }
  bool read(const std::string& text, std::wstring* error) {
    // A refused text returns before the distances are worked out, so landDistanceTo has meaning
    // only after a read that succeeded.
    if (!game().citiesDiagram.readLinks(text, L"cities_diagram.csv", error)) return false;
    // The distances are worked out per city from the links, so this has to follow readLinks and be
    // repeated for every city.
    for (cCity* city : c) city->computeLandDistances();
    return true;
  }
};

// A-B-C-D by land both ways, D-E by sea.
const char* const kChain =
    "# City 1 X coord.;City 1 Y coord.;City 2 X coord.;City 2 Y coord.;Connection type (0-land 1-sea)\n"
    "0;0;1;0;0\n1;0;0;0;0\n1;0;2;0;0\n2;0;1;0;0\n2;0;3;0;0\n3;0;2;0;0\n3;0;4;0;1\n4;0;3;0;1";

// kChain ends without a line break, and its last line is the one link that starts at E. A reader
// that dropped an unfinished line would leave nodes[4] without links.
TEST(CitiesDiagram, LastLineWithoutBreakIsRead) {
  DiagramGame g;
  std::wstring error;
  ASSERT_TRUE(g.read(kChain, &error)) << vh::toUtf8(error);
  // An ASSERT, because the next line reads links[0].
  ASSERT_EQ(g.game().citiesDiagram.nodes[4].links.size(), 1u);
  EXPECT_EQ(g.game().citiesDiagram.nodes[4].links[0].kind, CL_SEA);
  // And written back as read, each line ending with CR LF as the saved games write them.
  std::string expected;
  // Adds the break missing at the end, then puts a CR before each LF, so the closing "4;0;3;0;1"
  // is expected back as "4;0;3;0;1" CR LF. The header line must come back too.
  for (char c : std::string(kChain) + "\n") {
    if (c == '\n') expected += '\r';
    expected += c;
  }
  EXPECT_EQ(g.game().citiesDiagram.writeLinks(), expected);
}

// hops counts the links travelled by land; -1 means no land way exists.
struct HopCase {
  int from, to, hops;
};

class CitiesDiagramHops : public ::testing::TestWithParam<HopCase> {};

// From A to D the way is A-B, B-C, C-D, which gives 3, and the same number is expected from D to
// A. A city is at distance 0 from itself.
TEST_P(CitiesDiagramHops, LandHops) {
  DiagramGame g;
  std::wstring error;
  ASSERT_TRUE(g.read(kChain, &error));
  EXPECT_EQ(
      g.c[static_cast<size_t>(GetParam().from)]->landDistanceTo(*g.c[static_cast<size_t>(GetParam().to)]),
      GetParam().hops);
}

INSTANTIATE_TEST_SUITE_P(Cases, CitiesDiagramHops,
                         ::testing::Values(HopCase{0, 0, 0}, HopCase{0, 1, 1}, HopCase{0, 3, 3},
                                           HopCase{3, 0, 3}, HopCase{3, 4, -1},  // sea only
                                           HopCase{4, 0, -1}));

// route lists city indexes in travel order, without the start and with the destination; it is
// empty when found is false.
struct RouteCase {
  const char* name;
  int from, to, country;
  int neutralCity;  // held by country 3, -1 none
  std::vector<int> route;
  bool found;
};

class CitiesDiagramRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(CitiesDiagramRoutes, LandRoute) {
  DiagramGame g;
  std::wstring error;
  ASSERT_TRUE(g.read(kChain, &error));
  // The city changes hands after the links are read, so the search has to go by who controls it at
  // the time of the call.
  if (GetParam().neutralCity >= 0) g.control(GetParam().neutralCity, 0, 3);
  std::vector<cCity*> out;
  EXPECT_EQ(
      g.game().citiesDiagram.findLandRoute(g.c[static_cast<size_t>(GetParam().from)],
                                           g.c[static_cast<size_t>(GetParam().to)], GetParam().country, out),
      GetParam().found);
  // Compared as pointers and in order. For the refused cases want stays empty, so a search that
  // fails must not leave part of a route in out.
  std::vector<cCity*> want;
  for (int i : GetParam().route) want.push_back(g.c[static_cast<size_t>(i)]);
  EXPECT_EQ(out, want);
}

// The chain has no side way: with C held by country 3, country 1 cannot get from A to D. In
// StartNotHeldBySide country 3 asks for a route from B, which it does not hold.
INSTANTIATE_TEST_SUITE_P(Cases, CitiesDiagramRoutes,
                         ::testing::Values(RouteCase{"DirectNeighbour", 0, 1, 1, -1, {1}, true},
                                           RouteCase{"Chain", 0, 3, 1, -1, {1, 2, 3}, true},
                                           RouteCase{"ThroughNeutralRefused", 0, 3, 1, 2, {}, false},
                                           RouteCase{"StartNotHeldBySide", 1, 3, 3, -1, {}, false},
                                           RouteCase{"SeaOnly", 3, 4, 1, -1, {}, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The counterpart of ThroughNeutralRefused: country 3 may pass the cities it holds itself. The
// three entries are B, C and D, as the start is left out.
TEST(CitiesDiagram, NeutralCountryPassesItsOwnCity) {
  DiagramGame g;
  std::wstring error;
  ASSERT_TRUE(g.read(kChain, &error));
  for (int i = 0; i < 4; ++i) g.control(i, 0, 3);
  std::vector<cCity*> out;
  EXPECT_TRUE(g.game().citiesDiagram.findLandRoute(g.c[0], g.c[3], 3, out));
  EXPECT_EQ(out.size(), 3u);
}

TEST(CitiesDiagram, SeaLinkToFriendlyCity) {
  DiagramGame g;
  std::wstring error;
  ASSERT_TRUE(g.read(kChain, &error));
  EXPECT_TRUE(g.game().citiesDiagram.hasSeaLinkToFriendlyCity(3, 1));
  // E is D's single sea neighbour, so handing it to country 2 turns the answer for D from true to
  // false without reading the links again.
  g.control(4, 0, 2);
  EXPECT_FALSE(g.game().citiesDiagram.hasSeaLinkToFriendlyCity(3, 1));
  EXPECT_FALSE(g.game().citiesDiagram.hasSeaLinkToFriendlyCity(0, 1));  // land links only
}

// inMessage is the part of the error text that tells this fault from the others; the file name and
// line are checked for each case alike.
struct BadDiagramCase {
  const char* name;
  const char* text;
  const wchar_t* inMessage;
};

class CitiesDiagramErrors : public ::testing::TestWithParam<BadDiagramCase> {};

TEST_P(CitiesDiagramErrors, NameTheLineAndKeepNoLink) {
  DiagramGame g;
  std::wstring error;
  EXPECT_FALSE(g.read(GetParam().text, &error));
  EXPECT_NE(error.find(L"cities_diagram.csv line 3"), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_NE(error.find(GetParam().inMessage), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_TRUE(g.game().citiesDiagram.nodes[0].links.empty());
}

// The hex (5,5) lies on the 6 by 6 map but has no city; the short line has four of the five
// fields; kind 2 is outside 0 for land and 1 for sea.
INSTANTIATE_TEST_SUITE_P(
    Cases, CitiesDiagramErrors,
    ::testing::Values(BadDiagramCase{"NoCityAtHex", "#\n0;0;1;0;0\n0;0;5;5;0\n", L"critical_error_at_line_3"},
                      BadDiagramCase{"ShortLine", "#\n0;0;1;0;0\n0;0;1;0\n", L"4 fields"},
                      BadDiagramCase{"UnknownKind", "#\n0;0;1;0;0\n0;0;1;0;2\n",
                                     L"unknown connection type 2"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(CitiesDiagram, SupplyLinkOverLand) {
  DiagramGame g;
  std::wstring error;
  g.c[0]->type = CT_SUPPLY;
  ASSERT_TRUE(g.read(kChain, &error));
  // A is itself the source, C reaches it through B, and E is joined to the chain by sea alone.
  EXPECT_TRUE(g.c[0]->hasLandLinkToSupplySource());
  EXPECT_TRUE(g.c[2]->hasLandLinkToSupplySource());
  EXPECT_FALSE(g.c[4]->hasLandLinkToSupplySource());  // across the sea only
  g.control(1, 0, 2);                                 // a hostile city cuts the way
  g.war(1, 2);
  // C had a link a moment ago and the links were not read again, so the answer must follow present
  // control and war, not the connections alone.
  EXPECT_FALSE(g.c[2]->hasLandLinkToSupplySource());
}

}  // namespace
