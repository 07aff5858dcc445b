#pragma once
// Where the map draws a port's badge, for the pointer.
namespace vh {

class cMap;
struct sHex;

// The port's own-unit hex whose port badge lies under the screen point, or null. The badge is
// drawn at the lower left of its cell, mostly over the neighbouring hex, so the hex under the
// pointer alone would miss the marker the player points at.
sHex* portBadgeHexAtScreen(cMap& map, int x, int y);

}  // namespace vh
