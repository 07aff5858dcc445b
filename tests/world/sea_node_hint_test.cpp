// A sea node's marker shows the node's hint: hovering the marker hex hands the node to the hint
// box, leaving it takes it away; the table has a row for each side the viewer may know of.
#include <gtest/gtest.h>

#include "events/sample_game.h"
#include "gui/hint_box.h"
#include "world/sea_graph.h"

using namespace vh;
using vhtest::SampleGame;

TEST(SeaNodeHint, HoveringAMarkerShowsItsNodeAndLeavingHidesIt) {
  SampleGame s;
  cGra& g = s.g();
  for (int kind : {SNK_PORT, SNK_SEA_ZONE}) {
    sWezelGrafuMorz* node = g.seaGraph.getNode(s.nodeOf(kind));
    ASSERT_NE(node, nullptr) << kind;
    sHex& marker = s.hex(node->ownUnitColumn, node->ownUnitRow);
    ASSERT_EQ(marker.seaNodeMarker, node->id) << kind;
    g.temp.setHoveredHex(&marker);
    EXPECT_EQ(hintBox().hoverable, node) << kind;
    int size[2] = {0, 0};
    node->getSize(size);
    EXPECT_EQ(hintBox().width, size[0]);
    EXPECT_GT(size[1], 0);
    // A hex without a marker: the hint goes.
    auto [c, r] = s.find([](const sHex& h) { return h.seaNodeMarker == 0; });
    g.temp.setHoveredHex(&s.hex(c, r));
    EXPECT_EQ(hintBox().hoverable, nullptr) << kind;
  }
  // A sea zone tells all three sides; a port one or two.
  EXPECT_EQ(g.seaGraph.getNode(s.nodeOf(SNK_SEA_ZONE))->hintGroups().size(), 3u);
  EXPECT_LE(g.seaGraph.getNode(s.nodeOf(SNK_PORT))->hintGroups().size(), 2u);
  g.temp.setHoveredHex(nullptr);
}
