// Drawing the map: the hexes in view, layer by layer through one depth-sorted sprite batch,
// and the minimap with the frame of the visible area.
#include "world/map_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/log.h"
#include "base/settings.h"
#include "countries/country.h"
#include "gui/texture_slot.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "units/unit.h"
#include "units/unit_draw.h"
#include "world/air_superiority_level.h"
#include "world/assault_plan.h"
#include "world/camera.h"
#include "world/city.h"
#include "world/eyecandy.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/model.h"
#include "world/sea_graph.h"
#include "world/skin.h"
#include "world/world_links.h"

namespace vh {

namespace {
constexpr int kSlotMinimap = 3, kSlotMinimapOverlay = 4;

// Overlay sheet cells (167-pixel grid; see the skin maker for what each holds).
constexpr int kRenderCell = 167;
constexpr int cellX(int c) { return c * kRenderCell + 1; }
constexpr int cellY(int r) { return r * kRenderCell + 1; }

struct sLayerDraw {
  const sHexDrawContext& ctx;
  const sEyeCandy& candy;
  float x, y;
  // Draws a cell of a sheet at a layer's depth (offset by dz), unless the decoration takes
  // the place of that layer.
  void at(plat::Texture* sheet, int row, int sx, int sy, float dz = 0, uint32_t color = 0xFFFFFFFFu) const {
    const sLayerDepth& l = layerDepths()[row];
    if (candy.layer == l.value || !ctx.wants(l.depth - dz)) return;
    for (const sSpritePart& p : spriteParts(sheet, sheetCell(sx, sy)))
      ctx.sprite->draw(sheet, &p.source, x + p.dx, y + p.dy, l.depth - dz, color);
  }
};

int terrainRow(int t) {
  switch (t) {
    case HT_WATER:
      return LAYER_WATER;
    case HT_DESERT:
      return LAYER_DESERT;
    case HT_SWAMP:
      return LAYER_SWAMP;
    default:
      return LAYER_PLAIN;
  }
}

// The base of terrain t (water, plain, swamp, desert) in the weather's row of cells.
void drawBase(const sLayerDraw& d, int t, int variant, int weatherRow, int weatherDepth) {
  const int sx = (t / 4) * 1002 + variant * kRenderCell + 1;
  const int sy = (t % 4) * 501 + 1 + (t != HT_WATER ? weatherRow * kRenderCell : 0);
  d.at(d.ctx.terrain, terrainRow(t), sx, sy, weatherDepth / 100.0f);
}

// Forest, rough, hill and mountain: an overlay over the plain base.
void drawTerrainLayers(const sHex& h, const sLayerDraw& d, int variant, int weatherRow) {
  const int w = weatherRow;
  switch (h.terrain) {
    case HT_FOREST:
      d.at(d.ctx.terrain, LAYER_FOREST, variant * kRenderCell + 1, w * kRenderCell + 1003);
      break;
    case HT_ROUGH:
      d.at(d.ctx.terrain, LAYER_ROUGH, variant * kRenderCell + 1, w * kRenderCell + 1504);
      break;
    case HT_HILL:
      d.at(d.ctx.terrain, LAYER_HILL, variant * kRenderCell + 1003, w * kRenderCell + 502);
      break;
    case HT_MOUNTAIN:
      d.at(d.ctx.terrain, LAYER_MOUNTAIN, variant * kRenderCell + 1003, w * kRenderCell + 1003);
      break;
    default:
      drawBase(d, h.terrain, variant, w, h.weather);
      return;
  }
  drawBase(d, HT_PLAIN, variant, w, h.weather);
}

void drawRivers(const sHex& h, const sLayerDraw& d) {
  const bool odd = (h.spriteVariant & 1) != 0;
  if (h.isWater()) {
    if (!(h.rivers & kRiverMouthFlag)) return;
    for (int dir = 0; dir < 6; ++dir)
      if (h.rivers & (1 << dir))
        d.at(d.ctx.terrain, LAYER_RIVERS, dir * kRenderCell + 1, odd ? 335 : 168, 0.0001f);
    return;
  }
  // Sides 0, 4 and 5 are drawn by the neighbours across them.
  for (int side = 1; side <= 3; ++side)
    if (h.hasRiverOnSide(side)) d.at(d.ctx.others, LAYER_RIVERS, cellX((side - 1) * 2 + (odd ? 1 : 0)), 1);
}

void drawRailCode(const sLayerDraw& d, int code) {
  if (!(code & 0x80)) return;
  if (code & 0x40) {
    const int k = code % 64;
    d.at(d.ctx.others, LAYER_RIVERS, (k % 12) * kRenderCell + 1, 1336 + (k / 12) * kRenderCell, 0.0003f);
    return;
  }
  for (int dir = 0; dir < 6; ++dir)
    if (code & (1 << dir)) d.at(d.ctx.others, LAYER_RIVERS, dir * kRenderCell + 1, 1336, 0.0003f);
}

void drawRails(const sHex& h, const sLayerDraw& d) {
  drawRailCode(d, h.rail);
  if (h.rail == 0 && h.railRestore > 0) {
    drawRailCode(d, h.oldRail);
    d.at(d.ctx.others, LAYER_RIVERS, cellX(10), cellY(9), 0.0004f);  // the cut marker
  }
}

void drawDecoration(const sHex& h, const sLayerDraw& d) {
  if (!d.candy.exists() || !d.ctx.decorations || !d.ctx.wants(d.candy.depth)) return;
  const sEyeCandyCell& c = d.candy.cells[std::clamp(h.weather, 0, 2)];
  for (const sSpritePart& p :
       spriteParts(d.ctx.decorations, {c.x, c.y, c.x + kDecorationCell, c.y + kDecorationCell}))
    d.ctx.sprite->draw(d.ctx.decorations, &p.source, d.x + p.dx, d.y + p.dy, d.candy.depth, 0xFFFFFFFFu);
}

std::unique_ptr<plat::Font>& apFont() {
  static std::unique_ptr<plat::Font> f;
  return f;
}
}  // namespace

namespace {
// Without the game (tools, model tests): no fog, nothing moving, hovered or flying.
class cNoMapOverlays final : public iMapOverlays {
 public:
  int viewingCountry() override { return 0; }
  const cUnit* movingUnit() override { return nullptr; }
  const sHex* hoveredHex() override { return nullptr; }
  void drawCaptions(const sHex&, const sHexDrawContext&, float, float) override {}
  bool tutorialWantsHex(int, int) override { return false; }
  bool hasPerHexOverlays() override { return false; }
};
}  // namespace

VH_DEFINE_SERVICE(iMapOverlays, mapOverlays, cNoMapOverlays)

void sHex::draw(const sHexDrawContext& ctx, float x, float y, const sEyeCandy& candy, int frame) {
  const sLayerDraw d{ctx, candy, x, y};
  const int variant = spriteVariant % 6;
  const int w = std::clamp(static_cast<int>(weather), 0, 2);
  // 1-2. Under-layer and terrain.
  if (isLand()) d.at(ctx.others, LAYER_UNDER, variant * kRenderCell + 1, 1003);
  drawTerrainLayers(*this, d, variant, isLand() ? w : 0);
  // 3-4. Railways and rivers.
  drawRails(*this, d);
  drawRivers(*this, d);
  // 5. Weather.
  if (ctx.showWeather && isLand() && w != 0)
    d.at(ctx.others, LAYER_WEATHER, (w * 2 + (spriteVariant & 1)) * kRenderCell + 1, 1170);
  // 6. Decoration.
  drawDecoration(*this, d);
  // 7. Ownership tints.
  if (controllerId && ownerId) {
    if (ctx.ownershipMode == 1 || ctx.ownershipMode == 3)
      d.at(ctx.others, LAYER_OWNERSHIP, 168, 335, 0, countryUnitColor(controllerId, 0));
    if (ctx.ownershipMode == 2 || ctx.ownershipMode == 3)
      d.at(ctx.others, LAYER_OWNERSHIP, 335, 335, 0.0001f, countryUnitColor(ownerId, 0));
  }
  // 8. Highlight icon and the action points left.
  if (highlight != 0) {
    int i = 0;
    while (!(highlight & (1u << i))) ++i;
    d.at(ctx.others, LAYER_HIGHLIGHT, (i % 6) * kRenderCell + 1003, (i / 6) * kRenderCell);
    if (ctx.showApLeft && highlightValue >= 0 && ctx.nearPass()) {
      const sLabelStyle& st = mapSkin().apLabel;
      auto& font = apFont();
      if (!font && st.height > 0) font = plat::createFont(st.face, st.height, st.weight);
      if (font) {
        const plat::Matrix2D& m = ctx.sprite->transform();
        const plat::Vec2 p = m.apply(x + st.rect.left, y + st.rect.top);
        const plat::Vec2 q = m.apply(x + st.rect.right, y + st.rect.bottom);
        const std::wstring text = std::to_wstring(highlightValue);
        const plat::Matrix2D saved = m;
        ctx.sprite->setTransform(plat::Matrix2D::identity());
        plat::Rect r{static_cast<int>(p.x) + 1, static_cast<int>(p.y) + 1, static_cast<int>(q.x) + 1,
                     static_cast<int>(q.y) + 1};
        font->drawText(ctx.sprite, text, &r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP, st.shadow);
        r = {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x), static_cast<int>(q.y)};
        font->drawText(ctx.sprite, text, &r, plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP, st.color);
        ctx.sprite->setTransform(saved);
      }
    }
  }
  // 10. Borders, in the border colour.
  if (ctx.borderMode == 2 || ctx.borderMode == 1) {
    const int shift = ctx.borderMode == 2 ? 0 : 3;
    for (int k = 0; k < 3; ++k)
      if (borders & (1 << (k + shift))) d.at(ctx.others, LAYER_BORDER, cellX(k), 669, 0, ctx.borderColor);
  }
  if (ctx.showSeaZoneBorders)
    for (int k = 0; k < 3; ++k)
      if (borders & (64 << k)) d.at(ctx.others, LAYER_BORDER, cellX(k + 3), 669, 0.0001f);
  // 11. Grid.
  if (ctx.showGrid && isLand()) d.at(ctx.others, LAYER_GRID, 836, 335);
  // 12. The city, else the fortification.
  if (city) {
    d.at(ctx.others, LAYER_CITY, cellX(city->type == CT_RESOURCES ? 4 : variant % 4), cellY(3));
    if (ctx.nearPass()) city->draw(*this, ctx, x, y);
  } else if (fortification > 0) {
    d.at(ctx.others, LAYER_CITY, fortification * kRenderCell - 166, 1671);
  }
  // 13. The sea-node marker.
  if (seaNodeMarker && ctx.nearPass()) drawSeaNodeMarker(ctx, x, y);
  // 14. The unit on the hex.
  if (ctx.showUnits && unit && ctx.nearPass()) drawUnitOnMap(*unit, ctx.sprite, x, y);
  // 15. Fog of war: land of the viewer and its allies is seen, the rest is fogged.
  // Without fog nothing is fogged, and the remembered values (fow.dat's 2 and 4) stay as they are.
  if (ctx.fogActive) {
    if (isLand() && controllerId &&
        (controllerId == ctx.viewerId || countryAlliedWith(controllerId, ctx.viewerId)))
      visibility = 1;
    if (visibility == 0) d.at(ctx.others, LAYER_FOG, 1003, 669);
  }
  // 16. The tutorial's marker.
  if (mapOverlays().tutorialWantsHex(column, row)) d.at(ctx.others, LAYER_HIGHLIGHT, 1170, 0, 0.001f);
  // 17. Flying captions.
  if (ctx.perHexOverlays && ctx.nearPass()) mapOverlays().drawCaptions(*this, ctx, x, y);
}

