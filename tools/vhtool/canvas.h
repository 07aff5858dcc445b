#pragma once
// A small RGBA drawing surface for the data makers (atlas, pictures), written out as PNG.
// Shapes are anti-aliased by sampling each pixel 4 x 4 times.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vhtool {

struct Rgba {
  uint8_t r = 0, g = 0, b = 0, a = 0;
};
constexpr Rgba rgba(int r, int g, int b, int a = 255) {
  return Rgba{uint8_t(r), uint8_t(g), uint8_t(b), uint8_t(a)};
}
Rgba mix(Rgba a, Rgba b, double t);  // t 0 gives a, 1 gives b

class Canvas {
 public:
  Canvas(int width, int height);
  int width() const { return w_; }
  int height() const { return h_; }
  Rgba get(int x, int y) const;
  void set(int x, int y, Rgba c);
  // Source-over blend of c with the given coverage (0..1).
  void blend(int x, int y, Rgba c, double coverage = 1.0);

  void fillRect(int x, int y, int w, int h, Rgba c);
  void clearRect(int x, int y, int w, int h) { fillRect(x, y, w, h, Rgba{}); }
  // Vertical gradient from top to bottom colour (replaces the pixels).
  void gradientRect(int x, int y, int w, int h, Rgba top, Rgba bottom);
  // Any shape given as an inside test in pixel coordinates, clipped to the rectangle, painted
  // with colour(x, y) (anti-aliased at the edges, blended over what is there).
  void paintShape(int x, int y, int w, int h, const std::function<bool(double, double)>& inside,
                  const std::function<Rgba(double, double)>& colour);
  void roundRect(double x, double y, double w, double h, double radius, Rgba c);
  void roundRectGradient(double x, double y, double w, double h, double radius, Rgba top, Rgba bottom);
  void disc(double cx, double cy, double r, Rgba c);
  void ring(double cx, double cy, double r, double thickness, Rgba c);
  void line(double x0, double y0, double x1, double y1, double thickness, Rgba c);
  void triangle(double x0, double y0, double x1, double y1, double x2, double y2, Rgba c);
  // A polygon (even-odd rule).
  void polygon(const std::vector<std::pair<double, double>>& pts, Rgba c);

  bool savePng(const std::string& path) const;
  const std::vector<Rgba>& pixels() const { return px_; }

 private:
  int w_, h_;
  std::vector<Rgba> px_;
};

}  // namespace vhtool
