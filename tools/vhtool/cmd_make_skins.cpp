// vhtool make-skins GFXDIR: draws the sample map skin "Normal" and units skin "Counters" with
// their tables: terrain in every weather and variant, overlays, rivers, railways, borders,
// fog, marks, fortifications, cities, decorations, unit counters and information icons.
// vhtool make-minimap MAP.wim OUT.png: the scenario's minimap picture from its map.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/paths.h"
#include "canvas.h"
#include "vhtool.h"
#include "world/map.h"

namespace {

using vhtool::Canvas;
using vhtool::mix;
using vhtool::Rgba;
using vhtool::rgba;

// Paints sprite sheets and writes the tables that go with them, and turns a map into a small
// picture; both jobs are command handlers registered at the bottom. Map sheets are grids of
// 167-pixel cells, and a CellPen shifts a cell's own coordinates onto the sheet, so their painters
// work around one shared hex centred at 83;83. The unit and information sheets use fixed pixel
// places, and the unit tables repeat the information sheet's places as numbers, so a marker that
// moves needs its table entry moved too. Scatter comes from a fixed hash, so repeated runs place
// shapes alike. Later paint covers earlier paint, which makes call order matter.
constexpr int kCell = 167;
constexpr double kHalfH = 49.0;   // half a hex's height
// The middle of the 166 pixels a CellPen fills, so a hex sits symmetrically in its cell, from
// 27.667 to 138.333 across and 34 to 132 down.
constexpr double kCentre = 83.0;  // hex centre inside a cell

// ---- noise ----
double hash2(int x, int y, int seed) {
  // Unsigned arithmetic lets these products wrap without undefined behaviour, and the casts give
  // negative lattice coordinates a defined value as well.
  uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
               static_cast<uint32_t>(seed) * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // The low 24 bits over 2^24 give a value from 0 up to, but not including, 1. Callers scale it on
  // that basis: 45 + hash2(...) * 76 stays below 121.
  return ((h ^ (h >> 16)) & 0xFFFFFF) / double(0x1000000);
}
// Blends the hashes of the four lattice points around x;y, first along x, then along y. Using
// floor instead of truncation keeps the pattern continuous below zero: x = -0.5 gives ix = -1 and
// fx = 0.5.
double valueNoise(double x, double y, int seed) {
  int ix = int(std::floor(x)), iy = int(std::floor(y));
  double fx = x - ix, fy = y - iy;
  // This curve keeps 0 and 1 in place but is flat at both, so no creases show along the lattice
  // lines; 0.25 becomes 0.15625.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  double a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed), c = hash2(ix, iy + 1, seed),
         d = hash2(ix + 1, iy + 1, seed);
  return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}
// Sums coarse, middle and fine noise. The weights add up to 1, so the result stays between 0 and
// 1, and callers subtract 0.5 when they need a signed value. The layers use seed to seed + 2, so a
// second independent pattern has to start at seed + 3 or later.
double fbm(double x, double y, int seed) {
  return 0.55 * valueNoise(x / 18, y / 18, seed) + 0.3 * valueNoise(x / 7, y / 7, seed + 1) +
         0.15 * valueNoise(x / 3, y / 3, seed + 2);
}

// Signed distance (pixels) from a flat-topped hex of the given scale around the cell centre.
double hexDistance(double lx, double ly, double scale = 1.0) {
  // The hex is symmetric about both axes, so folding the point into one quadrant leaves a single
  // flat side and a single slanted side to test.
  const double x = std::fabs(lx - kCentre), y = std::fabs(ly - kCentre);
  // Takes the larger of the distances to the flat and slanted sides: negative inside, 0 on the
  // edge, -48.18 at the centre. 0.8708;0.4917 is the slanted side's unit normal, and the corner at
  // 55.333;0 gives 55.333 * 0.8708 - 48.18, about 0. Outside, near a corner, the value is smaller
  // than the true distance.
  return std::max(y - kHalfH * scale, x * 0.8708 + y * 0.4917 - 48.18 * scale);
}
// Hex corners: V0..V5, V k being where side k starts (side 0 north, clockwise).
struct P {
  double x, y;
};
// The double modulo brings k into 0 to 5 even when it is negative or past the end, so callers can
// pass k + 1 or d + 2 freely: corner(7) is corner(1), corner(-1) is corner(5). As y grows
// downward, V0 and V1 are the top corners.
P corner(int k) {
  static const P v[6] = {{-27.667, -49}, {27.667, -49}, {55.333, 0},
                         {27.667, 49},   {-27.667, 49}, {-55.333, 0}};
  return {kCentre + v[((k % 6) + 6) % 6].x, kCentre + v[((k % 6) + 6) % 6].y};
}
// Averages the two corners of side d; sideMid(0) is 83;34, which is 49 pixels above the centre.
P sideMid(int d) {
  P a = corner(d), b = corner(d + 1);
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// A cell of a sheet as a drawing area in cell coordinates.
struct CellPen {
  // Held by reference, so the canvas must outlive the pen. Code that draws through c directly has
  // to add ox and oy itself.
  Canvas& c;
  int ox, oy;
  // Cells start one pixel in, which leaves a one-pixel gap between the 166-pixel drawing areas:
  // column 1 begins at x 168. A yBase of 0 or more replaces the row and is used exactly as given,
  // without that extra pixel, so such callers include it themselves where they want it.
  CellPen(Canvas& canvas, int col, int row, int yBase = -1)
      : c(canvas), ox(col * kCell + 1), oy(yBase >= 0 ? yBase : row * kCell + 1) {}
  // Fills the pixels of the cell where coverage(x, y) > 0 with colour(x, y).
  template <class Cov, class Col>
  void fill(Cov coverage, Col colour) {
    // Both callbacks get the pixel's centre in cell coordinates, hence the added 0.5. The colour
    // is worked out only where coverage is positive, which skips the noise for pixels outside the
    // shape.
    for (int y = 0; y < 166; ++y)
      for (int x = 0; x < 166; ++x) {
        double cv = coverage(x + 0.5, y + 0.5);
        if (cv > 0) c.blend(ox + x, oy + y, colour(x + 0.5, y + 0.5), cv);
      }
  }
  // soft is the width in pixels of the fade across the edge and must not be 0. With 1.0 the colour
  // is full half a pixel inside the edge and gone half a pixel outside.
  void hexFill(double scale, Rgba col, double soft = 1.0) {
    fill([&](double x, double y) { return std::clamp(0.5 - hexDistance(x, y, scale) / soft, 0.0, 1.0); },
         [&](double, double) { return col; });
  }
  void line(P a, P b, double t, Rgba col) { c.line(ox + a.x, oy + a.y, ox + b.x, oy + b.y, t, col); }
  void disc(double x, double y, double r, Rgba col) { c.disc(ox + x, oy + y, r, col); }
  // The points are taken by value because they are shifted to sheet coordinates in place; the
  // caller's list, such as the star reused for its inner copy, stays in cell coordinates.
  void poly(std::vector<std::pair<double, double>> pts, Rgba col) {
    for (auto& p : pts) p.first += ox, p.second += oy;
    c.polygon(pts, col);
  }
};

// Weather 1 is snow and pulls the colour strongly toward near-white, 2 is mud and pulls it toward
// brown, and other values leave it unchanged.
Rgba weatherTint(Rgba good, int weather) {
  if (weather == 1) return mix(good, rgba(238, 242, 248), 0.8);
  if (weather == 2) return mix(good, rgba(122, 96, 62), 0.55);
  return good;
}

// ---- terrain sheet ----
void terrainBase(Canvas& cv, int t, int variant, int weather) {
  // Each type takes six variant columns and three weather rows, with types 4 to 7 in the right
  // half: t = 7, variant 2, weather 1 lands in column 8, row 10. Types 2, 3, 5 and 6 are not drawn
  // here; the overlay painters put their pictures in exactly those slots.
  const int col = (t / 4) * 6 + variant, row = (t % 4) * 3 + weather;
  CellPen pen(cv, col, row);
  // The seed leaves out the weather, so the grain of a variant stays the same in its three weather
  // rows and only the tint differs.
  const int seed = t * 97 + variant * 13 + 5;
  Rgba base;
  switch (t) {
    case 0:
      base = rgba(44, 92, 150);
      break;
    case 4:
      base = rgba(104, 126, 80);
      break;
    case 7:
      base = rgba(224, 198, 134);
      break;
    default:
      base = rgba(150, 182, 96);
      break;
  }
  // Water ignores the weather, so its three rows come out alike; runMakeSkins then draws river
  // mouths over the second and third.
  const Rgba b = t == 0 ? base : weatherTint(base, weather);
  // Subtracting 1.0 grows the hex by a pixel: coverage is full up to 0.5 outside the edge and ends
  // at 1.5, so neighbouring hexes overlap slightly instead of leaving a seam.
  pen.fill(
      [&](double x, double y) { return std::clamp(0.5 - (hexDistance(x, y) - 1.0), 0.0, 1.0); },
      [&](double x, double y) {
        // n lies between -0.5 and 0.5; its sign picks lightening or darkening and its size the
        // strength, at most 0.14 on land and 0.11 on water.
        const double n = fbm(x + variant * 40, y + variant * 17, seed) - 0.5;
        Rgba c = mix(b, n > 0 ? rgba(255, 255, 255) : rgba(0, 0, 0), std::fabs(n) * (t == 0 ? 0.22 : 0.28));
        if (t == 7) {  // dune ripples
          // Slanted sine bands give the ripples and the noise term bends them. seed + 3 avoids the
          // three seeds that the grain above already uses.
          const double r = std::sin((x + y * 0.6 + variant * 9) / 6.0 + fbm(x, y, seed + 3) * 6);
          if (r > 0.75) c = mix(c, rgba(190, 156, 96), 0.35);
        }
        if (t == 0) {
          // The product passes 0.95 only where both sines are near a peak of the same sign, which
          // leaves small scattered glints instead of whole bands.
          const double w = std::sin((x * 0.9 + y * 0.25 + variant * 13) / 5.0) * std::sin(y / 3.1 + variant);
          if (w > 0.95) c = mix(c, rgba(120, 164, 210), 0.25);
        }
        return c;
      });
  if (t == 4) {  // swamp: pools and reeds
    for (int i = 0; i < 7; ++i) {
      const double x = 45 + hash2(i, variant, 11) * 76, y = 50 + hash2(i, variant, 12) * 66;
      // Pools nearer than 14 pixels to the edge are dropped, so one that reaches 10 pixels
      // sideways stays inside the hex. The number of pools therefore varies by variant and can be
      // below seven.
      if (hexDistance(x, y) > -14) continue;
      const Rgba pool = weather == 1   ? rgba(200, 220, 235)
                        : weather == 2 ? rgba(92, 86, 56)
                                       : rgba(64, 104, 116);
      // paintShape hands the lambdas sheet coordinates, so they take off the cell's origin and the
      // pool's centre before the ellipse test. The box of 25 by 15 leaves a margin around the 20
      // by 10 pool.
      pen.c.paintShape(
          int(pen.ox + x - 12), int(pen.oy + y - 7), 25, 15,
          [&](double px, double py) {
            const double dx = (px - pen.ox - x) / 10, dy = (py - pen.oy - y) / 5;
            return dx * dx + dy * dy <= 1;
          },
          [&](double, double) { return pool; });
      for (int k = -1; k <= 1; ++k)
        pen.line({x + k * 4 + 9, y - 2}, {x + k * 5 + 10, y - 11}, 1.3,
                 weather == 1 ? rgba(150, 160, 140) : rgba(54, 74, 36));
    }
  }
}

void forestOverlay(Canvas& cv, int variant, int weather) {
  // 1003 is 6 * 167 + 1, the start of row 6. With columns 0 to 5 and one row per weather, this
  // fills the slot that terrainBase's layout gives type 2.
  CellPen pen(cv, variant, 0, weather * kCell + 1003);
  const Rgba crown = weather == 2 ? rgba(64, 84, 40) : rgba(36, 94, 44);
  for (int i = 0; i < 14; ++i) {
    const double x = 40 + hash2(i, variant, 21) * 86, y = 44 + hash2(i, variant, 22) * 74;
    // Crowns have a radius of 8 to 12, so this limit keeps them within about a pixel of the hex
    // edge.
    if (hexDistance(x, y) > -11) continue;
    const double r = 8 + hash2(i, variant, 23) * 4;
    // Shadow, crown and highlight must follow in this order, each covering part of the one before.
    // Trees drawn later also cover earlier neighbours, which makes the wood look dense.
    pen.disc(x + 2, y + 3, r, rgba(0, 0, 0, 60));
    pen.disc(x, y, r, crown);
    pen.disc(x - r * 0.3, y - r * 0.3, r * 0.55,
             weather == 1 ? rgba(244, 248, 252) : mix(crown, rgba(140, 190, 90), 0.35));
  }
}

void roughOverlay(Canvas& cv, int variant, int weather) {
  // 1504 is 9 * 167 + 1, so rocks fill rows 9 to 11 of columns 0 to 5, the slot of type 3.
  CellPen pen(cv, variant, 0, weather * kCell + 1504);
  for (int i = 0; i < 10; ++i) {
    const double x = 42 + hash2(i, variant, 31) * 82, y = 46 + hash2(i, variant, 32) * 72;
    if (hexDistance(x, y) > -10) continue;
    const double s = 5 + hash2(i, variant, 33) * 5;
    const Rgba rock = weather == 2 ? rgba(104, 90, 70) : rgba(128, 118, 104);
    pen.poly(
        {{x - s, y + s * 0.6}, {x - s * 0.4, y - s * 0.7}, {x + s * 0.5, y - s * 0.8}, {x + s, y + s * 0.6}},
        rock);
    // A lighter facet on the upper part of the rock just drawn; in snow it turns nearly white,
    // while the rock's body keeps its normal grey.
    pen.poly({{x - s * 0.4, y - s * 0.7}, {x + s * 0.5, y - s * 0.8}, {x + s * 0.2, y}},
             weather == 1 ? rgba(246, 248, 252) : rgba(170, 160, 146));
  }
  // Small bushes between the rocks. They use seeds of their own, 34 and 35, so that they do not
  // land on the rocks' positions.
  for (int i = 0; i < 12; ++i) {
    const double x = 40 + hash2(i, variant, 34) * 86, y = 44 + hash2(i, variant, 35) * 78;
    if (hexDistance(x, y) < -6) pen.disc(x, y, 2.2, rgba(84, 104, 52));
  }
}

void hillOverlay(Canvas& cv, int variant, int weather) {
  // 502 is 3 * 167 + 1 and the columns start at 6, which is the slot of type 5.
  CellPen pen(cv, 6 + variant, 0, weather * kCell + 502);
  const Rgba body = weather == 1   ? rgba(226, 230, 236)
                    : weather == 2 ? rgba(132, 108, 70)
                                   : rgba(150, 150, 86);
  for (int i = 0; i < 3; ++i) {
    // The 26-pixel step spreads the three hills across the hex, and the odd one sits 22 pixels
    // lower. The hash only nudges each by less than 10 pixels across and 8 down.
    const double x = 55 + i * 26 + hash2(i, variant, 41) * 10,
                 y = 70 + (i % 2) * 22 + hash2(i, variant, 42) * 8;
    const double rx = 22, ry = 14;
    // The box is only ry + 4 high because just the upper half of the ellipse is painted, as the dy
    // <= 0 test below demands.
    pen.c.paintShape(
        int(pen.ox + x - rx - 2), int(pen.oy + y - ry - 2), int(2 * rx + 5), int(ry + 4),
        [&](double px, double py) {
          const double dx = (px - pen.ox - x) / rx, dy = (py - pen.oy - y) / ry;
          return dy <= 0 && dx * dx + dy * dy <= 1;
        },
        [&](double px, double) {
          return px - pen.ox < x ? mix(body, rgba(255, 255, 230), 0.2) : mix(body, rgba(0, 0, 0), 0.25);
        });
  }
}

void mountainOverlay(Canvas& cv, int variant, int weather) {
  // Columns 6 to 11 from row 6 are the slot of type 6; the forest uses the same rows in columns 0
  // to 5.
  CellPen pen(cv, 6 + variant, 0, weather * kCell + 1003);
  const Rgba lit = weather == 2 ? rgba(132, 116, 98) : rgba(150, 142, 132);
  const Rgba dark = mix(lit, rgba(0, 0, 0), 0.35);
  for (int i = 0; i < 3; ++i) {
    const double x = 58 + i * 25 + hash2(i, variant, 51) * 6, base = 104 + (i % 2) * 10;
    const double h = 40 + hash2(i, variant, 52) * 16, w = 24;
    pen.poly({{x - w, base}, {x, base - h}, {x + w, base}}, lit);
    pen.poly({{x, base - h}, {x + w, base}, {x + 4, base}}, dark);
    // cap is the share of the slope under snow, measured from the peak. On a mountain 40 high,
    // 0.32 ends the cap 12.8 pixels below the peak and 0.75 ends it 30 below. The last point of
    // the polygon drops 4 further, giving the snow line a jag.
    const double cap = weather == 1 ? 0.75 : 0.32;
    pen.poly({{x - w * cap, base - h * (1 - cap)},
              {x, base - h},
              {x + w * cap, base - h * (1 - cap)},
              {x + 2, base - h * (1 - cap) + 4}},
             rgba(246, 248, 252));
  }
}

// ---- overlay sheet ("others") ----
void riverSide(CellPen& pen, int side, bool odd) {
  const P a = corner(side), b = corner(side + 1);
  std::vector<P> pts;
  for (int i = 0; i <= 16; ++i) {
    const double u = i / 16.0;
    const double nx = -(b.y - a.y), ny = b.x - a.x, len = std::hypot(nx, ny);
    // The sin(u * pi) factor brings the wobble to zero at both ends, so a river meets the hex
    // corners exactly and joins the next piece whatever its variant. The first sine gives two
    // bends for even pieces and three for odd ones, each under 3 pixels.
    const double off = std::sin(u * M_PI * (odd ? 3 : 2)) * 3.0 * std::sin(u * M_PI);
    pts.push_back({a.x + (b.x - a.x) * u + nx / len * off, a.y + (b.y - a.y) * u + ny / len * off});
  }
  // The whole dark bank is laid before the light water. In a single loop each new dark segment
  // would cover the end of the water drawn just before it.
  for (size_t i = 1; i < pts.size(); ++i) pen.line(pts[i - 1], pts[i], 10.5, rgba(28, 64, 120));
  for (size_t i = 1; i < pts.size(); ++i) pen.line(pts[i - 1], pts[i], 7.0, rgba(70, 130, 205));
}

void railSegment(CellPen& pen, P a, P b) {
  pen.line(a, b, 5.0, rgba(40, 32, 28));
  const double dx = b.x - a.x, dy = b.y - a.y, len = std::hypot(dx, dy);
  // Aims at a tie about every 7 pixels. From the centre to the north side is 49 pixels, which
  // gives 7 ties at eighths of the way, so none falls on an end point.
  const int ties = int(len / 7);
  for (int i = 1; i <= ties; ++i) {
    const double u = i / double(ties + 1);
    const double cx = a.x + dx * u, cy = a.y + dy * u, nx = -dy / len * 5, ny = dx / len * 5;
    pen.line({cx - nx, cy - ny}, {cx + nx, cy + ny}, 2.0, rgba(40, 32, 28));
  }
  // Drawn last so that the light strip runs unbroken over the ties.
  pen.line(a, b, 1.6, rgba(210, 200, 180));
}

void drawOthers(Canvas& cv) {
  // Row 0 cols 0-5: rivers on sides 1, 2, 3 (even and odd variants).
  for (int s = 1; s <= 3; ++s)
    for (int odd = 0; odd < 2; ++odd) {
      // Sides 1 to 3 are enough, because side 4, 5 or 0 of a hex is side 1, 2 or 3 of the
      // neighbour across it. Side 2's odd variant goes to column 3.
      CellPen pen(cv, (s - 1) * 2 + odd, 0);
      riverSide(pen, s, odd);
    }
  // Highlight icons of bits 0..24, cols 6-11 from y 0. The sea battle's selected ship (17), move
  // destinations (18) and targets (19) differ from each other and from the grey carrier columns.
  const Rgba hues[25] = {
      rgba(255, 230, 60),  rgba(200, 200, 200), rgba(90, 220, 90),   rgba(240, 220, 70),  rgba(250, 150, 50),
      rgba(120, 200, 255), rgba(120, 255, 200), rgba(200, 140, 255), rgba(90, 170, 255),  rgba(255, 80, 80),
      rgba(255, 110, 40),  rgba(200, 200, 200), rgba(255, 40, 200),  rgba(255, 60, 60),   rgba(90, 160, 255),
      rgba(255, 255, 255), rgba(200, 200, 200), rgba(255, 240, 40),  rgba(90, 230, 255),  rgba(255, 60, 60),
      rgba(200, 200, 200), rgba(120, 220, 255), rgba(255, 200, 120), rgba(200, 200, 200), rgba(20, 20, 30)};
  for (int i = 0; i < 25; ++i) {
    // The row is passed as a yBase, so these cells start at multiples of 167 without the extra
    // pixel; icon 0 starts at y 0, which the pen accepts as a real base.
    CellPen pen(cv, 6 + i % 6, 0, (i / 6) * kCell);
    // Index 24 would land in column 6 at y 668, where the fog is painted further down in row 4.
    // Painting a highlight here would show through the half-transparent fog.
    if (i == 24) break;  // bit 24 shares the fog cell
    const Rgba h = hues[i];
    pen.fill(
        [&](double x, double y) {
          const double d = hexDistance(x, y, 0.97);
          // A rim 5 pixels wide is nearly solid while the inside gets only 0.28, so the terrain
          // stays readable. The 0.97 scale pulls the rim inside the hex, away from the
          // neighbour's.
          return d < 0 ? (d > -5 ? 0.95 : 0.28) : std::clamp(0.5 - d, 0.0, 1.0) * 0.95;
        },
        [&](double, double) { return h; });
  }
  // Row 1 cols 0-5: ownership cells (white, tinted by the country colour when drawn).
  for (int n = 0; n < 6; ++n) {
    CellPen pen(cv, n, 1);
    pen.fill([&](double x, double y) { return std::clamp(0.5 - (hexDistance(x, y) - 1.0), 0.0, 1.0); },
             [&](double x, double y) {
               // Diagonal bands 6 units of x + y wide. Each cell shifts them by 3 and the pattern
               // repeats after 12, so cells 4 and 5 match cells 0 and 1.
               const bool stripe = (int(x + y + n * 3) / 6) % 2 == 0;
               return stripe ? rgba(255, 255, 255, 235) : rgba(225, 225, 225, 235);
             });
  }
  // Row 2: neutral cell, controller tint, owner tint, grid.
  {
    CellPen pen(cv, 0, 2);
    pen.hexFill(1.0, rgba(170, 170, 160, 235));
  }
  {
    CellPen pen(cv, 1, 2);  // controller: a light wash of the country colour
    pen.fill([&](double x, double y) { return std::clamp(0.5 - hexDistance(x, y), 0.0, 1.0); },
             [&](double, double) { return rgba(255, 255, 255, 80); });
  }
  {
    CellPen pen(cv, 2, 2);  // owner: a thin band inside the hex edge, fading inward
    pen.fill(
        [&](double x, double y) {
          const double d = hexDistance(x, y);
          // Strength is 0.75 at the edge, 0.375 at 3.5 pixels in and 0 at 7 pixels in; nothing is
          // painted outside the hex.
          return d < 0 && d > -7 ? 0.75 * (1 + d / 7) : 0.0;
        },
        [&](double, double) { return rgba(255, 255, 255); });
  }
  {
    CellPen pen(cv, 5, 2);
    for (int k = 0; k < 6; ++k) pen.line(corner(k), corner(k + 1), 1.4, rgba(20, 30, 20, 70));
  }
  // Row 3: cities (cols 0-3) and a resources site (col 4).
  for (int v = 0; v < 4; ++v) {
    CellPen pen(cv, v, 3);
    pen.disc(kCentre, kCentre + 2, 25, rgba(0, 0, 0, 55));
    for (int i = 0; i < 9; ++i) {
      // The city number goes into the hash, so the four cities differ in layout. The tower is
      // painted after the houses and stands in front of them.
      const double x = kCentre - 20 + hash2(i, v, 61) * 40, y = kCentre - 16 + hash2(i, v, 62) * 34;
      const double w = 7 + hash2(i, v, 63) * 5, h = 6 + hash2(i, v, 64) * 6;
      pen.poly({{x - w / 2, y}, {x + w / 2, y}, {x + w / 2, y - h}, {x - w / 2, y - h}}, rgba(226, 214, 196));
      pen.poly({{x - w / 2 - 1, y - h}, {x, y - h - 5}, {x + w / 2 + 1, y - h}}, rgba(168, 56, 40));
    }
    pen.poly({{kCentre - 3, kCentre - 22},
              {kCentre + 3, kCentre - 22},
              {kCentre + 3, kCentre + 2},
              {kCentre - 3, kCentre + 2}},
             rgba(200, 190, 176));
    pen.poly({{kCentre - 4, kCentre - 22}, {kCentre, kCentre - 34}, {kCentre + 4, kCentre - 22}},
             rgba(90, 90, 100));
  }
  {
    CellPen pen(cv, 4, 3);
    pen.poly({{kCentre - 14, kCentre + 16}, {kCentre, kCentre - 24}, {kCentre + 14, kCentre + 16}},
             rgba(60, 60, 66));
    pen.poly({{kCentre - 8, kCentre + 16}, {kCentre, kCentre - 10}, {kCentre + 8, kCentre + 16}},
             rgba(230, 200, 80));
    pen.disc(kCentre + 18, kCentre + 12, 7, rgba(40, 40, 40));
  }
  // Row 4: owner/controller borders (cols 0-2), sea-zone borders (cols 3-5), fog (col 6).
  for (int k = 0; k < 3; ++k) {
    // Cells 0 to 2 hold sides 1 to 3, as with the rivers. The wide dark line goes first so that it
    // remains as an outline of about a pixel on either side of the white one.
    CellPen pen(cv, k, 4);
    pen.line(corner(k + 1), corner(k + 2), 5.2, rgba(20, 20, 20, 150));
    pen.line(corner(k + 1), corner(k + 2), 3.0, rgba(255, 255, 255));
    CellPen sea(cv, k + 3, 4);
    const P a = corner(k + 1), b = corner(k + 2);
    // Steps of two sixths leave three dashes with gaps between them: 0 to 1/6, 2/6 to 3/6 and 4/6
    // to 5/6 of the side.
    for (int i = 0; i < 6; i += 2) {
      const double u0 = i / 6.0, u1 = (i + 1) / 6.0;
      sea.line({a.x + (b.x - a.x) * u0, a.y + (b.y - a.y) * u0},
               {a.x + (b.x - a.x) * u1, a.y + (b.y - a.y) * u1}, 2.6, rgba(190, 225, 255, 200));
    }
  }
  {
    CellPen pen(cv, 6, 4);
    pen.fill([&](double x, double y) { return std::clamp(0.5 - (hexDistance(x, y) - 1.0), 0.0, 1.0); },
             [&](double x, double y) { return rgba(30, 34, 44, uint8_t(130 + fbm(x, y, 71) * 60)); });
  }
  // Row 11: sea markers. Cell 0 a sea zone's buoy (blue ring, white waves); cell n a port of
  // size n (an anchor disc with n pips around it).
  {
    CellPen pen(cv, 0, 11);
    pen.disc(kCentre, kCentre, 22, rgba(20, 60, 130, 220));
    pen.disc(kCentre, kCentre, 16, rgba(235, 240, 250, 235));
    pen.line({kCentre - 10, kCentre - 3}, {kCentre + 10, kCentre - 3}, 3, rgba(20, 60, 130));
    pen.line({kCentre - 10, kCentre + 4}, {kCentre + 10, kCentre + 4}, 3, rgba(20, 60, 130));
  }
  for (int n = 1; n <= 9; ++n) {
    CellPen pen(cv, n, 11);
    // The marker stands in the lower left of the hex, clear of the city pictures, which are drawn
    // around the centre.
    const double cx = 40, cy = 126;
    pen.disc(cx, cy, 18, rgba(30, 30, 40, 230));
    pen.disc(cx, cy, 13, rgba(240, 210, 90, 240));
    pen.line({cx, cy - 9}, {cx, cy + 8}, 3, rgba(30, 30, 40));
    pen.line({cx - 7, cy + 4}, {cx + 7, cy + 4}, 3, rgba(30, 30, 40));
    for (int k = 0; k < n; ++k) {
      // Five pips fill a row before the next begins, so a size 7 port shows five above and two
      // below.
      const int column = k % 5, row = k / 5;
      pen.disc(cx + 26 + column * 9, cy - 6 + row * 11, 3.5, rgba(240, 210, 90));
    }
  }
  // Row 5: attack arrows from each direction toward the centre.
  for (int d = 0; d < 6; ++d) {
    CellPen pen(cv, d, 5);
    const P m = sideMid(d);
    // The shaft runs from just beyond the side to 15% short of the centre. For d = 0 the tail is
    // at 83;29.1 and the tip at 83;75.65; the head then reaches 10 further, slightly past the
    // centre.
    const P tip{kCentre + (m.x - kCentre) * 0.15, kCentre + (m.y - kCentre) * 0.15};
    const P tail{kCentre + (m.x - kCentre) * 1.1, kCentre + (m.y - kCentre) * 1.1};
    pen.line(tail, tip, 7, rgba(200, 30, 30));
    const double dx = tip.x - tail.x, dy = tip.y - tail.y, len = std::hypot(dx, dy);
    const double ux = dx / len, uy = dy / len;
    pen.poly({{tip.x + ux * 10, tip.y + uy * 10},
              {tip.x - uy * 10, tip.y + ux * 10},
              {tip.x + uy * 10, tip.y - ux * 10}},
             rgba(200, 30, 30));
  }
  // Row 6: the land under-layer, a shore a little wider than the hex.
  for (int v = 0; v < 6; ++v) {
    CellPen pen(cv, v, 6);
    // Coverage is full up to 1 pixel outside the hex and fades to nothing at 7, so the land gets a
    // soft shore that spreads over neighbouring water.
    pen.fill(
        [&](double x, double y) { return std::clamp((-(hexDistance(x, y, 1.0) - 7.0)) / 6.0, 0.0, 1.0); },
        [&](double x, double y) {
          return mix(rgba(206, 194, 142), rgba(170, 160, 110), fbm(x + v * 30, y, 81));
        });
  }
  // Row 7: weather overlays (cols 2-3 snow, 4-5 mud; good weather has none).
  for (int v = 0; v < 2; ++v) {
    CellPen snow(cv, 2 + v, 7);
    for (int i = 0; i < 18; ++i) {
      const double x = 40 + hash2(i, v, 91) * 86, y = 42 + hash2(i, v, 92) * 82;
      if (hexDistance(x, y) < -4) snow.disc(x, y, 1.8, rgba(255, 255, 255, 220));
    }
    CellPen mud(cv, 4 + v, 7);
    for (int i = 0; i < 6; ++i) {
      const double x = 48 + hash2(i, v, 93) * 70, y = 50 + hash2(i, v, 94) * 66;
      if (hexDistance(x, y) < -10) mud.disc(x, y, 5, rgba(86, 64, 36, 150));
    }
  }
  // Rows 8-9 from y 1336: railway spokes (k 0-5) and two-way pieces (k 6-20).
  for (int d = 0; d < 6; ++d) {
    // 1336 is 8 * 167 exactly, so the railway cells start one pixel higher than the row 8 of cells
    // placed by row number.
    CellPen pen(cv, d, 0, 1336);
    railSegment(pen, {kCentre, kCentre}, sideMid(d));
    pen.disc(kCentre, kCentre, 3.2, rgba(40, 32, 28));
  }
  // k runs on from the six spokes through the 15 pairs a < b, ending at 20. Its order is the cell
  // index, so changing either loop would move pieces: pair 0,1 is k 6, and pair 1,3 is k 12, which
  // starts the second row at column 0, y 1503.
  int k = 6;
  for (int a = 0; a < 6; ++a)
    for (int b = a + 1; b < 6; ++b, ++k) {
      CellPen pen(cv, k % 12, 0, 1336 + (k / 12) * kCell);
      railSegment(pen, sideMid(a), {kCentre, kCentre});
      railSegment(pen, {kCentre, kCentre}, sideMid(b));
    }
  {
    // Column 10 of row 9 is free, as the two-way pieces end at column 8 there.
    CellPen pen(cv, 10, 9);  // the cut marker
    pen.line({kCentre - 12, kCentre - 12}, {kCentre + 12, kCentre + 12}, 6, rgba(210, 30, 30));
    pen.line({kCentre - 12, kCentre + 12}, {kCentre + 12, kCentre - 12}, 6, rgba(210, 30, 30));
  }
  // Row 10 from y 1671: fortification levels 1-5.
  for (int f = 1; f <= 5; ++f) {
    CellPen pen(cv, f - 1, 0, 1671);
    // The star grows by 3 pixels a level, from a radius of 19 at level 1 to 31 at level 5.
    const double r = 16 + f * 3;
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
      // Ten points a tenth of a turn apart, starting straight up, alternate between the full
      // radius and 0.62 of it and so make a five-pointed star.
      const double ang = i * M_PI / 5 - M_PI / 2, rr = i % 2 ? r * 0.62 : r;
      star.push_back({kCentre + std::cos(ang) * rr, kCentre + std::sin(ang) * rr});
    }
    pen.poly(star, rgba(70, 70, 74));
    std::vector<std::pair<double, double>> inner;
    inner.reserve(star.size());
    // The star's points shrunk to 75% about the centre leave the dark star visible as an
    // even-looking rim.
    for (auto& p : star)
      inner.push_back({kCentre + (p.first - kCentre) * 0.75, kCentre + (p.second - kCentre) * 0.75});
    pen.poly(inner, rgba(150, 146, 132));
  }
}

// ---- decorations: castle, windmill, lighthouse, oil derrick, ruins, great forest, port
// cranes, monument; row = weather ----
void drawDecoration(Canvas& cv, int kind, int weather) {
  // One column per kind and one row per weather. The sheet made in runMakeSkins is 8 by 3 cells,
  // so kind must be 0 to 7 and weather 0 to 2.
  CellPen pen(cv, kind, weather);
  const double cx = kCentre, cy = kCentre + 6;
  const Rgba stone = weather == 1   ? rgba(214, 214, 220)
                     : weather == 2 ? rgba(140, 120, 96)
                                    : rgba(172, 164, 150);
  const Rgba dark = mix(stone, rgba(0, 0, 0), 0.4);
  const Rgba roof = weather == 1 ? rgba(246, 248, 252) : rgba(150, 50, 40);
  pen.disc(cx + 3, cy + 14, 26, rgba(0, 0, 0, 50));
  switch (kind) {
    case 0:  // castle
      pen.poly({{cx - 26, cy + 16}, {cx + 26, cy + 16}, {cx + 26, cy - 8}, {cx - 26, cy - 8}}, stone);
      for (int i = 0; i < 5; ++i)
        pen.poly({{cx - 26 + i * 11, cy - 8},
                  {cx - 20 + i * 11, cy - 8},
                  {cx - 20 + i * 11, cy - 14},
                  {cx - 26 + i * 11, cy - 14}},
                 stone);
      // s mirrors the same tower to the left and right; the harbour cranes below use the same
      // trick.
      for (int s : {-1, 1}) {
        pen.poly({{cx + s * 26 - 8, cy + 16},
                  {cx + s * 26 + 8, cy + 16},
                  {cx + s * 26 + 8, cy - 26},
                  {cx + s * 26 - 8, cy - 26}},
                 stone);
        pen.poly({{cx + s * 26 - 10, cy - 26}, {cx + s * 26, cy - 42}, {cx + s * 26 + 10, cy - 26}}, roof);
      }
      pen.poly({{cx - 6, cy + 16}, {cx + 6, cy + 16}, {cx + 6, cy + 2}, {cx - 6, cy + 2}}, dark);
      break;
    case 1:  // windmill
      pen.poly({{cx - 12, cy + 18}, {cx + 12, cy + 18}, {cx + 7, cy - 16}, {cx - 7, cy - 16}}, stone);
      pen.poly({{cx - 9, cy - 16}, {cx, cy - 26}, {cx + 9, cy - 16}}, roof);
      for (int i = 0; i < 4; ++i) {
        // The 0.4 radian turn, about 23 degrees, keeps the sails from standing as an upright
        // cross.
        const double a = i * M_PI / 2 + 0.4;
        pen.line({cx, cy - 14}, {cx + std::cos(a) * 30, cy - 14 + std::sin(a) * 30}, 5, rgba(90, 70, 50));
      }
      pen.disc(cx, cy - 14, 3, dark);
      break;
    case 2:  // lighthouse
      pen.poly({{cx - 10, cy + 18}, {cx + 10, cy + 18}, {cx + 5, cy - 28}, {cx - 5, cy - 28}},
               rgba(240, 240, 236));
      // Each stripe is 16 pixels above the last and 1.6 narrower on each side, roughly following
      // the taper of the tower.
      for (int i = 0; i < 3; ++i)
        pen.poly({{cx - 9 + i * 1.6, cy + 10 - i * 16},
                  {cx + 9 - i * 1.6, cy + 10 - i * 16},
                  {cx + 8.2 - i * 1.6, cy + 4 - i * 16},
                  {cx - 8.2 + i * 1.6, cy + 4 - i * 16}},
                 rgba(200, 40, 40));
      pen.disc(cx, cy - 32, 6, rgba(255, 230, 120));
      pen.poly({{cx - 7, cy - 36}, {cx, cy - 44}, {cx + 7, cy - 36}}, rgba(60, 60, 60));
      break;
    case 3:  // oil derrick
      pen.line({cx - 14, cy + 18}, {cx, cy - 30}, 3, rgba(50, 50, 56));
      pen.line({cx + 14, cy + 18}, {cx, cy - 30}, 3, rgba(50, 50, 56));
      for (int i = 0; i < 4; ++i)
        pen.line({cx - 12 + i * 3, cy + 10 - i * 12}, {cx + 12 - i * 3, cy + 10 - i * 12}, 2,
                 rgba(50, 50, 56));
      pen.poly({{cx + 16, cy + 18}, {cx + 34, cy + 18}, {cx + 34, cy + 6}, {cx + 16, cy + 6}},
               rgba(80, 80, 90));
      break;
    case 4:  // ruins
      for (int i = 0; i < 4; ++i) {
        // The weather is left out of the hash, so the broken walls keep their heights from one
        // weather row to the next.
        const double x = cx - 24 + i * 16, h = 12 + hash2(i, 0, 101) * 22;
        pen.poly({{x - 5, cy + 16}, {x + 5, cy + 16}, {x + 5, cy + 16 - h}, {x - 5, cy + 16 - h}}, stone);
      }
      pen.poly({{cx - 30, cy - 6}, {cx + 12, cy - 6}, {cx + 12, cy - 12}, {cx - 30, cy - 12}}, stone);
      break;
    case 5:  // great forest
      for (int i = 0; i < 7; ++i) {
        const double x = cx - 30 + i * 10, y = cy + 10 - (i % 2) * 10;
        const Rgba g = weather == 2 ? rgba(50, 70, 34) : rgba(26, 76, 38);
        pen.poly({{x - 10, y + 8}, {x, y - 30}, {x + 10, y + 8}}, g);
        if (weather == 1) pen.poly({{x - 5, y - 10}, {x, y - 30}, {x + 5, y - 10}}, rgba(246, 248, 252));
      }
      break;
    case 6:  // harbour cranes
      for (int s : {-1, 1}) {
        pen.line({cx + s * 14, cy + 18}, {cx + s * 14, cy - 24}, 4, rgba(200, 150, 40));
        // Each jib points toward the other crane, so the two cross over the middle; the hook hangs
        // 4 pixels short of the jib's end.
        pen.line({cx + s * 14, cy - 24}, {cx + s * 14 - s * 26, cy - 24}, 3, rgba(200, 150, 40));
        pen.line({cx + s * 14 - s * 22, cy - 24}, {cx + s * 14 - s * 22, cy - 8}, 1.2, rgba(40, 40, 40));
      }
      pen.poly({{cx - 32, cy + 18}, {cx + 32, cy + 18}, {cx + 32, cy + 12}, {cx - 32, cy + 12}}, stone);
      break;
    default:  // monument
      pen.poly({{cx - 6, cy + 18}, {cx + 6, cy + 18}, {cx + 3, cy - 34}, {cx - 3, cy - 34}}, stone);
      pen.poly({{cx - 16, cy + 18}, {cx + 16, cy + 18}, {cx + 12, cy + 10}, {cx - 12, cy + 10}}, dark);
      break;
  }
}

// ---- units skin ----
// The unit sheet: 128 x 100 cells. Counter backgrounds (white, tinted by the owner's colour)
// at (640|768|896, 500), type pictures in their columns with rows by level, the unknown unit
// at (512, 900).
void unitSymbol(Canvas& cv, int x, int y, int type, int level) {
  // x and y are the top left of a 128 by 100 cell. Land types 0 to 6 share one framed box, while
  // aircraft, ships and type 60 are plain silhouettes; another type would get nothing but its
  // level pips.
  const Rgba ink = rgba(24, 26, 32);
  const double l = x + 34, t = y + 26, w = 60, h = 40;  // the symbol's box in the cell
  if (type <= 6) {
    // The symbol's frame: a dark box with its inside cleared, so the tinted background shows.
    cv.roundRect(l - 1.5, t - 1.5, w + 3, h + 3, 2, ink);
    // Clearing has to come after the dark box and before the lines, since it erases whatever is
    // already there. It also makes this a picture for an empty sheet, not one to draw over a
    // background.
    cv.clearRect(int(l + 2), int(t + 2), int(w - 4), int(h - 4));
    if (type <= 1 || type == 6) {  // infantry: crossed lines
      cv.line(l + 2, t + 2, l + w - 2, t + h - 2, 2.4, ink);
      cv.line(l + 2, t + h - 2, l + w - 2, t + 2, 2.4, ink);
    }
    if (type == 2 || type == 3) {  // mechanized: crossed lines and a wheel line
      cv.line(l + 2, t + 2, l + w - 2, t + h - 2, 2.4, ink);
      cv.line(l + 2, t + h - 2, l + w - 2, t + 2, 2.4, ink);
      cv.ring(l + w / 2, t + h / 2, 7, 2.2, ink);
    }
    if (type == 4 || type == 5) cv.ring(l + w / 2, t + h / 2, 13, 2.6, ink);  // armour: the track
    if (type == 6) cv.ring(l + w / 2, t + 10, 9, 2.2, ink);                   // airborne: a canopy
    // Odd types 1, 3 and 5 share the symbol of the even type before them, and this bar is what
    // tells the two apart.
    if (type % 2 == 1 && type <= 5) cv.fillRect(int(l), int(t + h + 4), int(w), 3, ink);  // corps bar
  } else if (type >= 20 && type <= 22) {
    const double cx = x + 64, cy = y + 48;
    cv.polygon({{cx, cy - 22},
                {cx + 4, cy - 6},
                {cx + 28, cy + 2},
                {cx + 4, cy + 6},
                {cx + 3, cy + 18},
                {cx + 10, cy + 22},
                {cx - 10, cy + 22},
                {cx - 3, cy + 18},
                {cx - 4, cy + 6},
                {cx - 28, cy + 2},
                {cx - 4, cy - 6}},
               ink);
    // Type 20 has no engine blocks, 21 has one on the left wing and 22 has one on each wing.
    for (int k = 20; k < type; ++k) cv.fillRect(int(cx - 20 + (k - 20) * 34), int(cy + 4), 6, 8, ink);
  } else if (type >= 40 && type <= 45) {
    const double cx = x + 64, cy = y + 54;
    cv.polygon({{cx - 40, cy}, {cx + 40, cy}, {cx + 32, cy + 12}, {cx - 32, cy + 12}}, ink);
    // Type 41 gets three towers, 42 two, 40 none, and 43 to 45 one each; the lines below add a
    // deck, funnel, block or sail to types 40, 43, 44 and 45.
    const int towers = type == 41 ? 3 : type == 42 ? 2 : type == 40 ? 0 : 1;
    for (int k = 0; k < towers; ++k) cv.fillRect(int(cx - 22 + 16 * k), int(cy - 10), 10, 10, ink);
    if (type == 40) cv.fillRect(int(cx - 40), int(cy - 5), 80, 5, ink);
    if (type == 43) cv.fillRect(int(cx - 5), int(cy - 14), 10, 14, ink);
    if (type == 44) cv.fillRect(int(cx - 24), int(cy - 12), 30, 12, ink);
    if (type == 45) cv.triangle(cx + 20, cy - 14, cx + 34, cy, cx + 20, cy, ink);
  } else if (type == 60) {
    cv.fillRect(x + 30, y + 48, 68, 8, ink);
    for (int k = 0; k < 4; ++k) cv.fillRect(x + 34 + 18 * k, y + 56, 4, 16, ink);
  }
  // Level 1 shows no pips at all; from level 2 there are as many pips as the level.
  for (int k = 0; k < level && level > 1; ++k) cv.disc(x + 40 + 12 * k, y + 84, 3.2, ink);  // level pips
}

void drawUnits(Canvas& cv) {
  for (int b = 0; b < 3; ++b) {  // backgrounds
    const int x = 640 + 128 * b, y = 500;
    // The dark plate shows around the white one as a rim 2 pixels wide.
    cv.roundRect(x + 4, y + 4, 120, 92, 9, rgba(30, 30, 36));
    cv.roundRect(x + 6, y + 6, 116, 88, 8, rgba(255, 255, 255));
  }
  for (int level = 1; level <= 5; ++level) {
    // Types 0 to 5 pair up in columns: the even one fills y 0 to 499, the odd one the lower half,
    // 100 pixels a level. Type 3 at level 2 goes to 128;600.
    for (int t = 0; t <= 5; ++t)
      unitSymbol(cv, 128 * (t / 2), (t % 2 ? 500 : 0) + 100 * (level - 1), t, level);
    unitSymbol(cv, 384, 100 * (level - 1), 6, level);
    for (int t = 20; t <= 22; ++t) unitSymbol(cv, 512 + 128 * (t - 20), 100 * (level - 1), t, level);
  }
  // These places use what the levelled types leave free: the lower half of column 384, where type
  // 6 ends at y 499, and cells of column 512 below the aircraft.
  const int ships[6][2] = {{384, 500}, {384, 600}, {384, 700}, {384, 800}, {384, 900}, {512, 500}};
  for (int t = 40; t <= 45; ++t) unitSymbol(cv, ships[t - 40][0], ships[t - 40][1], t, 1);
  unitSymbol(cv, 512, 600, 60, 1);
  const Rgba ink = rgba(24, 26, 32);  // the unknown unit: a question mark
  cv.ring(576, 936, 14, 4, ink);
  // Wipes the ring's lower left quarter, leaving the hook of the question mark. It must come
  // before the stem, whose left half would otherwise be cut at the top.
  cv.clearRect(556, 936, 20, 16);
  cv.line(576, 950, 576, 962, 4, ink);
  cv.disc(576, 972, 3, ink);
}

// The information sheet: 16 x 16 markers with their alternate picture below, the level and
// size rows, the experience bar, the frozen overlay and a white patch.
void drawInfo(Canvas& cv) {
  auto plate = [&](int x, int y, Rgba back) {
    cv.roundRect(x + 0.5, y + 0.5, 15, 15, 3, rgba(10, 12, 14, 230));
    cv.roundRect(x + 1.5, y + 1.5, 13, 13, 2.5, back);
  };
  // The second pass draws a duller form of each marker 16 pixels lower. The tables name only the
  // upper source, so the pair has to stay exactly one marker height apart.
  for (int alt = 0; alt < 2; ++alt) {
    const int y = 16 * alt;
    const Rgba glow = alt ? rgba(120, 120, 110) : rgba(255, 224, 120);
    plate(0, y, rgba(40, 60, 90));  // spotted: an eye
    cv.disc(8, y + 8, 4, glow);
    cv.disc(8, y + 8, 1.6, rgba(10, 12, 14));
    plate(48, y, rgba(30, 60, 34));  // ready
    cv.disc(56, y + 8, 4, alt ? rgba(60, 90, 60) : rgba(110, 230, 110));
    plate(64, y, rgba(60, 50, 20));  // commander: a star, hollow when only in range
    std::vector<std::pair<double, double>> star;
    for (int i = 0; i < 10; ++i) {
      const double a = -M_PI / 2 + i * M_PI / 5, r = i % 2 ? 2.4 : 6;
      star.push_back({72 + r * std::cos(a), y + 8.5 + r * std::sin(a)});
    }
    cv.polygon(star, rgba(255, 214, 90));
    if (alt) cv.disc(72, y + 8.5, 1.8, rgba(60, 50, 20));
    plate(128, y, rgba(40, 50, 70));  // action points: an arrow
    cv.triangle(132, y + 4, 132, y + 12, 140, y + 8, alt ? rgba(110, 120, 130) : rgba(140, 200, 255));
    plate(144, y, rgba(80, 24, 20));  // out of supply
    cv.fillRect(147, y + 7, 10, 2, alt ? rgba(140, 100, 100) : rgba(255, 90, 80));
    cv.fillRect(151, y + 4, 2, 8, alt ? rgba(140, 100, 100) : rgba(255, 90, 80));
    plate(160, y, rgba(30, 50, 60));  // reinforcement
    cv.fillRect(163, y + 7, 10, 2, alt ? rgba(110, 130, 130) : rgba(120, 240, 240));
    cv.fillRect(167, y + 3, 2, 10, alt ? rgba(110, 130, 130) : rgba(120, 240, 240));
    // Sea-battle markers on dark plates, so that they read on every country's counter and
    // over its flag: may still fire (a muzzle flash), may be shot at (a target ring).
    plate(208, y, rgba(90, 30, 20));
    cv.disc(216, y + 8, 4.5, alt ? rgba(140, 110, 90) : rgba(255, 190, 60));
    cv.disc(216, y + 8, 2, alt ? rgba(170, 150, 130) : rgba(255, 250, 210));
    plate(224, y, rgba(20, 40, 80));
    cv.ring(232, y + 8, 4.5, 1.6, alt ? rgba(110, 130, 150) : rgba(140, 210, 255));
    cv.disc(232, y + 8, 1.4, alt ? rgba(110, 130, 150) : rgba(140, 210, 255));
  }
  for (int k = 0; k < 5; ++k) {  // level 1..5: pips
    plate(16, 16 * k, rgba(36, 40, 46));
    // Three pips fit in a row: level 5 has three above and two below. This column and the next
    // hold one picture per row instead of a normal and an alternate one.
    for (int p = 0; p <= k; ++p)
      cv.disc(16 + 3.5 + (p % 3) * 4.5, 16 * k + (p < 3 ? 5.5 : 10.5), 1.6, rgba(236, 208, 140));
  }
  for (int k = 0; k < 4; ++k) {  // sizes: II, III, X, XX
    plate(32, 16 * k, rgba(36, 40, 46));
    const int bars = k + 2;
    // Integer division spreads the k + 2 bars over 12 pixels: two bars stand at x 35 and 41, five
    // at 35, 37, 39, 42 and 44.
    for (int p = 0; p < bars; ++p) cv.fillRect(34 + p * 12 / bars + 1, 16 * k + 4, 1, 8, rgba(230, 230, 230));
  }
  cv.fillRect(80, 0, 48, 6, rgba(236, 200, 90));  // experience
  cv.fillRect(80, 0, 48, 1, rgba(255, 240, 180));
  // The naval table names this 8 by 8 square as its second row, so neither its place nor its plain
  // white may change alone.
  cv.fillRect(200, 0, 8, 8, rgba(255, 255, 255));  // the white patch bars are stretched from
  // Frozen: an icy veil over the counter, 128 x 100 at (0, 128).
  cv.roundRect(4, 132, 120, 92, 9, rgba(180, 220, 255, 110));
  for (int k = 0; k < 6; ++k) cv.line(12 + 18 * k, 140, 24 + 18 * k, 216, 1.2, rgba(240, 250, 255, 160));
}

// Returns false if the file cannot be opened, since the stream then ignores the write and stays
// failed. An existing file is replaced, and the folder must exist already.
bool writeTextFile(const std::filesystem::path& p, const std::string& text) {
  // Binary mode keeps the tables' \r\n as written; text mode on Windows would turn it into \r\r\n.
  std::ofstream f(p, std::ios::binary);
  f << text;
  return bool(f);
}

// A unit sprite-set table: levels of rows, thresholds falling. The rows follow the roles the
// counters are drawn by (units/unit_draw.h): placements relative to the hex cell (x;y;w;h),
// sources on the information sheet.
std::string unitTable(int kind) {
  // These match the thresholds of cityLevels in runMakeSkins, so units and cities change their
  // look at the same zoom; change both together.
  const int thresholds[3] = {1000, 70, 40};
  const int sizes[3] = {84, 64, 44};
  std::string out;
  // Only the naval table, kind 2, starts with this line; kind 0 is land and kind 1 air.
  if (kind == 2) out += "1.06;Game version\r\n";
  // rel and abs format four numbers alike and differ only in meaning: rel writes x;y;w;h, abs
  // writes the four edges. Rows carry no names, so mixing the two up would still give a
  // well-formed table with wrong rectangles.
  auto rel = [](int x, int y, int w, int h) {
    return std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(w) + ";" + std::to_string(h) +
           "\r\n";
  };
  auto abs = [](int l, int t, int r, int b) {
    return std::to_string(l) + ";" + std::to_string(t) + ";" + std::to_string(r) + ";" + std::to_string(b) +
           "\r\n";
  };
  auto label = [](int x, int y, int w, int h, int size) {
    return std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(w) + ";" + std::to_string(h) +
           ";DejaVu Sans;" + std::to_string(size) + ";88;255;255;255;0;0;0\r\n";
  };
  for (int l = 0; l < 3; ++l) {
    // Centres the counter on the hex and keeps the 128 by 100 shape of the unit cells. Integer
    // division rounds down: level 0 has w 84, h 65, x 41 and y 51.
    const int w = sizes[l], h = w * 100 / 128, x = 83 - w / 2, y = 83 - h / 2;
    // The lower bound matters at the smallest level: 44 / 6 is 7, so markers are held at 8 pixels.
    // The font is held at 7 in the same way.
    const int m = std::max(8, w / 6);  // marker size
    const int font = std::max(7, w / 7);
    out += "# level " + std::to_string(l) + "\r\n";
    out += std::string(l == 0 ? "Large" : l == 1 ? "Medium" : "Small") + ";name\r\n";
    out += std::to_string(thresholds[l]) + ";zoom threshold\r\n";
    const std::string counter = rel(x, y, w, h);
    const std::string flag = rel(x + w / 16, y + h / 14, w * 22 / 100, h * 26 / 100);
    const int right = x + w - m - w / 20;
    // Stacks markers down the counter's right edge with a pixel between them. At level 0 they are
    // 14 wide at x 107, with tops at y 55, 70, 85 and 100.
    auto marker = [&](int row) { return rel(right, y + h / 14 + row * (m + 1), m, m); };
    if (kind == 0) {
      // The source matches the veil that drawInfo paints at 0;128, a full 128 by 100 cell, so it
      // fits over the counter when scaled the same.
      out += counter + abs(0, 128, 128, 228);                                // counter; frozen overlay source
      out += flag + "0;0;0;0\r\n";                                           // flag
      out += rel(x + w / 16, y + h - m - h / 10, m, m) + abs(0, 0, 16, 16);  // spotting
      out += marker(0) + abs(16, 0, 32, 16);                                 // level
      out += rel(x + w / 2 - m / 2, y + 1, m, m * 2 / 3) + abs(32, 0, 48, 16);  // size
      out += marker(1) + abs(48, 0, 64, 16);                                    // readiness
      out += marker(2) + abs(64, 0, 80, 16);                                    // commander
      out += rel(x + w / 8, y + h - h / 12 - 1, w * 3 / 4, std::max(2, h / 16)) +
             abs(80, 0, 128, 6);                                                            // experience
      out += rel(x + w / 16 + m + 1, y + h - m - h / 10, m, m) + abs(128, 0, 144, 16);      // action points
      out += label(x + w / 16, y + h * 62 / 100 - font / 2, w * 40 / 100, font + 2, font);  // strength
      out += label(x + w * 55 / 100, y + h * 62 / 100 - font / 2, w * 40 / 100, font + 2,
                   font);                                                 // action points
      out += label(x - 10, y + h + 1, w + 20, font + 4, font);            // name
      // Here the source is given as x;y;w;h, unlike the edge form of the rows above: rel(144, 0,
      // 16, 16) is the square that abs(144, 0, 160, 16) would name. The reinforcement source below
      // follows the same form.
      out += marker(3) + rel(144, 0, 16, 16);                             // supply
      out += rel(right - m - 1, y + h / 14, m, m) + rel(160, 0, 16, 16);  // reinforcement
    } else if (kind == 1) {
      out += counter + abs(160, 0, 176, 16);  // counter; reinforcement source
      // The air table swaps the form for this place and writes edges, not width and height. Its
      // source is not next to it but in the second row, where the land table has the frozen veil.
      out += flag + abs(right - m - 1, y + h / 14, right - 1, y + h / 14 + m);  // flag; reinforcement place
      out += rel(x + w / 16, y + h - m - h / 10, m, m) + abs(0, 0, 16, 16);     // spotting
      out += marker(0) + abs(16, 0, 32, 16);                                    // level
      out += marker(1) + abs(48, 0, 64, 16);                                    // readiness
      out += marker(2) + abs(64, 0, 80, 16);                                    // commander
      out += rel(x + w / 16 + m + 1, y + h - m - h / 10, m, m) + abs(128, 0, 144, 16);  // action points
      out += label(x + w / 16, y + h * 62 / 100 - font / 2, w * 40 / 100, font + 2, font);
      out += label(x + w * 55 / 100, y + h * 62 / 100 - font / 2, w * 40 / 100, font + 2, font);
      out += label(x - 10, y + h + 1, w + 20, font + 4, font);
      out += marker(3) + rel(144, 0, 16, 16);  // supply
    } else {
      out += counter + abs(200, 0, 208, 8);                                  // counter; the bar's white patch
      out += flag + "0;0;0;0\r\n";                                           // flag
      out += rel(x + w / 16, y + h - m - h / 10, m, m) + abs(0, 0, 16, 16);  // spotting
      out += marker(0) + abs(64, 0, 80, 16);                                 // commander
      // Written as edges: at level 0 the bar is 49;108;117;111. The lower bound keeps it at least
      // 2 pixels high on small counters.
      out += abs(x + w / 10, y + h - h / 8, x + w - w / 10,
                 y + h - h / 8 + std::max(2, h / 18));  // hit-point bar
      // The ship's name below the counter, its fleet's above: both inside the hex, so that
      // neither reaches the points of a city beside the port.
      out += label(x - 10, y + h + 1, w + 20, font + 4, font);         // ship name
      out += label(x - 10, y - font - 4, w + 20, font + 3, font - 1);  // fleet name
      out += abs(208, 0, 224, 16) + abs(224, 0, 240, 16);              // sea-battle markers
    }
  }
  return out;
}

int runMakeSkins(const vhtool::Args& a) {
  // Returns 2 for wrong usage, 1 when a file cannot be written and 0 on success; runMakeMinimap
  // uses the same codes.
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-skins GFXDIR\n");
    return 2;
  }
  namespace fs = std::filesystem;
  const fs::path mapDir = fs::path(a[0]) / "[MapSkin]Normal",
                 unitsDir = fs::path(a[0]) / "[UnitsSkin]Counters";
  // Errors from creating the folders are not reported here. If a folder is really missing, the
  // saves below fail and give the message; folders that exist already are fine.
  std::error_code ec;
  fs::create_directories(mapDir, ec);
  fs::create_directories(unitsDir, ec);

