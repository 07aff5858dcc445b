// Weather, river crossings and railway connections: the map-wide passes over the hexes.
#include "base/log.h"
#include "base/random.h"
#include "world/map.h"

namespace vh {

namespace {
// Code of a railway piece that connects exactly the directions a < b.
int pairCode(int a, int b) {
  int index = 0;
  for (int i = 0; i < 6; ++i)
    for (int j = i + 1; j < 6; ++j) {
      if (i == a && j == b) return 198 + index;
      ++index;
    }
  return 128;
}
}  // namespace

void cMap::rollWeather(int month) {
  if (month < 0 || month > 11) return;
  // Columns outer, rows inner: the order of the draws is part of the rule.
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      sHex& h = *getHex(c, r);
      if (h.isWater() || !h.weatherEnabled) continue;
      if (randomInt(1, 100) <= h.snowChance[month]) {
        h.weather = WEATHER_SNOW;
      } else {
        h.weather = randomInt(1, 100) <= h.mudChance[month] ? WEATHER_MUD : WEATHER_GOOD;
      }
    }
}

void cMap::applyRiverCrossings() {
  for (int c = 0; c < width; ++c)
    for (int r = 0; r < height; ++r) {
      sHex& h = *getHex(c, r);
      bool sides[6];
      h.ZwrocWektorRzek(sides);
      for (int k = 0; k < 6; ++k) {
        if (!sides[k]) continue;
        // The two hexes that touch the ends of the river side hold its mouths.
        if (sHex* n = getNeighbour(c, r, (k + 5) % 6); n && n->isWater())
          n->rivers |= static_cast<uint8_t>((1 << k) | kRiverMouthFlag);
        if (sHex* n = getNeighbour(c, r, (k + 1) % 6); n && n->isWater())
          n->rivers |= static_cast<uint8_t>((1 << ((k + 3) % 6)) | kRiverMouthFlag);
      }
      if (h.isWater()) {
        h.controllerId = 0;
        h.ownerId = 0;
        h.originalOwnerId = 0;
        h.fortification = 0;
      }
    }
}

void cMap::fixRailroads() {
  logLine(L"Fixing railroads...");
  for (sHex& h : hexes_) updateRailConnections(h);
}

void cMap::setRailState(int column, int row, int state) {
  if (!isInside(column, row)) return;
  sHex& h = *getHex(column, row);
  if (h.isWater()) return;
  if (h.rail != 0) h.oldRail = h.rail;
  h.rail = static_cast<uint8_t>(state);
  updateRailConnections(h);
  for (int d = 0; d < 6; ++d)
    if (sHex* n = getNeighbour(column, row, d)) updateRailConnections(*n);
}

void cMap::updateRailConnections(sHex& h) {
  auto connect = [&](auto hasRail) {
    int code = 128, count = 0, dirs[6];
    for (int d = 0; d < 6; ++d) {
      const sHex* n = getNeighbour(h.column, h.row, d);
      if (n && n->isLand() && hasRail(*n)) {
        code |= 1 << d;
        dirs[count++] = d;
      }
    }
    return count == 2 ? pairCode(dirs[0], dirs[1]) : code;
  };
  if (h.rail != 0) h.rail = static_cast<uint8_t>(connect([](const sHex& n) { return n.rail != 0; }));
  if (h.rail == 0 && h.railRestore == 0) return;
  h.oldRail = static_cast<uint8_t>(
      connect([](const sHex& n) { return n.rail != 0 || n.oldRail != 0 || n.railRestore != 0; }));
}

}  // namespace vh
