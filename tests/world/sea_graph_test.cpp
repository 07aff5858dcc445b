// The sea graph: its files, path searches, distances to friendly ports and naval visibility.
#include <gtest/gtest.h>

#include <array>

#include "base/random.h"
#include "base/settings.h"
#include "test_util.h"
#include "units/commander.h"
#include "world/fleet.h"
#include "world/sea_graph.h"
#include "world_fixture.h"

using namespace vh;
using vhtest::MapGame;

namespace {

// The ten columns of a scenario's row, closed by a single line feed. Tests append their rows
// straight after it, so the first row appended is the second line of the text.
const char* const kNodesHeader =
    "#ID;Name (seas only);Size max (0-sea / 1 to 9-port);Size current;Hex X (city hex X for ports);Hex Y "
    "(city hex "
    "Y for ports);Player unit hex X;Player unit hex Y;Enemy unit hex X;Enemy unit hex Y\n";

// Row 2 holds a present size of 7 against a maximum of 3 and comes out as 3. Row 3 has a maximum
// of 3 but a present size of 0, which makes it a sea zone. Its eleventh field, "extra", does not
// make the row fail.
TEST(SeaNodesFile, ReadsKindsSizesAndWritesTheSameText) {
  cSeaGraph graph;
  std::string text = std::string(kNodesHeader) +
                     "1;North Sea;0;0;1;1;1;2;2;2;\n"
                     "2;-;3;7;4;4;4;5;5;5;\n"
                     "3;Quay;3;0;6;6;6;7;7;7;extra\n";
  std::wstring error;
  ASSERT_TRUE(graph.readNodes(text, L"sea_nodes.csv", &error)) << vh::toUtf8(error);
  ASSERT_EQ(graph.nodeCount(), 3);
  EXPECT_EQ(graph.getNode(1)->kind, SNK_SEA_ZONE);
  EXPECT_EQ(graph.getNode(2)->kind, SNK_PORT);
  EXPECT_EQ(graph.getNode(2)->sizeMax, 3);
  EXPECT_EQ(graph.getNode(2)->sizeCurrent, 3);      // lowered to the maximum
  EXPECT_EQ(graph.getNode(3)->kind, SNK_SEA_ZONE);  // the kind follows the present size
  EXPECT_EQ(graph.getNode(2)->enemyUnitColumn, 5);
  // The text written by one graph is read by a second and written again. Comparing the two texts
  // covers every column the writer puts out, with no list of fields to keep up to date here.
  cSeaGraph again;
  ASSERT_TRUE(again.readNodes(graph.writeNodes(), L"sea_nodes.csv", &error));
  EXPECT_EQ(again.writeNodes(), graph.writeNodes());
  // The header leads; each row follows a CR LF and ends with ';'.
  // Saves add the convoys that passed each node this turn and last turn (none: "-").
  std::string header(kNodesHeader);
  // The header's own line feed has to go, because the columns that a save adds continue the same
  // line.
  header.pop_back();
  // Then the view the node last showed: the ships seen by group and type, the marker ships.
  EXPECT_EQ(graph.writeNodes().rfind(
                header + ";Convoys this turn;Convoys last turn;Size current held;Own ships seen;"
                         "Allied ships seen;Enemy ships seen;Shown own ship;Shown enemy ship\r\n"
                         "1;North Sea;0;0;1;1;1;2;2;2;-;-;0;0 0 0 0 0 0;0 0 0 0 0 0;0 0 0 0 0 0;-1;-1;"
                         "\r\n",
                0),
            0u);
}

// A save keeps the view each node last showed; a scenario's row or an older save's has none,
// and its node counts and picks its view afresh.
struct HeldViewCase {
  const char* name;
  const char* columns;  // after the ten columns of a scenario's row
  // Whether the row itself carries a view; when false, the counts are expected to be 0 and both
  // marker IDs -1.
  bool held;
  // Outer index: the ship groups in column order, own, allied, enemy. Inner index: the ship type
  // within the group. An empty initialiser stands for all zeros.
  std::array<std::array<int, kShipTypes>, 3> counts;
  int ownShip, enemyShip;
};

class SeaNodesHeldView : public ::testing::TestWithParam<HeldViewCase> {};

// Each row is read, checked, written and read once more. The counts must survive both passes, so a
// limit applied on the first reading must not alter them on the second.
TEST_P(SeaNodesHeldView, ReadsAndWritesTheView) {
  const HeldViewCase& c = GetParam();
  cSeaGraph graph;
  std::wstring error;
  ASSERT_TRUE(graph.readNodes(std::string(kNodesHeader) + "1;North Sea;0;0;1;1;1;2;2;2;" + c.columns + "\n",
                              L"sea_nodes.csv", &error))
      << vh::toUtf8(error);
  const sWezelGrafuMorz& n = *graph.getNode(1);
  EXPECT_EQ(n.viewHeld, c.held);
  EXPECT_EQ(n.shipCounts, c.counts);
  EXPECT_EQ(n.heldOwnShipId, c.ownShip);
  EXPECT_EQ(n.heldEnemyShipId, c.enemyShip);
  cSeaGraph again;
  ASSERT_TRUE(again.readNodes(graph.writeNodes(), L"sea_nodes.csv", &error)) << vh::toUtf8(error);
  EXPECT_EQ(again.getNode(1)->shipCounts, c.counts);
  // Expected of every case, even a scenario's row that had no view: the writer puts the view
  // columns in each row, so a graph read back from written text holds one.
  EXPECT_TRUE(again.getNode(1)->viewHeld);
}

// In "Damaged" the third list has seven entries for six types. 9999999999 does not fit an int and
// counts 0 instead of the bound, -9999999 is raised to -1000000, and the seventh entry, 9, is
// dropped. Marker ID -5 becomes -1, while 12 is kept although no ship has been looked up yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, SeaNodesHeldView,
    ::testing::Values(HeldViewCase{"Saved",
                                   "-;-;0;1 0 2 0 0 0;0 0 0 0 1 0;0 3 0 0 0 1;7;9;",
                                   true,
                                   {{{1, 0, 2, 0, 0, 0}, {0, 0, 0, 0, 1, 0}, {0, 3, 0, 0, 0, 1}}},
                                   7,
                                   9},
                      HeldViewCase{
                          "NoneShown", "-;-;0;0 0 0 0 0 0;0 0 0 0 0 0;0 0 0 0 0 0;-1;-1;", true, {}, -1, -1},
                      HeldViewCase{"OlderSave", "-;-;0;", false, {}, -1, -1},
                      HeldViewCase{"Scenario", "", false, {}, -1, -1},
                      // Short lists count the rest 0, an entry that is no number counts 0, a count is bounded
                      // so that no sum of them overflows, and an ID below -1 names no ship.
                      HeldViewCase{"Damaged",
                                   "-;-;0;2;x 4;9999999999 -9999999 5 6 7 8 9;-5;12;",
                                   true,
                                   {{{2, 0, 0, 0, 0, 0}, {0, 4, 0, 0, 0, 0}, {0, -1000000, 5, 6, 7, 8}}},
                                   -1,
                                   12}),
    [](const auto& info) { return std::string(info.param.name); });