void sHex::drawTerrain(const sHexDrawContext& ctx, float x, float y, const sEyeCandy& candy, int) const {
  const sLayerDraw d{ctx, candy, x, y};
  const int variant = spriteVariant % 6;
  if (isLand()) d.at(ctx.others, LAYER_UNDER, variant * kRenderCell + 1, 1003);
  // Good-weather cells, still at the weather's depth.
  drawTerrainLayers(*this, d, variant, 0);
  drawRivers(*this, d);
  drawDecoration(*this, d);
}

void sHex::drawPreview(const sHexDrawContext& ctx, float x, float y, bool attackersToMove) const {
  static const sEyeCandy none{};
  const sLayerDraw d{ctx, none, x, y};
  drawBase(d, HT_WATER, spriteVariant % 6, 0, 0);
  // Open water shows no edges: the grid's outline lets a player see every cell of the battle.
  d.at(ctx.others, LAYER_GRID, 836, 335);
  if (highlight != 0) {
    int i = 0;
    while (!(highlight & (1u << i))) ++i;
    d.at(ctx.others, LAYER_HIGHLIGHT, (i % 6) * kRenderCell + 1003, (i / 6) * kRenderCell);
  }
  if (const auto* ship = dynamic_cast<const cJednostkaMorska*>(unit))
    drawShipInBattle(*ship, ctx.sprite, x, y, layerDepths()[LAYER_UNIT].depth, attackersToMove);
}

