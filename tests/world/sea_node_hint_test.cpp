// A sea node's marker shows the node's hint: hovering the marker hex hands the node to the hint
// box, leaving it takes it away; the table has a row for each side the viewer may know of.
#include <gtest/gtest.h>

#include "events/sample_game.h"
#include "game/gra.h"
#include "gui/hint_box.h"
#include "world/camera.h"
#include "world/map.h"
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

// The port's badge is drawn at its cell's lower left, over the next hex: the pointer on it shows
// the port's hint and raises its marker, while a click there still goes to the hex underneath.
TEST(SeaNodeHint, PointingAtAPortBadgeShowsThePortsHint) {
  SampleGame s;
  cGra& g = s.g();
  sWezelGrafuMorz* port = g.seaGraph.getNode(s.nodeOf(SNK_PORT));
  ASSERT_NE(port, nullptr);
  const float previousScale = currentViewScale();
  cMap::setScreenSize(1024, 768);
  setCurrentViewScale(1.0f);
  // A screen point is its map point less the cell's (30, 36) margin.
  g.map->camera.x = 512 + 30;
  g.map->camera.y = 384 + 36;
  const int cellX = cMap::pixelX(port->ownUnitColumn),
            cellY = cMap::pixelY(port->ownUnitColumn, port->ownUnitRow);
  auto hoverAt = [&](int x, int y) {
    hintBox().control = nullptr;
    hintBox().setHoverable(nullptr);
    g.temp.setHoveredHex(nullptr);
    hintBox().mouseX = x;
    hintBox().mouseY = y;
    g.onMapClick(false, false, false, false, false, 0, x, y);
  };
  struct Case {
    int cellX, cellY;  // the point within the port hex's cell
    bool onPort;
    const char* what;
  };
  for (Case k :
       {Case{40, 126, true, "the anchor's centre"}, Case{24, 110, true, "the anchor's top left"},
        Case{68, 126, true, "the size pip beside the anchor"}, Case{83, 85, true, "the hex's centre"},
        Case{10, 126, false, "left of the badge"}, Case{40, 150, false, "below the badge"}}) {
    const int x = cellX + k.cellX - 30, y = cellY + k.cellY - 36;
    hoverAt(x, y);
    EXPECT_EQ(g.temp.hoveredHex == &s.hex(port->ownUnitColumn, port->ownUnitRow), k.onPort) << k.what;
    EXPECT_EQ(hintBox().hoverable == port, k.onPort) << k.what;
  }
  // The anchor's centre lies in another hex, which a click there still selects.
  int col = -1, row = -1;
  ASSERT_TRUE(g.map->hexAtScreen(cellX + 40 - 30, cellY + 126 - 36, &col, &row));
  EXPECT_FALSE(col == port->ownUnitColumn && row == port->ownUnitRow);
  hoverAt(-5000, -5000);
  EXPECT_EQ(hintBox().hoverable, nullptr);
  setCurrentViewScale(previousScale);
}
