// vhtool seagraph and cities on the sample scenario and on broken copies of it.
#include <gtest/gtest.h>

#include <filesystem>

#include "test_paths.h"
#include "test_util.h"

namespace {

using vhtest::kVhtool;
using vhtest::quoted;
using vhtest::runCommand;

// Shared by the tests of this suite, which only read it; those that need a broken scenario change
// a copy.
const std::filesystem::path kWorldSample = vhtest::gameDir() + "/data/scenarios/Sample1939";

TEST(WorldTools, SeaGraphOfTheSampleHasNoWarnings) {
  // stderr is merged in, so the search for "warning" below covers both streams.
  vhtest::CommandRun r = runCommand(kVhtool + " seagraph " + quoted(kWorldSample) + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  // An edge that passes a strait shows the strait's hex in brackets: from node 3 to node 2 by way
  // of (18,7).
  EXPECT_NE(r.out.find("3 sea Baltic Sea -> 2(strait 18,7)"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("8 port Londinium 5/5 -> 2"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("fleet 1 Home Fleet of Britannia at 8"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("warning"), std::string::npos) << r.out;
}

// args follows --path as start node, target node and options. out is the whole output, compared
// exactly and not searched for a fragment.
struct RouteCase {
  const char* args;
  const char* out;
};

class WorldToolsRoutes : public ::testing::TestWithParam<RouteCase> {};

TEST_P(WorldToolsRoutes, Route) {
  vhtest::CommandRun r =
      runCommand(kVhtool + " seagraph " + quoted(kWorldSample) + " --path " + GetParam().args + " 2>&1");
  // A missing route is an answer and not a failure, so the "no route" cases exit with 0 as well.
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, GetParam().out);
}

// A route lists its nodes from start to target, both included. The two cases from 17 to 1 differ
// only in the country, so the strait's controller alone decides between a route and none.
INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToolsRoutes,
    ::testing::Values(
        RouteCase{"8 10 --country 1", "8 Londinium\n2 North Sea\n4 Bay of Biscay\n10 Brestia\n"},
        // Hammonia lies on the North Sea, so Germania's fleet leaves port without Suecia's strait
        RouteCase{"13 1 --country 4", "13 Hammonia\n2 North Sea\n1 Atlantic Ocean\n"},
        // the Baltic, behind Suecia's strait, is Gedania's
        RouteCase{"12 2 --country 3", "no route from 12 to 2 for country 3\n"},
        // the strait of the Western Mediterranean is Hispania's
        RouteCase{"17 1 --country 7", "17 Barcino\n5 Western Mediterranean\n1 Atlantic Ocean\n"},
        RouteCase{"17 1 --country 2", "no route from 17 to 1 for country 2\n"}));

TEST(WorldTools, CitiesOfTheSample) {
  vhtest::CommandRun r = runCommand(kVhtool + " cities " + quoted(kWorldSample) + " 2>&1");
  EXPECT_EQ(r.status, 0) << r.out;
  // The line joins data of the city with its node in the sea graph: node 8 is the same Londinium
  // port that seagraph lists.
  EXPECT_NE(
      r.out.find("Londinium (9,10) owner 1 Britannia, supply port, VP 10, PP 20, region group 1, sea node 8"),
      std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Ferraria (22,17) owner 4 Germania, resources"), std::string::npos) << r.out;
}

struct HostileWorldCase {
  const char* file;
  const char* append;  // added at the end of the file
  const char* message;
  // Needed where a row is well formed by itself and the error shows only against a second file.
  // When null, the message must name the changed file.
  const char* named = nullptr;  // the file the message names, when not the one changed
};

class WorldToolsHostile : public ::testing::TestWithParam<HostileWorldCase> {};

TEST_P(WorldToolsHostile, ClearErrorNamingFileAndLine) {
  vhtest::TempDir dir;
  std::filesystem::path copy = dir / "Sample1939";
  // Each case breaks a copy of its own, so the sample stays whole for the other tests and no case
  // sees another's row.
  std::filesystem::copy(kWorldSample, copy, std::filesystem::copy_options::recursive);
  std::string text = vhtest::readFile(copy / GetParam().file);
  // The saved form ends its last row without a line break; an appended row starts a line of its own.
  if (!text.empty() && text.back() != '\n' && GetParam().append[0] != '\r') text += "\r\n";
  vhtest::writeFile(copy / GetParam().file, text + GetParam().append);
  // Both commands must refuse every broken copy, even where the bad file is not their subject,
  // such as fleets.csv for cities.
  for (const char* cmd : {" seagraph ", " cities "}) {
    vhtest::CommandRun r = runCommand(kVhtool + cmd + quoted(copy) + " 2>&1");
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(GetParam().named ? GetParam().named : GetParam().file), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldToolsHostile,
    ::testing::Values(HostileWorldCase{"sea_nodes.csv", "21;Lost;0;0;1;1;1;1;1;1;\n",
                                       "line 21: ERROR. Sea node 20 has ID=21"},
                      HostileWorldCase{"sea_nodes.csv", "20;Short;0;0;1\n",
                                       "line 21: 5 fields where 10 are needed"},
                      HostileWorldCase{"sea_edges.csv", "1;99\n", "line 40: node 99 does not exist"},
                      HostileWorldCase{"sea_edges.csv", "1;2;3\n", "line 40: 3 fields"},
                      HostileWorldCase{"cities_diagram.csv", "1;1;9;10;0\n", "line 54"},
                      HostileWorldCase{"cities.csv", "Atlantis;99;99;1;1;1;1;0\n", "outside the map"},
                      HostileWorldCase{"cities.csv", "Nowhere;0;0;3;1;1;1;0\n",
                                       "There is no sea node for port city Nowhere", "sea_nodes.csv"},
                      HostileWorldCase{"sea_nodes.csv", "20;Cove;2;2;1;1;1;1;1;1;\n",
                                       "port Cove (ID=20) is linked to no sea zone", "sea_edges.csv"},
                      HostileWorldCase{"fleets.csv", "\r\n15;Ghost;1;77;0;0;0;-1;-1;-1;1;",
                                       "line 17: sea node 77 does not exist"},
                      HostileWorldCase{"fleets.csv", "\r\n15;Ghost;42;1;0;0;0;-1;-1;-1;1;",
                                       "country 42, which does not exist"}));

}  // namespace

namespace {

TEST(WorldTools, SampleLandTopographies) {
  // The expected block starts with a line break, and its position must equal that of the first
  // line break in the file. So Country 1 has to follow the first line directly, with its groups
  // and cities in exactly this order.
  std::string text = vhtest::readFile(kWorldSample / "topography.csv");
  // Britannia's island, then the continent's land of the Allies.
  EXPECT_EQ(
      text.find("\r\nCountry;1;\r\nNew Group;\r\nCity;9;10;\r\nCity;4;12;\r\nNew Group;\r\nCity;14;14;"),
      text.find("\r\n"))
      << text;
  // Only the presence of a section for country 10 is checked, not its place or content.
  EXPECT_NE(text.find("Country;10;"), std::string::npos);
}

}  // namespace