void sHex::drawOwnership(const sHexDrawContext& ctx, float x, float y) const {
  static const sEyeCandy none{};
  const sLayerDraw d{ctx, none, x, y};
  if (isWater()) {
    drawBase(d, HT_WATER, spriteVariant % 6, 0, 0);
    return;
  }
  if (controllerId)
    d.at(ctx.others, LAYER_PLAIN, ((controllerId - 1) % 6 + 1) * kRenderCell - 166, 168, 0,
         countryUnitColor(controllerId, 0));
  else
    d.at(ctx.others, LAYER_PLAIN, 1, 335);
  const sMapSkin& skin = mapSkin();
  const sCityAppearance& look = skin.levels[std::clamp(skin.currentLevel, 0, kMaxCityLevels - 1)];
  if (city && look.present[CITY_FLAG] && ctx.wants(layerDepths()[LAYER_CITY].depth))
    if (const cCountry* c = getController())
      if (plat::Texture* flag = c->getFlagTexture()) {
        const plat::Rect src{0, 0, 128, 85};
        const plat::Rect& r = look.rects[2 * CITY_FLAG];
        plat::Matrix2D saved = ctx.sprite->transform();
        const float sx = r.width() / 128.0f, sy = r.height() / 85.0f;
        ctx.sprite->setTransform(plat::Matrix2D::scaling(sx, sy)
                                     .then(plat::Matrix2D::translation(x + r.left, y + r.top))
                                     .then(saved));
        ctx.sprite->draw(flag, &src, 0, 0, layerDepths()[LAYER_CITY].depth, 0xFFFFFFFFu);
        ctx.sprite->setTransform(saved);
      }
}

void sHex::drawSeaNodeMarker(const sHexDrawContext& ctx, float x, float y) const {
  drawSeaNodeMarkerAt(*this, ctx, x, y);
}

void cMap::releaseViewCache() {
  viewCache_.reset();
  viewCacheSpare_.reset();
  picture_ = {};
  cacheSprite_.reset();
}

int airSuperiorityLevel(float ratio, const std::array<int, 5>& limits) {
  // No enemy defence (-1) is the viewer's total superiority, as the dialogs' legend reads it.
  if (ratio < 0) return 5;
  int level = 0;
  while (level < 5 && ratio * 20.0f >= static_cast<float>(limits[static_cast<size_t>(level)])) ++level;
  return level;
}

// Air superiority: every land hex in view tinted by the level of the viewer's interceptors
// against the enemy's air defence there (levels by Map/LimitAirSuperiorityLevel0..4, read as
// twentieths of the ratio), in the level's colour of Map/ColorAirSuperiorityLevel0..5.
void cMap::drawAirSuperiority(const sHexDrawContext& ctx, int c0, int c1, int r0, int r1, int offX,
                              int offY) {
  const cModel* model = gModel();
  const cCountry* viewer = model ? model->country(ctx.viewerId) : nullptr;
  if (!settings().showAirSuperiority || !viewer || !ctx.others || !ctx.nearPass()) return;
  const float depth = layerDepths()[LAYER_OWNERSHIP].depth - 0.0002f;
  const plat::Rect tint = sheetCell(168, 335);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) {
      const sHex& h = hexes_[static_cast<size_t>(r) * width + c];
      if (!h.isLand()) continue;
      const int level =
          airSuperiorityLevel(viewer->getAirSuperiorityRatio(c, r), model->airSuperiorityLimits);
      const uint32_t colour =
          0x90000000u | (static_cast<uint32_t>(model->airSuperiorityColours[level]) & 0xFFFFFFu);
      ctx.sprite->draw(ctx.others, &tint, static_cast<float>(c * kColumnPixels + offX),
                       static_cast<float>(pixelY(c, r) + offY), depth, colour);
    }
}

