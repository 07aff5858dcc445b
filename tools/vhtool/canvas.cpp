/*
 * Draws shapes into a row-by-row array of pixels held in memory and packs it for writing as PNG.
 * The curved and slanted shapes only supply an inside test, a colour and a bounding box to
 * paintShape, which measures how much of a pixel is covered and passes that to blend. Plain
 * rectangles go through set instead and replace what was there. Both ways end in the same bounds
 * check, so shapes may reach over the edge of the canvas.
 */
#include "canvas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "platform/graphics.h"

namespace vhtool {

// Rounds to the nearest value: 0 to 255 at t 0.5 gives 127.5, so 128. t must stay within 0..1, or
// the result may not fit a byte.
Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

// The pixels start as zeros, which is fully transparent.
Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(size_t(width) * height) {}

Rgba Canvas::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  return px_[size_t(y) * w_ + x];
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * w_ + x] = c;
}

// Colours are stored without their alpha multiplied in, so the weighted sum is divided by the new
// alpha. Opaque red at coverage 0.5 on an empty pixel gives sa 0.5 and oa 0.5: red stays 255 and
// alpha becomes 128, so edges do not darken.
void Canvas::blend(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
  Rgba& d = px_[size_t(y) * w_ + x];
  double sa = c.a / 255.0 * std::min(coverage, 1.0);
  double da = d.a / 255.0;
  double oa = sa + da * (1 - sa);
  // Both source and pixel are fully transparent; leaving here avoids a division by zero below.
  if (oa <= 0) {
    d = {};
    return;
  }
  auto ch = [&](uint8_t s, uint8_t dd) {
    return uint8_t(std::clamp(std::lround((s * sa + dd * da * (1 - sa)) / oa), 0L, 255L));
  };
  d = Rgba{ch(c.r, d.r), ch(c.g, d.g), ch(c.b, d.b), uint8_t(std::lround(oa * 255))};
}

void Canvas::fillRect(int x, int y, int w, int h, Rgba c) {
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) set(i, j, c);
}

void Canvas::gradientRect(int x, int y, int w, int h, Rgba top, Rgba bottom) {
  for (int j = 0; j < h; ++j) {
    // Dividing by h - 1 makes the last row reach the bottom colour exactly. A single row takes the
    // top colour.
    Rgba c = mix(top, bottom, h > 1 ? double(j) / (h - 1) : 0.0);
    for (int i = 0; i < w; ++i) set(x + i, y + j, c);
  }
}

void Canvas::paintShape(int x, int y, int w, int h, const std::function<bool(double, double)>& inside,
                        const std::function<Rgba(double, double)>& colour) {
  constexpr int kS = 4;
  for (int j = y; j < y + h; ++j)
    for (int i = x; i < x + w; ++i) {
      int hits = 0;
      for (int sy = 0; sy < kS; ++sy)
        for (int sx = 0; sx < kS; ++sx)
          if (inside(i + (sx + 0.5) / kS, j + (sy + 0.5) / kS)) ++hits;
      // Four hits out of 16 give a coverage of 0.25. The colour is asked for once, at the pixel's
      // centre.
      if (hits) blend(i, j, colour(i + 0.5, j + 0.5), double(hits) / (kS * kS));
    }
}

namespace {
// Moves the point to the nearest spot of the rectangle shrunk by r and compares the distance with
// r. For a 10 x 10 square at 0 with r 2, (1, 1) is nearest to (2, 2), squared distance 2, so
// inside; (0.25, 0.25) gives 6.125, more than 4, so outside. r must not exceed half of w or h, or
// clamp gets its limits reversed.
bool inRoundRect(double px, double py, double x, double y, double w, double h, double r) {
  if (px < x || py < y || px > x + w || py > y + h) return false;
  double cx = std::clamp(px, x + r, x + w - r);
  double cy = std::clamp(py, y + r, y + h - r);
  double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}
}  // namespace