  Canvas terrain(12 * kCell, 12 * kCell);
  for (int v = 0; v < 6; ++v)
    for (int w = 0; w < 3; ++w) {
      // Only types with a full ground picture are drawn as bases; the four overlay calls fill the
      // remaining slots and so complete the 12 by 12 grid.
      for (int t : {0, 1, 4, 7}) terrainBase(terrain, t, v, w);
      forestOverlay(terrain, v, w);
      roughOverlay(terrain, v, w);
      hillOverlay(terrain, v, w);
      mountainOverlay(terrain, v, w);
    }
  // River mouths on water: bit d meets the hex corner V(d + 2); odd variants in the next row.
  for (int odd = 0; odd < 2; ++odd)
    for (int d = 0; d < 6; ++d) {
      // Lands on rows 1 and 2 of columns 0 to 5, which already hold water, so this must run after
      // the terrain loop or the water would cover the mouths.
      CellPen pen(terrain, d, 1 + odd);
      const P v = corner(d + 2);
      // The mouth ends 32% of the way from the corner to the centre, with a disc rounding it off.
      const P in{v.x + (kCentre - v.x) * 0.32, v.y + (kCentre - v.y) * 0.32};
      pen.line(v, in, 7.5 - odd, rgba(60, 116, 190));
      pen.disc(in.x, in.y, 3.5, rgba(60, 116, 190));
    }
  Canvas others(12 * kCell, 12 * kCell);
  drawOthers(others);
  Canvas deco(8 * kCell, 3 * kCell);
  for (int k = 0; k < 8; ++k)
    for (int w = 0; w < 3; ++w) drawDecoration(deco, k, w);
  Canvas units(1024, 1000), info(256, 256);
  drawUnits(units);
  drawInfo(info);