// The planned assault: on the defender's hex an arrow from each side an attacker comes from.
void cMap::drawAssaultArrows(const sHexDrawContext& ctx, int offX, int offY) {
  const cModel* model = gModel();
  const sAssaultPlan* plan = model ? model->temp.assaultPlan : nullptr;
  if (!plan || !ctx.others || !isInside(plan->targetCol, plan->targetRow)) return;
  const float depth = layerDepths()[LAYER_HIGHLIGHT].depth - 0.0005f;
  const float x = static_cast<float>(plan->targetCol * kColumnPixels + offX);
  const float y = static_cast<float>(pixelY(plan->targetCol, plan->targetRow) + offY);
  for (int d = 0; d < 6; ++d) {
    if (!plan->attackers[d]) continue;
    const plat::Rect src = sheetCell(cellX(d), cellY(5));
    ctx.sprite->draw(ctx.others, &src, x, y, depth, 0xFFFFFFFFu);
  }
}

namespace {
// The columns and rows of the hexes a drawing covers.
struct sHexSpan {
  int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
};

// The hexes whose sprite cell reaches into [x0, x1) x [y0, y1), in map units from the map's
// top left corner.
sHexSpan hexesIn(int width, int height, float x0, float x1, float y0, float y1) {
  sHexSpan span;
  span.c0 = std::max(0, static_cast<int>(std::floor((x0 - 166.0f) / kColumnPixels)));
  span.c1 = std::min(width - 1, static_cast<int>(std::ceil(x1 / kColumnPixels)));
  span.r0 = std::max(0, static_cast<int>(std::floor((y0 - 166.0f - kEvenColumnDrop) / kRowPixels)));
  span.r1 = std::min(height - 1, static_cast<int>(std::ceil(y1 / kRowPixels)));
  return span;
}

// This frame's sheets, display settings and viewer.
sHexDrawContext frameContext(plat::Sprite& sprite, int frame) {
  sHexDrawContext ctx{};
  ctx.sprite = &sprite;
  ctx.terrain = terrainSheet().texture.get();
  ctx.others = overlaySheet().texture.get();
  ctx.decorations = decorationSheet().texture.get();
  ctx.frame = frame;
  const sSettings& st = settings();
  ctx.ownershipMode = st.ownershipMode;
  ctx.borderMode = st.borderMode;
  ctx.borderColor = st.borderColor;
  ctx.showWeather = st.showWeather;
  ctx.showApLeft = st.showApLeft;
  ctx.showGrid = st.showGrid;
  ctx.showSeaZoneBorders = st.showSeaZonesBorders;
  ctx.showUnits = st.showUnits;
  iMapOverlays& overlays = mapOverlays();
  ctx.viewerId = overlays.viewingCountry();
  ctx.perHexOverlays = overlays.hasPerHexOverlays();
  ctx.fogActive = st.fogOfWar != 0 && st.showFow && ctx.viewerId > 0;
  return ctx;
}

// What every drawing of the hexes in a frame shares.
struct sHexPass {
  cMap& map;
  std::vector<sHex>& hexes;
  int width = 0, height = 0;
  int mode = 0;  // 0 the full map, 1 terrain only, 2 ownership only
  int frame = 0;
  // The depth between the far layers (kept in the picture) and the near ones.
  float split = 0;
  // In the near pass a hex with nothing near (no mark, unit, city, fortification, fog or near
  // decoration) has nothing to draw, as long as the skin keeps every steady layer far.
  bool steadyLayersFar = true;
  // The tutorial's marker is asked per hex, so a running tutorial alone does not make every
  // quiet hex drawn.
  bool perHexHooks = false;
};

float nearLayersSplit(const tLayerDepths& depths) {
  return std::max({depths[LAYER_HIGHLIGHT].depth, depths[LAYER_UNIT].depth, depths[LAYER_FOG].depth});
}

bool steadyLayersBeyond(const tLayerDepths& depths, float split) {
  bool steadyLayersFar = true;
  for (int row = 0; row <= LAYER_GRID; ++row) steadyLayersFar = steadyLayersFar && depths[row].depth > split;
  return steadyLayersFar;
}

bool quietHex(const sHexPass& p, const sHex& h, const sEyeCandy& candy, int c, int r) {
  return h.highlight == 0 && !h.unit && !h.city && h.fortification == 0 && h.seaNodeMarker == 0 &&
         !(candy.exists() && candy.depth <= p.split) && !mapOverlays().tutorialWantsHex(c, r);
}

void drawHexes(const sHexPass& p, const sHexDrawContext& pass, const sHexSpan& span, float dx, float dy) {
  const bool skipQuiet =
      pass.pass == sHexDrawContext::PASS_NEAR && p.steadyLayersFar && !pass.fogActive && !p.perHexHooks;
  for (int r = span.r0; r <= span.r1; ++r)
    for (int c = span.c0; c <= span.c1; ++c) {
      sHex& h = p.hexes[static_cast<size_t>(r) * p.width + c];
      const sEyeCandy& candy = p.map.eyeCandy(c, r);
      if (skipQuiet && quietHex(p, h, candy, c, r)) continue;
      const float x = static_cast<float>(c * kColumnPixels) + dx;
      const float y = static_cast<float>(cMap::pixelY(c, r)) + dy;
      if (p.mode == 0)
        h.draw(pass, x, y, candy, p.frame);
      else if (p.mode == 1)
        h.drawTerrain(pass, x, y, candy, p.frame);
      else
        h.drawOwnership(pass, x, y);
    }
}

// A running hash (FNV-1a over 64-bit words) of what the kept picture shows.
struct sPictureKey {
  uint64_t key = 1469598103934665603ull;
  void mix(uint64_t v) { key = (key ^ v) * 1099511628211ull; }
};

// The screen, the scale, the settings and the skin the picture was drawn with.
uint64_t pictureSettingsKey(const sHexDrawContext& ctx, int mode, float sw, float sh, float s,
                            const tLayerDepths& depths) {
  sPictureKey k;
  k.mix(static_cast<uint64_t>(sw) << 32 | static_cast<uint32_t>(sh));
  k.mix(std::bit_cast<uint32_t>(s));
  k.mix(static_cast<uint64_t>(mode) | static_cast<uint64_t>(ctx.ownershipMode) << 8 |
        static_cast<uint64_t>(ctx.borderMode) << 16 | static_cast<uint64_t>(ctx.showWeather) << 24 |
        static_cast<uint64_t>(ctx.showGrid) << 25 | static_cast<uint64_t>(ctx.showSeaZoneBorders) << 26);
  k.mix(ctx.borderColor);
  k.mix(reinterpret_cast<uintptr_t>(ctx.terrain) ^ reinterpret_cast<uintptr_t>(ctx.others) << 1 ^
        reinterpret_cast<uintptr_t>(ctx.decorations) << 2);
  for (const sLayerDepth& l : depths)
    k.mix(static_cast<uint64_t>(l.value) << 32 | std::bit_cast<uint32_t>(l.depth));
  return k.key;
}

// The settings key followed by what the far layers show of every hex in the span.
uint64_t pictureHexesKey(const sHexPass& p, const sHexDrawContext& ctx, uint64_t settingsKey,
                         const sHexSpan& span) {
  sPictureKey k{settingsKey};
  k.mix(static_cast<uint64_t>(span.c0) << 48 | static_cast<uint64_t>(span.c1) << 32 |
        static_cast<uint64_t>(span.r0) << 16 | static_cast<uint64_t>(span.r1));
  for (int r = span.r0; r <= span.r1; ++r)
    for (int c = span.c0; c <= span.c1; ++c) {
      const sHex& h = p.hexes[static_cast<size_t>(r) * p.width + c];
      k.mix(static_cast<uint64_t>(h.terrain) | static_cast<uint64_t>(h.rivers) << 8 |
            static_cast<uint64_t>(h.borders) << 16 | static_cast<uint64_t>(h.spriteVariant) << 32 |
            static_cast<uint64_t>(h.weather & 0xFF) << 40 | static_cast<uint64_t>(h.fortification) << 48 |
            static_cast<uint64_t>(h.city != nullptr) << 56);
      k.mix(static_cast<uint64_t>(h.rail) | static_cast<uint64_t>(h.oldRail) << 8 |
            static_cast<uint64_t>(h.railRestore) << 16 | static_cast<uint64_t>(h.controllerId) << 24 |
            static_cast<uint64_t>(h.ownerId) << 32);
      if (ctx.ownershipMode != 0 || p.mode == 2)
        k.mix(static_cast<uint64_t>(countryUnitColor(h.controllerId, 0)) << 32 |
              countryUnitColor(h.ownerId, 0));
      const sEyeCandy& e = p.map.eyeCandy(c, r);
      if (e.exists()) {
        k.mix(static_cast<uint64_t>(e.layer) << 32 | std::bit_cast<uint32_t>(e.depth));
        for (const sEyeCandyCell& cell : e.cells)
          k.mix(static_cast<uint64_t>(cell.x) << 32 | static_cast<uint32_t>(cell.y));
      }
    }
  return k.key;
}

// The far layers' picture kept between frames (the map's members) and this frame's view of it.
struct sKeptPicture {
  plat::TextureHandle& texture;
  plat::TextureHandle& spare;
  std::unique_ptr<plat::Sprite>& sprite;
  bool& drawn;
  float& anchorX;
  float& anchorY;
  uint64_t& settingsKey;
  uint64_t& hexesKey;
  const sHexPass& hexes;
  const sHexDrawContext& ctx;
  const plat::Matrix2D& viewTransform;
  int margin = 0, pw = 0, ph = 0;
  float s = 1;
  uint64_t frameSettingsKey = 0;  // what the picture must have been drawn with to be shown
};

// The picture's pixel (px, py) shows the map unit (px - margin) / s - anchorX, and so on.
sHexSpan pictureHexes(const sKeptPicture& k, const plat::Rect& part, float anchorX, float anchorY) {
  const float m = static_cast<float>(k.margin);
  const float s = k.s;
  return hexesIn(k.hexes.width, k.hexes.height, (static_cast<float>(part.left) - m) / s - anchorX,
                 (static_cast<float>(part.right) - m) / s - anchorX,
                 (static_cast<float>(part.top) - m) / s - anchorY,
                 (static_cast<float>(part.bottom) - m) / s - anchorY);
}

uint64_t wholePictureKey(const sKeptPicture& k, float anchorX, float anchorY) {
  const plat::Rect whole{0, 0, k.pw, k.ph};
  return pictureHexesKey(k.hexes, k.ctx, k.frameSettingsKey, pictureHexes(k, whole, anchorX, anchorY));
}

int pictureShift(float s, float anchor, float off) {
  return static_cast<int>(std::lround(s * (off - anchor)));
}

// Draws the far layers of the part of the picture (all of it without a part) into target. Whole
// turns false when a sheet drawn still awaited its picture (one a new game asked for a frame
// ago): what it lacks is drawn at the next frame, not kept missing.
bool paintPicture(const sKeptPicture& k, plat::Texture* target, const plat::Rect* part, bool& whole) {
  if (!plat::setRenderTarget(target)) return false;
  if (part) plat::setScissor(part);
  plat::clear(0);
  if (!k.sprite) k.sprite = plat::createSprite();
  bool ok = k.sprite &&
            !plat::failed(k.sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT));
  if (ok) {
    sHexDrawContext far = k.ctx;
    far.pass = sHexDrawContext::PASS_FAR;
    far.splitDepth = k.hexes.split;
    far.sprite = k.sprite.get();
    k.sprite->setTransform(k.viewTransform.then(
        plat::Matrix2D::translation(static_cast<float>(k.margin), static_cast<float>(k.margin))));
    const plat::Rect all{0, 0, k.pw, k.ph};
    drawHexes(k.hexes, far, pictureHexes(k, part ? *part : all, k.anchorX, k.anchorY), k.anchorX, k.anchorY);
    k.sprite->end();
    whole = whole && !k.sprite->drewAwaitedPicture();
  }
  if (part) plat::setScissor(nullptr);
  plat::setRenderTarget(nullptr);
  return ok;
}