// A port event may raise a port above its maximum; a save keeps that size, while a row without
// the held size (a scenario, an older save) is lowered to the maximum as ever.
struct HeldSizeCase {
  // The whole row with its line break. The fourth field is the present size; the thirteenth, where
  // there is one, is the held size.
  const char* row;
  int kind;
  int sizeCurrent;
};

class SeaNodesHeldSize : public ::testing::TestWithParam<HeldSizeCase> {};

// Reads the row, then writes it and reads it again. The second pass shows that a size above the
// maximum is carried by the held column, since the fourth field alone would be lowered.
TEST_P(SeaNodesHeldSize, ReadsBackTheSizeHeld) {
  cSeaGraph graph;
  std::wstring error;
  ASSERT_TRUE(graph.readNodes(std::string(kNodesHeader) + GetParam().row, L"sea_nodes.csv", &error))
      << vh::toUtf8(error);
  EXPECT_EQ(graph.getNode(1)->kind, GetParam().kind);
  EXPECT_EQ(graph.getNode(1)->sizeCurrent, GetParam().sizeCurrent);
  cSeaGraph again;
  ASSERT_TRUE(again.readNodes(graph.writeNodes(), L"sea_nodes.csv", &error)) << vh::toUtf8(error);
  EXPECT_EQ(again.getNode(1)->sizeCurrent, GetParam().sizeCurrent);
}

// With a maximum of 5 and a present size of 6, a held 6 gives 6, while no held size gives 5. A
// held 25 is cut to 10, so the column is bounded too. The last row has a present size of 0: it
// stays a sea zone of size 0 whatever the held column says.
INSTANTIATE_TEST_SUITE_P(Cases, SeaNodesHeldSize,
                         ::testing::Values(HeldSizeCase{"1;-;5;6;4;4;4;5;5;5;-;-;6;\n", SNK_PORT, 6},
                                           HeldSizeCase{"1;-;5;5;4;4;4;5;5;5;-;-;5;\n", SNK_PORT, 5},
                                           HeldSizeCase{"1;-;5;6;4;4;4;5;5;5;\n", SNK_PORT, 5},
                                           HeldSizeCase{"1;-;5;6;4;4;4;5;5;5;-;-;25;\n", SNK_PORT, 10},
                                           HeldSizeCase{"1;Sea;0;0;4;4;4;5;5;5;-;-;3;\n", SNK_SEA_ZONE, 0}));

// IDs count from 1, so the first node plus 600 more end at ID 601. The pointer taken before the
// growth must still be the node's address, because other code and these tests keep pointers and
// references to nodes while the graph is in use.
TEST(SeaNodesFile, NodesKeepTheirAddresses) {
  cSeaGraph graph;
  sWezelGrafuMorz* first = &graph.addNode(sWezelGrafuMorz());
  for (int i = 0; i < 600; ++i) graph.addNode(sWezelGrafuMorz());
  EXPECT_EQ(graph.getNode(1), first);
  EXPECT_EQ(graph.getNode(601)->id, 601);
}

struct BadNodesCase {
  const char* name;
  const char* rows;
  const wchar_t* inMessage;
  int line;
};

class SeaNodesFileErrors : public ::testing::TestWithParam<BadNodesCase> {};

