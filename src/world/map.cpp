/*
 * Holds the hex grid of the game map and what is derived from it: scale and camera limits,
 * highlights, the coast index of sea zones, and border flags. New hexes enter through
 * replaceHexes, which rebuilds the index and the scale; borders and coast marks have their own
 * passes, run separately. Later changes of owner or controller go through setters that refresh
 * just the edges around that hex. The screen size is shared by all maps, and game-wide state is
 * reached through gModel(), which may be null.
 */
#include "world/map.h"

#include <algorithm>

#include "base/helpers.h"
#include "gui/texture_slot.h"
#include "platform/graphics.h"
#include "units/unit.h"
#include "world/model.h"
#include "world/panel_view.h"
#include "world/sea_graph.h"
#include "world/world_links.h"

namespace vh {

namespace {
int g_screenWidth = 1024;
int g_screenHeight = 768;
}  // namespace

// Stores the size only. A map's scale and visible counts were computed from the old values and
// stay so until fitScale, setWidth or setHeight runs on it again.
void cMap::setScreenSize(int w, int h) {
  g_screenWidth = w;
  g_screenHeight = h;
}

int cMap::screenWidth() { return g_screenWidth; }
int cMap::screenHeight() { return g_screenHeight; }

sMapLimits mapLimitsOfGame() {
  sMapLimits l;
  if (cModel* game = gModel()) {
    // Without a game, or while the sea graph has no nodes, the struct's default limits stay in
    // force.
    l.countryCount = countryCount();
    if (game->seaGraph.nodeCount() > 0) l.seaNodeCount = game->seaGraph.nodeCount();
  }
  return l;
}

cMap::cMap() { registerMap(this); }

cMap::cMap(int w, int h) {
  registerMap(this);
  // Row-major: the hex at (c, r) sits at r * w + c. A negative size is clamped to 0 here, so the
  // grid is empty and the loops never run.
  std::vector<sHex> hexes(static_cast<size_t>(std::max(w, 0)) * std::max(h, 0));
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) {
      sHex& hx = hexes[static_cast<size_t>(r) * w + c];
      hx.column = static_cast<int16_t>(c);
      hx.row = static_cast<int16_t>(r);
      hx.highlightValue = -1;
    }
  replaceHexes(std::move(hexes), w, h);
}

cMap::~cMap() {
  // The global view pointer must not outlive the map it points to.
  if (viewMap() == this) setViewMap(nullptr);
  releaseMinimap();
  releaseViewCache();
  unregisterMap(this);
}

void cMap::replaceHexes(std::vector<sHex>&& hexes, int w, int h) {
  // The marked list holds pointers into hexes_, so it is emptied before the old storage goes.
  markedHexes_.clear();
  frontNodes_.clear();
  frontNodeSpacing_ = -1;
  hexes_ = std::move(hexes);
  // The dimensions must be set before fitScale, which divides by them, and the hexes must be in
  // place before the coast index is built from them.
  setWidth(w);
  setHeight(h);
  scratchGrid_.assign(hexes_.size(), 0);
  buildZoneCoastIndex();
  resetEyeCandies();
  fitScale();
}

void cMap::fitScale() {
  // The smaller of the two ratios lets both dimensions fit on the screen. The guard keeps an empty
  // map from dividing by zero.
  if (width > 0 && height > 0)
    mapScale = std::min(static_cast<float>(g_screenWidth) / (width * kColumnPixels),
                        static_cast<float>(g_screenHeight) / (height * kRowPixels));
  // Every map starts seen whole; the camera's next update follows the new scale.
  setCurrentViewScale(mapScale);
  // The zoom level outlives games, the target of another map's wheel does not: it zooms to what
  // the wheel gives this map at that level, never past it.
  if (width > 0 && height > 0) setTargetViewScale(wheelScale(zoomLevel()));
}

void cMap::setWidth(int columns) {
  width = columns;
  minCameraX = kColumnPixels;
  maxCameraX = columns * kColumnPixels;
  // Truncated after adding 2 spare columns: a width of 1024 gives 24.67 + 2, so 26. Rows likewise:
  // 768 gives 7.84 + 2, so 9.
  visibleColumnsAtFullScale = static_cast<int>(g_screenWidth / 41.5 + 2);
  visibleRowsAtFullScale = static_cast<int>(g_screenHeight / 98.0 + 2);
}

void cMap::setHeight(int rows) {
  height = rows;
  minCameraY = kColumnPixels;
  maxCameraY = rows * kRowPixels;
  visibleRowsAtFullScale = static_cast<int>(g_screenHeight / 98.0 + 2);
  visibleColumnsAtFullScale = static_cast<int>(g_screenWidth / 41.5 + 2);
}