// The view left the picture: the picture moves by whole pixels so that the view sits in its
// middle again, and the strips it uncovers are drawn.
bool movePicture(const sKeptPicture& k, float fx, float fy, int& shiftX, int& shiftY) {
  bool cached = false, whole = true;
  if (!k.spare || !plat::textureValid(k.spare.get())) k.spare = plat::createTargetTexture(k.pw, k.ph);
  if (k.spare && plat::setRenderTarget(k.spare.get())) {
    plat::clear(0);
    const bool copied = plat::copyTexture(k.texture.get(), shiftX, shiftY);
    plat::setRenderTarget(nullptr);
    if (copied) {
      std::swap(k.texture, k.spare);
      k.anchorX += static_cast<float>(shiftX) / k.s;
      k.anchorY += static_cast<float>(shiftY) / k.s;
      const plat::Rect columns =
          shiftX > 0 ? plat::Rect{0, 0, shiftX, k.ph} : plat::Rect{k.pw + shiftX, 0, k.pw, k.ph};
      const plat::Rect rows =
          shiftY > 0 ? plat::Rect{0, 0, k.pw, shiftY} : plat::Rect{0, k.ph + shiftY, k.pw, k.ph};
      cached = (shiftX == 0 || paintPicture(k, k.texture.get(), &columns, whole)) &&
               (shiftY == 0 || paintPicture(k, k.texture.get(), &rows, whole));
      shiftX = pictureShift(k.s, k.anchorX, fx);
      shiftY = pictureShift(k.s, k.anchorY, fy);
      cached = cached && std::abs(shiftX) <= k.margin && std::abs(shiftY) <= k.margin;
    }
  }
  k.drawn = cached && whole;
  if (cached) k.hexesKey = wholePictureKey(k, k.anchorX, k.anchorY);
  return cached;
}