// A failed read must leave the old graph whole. The node "Kept" is there beforehand, and the count
// must still be 1 afterwards, even where two good rows came before the bad one.
TEST_P(SeaNodesFileErrors, NameFileAndLineAndKeepTheGraph) {
  MapGame g(3, 3, 1);
  g.seaNode(SNK_SEA_ZONE, 0, 0, L"Kept");
  std::wstring error;
  EXPECT_FALSE(
      g.game().seaGraph.readNodes(std::string(kNodesHeader) + GetParam().rows, L"sea_nodes.csv", &error));
  std::wstring where = L"sea_nodes.csv line " + std::to_wstring(GetParam().line);
  EXPECT_NE(error.find(where), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_NE(error.find(GetParam().inMessage), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_EQ(g.game().seaGraph.nodeCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeaNodesFileErrors,
    ::testing::Values(BadNodesCase{"IdOutOfSequence",
                                   "1;A;0;0;0;0;0;0;0;0;\n2;B;0;0;0;0;0;0;0;0;\n4;C;0;0;0;0;0;0;0;0;\n",
                                   L"Sea node 3 has ID=4", 4},
                      BadNodesCase{"ShortRow", "1;A;0;0;0;0;0;0;0;0;\n2;B;0;0;0;0;0;0;0;\n", L"9 fields", 3},
                      BadNodesCase{"NotANumber", "1;A;0;zero;0;0;0;0;0;0;\n", L"Size current", 2},
                      BadNodesCase{"NegativeSize", "1;A;-1;0;0;0;0;0;0;0;\n", L"negative", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// Node 2 is a port on the city's hex (2, 2), with its own units at (3, 2) and its enemy units at
// (9, 9), which a 6 by 6 map lacks. That last hex costs one warning and does not make the read
// fail.
TEST(SeaNodesFile, PortNamedDashTakesTheCityNameAndMarksTheMap) {
  MapGame g(6, 6, 1);
  g.city(2, 2, CT_PORT, L"Harbourtown");
  g.water(3, 2, 1);
  g.water(3, 3, 1);
  std::wstring error;
  std::vector<std::wstring> warnings;
  cSeaGraph& graph = g.game().seaGraph;
  ASSERT_TRUE(graph.readNodes(std::string(kNodesHeader) + "1;Sea;0;0;3;3;3;3;3;3;\n2;-;4;4;2;2;3;2;9;9;\n",
                              L"sea_nodes.csv", &error, &warnings));
  // Placing needs the cities and water set up above: the name comes from the city on the port's
  // hex, and the markers and zone IDs are written into the map's hexes.
  graph.placeOnMap(&warnings);
  EXPECT_EQ(graph.getNode(2)->name, L"Harbourtown");
  EXPECT_EQ(g.hex(2, 2).seaNodeMarker, 2);
  EXPECT_EQ(g.hex(3, 2).seaZoneId, 2);  // the port's own-unit hex is its water
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find(L"Enemy unit in sea node Harbourtown (ID=2) is placed outside the map"),
            std::wstring::npos);
  EXPECT_TRUE(graph.checkPortCities(&error));
  // A second port city with no node on its hex turns the same check from true to false. A supply
  // port needs a node just as a plain port does.
  g.city(4, 4, CT_SUPPLY_PORT, L"Nowhere");
  EXPECT_FALSE(graph.checkPortCities(&error));
  EXPECT_NE(error.find(L"There is no sea node for port city Nowhere (4, 4)"), std::wstring::npos);
}

struct EdgesCase {
  const char* name;
  const char* text;
  // The links node 1 must end up with, in the order of the file's rows; a strait of -1, -1 means
  // open water.
  std::vector<sSeaLink> linksOf1;
  size_t warnings;
};

class SeaEdgesFile : public ::testing::TestWithParam<EdgesCase> {};

// A row reads from, to and optionally the strait's column and row. It links one way only, so node
// 2 stays without links unless a row starts from it. A repeated row is a warning and not an error:
// the read still succeeds and the link is held once.
TEST_P(SeaEdgesFile, Links) {
  MapGame g(6, 6, 1);
  for (int i = 0; i < 3; ++i) g.seaNode(SNK_SEA_ZONE, i, 0, L"N");
  std::wstring error;
  std::vector<std::wstring> warnings;
  ASSERT_TRUE(g.game().seaGraph.readEdges(GetParam().text, L"sea_edges.csv", &error, &warnings))
      << vh::toUtf8(error);
  const auto& links = g.game().seaGraph.getNode(1)->links;
  ASSERT_EQ(links.size(), GetParam().linksOf1.size());
  for (size_t i = 0; i < links.size(); ++i) {
    EXPECT_EQ(links[i].neighbourId, GetParam().linksOf1[i].neighbourId);
    EXPECT_EQ(links[i].straitColumn, GetParam().linksOf1[i].straitColumn);
    EXPECT_EQ(links[i].straitRow, GetParam().linksOf1[i].straitRow);
  }
  EXPECT_EQ(warnings.size(), GetParam().warnings);
  // The case name is the switch here: "BothWays" is the one case with a row that starts at node 2.
  EXPECT_TRUE(g.game().seaGraph.getNode(2)->links.empty() || std::string(GetParam().name) == "BothWays");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SeaEdgesFile,
    ::testing::Values(EdgesCase{"DuplicateKeptOnce", "# c\n1;2\n1;2\n", {{2, -1, -1}}, 1},
                      EdgesCase{"BothWays", "1;2\n2;1\n", {{2, -1, -1}}, 0},
                      // A short row is open water; it never takes the strait of the row before.
                      EdgesCase{"ShortRowAfterStrait", "1;3;4;5\n1;2\n", {{3, 4, 5}, {2, -1, -1}}, 0},
                      EdgesCase{"LastLineWithoutBreak", "1;3\n1;2", {{3, -1, -1}, {2, -1, -1}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct BadEdgesCase {
  const char* name;
  const char* text;
  const wchar_t* inMessage;
};

class SeaEdgesFileErrors : public ::testing::TestWithParam<BadEdgesCase> {};

// The first row of each case is good and would link node 1 to node 2. Node 1 must still have no
// links after the failure, so no link may be added until the whole text has been accepted.
TEST_P(SeaEdgesFileErrors, NameFileAndLineAndAddNothing) {
  MapGame g(6, 6, 1);
  for (int i = 0; i < 2; ++i) g.seaNode(SNK_SEA_ZONE, i, 0, L"N");
  std::wstring error;
  EXPECT_FALSE(g.game().seaGraph.readEdges(GetParam().text, L"sea_edges.csv", &error));
  EXPECT_NE(error.find(L"sea_edges.csv line 2"), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_NE(error.find(GetParam().inMessage), std::wstring::npos) << vh::toUtf8(error);
  EXPECT_TRUE(g.game().seaGraph.getNode(1)->links.empty());
}

// A row has two fields or four; three would leave a strait without its row. Node IDs start at 1,
// so 0 is as unknown as 3 in a graph of two nodes. The strait (9, 9) lies off the 6 by 6 map.
INSTANTIATE_TEST_SUITE_P(Cases, SeaEdgesFileErrors,
                         ::testing::Values(BadEdgesCase{"UnknownFrom", "1;2\n3;1\n",
                                                        L"node 3 does not exist"},
                                           BadEdgesCase{"UnknownTo", "1;2\n1;0\n", L"node 0 does not exist"},
                                           BadEdgesCase{"ThreeFields", "1;2\n1;2;3\n", L"3 fields"},
                                           BadEdgesCase{"StraitOffMap", "1;2\n2;1;9;9\n", L"outside the map"},
                                           BadEdgesCase{"NotANumber", "1;2\n2;x\n", L"To node ID"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The port's first link leads to another port, so taking the first neighbour would give the wrong
// node. Links run one way, so the zone has none of its own and answers -1, as does a hex without a
// node.
TEST(SeaGraph, AdjacentSeaZoneSkipsPorts) {
  MapGame g(6, 6, 1);
  int port = g.seaNode(SNK_PORT, 0, 0, L"P", 2);
  int other = g.seaNode(SNK_PORT, 1, 0, L"Q", 2);
  int zone = g.seaNode(SNK_SEA_ZONE, 2, 0, L"Z");
  g.link(port, other);
  g.link(port, zone);
  EXPECT_EQ(g.game().seaGraph.adjacentSeaZone(port), zone);
  EXPECT_EQ(g.game().seaGraph.adjacentSeaZone(zone), -1);
  EXPECT_EQ(g.game().seaGraph.findNodeAtHex(1, 0), other);
  EXPECT_EQ(g.game().seaGraph.findNodeAtHex(5, 5), -1);
}

// Sea zones named PREFIX + A to D: A, then B and C (B first), then D reached from both.
struct sDiamond {
  int a, b, c, d;
};
sDiamond diamond(MapGame& g, const std::wstring& prefix) {
  auto zone = [&](int column, const wchar_t* letter) {
    return g.seaNode(SNK_SEA_ZONE, column, 0, (prefix + letter).c_str());
  };
  // The elements of a braced list are evaluated from left to right, so the nodes are added, and
  // get their IDs, in the order A to D.
  sDiamond z{zone(0, L"A"), zone(1, L"B"), zone(2, L"C"), zone(3, L"D")};
  g.link(z.a, z.b);
  g.link(z.a, z.c);
  g.link(z.b, z.d);
  g.link(z.c, z.d);
  return z;
}

// D is reached through B first and then through C at the same length; the later parent replaces
// the earlier one, giving A, C, D. A route holds both ends, so a search from a node to itself
// gives that one node.
TEST(SeaPath, EquallyShortRoutesTakeTheLastParent) {
  MapGame g(6, 6, 1);
  const auto [a, b, c, d] = diamond(g, L"");
  std::vector<int> route;
  ASSERT_TRUE(g.game().seaGraph.findPath(a, d, 1, true, route));
  EXPECT_EQ(route, (std::vector<int>{a, c, d}));
  ASSERT_TRUE(g.game().seaGraph.findPath(a, a, 1, true, route));
  EXPECT_EQ(route, (std::vector<int>{a}));
}

// The search logs the last node it walked with the links it looked at, "+" on those it took.
TEST(SeaPath, TraceIsTheLastNodeWalked) {
  MapGame g(6, 6, 1);
  const auto [a, b, c, d] = diamond(g, L"Trace");
  g.link(c, a);  // looked at, not taken: A is nearer the start than C
  std::vector<int> route;
  ASSERT_TRUE(g.game().seaGraph.findPath(a, d, 1, true, route));
  const std::wstring log = vhtest::readLogText();
  const std::wstring start = L"SCIEZKA: Wyznaczanie sciezki miedzy TraceA a TraceD\r\n";
  const size_t at = log.rfind(start);
  ASSERT_NE(at, std::wstring::npos);
  // Skips what the log puts before the message of the next entry: the mark is a bracket and three
  // spaces, hence the 4.
  const size_t text = log.find(L"]   ", at + start.size()) + 4;
  EXPECT_EQ(log.substr(text, log.find(L"\r\n", text) - text), L" TraceC ( | TraceD+ | TraceA)");
}

// Ties two levels deep: the order of a level is the order in which its nodes were last reached.
TEST(SeaPath, TieOrderCarriesToTheNextLevel) {
  MapGame g(9, 9, 1);
  int s = g.seaNode(SNK_SEA_ZONE, 0, 0, L"S");
  int p = g.seaNode(SNK_SEA_ZONE, 1, 0, L"P");
  int q = g.seaNode(SNK_SEA_ZONE, 2, 0, L"Q");
  int x = g.seaNode(SNK_SEA_ZONE, 3, 0, L"X");
  int y = g.seaNode(SNK_SEA_ZONE, 4, 0, L"Y");
  int t = g.seaNode(SNK_SEA_ZONE, 5, 0, L"T");
  g.link(s, p);
  g.link(s, q);
  g.link(p, y);  // Y first reached from P ...
  g.link(q, x);
  g.link(q, y);  // ... and again from Q, after X: the stored queue holds Y after X
  g.link(x, t);
  g.link(y, t);
  std::vector<int> route;
  ASSERT_TRUE(g.game().seaGraph.findPath(s, t, 1, true, route));
  EXPECT_EQ(route, (std::vector<int>{s, q, y, t}));
}

struct StraitCase {
  const char* name;
  int controller;  // of the strait hex
  int country;     // the searching country
  bool allied;     // countries 1 and 3 in one bloc
  bool open;
};

class SeaPathStrait : public ::testing::TestWithParam<StraitCase> {};

// The only link between the zones passes the strait at (2, 2), so the controller of that hex alone
// decides the result. A failed search must leave the route empty, and isPassageOpen must give the
// same answer as the search for the same link and country.
TEST_P(SeaPathStrait, OpenOnlyToTheControllerSide) {
  MapGame g(6, 6, 3);
  if (GetParam().allied) {
    g.alliance(1, AL_ALLIES);
    g.alliance(3, AL_ALLIES_LEADER);
  }
  g.control(2, 2, GetParam().controller);
  int a = g.seaNode(SNK_SEA_ZONE, 0, 0, L"A");
  int b = g.seaNode(SNK_SEA_ZONE, 1, 0, L"B");
  g.link(a, b, 2, 2);
  std::vector<int> route;
  EXPECT_EQ(g.game().seaGraph.findPath(a, b, GetParam().country, false, route), GetParam().open);
  EXPECT_EQ(route.empty(), !GetParam().open);
  EXPECT_EQ(g.game().seaGraph.isPassageOpen(a, b, GetParam().country), GetParam().open);
}

// Country 1 is shut out of a strait held by country 2 though no war was declared, so not being an
// enemy is not enough. A strait that nobody holds is closed as well, unlike a port that nobody
// holds, which can be passed when friendly ports are not demanded.
INSTANTIATE_TEST_SUITE_P(Cases, SeaPathStrait,
                         ::testing::Values(StraitCase{"HeldByNeutralClosedToOthers", 2, 1, false, false},
                                           StraitCase{"HeldByNeutralOpenToIt", 2, 2, false, true},
                                           StraitCase{"HeldByAnAlly", 3, 1, true, true},
                                           StraitCase{"HeldByNobodyClosedToAll", 0, 1, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

struct PortCase {
  const char* name;
  int portController;
  bool atWar;
  // Passed to findPath: true admits only friendly ports on the way, false also admits ports whose
  // holder is not at war with the searching country.
  bool friendlyOnly;
  bool found;
};

class SeaPathPorts : public ::testing::TestWithParam<PortCase> {};

// A -> port -> B is the only way.
TEST_P(SeaPathPorts, PassThroughPorts) {
  MapGame g(6, 6, 2);
  if (GetParam().atWar) g.war(1, 2);
  g.control(3, 3, GetParam().portController);
  int a = g.seaNode(SNK_SEA_ZONE, 0, 0, L"A");
  int port = g.seaNode(SNK_PORT, 3, 3, L"Port", 3);
  int b = g.seaNode(SNK_SEA_ZONE, 1, 0, L"B");
  g.link(a, port);
  g.link(port, b);
  std::vector<int> route;
  EXPECT_EQ(g.game().seaGraph.findPath(a, b, 1, GetParam().friendlyOnly, route), GetParam().found);
}

INSTANTIATE_TEST_SUITE_P(Cases, SeaPathPorts,
                         ::testing::Values(PortCase{"OwnPortFriendlyOnly", 1, false, true, true},
                                           PortCase{"NeutralPortFriendlyOnly", 2, false, true, false},
                                           PortCase{"NeutralPortPassedOtherwise", 2, false, false, true},
                                           PortCase{"EnemyPortNeverEntered", 2, true, false, false},
                                           PortCase{"EnemyPortFriendlyOnly", 2, true, true, false},
                                           // nobody holds it: nobody is at war with it
                                           PortCase{"UncontrolledPort", 0, false, false, true},
                                           PortCase{"UncontrolledPortFriendlyOnly", 0, false, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The distance counts links, so a zone linked to its own port answers 1, and -1 means that no
// friendly port can be reached. "Far" links only to the port of country 2: that is 1 for country
// 2, and -1 for country 1, which is at war with it and has no link back to the zone.
TEST(SeaDistance, ToTheNearestFriendlyPort) {
  MapGame g(6, 6, 2);
  g.war(1, 2);
  g.control(4, 4, 2);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Z");
  int far = g.seaNode(SNK_SEA_ZONE, 1, 0, L"Far");
  int own = g.seaNode(SNK_PORT, 3, 3, L"Own", 2);
  int enemy = g.seaNode(SNK_PORT, 4, 4, L"Enemy", 2);
  int lonely = g.seaNode(SNK_SEA_ZONE, 2, 0, L"Lonely");
  g.link(zone, own);
  g.link(zone, far);
  g.link(far, enemy);
  g.link(enemy, far);
  int n = g.game().seaGraph.nodeCount();
  EXPECT_EQ(seaDistanceToFriendlyPort(zone, 1, n), 1);
  EXPECT_EQ(seaDistanceToFriendlyPort(far, 1, n), -1);
  EXPECT_EQ(seaDistanceToFriendlyPort(far, 2, n), 1);
  EXPECT_EQ(seaDistanceToFriendlyPort(lonely, 1, n), -1);
  EXPECT_EQ(g.game().seaGraph.getNode(enemy)->distanceToFriendlyPort(1), 0);  // any port answers 0
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->distanceToFriendlyPort(1), 1);
}

// Fleets of ships for the visibility tests.
struct Ships {
  std::vector<std::unique_ptr<cJednostkaMorska>> owned;
  // The game owns the fleet, while the ships stay owned here and the fleet holds plain pointers to
  // them. This object must therefore live as long as the fleets are used. The fleet pointer
  // returned stays valid when more fleets are added, since the game's list holds them by
  // unique_ptr.
  cFleet* fleet(MapGame& g, int owner, int node, std::vector<int> types) {
    auto f = std::make_unique<cFleet>();
    f->ownerId = owner;
    f->seaNodeId = node;
    f->name = L"Fleet";
    for (int t : types) {
      auto s = std::make_unique<cJednostkaMorska>();
      s->type = t;
      s->ownerId = owner;
      s->hp = s->maxHp = 10;
      // The plain pointer has to be taken before the next step moves ownership away and leaves s
      // empty.
      f->addShip(s.get());
      owned.push_back(std::move(s));
    }
    g.game().fleets.push_back(std::move(f));
    return g.game().fleets.back().get();
  }
};

// The own side's bonus grows in whole steps: 10 for each full 3 ships beyond the first 2, and 5
// for each carrier. The enemy's sizes are set to 10 so that the small enemy fleets in these tests
// add nothing.
void setDetection(cCountry& c, int basic) {
  c.consts.setInt(kSlot_DetectingEnemyFleets_BasicChanceInCurrentSeaZone, basic);
  c.consts.setInt(kSlot_DetectingEnemyFleets_OwnMinimumSizeBonus, 2);
  c.consts.setInt(kSlot_DetectingEnemyFleets_OwnOversizeBonus, 3);
  c.consts.setInt(kSlot_DetectingEnemyFleets_OwnBonusValue, 10);
  c.consts.setInt(kSlot_DetectingEnemyFleets_OwnCarrierBonus, 5);
  c.consts.setInt(kSlot_DetectingEnemyFleets_EnemyMinimumSizeBonus, 10);
  c.consts.setInt(kSlot_DetectingEnemyFleets_EnemyOversizeBonus, 10);
  c.consts.setInt(kSlot_DetectingEnemyFleets_EnemyBonusValue, 1);
}

// The setting is global to the process. The old value is saved before the constructor's body
// overwrites it and is put back on leaving the scope, also when a failed ASSERT ends a test early,
// so no test passes its fog on to the next.
struct FogGuard {
  int before = settings().fogOfWar.load();
  explicit FogGuard(int value) { settings().fogOfWar = value; }
  ~FogGuard() { settings().fogOfWar = before; }
};

struct ChanceCase {
  const char* name;
  int ownShips;
  int ownCarriers;
  int fog;
  int expected;
};

class NavalDetection : public ::testing::TestWithParam<ChanceCase> {};

// The chance is not returned by any call used here, so it is read from the log. With a base of 30,
// five ships give 30 + (5 - 2) / 3 * 10 = 40, six still 40, and eight 50. One ship and two
// carriers are three ships, too few for a size step, so 30 + 2 * 5 = 40.
TEST_P(NavalDetection, Chance) {
  FogGuard fog(GetParam().fog);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  setDetection(g.country(1), 30);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  Ships ships;
  std::vector<int> own(static_cast<size_t>(GetParam().ownShips), 41);
  for (int i = 0; i < GetParam().ownCarriers; ++i) own.push_back(UT_AIRCRAFT_CARRIER);
  ships.fleet(g, 1, zone, own);
  ships.fleet(g, 2, zone, {42});
  g.game().seaGraph.updateAllVisibility(1, false);
  std::wstring log = vhtest::readLogText();
  EXPECT_NE(log.find(L"Chance of spotting enemy unit = " + std::to_wstring(GetParam().expected)),
            std::wstring::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, NavalDetection,
                         ::testing::Values(ChanceCase{"FourOwnShips", 4, 0, 1, 30},
                                           ChanceCase{"FiveOwnShips", 5, 0, 1, 40},
                                           ChanceCase{"SixOwnShips", 6, 0, 1, 40},
                                           ChanceCase{"EightOwnShips", 8, 0, 1, 50},
                                           ChanceCase{"CarriersAddTheirBonus", 1, 2, 1, 40},
                                           ChanceCase{"NoFogOfWar", 1, 0, 0, 100}),
                         [](const auto& info) { return std::string(info.param.name); });

struct RollCase {
  const char* name;
  // False counts the node's ships afresh and rolls for each enemy ship; true rolls again on top of
  // the levels already held.
  bool roll;
  int levelBefore;
  int draw;  // raw draw of the 0..100 roll; chance 30
  int levelAfter;
  int spotted;  // the spotted-enemy count of type 42
};

class NavalRolls : public ::testing::TestWithParam<RollCase> {};

// One own ship earns no bonus, so the chance is 30. In a full recount the roll sets the level
// outright, to 6 when seen and 0 when not. In a roll on top, a miss leaves level 2 as it was, and
// a ship already at 6 is passed over and not counted again, so the count stays at its starting 0.
TEST_P(NavalRolls, SpottedLevels) {
  FogGuard fog(1);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  setDetection(g.country(1), 30);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  Ships ships;
  ships.fleet(g, 1, zone, {41});
  cFleet* enemy = ships.fleet(g, 2, zone, {42});
  enemy->ships[0]->spottedLevel = GetParam().levelBefore;
  // The node's update takes no country, so the graph must know whose view is meant before the
  // call.
  g.game().seaGraph.viewingCountryId = 1;
  // The roll draws first, then the marker choices; queue the roll and a spare.
  queueRandomDraws({GetParam().draw, 0, 0});
  g.game().seaGraph.getNode(zone)->updateNavalVisibility(GetParam().roll);
  // A case need not use all three draws; what is left over would otherwise be handed to the next
  // test that draws.
  clearQueuedRandomDraws();
  EXPECT_EQ(enemy->ships[0]->spottedLevel, GetParam().levelAfter);
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->shipCounts[SG_ENEMY][2], GetParam().spotted);
  // Every ship not at level 0 may be shown, counted or not.
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->shownEnemyShip != nullptr, GetParam().levelAfter != 0);
}

// randomInt(0, 100) of raw 0 is 0 (seen), of raw 32767 is 100 (not seen at 30).
INSTANTIATE_TEST_SUITE_P(Cases, NavalRolls,
                         ::testing::Values(RollCase{"FullRecountSeen", false, 2, 0, 6, 1},
                                           RollCase{"FullRecountUnseen", false, 6, 32767, 0, 0},
                                           RollCase{"RollSeen", true, 2, 0, 6, 1},
                                           RollCase{"RollUnseenKeepsLevel", true, 2, 32767, 2, 0},
                                           RollCase{"RollSkipsAShipAlreadySeen", true, 6, 32767, 6, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// A save made in a country's view keeps its ships' sightings: counted again as the levels hold
// them, none rolled anew (a roll with these draws would see no enemy ship).
TEST(NavalVisibility, ARecountKeepsTheSightingsWithoutRollingThem) {
  FogGuard fog(1);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  setDetection(g.country(1), 30);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  Ships ships;
  ships.fleet(g, 1, zone, {41});
  cFleet* enemy = ships.fleet(g, 2, zone, {42, 43});
  enemy->ships[0]->spottedLevel = 6;
  enemy->ships[1]->spottedLevel = 0;
  // Two misses for the two enemy ships, should they be rolled, then two draws for the choice of
  // the marker ships.
  queueRandomDraws({32767, 32767, 0, 0});
  g.game().seaGraph.recountAllVisibility(1);
  clearQueuedRandomDraws();
  const sWezelGrafuMorz* n = g.game().seaGraph.getNode(zone);
  EXPECT_EQ(g.game().seaGraph.viewingCountryId, 1);
  EXPECT_EQ(enemy->ships[0]->spottedLevel, 6);
  EXPECT_EQ(enemy->ships[1]->spottedLevel, 0);
  EXPECT_EQ(n->shipCounts[SG_ENEMY][2], 1);
  EXPECT_EQ(n->shipCounts[SG_ENEMY][3], 0);
  EXPECT_EQ(n->countOwnShips(), 1);
  EXPECT_EQ(n->shownEnemyShip, enemy->ships[0]);
  EXPECT_NE(n->shownOwnShip, nullptr);
}

// The marker ships come back by ID once the fleets are read: only a ship of a fleet at the node
// is shown there.
TEST(NavalVisibility, ASaveKeepsTheViewOfEveryNode) {
  FogGuard fog(1);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  setDetection(g.country(1), 30);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  int other = g.seaNode(SNK_SEA_ZONE, 3, 0, L"Other");
  Ships ships;
  cFleet* own = ships.fleet(g, 1, zone, {41, 42});
  cFleet* enemy = ships.fleet(g, 2, zone, {42, 43});
  cFleet* away = ships.fleet(g, 2, other, {44});
  int id = 10;
  // Markers are saved as ship IDs, so each ship needs its own. They run from 11 in the order of
  // creation: 11 and 12 own, 13 and 14 enemy, 15 at the other node.
  for (const auto& s : ships.owned) s->id = ++id;
  g.game().seaGraph.updateAllVisibility(1, false);
  sWezelGrafuMorz& n = *g.game().seaGraph.getNode(zone);
  // The markers are chosen by hand, so the comparison does not hang on which ships the random
  // choice picked.
  n.shownOwnShip = own->ships[1];
  n.shownEnemyShip = enemy->ships[0];
  n.shipCounts[SG_ALLIED][5] = 2;  // counted before a fleet left: a view is not recounted
  cSeaGraph saved;
  std::wstring error;
  ASSERT_TRUE(saved.readNodes(g.game().seaGraph.writeNodes(), L"sea_nodes.csv", &error)) << vh::toUtf8(error);
  // The text gives only IDs; this call turns them into pointers to ships in the given fleets. Both
  // graphs use the same fleets, so their markers can be compared as pointers.
  saved.takeHeldMarkerShips(g.game().fleets);
  for (int node : {zone, other}) {
    EXPECT_EQ(saved.getNode(node)->shipCounts, g.game().seaGraph.getNode(node)->shipCounts) << node;
    EXPECT_EQ(saved.getNode(node)->shownOwnShip, g.game().seaGraph.getNode(node)->shownOwnShip) << node;
    EXPECT_EQ(saved.getNode(node)->shownEnemyShip, g.game().seaGraph.getNode(node)->shownEnemyShip) << node;
  }
  EXPECT_EQ(saved.getNode(zone)->shownOwnShip, own->ships[1]);
  // A row naming a ship that lies elsewhere, or none at all, shows none.
  saved.getNode(zone)->heldEnemyShipId = away->ships[0]->id;
  saved.getNode(zone)->heldOwnShipId = 99;
  // The second call starts with markers already set by the first, so it must clear them when an ID
  // finds no ship at this node, not merely leave them alone.
  saved.takeHeldMarkerShips(g.game().fleets);
  EXPECT_EQ(saved.getNode(zone)->shownEnemyShip, nullptr);
  EXPECT_EQ(saved.getNode(zone)->shownOwnShip, nullptr);
}

// A save that held its nodes' view keeps it through the load's recount: no count changes and no
// marker ship is drawn again, so no random number is drawn.
TEST(NavalVisibility, ARecountLeavesAHeldViewAsItWas) {
  FogGuard fog(1);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Zone");
  Ships ships;
  cFleet* own = ships.fleet(g, 1, zone, {41, 42, 43});
  cFleet* enemy = ships.fleet(g, 2, zone, {42});
  enemy->ships[0]->spottedLevel = 6;
  sWezelGrafuMorz& n = *g.game().seaGraph.getNode(zone);
  n.viewHeld = true;
  n.shipCounts[SG_OWN] = {0, 1, 0, 0, 0, 0};
  n.shownOwnShip = own->ships[2];
  // The generator's state is the seed itself until a number is drawn, so finding 77 afterwards
  // proves that no draw took place, not even one without a visible effect.
  seedRandom(77);
  g.game().seaGraph.recountAllVisibility(1);
  EXPECT_EQ(randomState(), 77u);
  EXPECT_EQ(n.shipCounts[SG_OWN], (std::array<int, kShipTypes>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(n.countSpottedEnemyShips(), 0);
  EXPECT_EQ(n.shownOwnShip, own->ships[2]);
  EXPECT_EQ(n.shownEnemyShip, nullptr);
}

// With no fog the chance is 100, so the enemy ship is certain to be seen and counted. The missing
// marker is then due to the node being a port and not to a failed roll. The own ship is still
// shown.
TEST(NavalVisibility, APortNeverShowsAnEnemyShip) {
  FogGuard fog(0);
  MapGame g(6, 6, 2);
  g.war(1, 2);
  setDetection(g.country(1), 30);
  int port = g.seaNode(SNK_PORT, 3, 3, L"Port", 3);
  Ships ships;
  ships.fleet(g, 1, port, {41});
  ships.fleet(g, 2, port, {42});
  g.game().seaGraph.updateAllVisibility(1, false);
  const sWezelGrafuMorz* n = g.game().seaGraph.getNode(port);
  EXPECT_EQ(n->countSpottedEnemyShips(), 1);
  EXPECT_EQ(n->shownEnemyShip, nullptr);
  EXPECT_NE(n->shownOwnShip, nullptr);
  EXPECT_EQ(n->countOwnShips(), 1);
}

// The first value of a passage is the convoy's country. Country 3, at war with 2, sees an enemy
// convoy, while country 1 does not. A passage shows up only after the turn changes, and the second
// change drops it because nothing new was recorded.
TEST(SeaNode, ConvoyPassagesRollOver) {
  MapGame g(4, 4, 3);
  g.war(2, 3);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Z");
  sWezelGrafuMorz& n = *g.game().seaGraph.getNode(zone);
  n.recordConvoyPassage({2, 5, 6});
  EXPECT_FALSE(n.hadEnemyConvoysLastTurn(3));
  g.game().seaGraph.startNewTurn();
  EXPECT_TRUE(n.hadEnemyConvoysLastTurn(3));
  EXPECT_FALSE(n.hadEnemyConvoysLastTurn(1));
  EXPECT_EQ(n.passagesLastTurn, (std::vector<sConvoyPassage>{{2, 5, 6}}));
  EXPECT_TRUE(n.passagesThisTurn.empty());
  g.game().seaGraph.startNewTurn();
  EXPECT_FALSE(n.hadEnemyConvoysLastTurn(3));
}

// The search for a leader spans all fleets of one owner at the node: the second ship of fleet A
// gets commander 8 from fleet B, whose skill of 5 beats 2. Country 2's equally skilled commander
// plays no part.
TEST(SeaNode, BestCommanderLeadsShipsWithoutOne) {
  MapGame g(4, 4, 2);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Z");
  Ships ships;
  cFleet* a = ships.fleet(g, 1, zone, {41, 42});
  cFleet* b = ships.fleet(g, 1, zone, {43});
  cFleet* other = ships.fleet(g, 2, zone, {43});
  auto commander = [](int id, int skill, const wchar_t* name) {
    cCommander c;
    c.id = id;
    c.skill = skill;
    c.name = name;
    return c;
  };
  cCommander weak = commander(7, 2, L"Weak"), strong = commander(8, 5, L"Strong"),
             equal = commander(9, 5, L"Equal");
  a->ships[0]->commander = &weak;
  b->ships[0]->commander = &strong;
  a->ships[1]->commander = nullptr;
  other->ships[0]->commander = &equal;
  g.game().seaGraph.getNode(zone)->assignBestCommander(-1);
  EXPECT_EQ(a->ships[1]->fleetCommanderId, 8);
  EXPECT_EQ(a->ships[0]->fleetCommanderId, -1);  // has its own
  EXPECT_EQ(other->ships[0]->fleetCommanderId, -1);
  // The fleet's own best commander is looked for among its own ships only, so the stronger one in
  // the other fleet does not count here.
  EXPECT_EQ(a->bestCommander(), &weak);
}

// The minimum is 3, so the carrier with 2 points is passed over and the one with 6 is chosen. The
// carrier with 9 is stronger, but its country is not at war with country 1. Country 3 has no
// enemies, so the search for it finds nothing.
TEST(SeaNode, InterceptorIsTheStrongestCarrierAtWar) {
  MapGame g(4, 4, 3);
  g.war(1, 2);
  g.country(2).consts.setInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack, 3);
  g.country(3).consts.setInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack, 3);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Z");
  Ships ships;
  cFleet* weak = ships.fleet(g, 2, zone, {UT_AIRCRAFT_CARRIER, UT_AIRCRAFT_CARRIER});
  weak->ships[0]->hp = 2;  // below the minimum
  weak->ships[1]->hp = 6;
  cFleet* neutral = ships.fleet(g, 3, zone, {UT_AIRCRAFT_CARRIER});
  neutral->ships[0]->hp = 9;
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->findInterceptor(1), weak->ships[1]);
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->findInterceptor(3), nullptr);
}

TEST(SeaNode, AFighterInRangeMustBeatTheBestCarrier) {
  MapGame g(10, 10, 2);
  g.war(1, 2);
  cCountry& c2 = g.country(2);
  c2.consts.setInt(kSlot_CarrierAirStrike_MinimumStrengthToExecuteAttack, 3);
  c2.consts.setInt(kSlot_MaximumStrengthOfAirUnits_UnitType20, 10);
  c2.consts.setInt(kSlot_RangesBasicValue_FightersIntercept, 2);
  // The same multiplier for every level, so the range stays at the basic 2 whichever level is
  // looked up.
  for (int level = 0; level < 5; ++level)
    c2.consts.setReal(kSlot_RangesMultiplierOfAirUnits_OnTechnologyLevels +
                          kStride_RangesMultiplierOfAirUnits_OnTechnologyLevels * level,
                      1.0f);
  c2.setTechLevel(TB_AIRCRAFT, 1);
  // The whole first column is water of zone 1. Range is measured to the zone's water, not to the
  // node's own hex: the near fighter at (2, 5) is two hexes from that column but further than that
  // from (0, 0).
  for (int r = 0; r < 10; ++r) g.water(0, r, 1);
  int zone = g.seaNode(SNK_SEA_ZONE, 0, 0, L"Z");
  Ships ships;
  cFleet* carriers = ships.fleet(g, 2, zone, {UT_AIRCRAFT_CARRIER});
  carriers->ships[0]->hp = 8;
  auto* near = g.unit<cJednostkaLotnicza>(2, 2, 5);
  near->type = UT_FIGHTER;
  near->strengthValue = 9;  // power 9 + level 1 = 10 > 8
  // Eight columns from the zone, so out of range. Its power of 10 + 1 = 11 would beat both the
  // near fighter and the carrier if range were ignored.
  auto* far = g.unit<cJednostkaLotnicza>(2, 8, 5);
  far->type = UT_FIGHTER;
  far->strengthValue = 10;
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->findInterceptor(1), near);
  near->strengthValue = 5;  // not above half the maximum
  EXPECT_EQ(g.game().seaGraph.getNode(zone)->findInterceptor(1), carriers->ships[0]);
}

}  // namespace