  // The chain stops at the first failure, and the table writes below are then skipped too. Files
  // saved before that point stay on disk.
  bool ok = terrain.savePng((mapDir / "terrain.png").string()) &&
            others.savePng((mapDir / "others.png").string()) &&
            deco.savePng((mapDir / "eyecandies.png").string()) &&
            units.savePng((unitsDir / "units.png").string()) &&
            info.savePng((unitsDir / "info.png").string());
  // Depth values of the 18 layers, in the order of the drawing's rows.
  ok =
      ok &&
      writeTextFile(
          mapDir / "sprites_depth.csv",
          "# depth value;layer (0 far .. 39 near)\r\n2;water\r\n4;land under-layer\r\n6;plain\r\n6;desert\r\n"
          "6;swamp\r\n10;hill\r\n10;mountain\r\n11;rivers and railways\r\n10;rough\r\n10;forest\r\n"
          "12;weather\r\n9;ownership\r\n16;borders\r\n15;grid\r\n20;highlights\r\n24;cities and "
          "fortifications\r\n"
          "28;units\r\n32;fog of war\r\n");
  // City look per zoom level: threshold, six rectangle pairs (relative, absolute), three labels.
  // The levels change where the unit sets do. A garrison's counter covers the hex's middle and
  // its name the strip below it, so the victory and production points stand above the counter,
  // either side of the flag, and the city's name below the unit's name. The labels are drawn at
  // screen size whatever the zoom: each level's places keep them clear at its smallest zoom.
  std::string app =
      "; city appearance: zoom threshold, sprite/base A/base B/port/supply/flag rectangles, labels\r\n"
      "#AP;60;60;46;46;Arial;20;88;255;255;255;0;0;0\r\n";
  // A row of the table below per zoom level. The name starts below the unit's own: at level 0 the
  // unit name covers y 117 to 132 and the city name begins at 135. The flag ends at y 50, just
  // above the counter's top at 51.
  struct CityLevel {
    int threshold, sprite;
    int flag[4];  // x;y;w;h, none when w is 0
    int pointsTop, nameTop, nameHeight, font;
  } const cityLevels[3] = {{1000, 70, {71, 34, 24, 16}, 34, 135, 14, 14},
                           {70, 60, {73, 40, 20, 13}, 36, 128, 12, 11},
                           {40, 50, {0, 0, 0, 0}, 38, 124, 12, 11}};
  auto rect = [](int x, int y, int w, int h) {
    return std::to_string(x) + ";" + std::to_string(y) + ";" + std::to_string(w) + ";" + std::to_string(h);
  };
  for (const CityLevel& c : cityLevels) {
    app += std::to_string(c.threshold) + "\r\n";
    for (int p = 0; p < 6; ++p) {
      // Only the sprite, pair 0, and the flag, pair 5, are used. The other pairs are still written
      // as zeros, because each level must keep its count of lines for the rows after it to stay in
      // place.
      const bool on = p == 0 || (p == 5 && c.flag[2] > 0);
      // The sprite square is centred on the hex; a size of 70 gives 48;48;70;70.
      const std::string place = p == 5 ? rect(c.flag[0], c.flag[1], c.flag[2], c.flag[3])
                                       : rect(83 - c.sprite / 2, 83 - c.sprite / 2, c.sprite, c.sprite);
      app += on ? place + "\r\n0;0;166;166\r\n" : "0;0;0;0\r\n0;0;0;0\r\n";
    }
    const std::string style = ";Arial;" + std::to_string(c.font) + ";88;255;255;255;0;0;0\r\n";
    app += rect(34, c.pointsTop, 40, 16) + style;           // victory points, left of the flag
    app += rect(92, c.pointsTop, 40, 16) + style;           // production points, right of it
    app += rect(20, c.nameTop, 126, c.nameHeight) + style;  // the name
    app += "#\r\n";
  }
  ok = ok && writeTextFile(mapDir / "appearance.csv", app);
  ok = ok && writeTextFile(unitsDir / "land_units.csv", unitTable(0)) &&
       writeTextFile(unitsDir / "air_units.csv", unitTable(1)) &&
       writeTextFile(unitsDir / "naval_units.csv", unitTable(2));
  // Colours of the sample scenario's countries on the map: clear, distinct, not too dark.
  ok = ok && writeTextFile(unitsDir / "countries.csv",
                           "1.06;Game version\r\n# ID;Name;Color1;Color2\r\n1;Britannia;C8283C;F0E6DC\r\n"
                           "2;Gallia;2A64C8;F0F0F0\r\n3;Polonia;E6E6E6;C81E3C\r\n4;Germania;6E6E64;1E1E1E\r\n"
                           "5;Italia;3CA04B;F0F0F0\r\n6;Russia;B4321E;F0D23C\r\n7;Hispania;E6B41E;AA151B\r\n"
                           "8;Suecia;1E6EC8;F0D23C\r\n9;Turcia;C83C78;F0F0F0\r\n");
  // One message covers the pictures and the tables, since ok does not record which write failed.
  if (!ok) {
    std::fprintf(stderr, "vhtool make-skins: cannot write into %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

// The minimap: terrain colours per hex, coasts darkened, rivers drawn.
int runMakeMinimap(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool make-minimap MAP.wim OUT.png\n");
    return 2;
  }
  vh::cMap map;
  // loaded lives only inside this if, long enough for its wide-character message, which is why the
  // format uses %ls.
  if (vh::sLoadResult loaded = map.load(a[0], vh::sMapLimits{}); !loaded) {
    std::fprintf(stderr, "vhtool make-minimap: %ls\n", loaded.message.c_str());
    return 1;
  }
  const int cols = map.getWidth(), rows = map.getHeight();
  const int scale = 6;
  // A hex is 98 pixels high and columns stand 83 apart, so this factor keeps the map's
  // proportions. Multiplying before dividing limits rounding: a map of 100 by 50 hexes gives 600
  // by 354.
  const int w = cols * scale, h = rows * scale * 98 / 83;
  Canvas c(w, h);
  // Indexed by terrain type. Entries 0, 1, 4 and 7 repeat the base colours of terrainBase, so a
  // change there should be made here as well.
  const Rgba colours[8] = {rgba(44, 92, 150),  rgba(150, 182, 96), rgba(46, 104, 52),   rgba(142, 134, 104),
                           rgba(104, 126, 80), rgba(164, 150, 92), rgba(150, 142, 132), rgba(224, 198, 134)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // As x < w and y < h, the scaled indices stay below cols and rows. Each hex becomes an
      // upright block 6 pixels wide, without the half-hex shift between columns.
      const vh::sHex* hx = map.getHex(x * cols / w, y * rows / h);
      // The limit keeps the index inside the table; a terrain number above 7 takes the colour of
      // type 7.
      Rgba col = colours[std::min<int>(hx->terrain, 7)];
      // Sampling at three times the pixel position makes the grain finer: the noise's widest step
      // of 18 shrinks to 6 pixels, the width of one hex.
      col = mix(col, rgba(0, 0, 0), (fbm(x * 3, y * 3, 7) - 0.5) * 0.2 + 0.05);
      c.set(x, y, col);
    }
  if (!c.savePng(a[1])) {
    std::fprintf(stderr, "vhtool make-minimap: cannot write %s\n", a[1].c_str());
    return 1;
  }
  return 0;
}

// Initialising these two constants is what registers the commands, so no other code in this unit
// has to call the handlers. The second argument repeats the usage text the handlers print, and the
// two should be kept alike.
const bool registeredMakeSkins1 = vhtool::registerCommand("make-skins", "make-skins GFXDIR", &runMakeSkins);
const bool registeredMakeSkins2 =
    vhtool::registerCommand("make-minimap", "make-minimap MAP.wim OUT.png", &runMakeMinimap);

}  // namespace