// The extra pixel in the box covers a fractional start: x 0.5 and w 10 end at 10.5, so pixels 0 to
// 10 are needed.
void Canvas::roundRect(double x, double y, double w, double h, double radius, Rgba c) {
  paintShape(
      int(std::floor(x)), int(std::floor(y)), int(std::ceil(w)) + 1, int(std::ceil(h)) + 1,
      [=](double px, double py) { return inRoundRect(px, py, x, y, w, h, radius); },
      [=](double, double) { return c; });
}

void Canvas::roundRectGradient(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom) {
  paintShape(
      int(std::floor(x)), int(std::floor(y)), int(std::ceil(w)) + 1, int(std::ceil(h)) + 1,
      [=](double px, double py) { return inRoundRect(px, py, x, y, w, h, radius); },
      [=](double, double py) { return mix(top, bottom, std::clamp((py - y) / h, 0.0, 1.0)); });
}

void Canvas::disc(double cx, double cy, double r, Rgba c) {
  paintShape(
      int(cx - r) - 1, int(cy - r) - 1, int(2 * r) + 3, int(2 * r) + 3,
      [=](double px, double py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; },
      [=](double, double) { return c; });
}

// r is the outer edge, and the thickness t is taken inwards from it.
void Canvas::ring(double cx, double cy, double r, double t, Rgba c) {
  paintShape(
      int(cx - r) - 1, int(cy - r) - 1, int(2 * r) + 3, int(2 * r) + 3,
      [=](double px, double py) {
        double d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
        return d <= r && d >= r - t;
      },
      [=](double, double) { return c; });
}

void Canvas::line(double x0, double y0, double x1, double y1, double t, Rgba c) {
  int bx = int(std::min(x0, x1) - t) - 1, by = int(std::min(y0, y1) - t) - 1;
  int bw = int(std::abs(x1 - x0) + 2 * t) + 3, bh = int(std::abs(y1 - y0) + 2 * t) + 3;
  double dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
  paintShape(
      bx, by, bw, bh,
      [=](double px, double py) {
        // u is the place of the nearest point along the segment, 0 at the start and 1 at the end.
        // Clamping it gives the line round ends, and a line of zero length becomes a dot of
        // diameter t.
        double u = len2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0) : 0.0;
        double qx = x0 + u * dx - px, qy = y0 + u * dy - py;
        return qx * qx + qy * qy <= t * t / 4;
      },
      [=](double, double) { return c; });
}

void Canvas::polygon(const std::vector<std::pair<double, double>>& pts, Rgba c) {
  if (pts.size() < 3) return;
  double minx = pts[0].first, maxx = minx, miny = pts[0].second, maxy = miny;
  for (auto& p : pts) {
    minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
    miny = std::min(miny, p.second), maxy = std::max(maxy, p.second);
  }
  paintShape(
      int(minx) - 1, int(miny) - 1, int(maxx - minx) + 3, int(maxy - miny) + 3,
      [&](double px, double py) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          auto [xi, yi] = pts[i];
          auto [xj, yj] = pts[j];
          // Counts the edges crossed by a ray going right from the point; an odd number means
          // inside. A horizontal edge fails the first test, so yj - yi is never zero in the
          // division.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
      },
      [=](double, double) { return c; });
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c) {
  polygon({{x0, y0}, {x1, y1}, {x2, y2}}, c);
}

bool Canvas::savePng(const std::string& path) const {
  std::vector<uint32_t> argb;
  argb.reserve(px_.size());
  for (const Rgba& p : px_)
    argb.push_back(uint32_t(p.a) << 24 | uint32_t(p.r) << 16 | uint32_t(p.g) << 8 | p.b);
  std::error_code ec;
  // With ec a failure is not thrown, so a path without a folder still goes on to the write.
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  return plat::savePng(path, argb.data(), w_, h_);
}

}  // namespace vhtool