// Draws the whole picture anew around the view.
bool redrawPicture(const sKeptPicture& k, float fx, float fy, int& shiftX, int& shiftY) {
  k.anchorX = fx;
  k.anchorY = fy;
  k.settingsKey = k.frameSettingsKey;
  shiftX = shiftY = 0;
  bool whole = true;
  const bool cached = paintPicture(k, k.texture.get(), nullptr, whole);
  k.drawn = cached && whole;
  k.hexesKey = wholePictureKey(k, fx, fy);
  return cached;
}

// Brings the picture up to date for the view at the map offsets (fx, fy): kept as it is, moved,
// or drawn anew. The shift is the view's offset from the picture's anchor in screen pixels (the
// screen's top left corner is the picture's pixel (margin - shiftX, margin - shiftY)).
bool updatePicture(const sKeptPicture& k, float fx, float fy, int& shiftX, int& shiftY) {
  shiftX = pictureShift(k.s, k.anchorX, fx);
  shiftY = pictureShift(k.s, k.anchorY, fy);
  const bool same = k.drawn && k.settingsKey == k.frameSettingsKey &&
                    k.hexesKey == wholePictureKey(k, k.anchorX, k.anchorY);
  bool cached = false;
  if (same && std::abs(shiftX) <= k.margin && std::abs(shiftY) <= k.margin)
    cached = true;
  else if (same && std::abs(shiftX) < k.pw && std::abs(shiftY) < k.ph)
    cached = movePicture(k, fx, fy, shiftX, shiftY);
  if (!cached) cached = redrawPicture(k, fx, fy, shiftX, shiftY);
  return cached;
}

// The unit being moved, drawn where it is now.
void drawMovingUnit(const sHexDrawContext& ctx, const cMap& map, int offX, int offY) {
  if (const cUnit* u = mapOverlays().movingUnit(); u && unitIsOnMap(u)) {
    const int uc = u->col, ur = u->row;
    if (map.isInside(uc, ur))
      drawUnitOnMap(*u, ctx.sprite, static_cast<float>(uc * kColumnPixels + offX),
                    static_cast<float>(cMap::pixelY(uc, ur) + offY));
  }
}

// The marker of the hovered hex goes over everything drawn so far.
void drawHoveredMarker(plat::Sprite& sprite, const sHexDrawContext& ctx, const cMap& map, int offX,
                       int offY) {
  if (const sHex* hov = mapOverlays().hoveredHex(); hov && map.ownsHex(hov)) {
    sprite.end();
    sprite.begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
    sprite.setTransform(map.viewTransform);
    hov->drawSeaNodeMarker(ctx, static_cast<float>(hov->column * kColumnPixels + offX),
                           static_cast<float>(cMap::pixelY(hov->column, hov->row) + offY));
  }
}
}  // namespace