void cMap::getNeighbourCoords(int column, int row, int direction, int* outColumn, int* outRow) const {
  int c, r;
  // On failure the outputs keep the caller's values. On success they may still lie outside the
  // map; hasNeighbour is the variant that checks this.
  if (!neighbourPosition(column, row, direction, c, r)) return;
  *outColumn = c;
  *outRow = r;
}

bool cMap::hasNeighbour(int column, int row, int direction) const {
  int c, r;
  return neighbourPosition(column, row, direction, c, r) && isInside(c, r);
}

// Returns 1 to 6, or 0 when the hexes are equal or not adjacent. Odd columns sit half a hex
// higher, so the diagonal rows depend on the parity of c1: (2,5) to (3,5) gives 2, and the way
// back from (3,5) gives 5.
int cMap::directionBetween(int c1, int r1, int c2, int r2) const {
  if (c1 == c2) {
    if (r2 == r1 - 1) return 1;
    if (r2 == r1 + 1) return 4;
    return 0;
  }
  if (c1 % 2 == 0) {
    if (c2 == c1 + 1 && r2 == r1) return 2;
    if (c2 == c1 + 1 && r2 == r1 + 1) return 3;
    if (c2 == c1 - 1 && r2 == r1 + 1) return 5;
    if (c2 == c1 - 1 && r2 == r1) return 6;
  } else {
    if (c2 == c1 + 1 && r2 == r1 - 1) return 2;
    if (c2 == c1 + 1 && r2 == r1) return 3;
    if (c2 == c1 - 1 && r2 == r1) return 5;
    if (c2 == c1 - 1 && r2 == r1 - 1) return 6;
  }
  return 0;
}

void cMap::clearScratchGrid() { std::fill(scratchGrid_.begin(), scratchGrid_.end(), 0); }

void cMap::unlistMarkedHex(const sHex* hex) {
  auto it = std::find(markedHexes_.begin(), markedHexes_.end(), hex);
  if (it != markedHexes_.end()) markedHexes_.erase(it);
}

void cMap::clearHighlights(uint32_t mask, bool allHexes) {
  // The map-wide clear goes first, so a listed hex it leaves unmarked leaves the list too.
  if (allHexes)
    for (sHex& h : hexes_) h.highlight &= ~static_cast<uint32_t>(HL_DIM);
  std::vector<sHex*> kept;
  kept.reserve(markedHexes_.size());
  // A hex stays listed while any bit is left. With mask 4, a hex holding 6 keeps 2 and its place,
  // but its highlightValue is reset all the same.
  for (sHex* h : markedHexes_) {
    if (h->highlight & mask) {
      h->highlight &= ~mask;
      h->highlightValue = -1;
    }
    if (h->highlight != 0) kept.push_back(h);
  }
  markedHexes_.swap(kept);
}

void cMap::markUnitRange(const cUnit* unit, const sHex* centre) {
  const auto* air = dynamic_cast<const cJednostkaLotnicza*>(unit);
  // A null unit or one that isn't an air unit gets range 0, which marks the centre hex alone.
  markRange(air ? air->getAttackRange() : 0, centre);
}

void cMap::markRange(int range, const sHex* centre) {
  if (!centre || range < 0) return;
  int cc = centre->column, cr = centre->row;
  // The box only narrows the search and is clipped to the map; hexDistance decides. Range 2 around
  // column 1 scans columns 0 to 4.
  int c0 = std::max(0, cc - range - 1), c1 = std::min(width - 1, cc + range + 1);
  int r0 = std::max(0, cr - range - 1), r1 = std::min(height - 1, cr + range + 1);
  for (int c = c0; c <= c1; ++c)
    for (int r = r0; r <= r1; ++r)
      if (hexDistance(cc, cr, c, r) <= range) getHex(c, r)->setHighlight(HL_UNIT_RANGE, -1);
}

void cMap::markSeaZoneHexes(int zoneId, uint32_t mask, bool withReachable) {
  cModel* game = gModel();
  int viewer = game ? countryIdOf(game->temp.currentCountry) : 0;
  for (sHex& h : hexes_) {
    if (!h.isWater()) continue;
    // The zone itself takes the caller's mask; other zones get HL_REACHABLE_ZONE only if the
    // passage is open to the current country. Water without a zone is never reachable.
    if (h.seaZoneId == zoneId)
      h.setHighlight(mask, -1);
    else if (withReachable && game && h.seaZoneId != 0 &&
             game->seaGraph.isPassageOpen(zoneId, h.seaZoneId, viewer))
      h.setHighlight(HL_REACHABLE_ZONE, -1);
  }
}

void cMap::markCoasts() {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      sHex& hex = *getHex(c, r);
      if (hex.isWater()) continue;
      for (int d = 0; d < 6; ++d) {
        const sHex* n = getNeighbour(c, r, d);
        if (n && n->isWater()) {
          // The first water neighbour in direction order wins, so land between two zones belongs
          // to one of them. The coast index reads this field and isn't refreshed here;
          // buildZoneCoastIndex must run afterwards to see the change.
          hex.seaZoneId = n->seaZoneId;
          hex.coastal = 1;
          break;
        }
      }
    }
}

