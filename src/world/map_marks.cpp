// The marks the map draws over a hex for the things on it: a city's flag, points and name, and
// a sea node's marker with its shown ships, port size and sea-zone name.
#include <algorithm>
#include <cmath>
#include <string>

#include "base/format.h"
#include "base/settings.h"
#include "countries/country.h"
#include "platform/font.h"
#include "platform/graphics.h"
#include "units/unit.h"
#include "units/unit_draw.h"
#include "world/city.h"
#include "world/hex.h"
#include "world/map.h"
#include "world/map_render.h"
#include "world/model.h"
#include "world/port_badge.h"
#include "world/sea_graph.h"
#include "world/skin.h"
#include "world/world_links.h"

namespace vh {

namespace {
constexpr int kCell = 167;
// The sea markers' row of the overlay sheet: cell 0 a sea zone, cell n a port of size n.
constexpr int kSeaMarkerRow = 11;
constexpr int kMaxPortCell = 9;

// A label of the skin in a box relative to the hex's top left: the shadow one pixel right and
// down, then the text. Texts are drawn at screen size whatever the zoom.
void drawLabel(const sHexDrawContext& ctx, const sLabelStyle& style, const plat::Rect& box, float x, float y,
               const std::wstring& text) {
  if (text.empty() || box.empty()) return;
  plat::Font* font = labelFont(style);
  if (!font || !ctx.sprite) return;
  const plat::Matrix2D saved = ctx.sprite->transform();
  const plat::Vec2 p = saved.apply(x + box.left, y + box.top);
  const plat::Vec2 q = saved.apply(x + box.right, y + box.bottom);
  ctx.sprite->setTransform(plat::Matrix2D::identity());
  const unsigned format = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP;
  plat::Rect r{static_cast<int>(p.x) + 1, static_cast<int>(p.y) + 1, static_cast<int>(q.x) + 1,
               static_cast<int>(q.y) + 1};
  font->drawText(ctx.sprite, text, &r, format, style.shadow);
  r = {static_cast<int>(p.x), static_cast<int>(p.y), static_cast<int>(q.x), static_cast<int>(q.y)};
  font->drawText(ctx.sprite, text, &r, format, style.color);
  ctx.sprite->setTransform(saved);
}

const sCityAppearance& currentAppearance() {
  const sMapSkin& skin = mapSkin();
  return skin.levels[std::clamp(skin.currentLevel, 0, kMaxCityLevels - 1)];
}

// A part of the city appearance: its placement (relative to the hex) from its source rectangle
// of a sheet, at the city layer's depth.
void drawPart(const sHexDrawContext& ctx, plat::Texture* sheet, const plat::Rect& place,
              const plat::Rect& source, float x, float y, float dz = 0) {
  if (!sheet || place.empty() || source.empty()) return;
  const float depth = layerDepths()[LAYER_CITY].depth - dz;
  if (!ctx.wants(depth)) return;
  const plat::Matrix2D saved = ctx.sprite->transform();
  const float sx = static_cast<float>(place.width()) / static_cast<float>(source.width());
  const float sy = static_cast<float>(place.height()) / static_cast<float>(source.height());
  ctx.sprite->setTransform(plat::Matrix2D::scaling(sx, sy)
                               .then(plat::Matrix2D::translation(x + static_cast<float>(place.left),
                                                                 y + static_cast<float>(place.top)))
                               .then(saved));
  ctx.sprite->draw(sheet, &source, 0, 0, depth, 0xFFFFFFFFu);
  ctx.sprite->setTransform(saved);
}

// A port cell's badge within the cell: the anchor disc round (40, 126) and the size pips to its
// right, five to a row.
plat::Rect portBadgeInCell(int size) {
  const int pips = std::clamp(size, 1, 5);
  return plat::Rect{22, 108, 70 + 9 * (pips - 1), 144};
}

plat::Rect seaMarkerCell(int n) {
  return plat::Rect{n * kCell + 1, kSeaMarkerRow * kCell + 1, n * kCell + kCell,
                    kSeaMarkerRow * kCell + kCell};
}
}  // namespace

void cCity::draw(const sHex& hex, const sHexDrawContext& ctx, float x, float y) const {
  const cCountry* owner = countryById(hex.ownerId);
  plat::Texture* flag = owner ? owner->getFlagTexture() : nullptr;
  const sCityAppearance& look = currentAppearance();
  // The city sprite itself is the hex drawing's (the overlay sheet's city cells); the skin's
  // appearance adds the marks.
  auto part = [&](eCityPart p, plat::Texture* sheet, plat::Rect source, float dz) {
    if (look.present[p]) drawPart(ctx, sheet, look.rects[2 * p], source, x, y, dz);
  };
  part(CITY_BASE_A, ctx.others, look.rects[2 * CITY_BASE_A + 1], 0.0001f);
  part(CITY_BASE_B, ctx.others, look.rects[2 * CITY_BASE_B + 1], 0.0001f);
  if (type == CT_SUPPLY_PORT || type == CT_PORT)
    part(CITY_PORT, ctx.others, look.rects[2 * CITY_PORT + 1], 0.0002f);
  if (type == CT_SUPPLY || type == CT_SUPPLY_PORT)
    part(CITY_SUPPLY, ctx.others, look.rects[2 * CITY_SUPPLY + 1], 0.0002f);
  part(CITY_FLAG, flag, plat::Rect{0, 0, 128, 85}, 0.0003f);
  if (victoryPoints > 0)
    drawLabel(ctx, look.labels[0], look.labels[0].rect, x, y, wformat(L"%i", victoryPoints));
  if (productionPoints > 0)
    drawLabel(ctx, look.labels[1], look.labels[1].rect, x, y, wformat(L"%.0f", productionPoints));
  if (settings().showCityNames)
    drawLabel(ctx, look.labels[2], look.labels[2].rect, x, y, wformat(L"%s", name));
}

void sWezelGrafuMorz::drawMarker(const sHexDrawContext& ctx, float x, float y, int col, int row,
                                 bool hideMarks, bool skip) const {
  if (skip || !ctx.sprite) return;
  const float depth = layerDepths()[LAYER_CITY].depth;
  auto cell = [&](int n) {
    if (!ctx.others || !ctx.wants(depth)) return;
    const plat::Rect src = seaMarkerCell(n);
    ctx.sprite->draw(ctx.others, &src, x, y, depth, 0xFFFFFFFFu);
  };
  const bool showUnits = settings().showUnits;
  if (col == ownUnitColumn && row == ownUnitRow) {
    if (shownOwnShip && showUnits) drawUnitOnMap(*shownOwnShip, ctx.sprite, x, y);
    if (kind == SNK_PORT && !hideMarks) cell(std::clamp(sizeCurrent, 1, kMaxPortCell));
  }
  if (col == enemyUnitColumn && row == enemyUnitRow && shownEnemyShip && showUnits)
    drawUnitOnMap(*shownEnemyShip, ctx.sprite, x, y);
  if (kind == SNK_SEA_ZONE && col == mainColumn && row == mainRow && !hideMarks) {
    cell(0);
    const sCityAppearance& look = currentAppearance();
    if (settings().showSeaZoneNames && !look.labels[2].rect.empty())
      drawLabel(ctx, look.labels[2], plat::Rect{-20, 112, 186, 132}, x, y, wformat(L"%s", name));
  }
}

void drawSeaNodeMarkerAt(const sHex& hex, const sHexDrawContext& ctx, float x, float y) {
  const cModel* model = gModel();
  if (!model || hex.seaNodeMarker == 0) return;
  if (const sWezelGrafuMorz* node = model->seaGraph.getNode(hex.seaNodeMarker))
    node->drawMarker(ctx, x, y, hex.column, hex.row, false, false);
}

sHex* portBadgeHexAtScreen(cMap& map, int x, int y) {
  const cModel* model = gModel();
  if (!model) return nullptr;
  // The screen point in the frame the hex cells are drawn in (a cell starts at pixelX, pixelY).
  plat::Vec2 at;
  if (!map.mapPixelAtScreen(x, y, &at)) return nullptr;
  const int px = static_cast<int>(std::floor(at.x)), py = static_cast<int>(std::floor(at.y));
  sHex* found = nullptr;
  // The hexes whose cells can hold the point, in drawing order: the last drawn badge is on top.
  const int firstColumn = (px - kCell) / kColumnPixels - 1, lastColumn = px / kColumnPixels + 1;
  const int firstRow = (py - kCell) / kRowPixels - 1, lastRow = py / kRowPixels + 1;
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = firstColumn; col <= lastColumn; ++col) {
      if (!map.isInside(col, row)) continue;
      sHex* hex = map.getHex(col, row);
      const sWezelGrafuMorz* node =
          hex->seaNodeMarker ? model->seaGraph.getNode(hex->seaNodeMarker) : nullptr;
      if (!node || node->kind != SNK_PORT || col != node->ownUnitColumn || row != node->ownUnitRow) continue;
      const plat::Rect badge = portBadgeInCell(std::clamp(node->sizeCurrent, 1, kMaxPortCell));
      const int cx = px - cMap::pixelX(col), cy = py - cMap::pixelY(col, row);
      if (cx >= badge.left && cx < badge.right && cy >= badge.top && cy < badge.bottom) found = hex;
    }
  return found;
}

}  // namespace vh