// The hexes in view: the far layers from the picture kept between frames (drawn anew when
// something it shows changed), then the near layers, then what goes over the hexes.
void cMap::render(plat::Sprite& sprite) {
  if (hexes_.empty()) return;
  const plat::Matrix2D saved = sprite.transform();
  sprite.setTransform(viewTransform);
  const float s = currentViewScale();
  const float sw = static_cast<float>(screenWidth()), sh = static_cast<float>(screenHeight());
  const int offX = static_cast<int>(sw / (2 * s) - camera.x);
  const int offY = static_cast<int>(sh / (2 * s) - camera.y);
  const int frame = static_cast<int>((plat::tickCount() / 100) % 6);
  sHexDrawContext ctx = frameContext(sprite, frame);
  const int mode = std::clamp(static_cast<int>(settings().mapMode), 0, 2);
  if (!ctx.terrain || !ctx.others) {
    sprite.setTransform(saved);
    return;
  }
  // Only the hexes whose sprite cell reaches into the screen.
  const sHexSpan onScreen =
      hexesIn(width, height, static_cast<float>(-offX), sw / s - static_cast<float>(offX),
              static_cast<float>(-offY), sh / s - static_cast<float>(offY));
  const tLayerDepths& depths = layerDepths();
  const float split = nearLayersSplit(depths);
  const sHexPass pass{*this,
                      hexes_,
                      width,
                      height,
                      mode,
                      frame,
                      split,
                      steadyLayersBeyond(depths, split),
                      ctx.perHexOverlays};
  const int iw = static_cast<int>(sw), ih = static_cast<int>(sh);
  const int pw = iw + 2 * kPictureMargin, ph = ih + 2 * kPictureMargin;
  if (viewCache_ && (!plat::textureValid(viewCache_.get()) || plat::textureWidth(viewCache_.get()) != pw ||
                     plat::textureHeight(viewCache_.get()) != ph))
    releaseViewCache();
  if (!viewCache_) {
    viewCache_ = plat::createTargetTexture(pw, ph);
    picture_ = {};
  }
  const bool hadScissor = plat::scissorEnabled();
  const plat::Rect scissor = plat::scissorRect();
  const sKeptPicture kept{viewCache_,
                          viewCacheSpare_,
                          cacheSprite_,
                          picture_.drawn,
                          picture_.anchorX,
                          picture_.anchorY,
                          picture_.settingsKey,
                          picture_.hexesKey,
                          pass,
                          ctx,
                          viewTransform,
                          kPictureMargin,
                          pw,
                          ph,
                          s,
                          pictureSettingsKey(ctx, mode, sw, sh, s, depths)};
  bool cached = false;
  int shiftX = 0, shiftY = 0;
  if (viewCache_) {
    cached = updatePicture(kept, static_cast<float>(offX), static_cast<float>(offY), shiftX, shiftY);
    plat::setScissor(hadScissor ? &scissor : nullptr);
  }
  if (cached) {
    sprite.setTransform(plat::Matrix2D::identity());
    const plat::Rect shown{kPictureMargin - shiftX, kPictureMargin - shiftY, kPictureMargin - shiftX + iw,
                           kPictureMargin - shiftY + ih};
    sprite.draw(viewCache_.get(), &shown, 0, 0, 1.0f, 0xFFFFFFFFu);
    sprite.setTransform(viewTransform);
    ctx.pass = sHexDrawContext::PASS_NEAR;
    ctx.splitDepth = split;
  }
  drawHexes(pass, ctx, onScreen, static_cast<float>(offX), static_cast<float>(offY));
  if (mode == 0) drawAirSuperiority(ctx, onScreen.c0, onScreen.c1, onScreen.r0, onScreen.r1, offX, offY);
  if (mode == 0) drawAssaultArrows(ctx, offX, offY);
  if (mode == 0 && ctx.showUnits) drawMovingUnit(ctx, *this, offX, offY);
  if (mode <= 1) drawHoveredMarker(sprite, ctx, *this, offX, offY);
  sprite.setTransform(saved);
}

// ---- Minimap ----

bool cMap::loadMinimap(std::wstring_view path, const plat::Rect& panel) {
  if (width <= 0 || height <= 0) return false;
  cTextureSlot& pic = globalTextureSlot(kSlotMinimap);
  cTextureSlot& overlay = globalTextureSlot(kSlotMinimapOverlay);
  const std::wstring p(path);
  if (FAILED(pic.load(p.c_str(), cTextureSlot::KIND_FILE, 1)) || !pic.texture.get()) {
    logLine(L"Loading minimap %s FAILED", p);
    return false;
  }
  ownsMinimap = true;
  const int pw = plat::textureWidth(pic.texture.get()), ph = plat::textureHeight(pic.texture.get());
  if (width > height) {
    minimapOverlaySize[0] = pw;
    minimapOverlaySize[1] = std::max(1, pw * height / width);
  } else {
    minimapOverlaySize[0] = std::max(1, ph * width / height);
    minimapOverlaySize[1] = ph;
  }
  overlay.createBlank(minimapOverlaySize[0], minimapOverlaySize[1]);
  layoutMinimap(panel);
  paintMinimap();
  return true;
}

void cMap::layoutMinimap(const plat::Rect& panel) {
  if (width <= 0 || height <= 0) return;
  minimapPanel = panel;
  const float ow = static_cast<float>(minimapOverlaySize[0]), oh = static_cast<float>(minimapOverlaySize[1]);
  const float mapAspect = static_cast<float>(width) / height;
  const float panelAspect = static_cast<float>(panel.width()) / std::max(1, panel.height());
  int x = panel.left, y = panel.top, w, h;
  if (mapAspect > panelAspect) {
    minimapScale = panel.width() / ow;
    w = panel.width();
    h = static_cast<int>(oh * minimapScale);
    y += (panel.height() - h) / 2;
  } else {
    minimapScale = panel.height() / oh;
    h = panel.height();
    w = static_cast<int>(ow * minimapScale);
    x += (panel.width() - w) / 2;
  }
  minimapRect = {x, y, x + w, y + h};
  minimapTransform = plat::Matrix2D::scaling(minimapScale, minimapScale);
  minimapOrigin[0] = static_cast<int>(x / minimapScale);
  minimapOrigin[1] = static_cast<int>(y / minimapScale);
  updateMinimapFrame();
}