void cMap::buildZoneCoastIndex() {
  zoneCoastIndex_.clear();
  for (const sHex& h : hexes_)
    if (h.isLand() && h.seaZoneId != 0) zoneCoastIndex_[h.seaZoneId].push_back({h.column, h.row});
}

// An unknown zone yields a shared empty list, so the reference is valid either way. Don't keep it
// across a rebuild of the index, which clears the lists.
const std::vector<sMapPos>& cMap::getZoneCoastHexes(int zoneId) const {
  static const std::vector<sMapPos> kNone;
  auto it = zoneCoastIndex_.find(zoneId);
  return it == zoneCoastIndex_.end() ? kNone : it->second;
}

bool cMap::hasEnemyUnitNear(int countryId, int column, int row) const {
  auto enemyOn = [&](const sHex* h) {
    return h && h->unit && countriesAtWar(unitOwnerId(h->unit), countryId);
  };
  if (isInside(column, row) && enemyOn(getHex(column, row))) return true;
  for (int d = 0; d < 6; ++d)
    if (enemyOn(const_cast<cMap*>(this)->getNeighbour(column, row, d))) return true;
  return false;
}

void cMap::clearSelection() {
  cModel* game = gModel();
  if (!game) return;
  game->temp.selectedUnit = nullptr;
  game->mapActionMode = 0;
  game->temp.resetSelection();
  game->temp.deleteAssaultPlan();
  setPanelHidden(PANEL_ATTACK, true);
}

// Each edge is stored once, on the hex that sees it in direction 1, 2 or 3. Bits 1, 2, 4 mark a
// change of owner and 8, 16, 32 a change of controller, between land hexes only. An edge without a
// neighbour keeps its bits.
void cMap::updateBorderFlags(sHex& hex) {
  if (hex.isWater()) return;
  static constexpr int kDirs[3] = {1, 2, 3};
  for (int i = 0; i < 3; ++i) {
    const sHex* n = getNeighbour(hex.column, hex.row, kDirs[i]);
    if (!n) continue;
    uint16_t ownerBit = static_cast<uint16_t>(1u << i), controllerBit = static_cast<uint16_t>(8u << i);
    if (n->isLand() && n->ownerId != hex.ownerId)
      hex.borders |= ownerBit;
    else
      hex.borders &= ~ownerBit;
    if (n->isLand() && n->controllerId != hex.controllerId)
      hex.borders |= controllerBit;
    else
      hex.borders &= ~controllerBit;
  }
}

void cMap::initBorders() {
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) updateBorderFlags(*getHex(c, r));
  cModel* game = gModel();
  const cSeaGraph* graph = game ? &game->seaGraph : nullptr;
  auto nodeKind = [&](int id) {
    const sWezelGrafuMorz* n = graph ? graph->getNode(id) : nullptr;
    return n ? n->kind : -1;
  };
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < width; ++c) {
      sHex& h = *getHex(c, r);
      if (!h.isWater()) continue;
      // Ports are skipped here, and as neighbours they fail the sea zone test below, so no line
      // separates a port from its zone. Sea borders use bits 64, 128 and 256.
      if (nodeKind(h.seaZoneId) == SNK_PORT) continue;
      for (int i = 0; i < 3; ++i) {
        const sHex* n = getNeighbour(c, r, i + 1);
        if (!n) continue;
        uint16_t bit = static_cast<uint16_t>(64u << i);
        if (n->isWater() && n->seaZoneId != 0 && n->seaZoneId != h.seaZoneId &&
            nodeKind(n->seaZoneId) == SNK_SEA_ZONE)
          h.borders |= bit;
        else
          h.borders &= ~bit;
      }
    }
}

void cMap::setHexOwner(sHex& hex, int countryId) {
  hex.ownerId = static_cast<uint8_t>(countryId);
  updateBorderFlags(hex);
  // The other three edges are stored on the neighbours in directions 0, 4 and 5, so those must be
  // recomputed too.
  for (int d : {0, 4, 5})
    if (sHex* n = getNeighbour(hex.column, hex.row, d)) updateBorderFlags(*n);
}

void cMap::setHexController(sHex& hex, int countryId) {
  // Must run before controllerId is overwritten, since it compares the new country with the
  // previous controller. A handover between countries not at war leaves the rail as it is.
  if (hex.rail != 0 && countriesAtWar(countryId, hex.controllerId)) {
    setRailState(hex.column, hex.row, 0);
    hex.railRestore = 3;
  }
  hex.controllerId = static_cast<uint8_t>(countryId);
  updateBorderFlags(hex);
  for (int d : {0, 4, 5})
    if (sHex* n = getNeighbour(hex.column, hex.row, d)) updateBorderFlags(*n);
}

}  // namespace vh
