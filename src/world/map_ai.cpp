// The front-node grid and the map searches of the computer opponent (worker thread only).
#include <limits>

#include "base/helpers.h"
#include "units/unit.h"
#include "world/map.h"
#include "world/world_links.h"

namespace vh {

// Hands out a reference to the cached list, which the next rebuild overwrites in place. A call
// with the same spacing returns the nodes as they were built, so a later change of control shows
// only after buildFrontNodes has run again.
const std::vector<sMapPos>& cMap::getFrontNodes(int spacing) {
  if (spacing <= 2) throw cMapError("Blad! Pozadana odleglosc wezlow frontowych musi byc wieksza od 2");
  if (spacing != frontNodeSpacing_ || frontNodeSpacing_ == -1) buildFrontNodes(spacing);
  return frontNodes_;
}

// Every s-th column carries nodes s rows apart, and every second such column starts half a spacing
// lower. With s = 5, column 0 gets rows 0, 5, 10 and column 5 gets rows 3, 8, 13. A position
// without controlled land gets no node.
void cMap::buildFrontNodes(int s) {
  clearScratchGrid();
  frontNodes_.clear();
  // A step of zero or less would keep the loops below from ever reaching the map's edge.
  if (s <= 0) return;
  frontNodeSpacing_ = s;
  int half = (s + 1) / 2;
  int k = 0;
  for (int x = 0; x < width; x += s, ++k)
    for (int y = (k % 2 == 0) ? 0 : half; y < height; y += s) {
      const sHex& h = *getHex(x, y);
      if (h.isLand() && h.controllerId != 0) frontNodes_.push_back({x, y});
    }
}

// Pure arithmetic on the spacing: the result may lie off the map or on a hex that holds no node,
// so the caller has to check it.
sMapPos cMap::frontNodeNeighbour(sMapPos* out, int column, int row, int direction) const {
  if (frontNodeSpacing_ == -1) throw cMapError("Error, nieustawiona odlegloscWezlowFrontowych");
  if (direction < 0 || direction > 5)
    throw cMapError("Error, dopuszczalne wartosci parametru kierunek od 0 do 5");
  const int s = frontNodeSpacing_;
  const bool even = column % 2 == 0;
  // Even columns are drawn half a hex lower, so an odd spacing splits unevenly. With s = 5,
  // direction 2 leads from (0,0) down 3 rows to (5,3), and from there down 2 rows to (10,5),
  // matching the stagger of buildFrontNodes.
  const int upShort = even ? s / 2 : (s + 1) / 2;    // rows up toward north-east and north-west
  const int downShort = even ? (s + 1) / 2 : s / 2;  // rows down toward south-east and south-west
  sMapPos p{column, row};
  switch (direction) {
    case 0:
      p.row = row - s;
      break;
    case 1:
      p = {column + s, row - upShort};
      break;
    case 2:
      p = {column + s, row + downShort};
      break;
    case 3:
      p.row = row + s;
      break;
    case 4:
      p = {column - s, row + downShort};
      break;
    case 5:
      p = {column - s, row - upShort};
      break;
  }
  if (out) *out = p;
  return p;
}

namespace {
// The outward walk of the two searches: from the start, every land neighbour farther from the
// start than the hex it is reached from, while that hex lies within maxDistance. A hex reached
// again by another path is examined once: a repeat could neither qualify nor add anything new.
template <class Visit>
bool walkOutward(const cMap& map, int column, int row, int maxDistance, bool expand, Visit visit) {
  std::vector<sMapPos> list{{column, row}};
  std::vector<uint8_t> seen(static_cast<size_t>(map.getWidth()) * map.getHeight(), 0);
  auto mark = [&](int c, int r) {
    // A start outside the map must not index the seen array.
    if (!map.isInside(c, r)) return true;
    uint8_t& s = seen[static_cast<size_t>(r) * map.getWidth() + c];
    bool first = s == 0;
    s = 1;
    return first;
  };
  mark(column, row);
  for (size_t i = 0; i < list.size(); ++i) {
    // A copy, because push_back below may reallocate the list.
    sMapPos p = list[i];
    if (visit(p)) return true;
    if (!expand) continue;
    int dist = hexDistance(column, row, p.column, p.row);
    // The hex has already been visited here; the limit only stops the walk from going on. With
    // maxDistance 3, hexes at distance 4 are still examined, but nothing beyond them.
    if (dist > maxDistance) continue;
    for (int d = 0; d < 6; ++d) {
      int nc, nr;
      cMap::neighbourPosition(p.column, p.row, d, nc, nr);
      if (!map.isInside(nc, nr) || !map.getHex(nc, nr)->isLand()) continue;
      // Accepting only farther hexes makes the queue run by growing distance, so the first hex a
      // visitor accepts is a nearest one among those the walk reaches.
      if (hexDistance(column, row, nc, nr) <= dist) continue;
      if (mark(nc, nr)) list.push_back({nc, nr});
    }
  }
  return false;
}
}  // namespace

// With ownOnly the walk does not expand: just the start hex is tested, and the country must
// control it. Otherwise hexes of allies and enemies fit too. The outputs are written only on
// success.
bool cMap::findCoastalHexNear(const cCountry* country, int column, int row, int zoneId, int maxDistance,
                              int* outColumn, int* outRow, bool ownOnly) const {
  const int id = countryIdOf(country);
  return walkOutward(*this, column, row, maxDistance, !ownOnly, [&](sMapPos p) {
    if (!isInside(p.column, p.row)) return false;
    const sHex& h = *getHex(p.column, p.row);
    if (h.isWater() || h.unit || h.seaZoneId != zoneId || !h.coastal) return false;
    bool fits = h.controllerId == id;
    if (!fits && !ownOnly && h.controllerId != 0)
      fits = countryAlliedWith(id, h.controllerId) || countriesAtWar(h.controllerId, id);
    if (!fits) return false;
    if (outColumn) *outColumn = p.column;
    if (outRow) *outRow = p.row;
    return true;
  });
}

bool cMap::findLandingHexNear(const cCountry* country, int column, int row, int zoneId, int maxDistance,
                              int* outColumn, int* outRow) const {
  const int id = countryIdOf(country);
  return walkOutward(*this, column, row, maxDistance, true, [&](sMapPos p) {
    if (!isInside(p.column, p.row)) return false;
    const sHex& h = *getHex(p.column, p.row);
    if (h.isWater() || !h.unit || h.seaZoneId != zoneId || !h.coastal) return false;
    // The unit's owner decides, not the hex's controller.
    if (!countriesAtWar(unitOwnerId(h.unit), id)) return false;
    if (outColumn) *outColumn = p.column;
    if (outRow) *outRow = p.row;
    return true;
  });
}

bool cMap::findWeakestEnemyNear(const cCountry* country, int column, int row, int maxDistance, int* outColumn,
                                int* outRow) const {
  const int id = countryIdOf(country);
  float best = std::numeric_limits<float>::max();
  bool found = false;
  walkOutward(*this, column, row, maxDistance, true, [&](sMapPos p) {
    if (!isInside(p.column, p.row)) return false;
    const sHex& h = *getHex(p.column, p.row);
    if (h.isWater() || !h.unit) return false;
    int holder = h.controllerId;
    // Hexes without a controller, or held by a country neither allied nor at war with this one,
    // are left out even if an enemy unit stands there.
    if (holder != id && (holder == 0 || (!countryAlliedWith(id, holder) && !countriesAtWar(holder, id))))
      return false;
    if (!countriesAtWar(unitOwnerId(h.unit), id)) return false;
    const auto* u = dynamic_cast<const cJednostka*>(h.unit);
    float strength = u ? u->getEffectiveStrength() : 0.0f;
    // The strict comparison keeps the earlier, nearer hex on a tie: strengths 4, 2.5, 2.5 give the
    // second.
    if (strength < best) {
      best = strength;
      found = true;
      if (outColumn) *outColumn = p.column;
      if (outRow) *outRow = p.row;
    }
    // Returning false keeps the walk going, since a weaker unit may stand farther out.
    return false;
  });
  return found;
}

}  // namespace vh