void cMap::releaseMinimap() {
  if (!ownsMinimap) return;
  globalTextureSlot(kSlotMinimap).release();
  globalTextureSlot(kSlotMinimapOverlay).release();
  ownsMinimap = false;
}

void cMap::paintMinimap() {
  if (!ownsMinimap) return;
  cTextureSlot& overlay = globalTextureSlot(kSlotMinimapOverlay);
  int pitch = 0;
  uint32_t* px = overlay.texture.get() ? plat::lockTexture(overlay.texture.get(), &pitch) : nullptr;
  if (!px) return;
  const int mode = settings().minimapOwnershipMode;
  const int ow = minimapOverlaySize[0], oh = minimapOverlaySize[1];
  // Repainted on the playing thread at every human end of turn, hundreds of thousands of pixels
  // for a large map: each column is mapped to its hex once, a hex's colour is asked once for the
  // run of pixels it covers in a row, and the texture, which holds what was uploaded last, is
  // uploaded again only when a pixel changed (the upload is most of the cost).
  std::vector<int> columnOf(static_cast<size_t>(ow));
  for (int x = 0; x < ow; ++x) columnOf[static_cast<size_t>(x)] = x * width / ow;
  const std::vector<uint32_t> clear(static_cast<size_t>(ow), 0u);
  const size_t lineBytes = clear.size() * sizeof(uint32_t);
  bool changed = false;
  for (int y = 0; y < oh; ++y) {
    uint32_t* line = px + static_cast<size_t>(y) * pitch;
    if (mode == 0) {
      if (std::memcmp(line, clear.data(), lineBytes) != 0) {
        std::memcpy(line, clear.data(), lineBytes);
        changed = true;
      }
      continue;
    }
    const sHex* row = &hexes_[static_cast<size_t>(y * height / oh) * width];
    int lastColumn = -1;
    uint32_t c = 0;
    for (int x = 0; x < ow; ++x) {
      const int column = columnOf[static_cast<size_t>(x)];
      if (column != lastColumn) {
        lastColumn = column;
        const sHex& h = row[column];
        const int id = !h.isLand() ? 0 : mode == 1 ? h.controllerId : h.ownerId;
        c = id ? (countryUnitColor(id, 0) & 0xFFFFFFu) | 0x80000000u : 0u;
      }
      if (line[x] != c) {
        line[x] = c;
        changed = true;
      }
    }
  }
  if (changed) plat::unlockTexture(overlay.texture.get());
}

void cMap::updateMinimapFrame() {
  if (minimapRect.width() <= 0 || width <= 0 || height <= 0) return;
  const float s = currentViewScale();
  const float mw = static_cast<float>(minimapRect.width()), mh = static_cast<float>(minimapRect.height());
  const float hw = mw * screenWidth() / s / (width * kColumnPixels) / 2;
  const float hh = mh * screenHeight() / s / (height * kRowPixels) / 2;
  const float l0 = static_cast<float>(minimapRect.left), t0 = static_cast<float>(minimapRect.top);
  const float l1 = static_cast<float>(minimapRect.right), t1 = static_cast<float>(minimapRect.bottom);
  const float left = (firstColumn + 1.0f) / width * mw + l0 - hw;
  const float top = (firstRow + 1.0f) / height * mh + t0 - hh;
  const float cl = std::clamp(left, l0, l1), cr = std::clamp(left + 2 * hw, l0, l1);
  const float ct = std::clamp(top, t0, t1), cb = std::clamp(top + 2 * hh, t0, t1);
  minimapFrame[0] = {cl, ct};
  minimapFrame[1] = {cr, ct};
  minimapFrame[2] = {cr, cb};
  minimapFrame[3] = {cl, cb};
  minimapFrame[4] = {cl, ct};
}

void cMap::drawMinimap(plat::Sprite& sprite) const {
  if (!ownsMinimap || minimapRect.width() <= 0) return;
  plat::Texture* pic = globalTextureSlot(kSlotMinimap).texture.get();
  plat::Texture* overlay = globalTextureSlot(kSlotMinimapOverlay).texture.get();
  const plat::Matrix2D saved = sprite.transform();
  if (pic) {
    const float sx = static_cast<float>(minimapRect.width()) / plat::textureWidth(pic);
    const float sy = static_cast<float>(minimapRect.height()) / plat::textureHeight(pic);
    sprite.setTransform(plat::Matrix2D::scaling(sx, sy));
    sprite.draw(pic, nullptr, minimapRect.left / sx, minimapRect.top / sy, 0.5f, 0xFFFFFFFFu);
  }
  if (overlay) {
    sprite.setTransform(minimapTransform);
    const plat::Rect src{0, 0, minimapOverlaySize[0], minimapOverlaySize[1]};
    sprite.draw(overlay, &src, static_cast<float>(minimapOrigin[0]), static_cast<float>(minimapOrigin[1]),
                0.4f, 0xFFFFFFFFu);
  }
  sprite.setTransform(saved);
}

void cMap::drawMinimapViewFrame(plat::Line& line) const {
  if (minimapRect.width() <= 0) return;
  line.setWidth(1);
  line.draw(minimapFrame, 5, plat::argb(255, 255, 0, 0));
}

}  // namespace vh
