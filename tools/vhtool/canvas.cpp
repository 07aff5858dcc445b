#include "canvas.h"

#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace vhtool {

Rgba mix(Rgba a, Rgba b, double t) {
  auto m = [t](int x, int y) { return uint8_t(std::lround(x + (y - x) * t)); };
  return Rgba{m(a.r, b.r), m(a.g, b.g), m(a.b, b.b), m(a.a, b.a)};
}

Canvas::Canvas(int width, int height) : w_(width), h_(height), px_(size_t(width) * height) {}

Rgba Canvas::get(int x, int y) const {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return {};
  return px_[size_t(y) * w_ + x];
}

void Canvas::set(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
  px_[size_t(y) * w_ + x] = c;
}

void Canvas::blend(int x, int y, Rgba c, double coverage) {
  if (x < 0 || y < 0 || x >= w_ || y >= h_ || coverage <= 0) return;
  Rgba& d = px_[size_t(y) * w_ + x];
  double sa = c.a / 255.0 * std::min(coverage, 1.0);
  double da = d.a / 255.0;
  double oa = sa + da * (1 - sa);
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
      if (hits) blend(i, j, colour(i + 0.5, j + 0.5), double(hits) / (kS * kS));
    }
}

namespace {
bool inRoundRect(double px, double py, double x, double y, double w, double h, double r) {
  if (px < x || py < y || px > x + w || py > y + h) return false;
  double cx = std::clamp(px, x + r, x + w - r);
  double cy = std::clamp(py, y + r, y + h - r);
  double dx = px - cx, dy = py - cy;
  return dx * dx + dy * dy <= r * r;
}
}  // namespace

void Canvas::roundRect(double x, double y, double w, double h, double radius, Rgba c) {
  paintShape(int(std::floor(x)), int(std::floor(y)), int(std::ceil(w)) + 1, int(std::ceil(h)) + 1,
             [=](double px, double py) { return inRoundRect(px, py, x, y, w, h, radius); },
             [=](double, double) { return c; });
}

void Canvas::roundRectGradient(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom) {
  paintShape(int(std::floor(x)), int(std::floor(y)), int(std::ceil(w)) + 1, int(std::ceil(h)) + 1,
             [=](double px, double py) { return inRoundRect(px, py, x, y, w, h, radius); },
             [=](double, double py) { return mix(top, bottom, std::clamp((py - y) / h, 0.0, 1.0)); });
}

void Canvas::disc(double cx, double cy, double r, Rgba c) {
  paintShape(int(cx - r) - 1, int(cy - r) - 1, int(2 * r) + 3, int(2 * r) + 3,
             [=](double px, double py) { return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r; },
             [=](double, double) { return c; });
}

void Canvas::ring(double cx, double cy, double r, double t, Rgba c) {
  paintShape(int(cx - r) - 1, int(cy - r) - 1, int(2 * r) + 3, int(2 * r) + 3,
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
  paintShape(bx, by, bw, bh,
             [=](double px, double py) {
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
  paintShape(int(minx) - 1, int(miny) - 1, int(maxx - minx) + 3, int(maxy - miny) + 3,
             [&](double px, double py) {
               bool in = false;
               for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
                 auto [xi, yi] = pts[i];
                 auto [xj, yj] = pts[j];
                 if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
               }
               return in;
             },
             [=](double, double) { return c; });
}

void Canvas::triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c) {
  polygon({{x0, y0}, {x1, y1}, {x2, y2}}, c);
}

namespace {
void put32(std::string& s, uint32_t v) {
  for (int i = 3; i >= 0; --i) s.push_back(char((v >> (8 * i)) & 0xFF));
}
void chunk(std::string& out, const char* type, const std::string& data) {
  put32(out, uint32_t(data.size()));
  std::string td(type, 4);
  td += data;
  out += td;
  put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(td.data()), uInt(td.size()))));
}
}  // namespace

bool Canvas::savePng(const std::string& path) const {
  std::string raw;
  raw.reserve(size_t(h_) * (w_ * 4 + 1));
  for (int y = 0; y < h_; ++y) {
    raw.push_back(0);
    for (int x = 0; x < w_; ++x) {
      const Rgba& p = px_[size_t(y) * w_ + x];
      raw.push_back(char(p.r)), raw.push_back(char(p.g)), raw.push_back(char(p.b)), raw.push_back(char(p.a));
    }
  }
  uLongf zlen = compressBound(uLong(raw.size()));
  std::string z(zlen, '\0');
  if (compress2(reinterpret_cast<Bytef*>(z.data()), &zlen, reinterpret_cast<const Bytef*>(raw.data()),
                uLong(raw.size()), 6) != Z_OK)
    return false;
  z.resize(zlen);
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string ihdr;
  put32(ihdr, uint32_t(w_));
  put32(ihdr, uint32_t(h_));
  ihdr += std::string("\x08\x06\x00\x00\x00", 5);  // 8 bits, RGBA
  chunk(png, "IHDR", ihdr);
  chunk(png, "IDAT", z);
  chunk(png, "IEND", "");
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  return std::fclose(f) == 0 && ok;
}

}  // namespace vhtool
