// vhtool make-unit-pictures DIR: draws the unit panel's portraits (256 x 128) into DIR (the game
// folder's data\gfx\Units images): "TYPE_LEVEL.png" for every land type at levels 1 to 5, every
// air type at levels 1 to 5, every ship type and the artificial harbour at level 1, and
// "default.png". Each shows the type's silhouette on a ground of its kind, more finished with
// each level.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "canvas.h"
#include "vhtool.h"

namespace {

using vhtool::Canvas;
using vhtool::mix;
using vhtool::Rgba;
using vhtool::rgba;

// The drawing code below uses literal coordinates worked out for this size, so changing it means
// moving the figures too.
constexpr int kW = 256, kH = 128;
constexpr Rgba kDark = rgba(20, 24, 20);

// Kind 0 is land, 1 is air and any other value is sea. Level 0 draws no marks in the corner,
// because the loop over them never runs.
Canvas ground(int kind, int level) {
  Canvas c(kW, kH);
  const Rgba top = kind == 0 ? rgba(120, 150, 170) : kind == 1 ? rgba(90, 130, 190) : rgba(110, 140, 170);
  const Rgba bottom = kind == 0 ? rgba(96, 110, 70) : kind == 1 ? rgba(170, 190, 210) : rgba(30, 60, 90);
  c.gradientRect(0, 0, kW, kH, top, bottom);
  // The ground band starts at 92 and is 36 high, so it ends exactly at the bottom edge, 128; the
  // sea's 86 + 42 does the same.
  if (kind == 0) c.fillRect(0, 92, kW, 36, mix(rgba(88, 100, 60), kDark, 0.2));
  if (kind == 2) c.fillRect(0, 86, kW, 42, rgba(24, 52, 82));
  // The level as stars in the corner.
  for (int i = 0; i < level; ++i) c.disc(16 + 14 * i, 14, 5, rgba(236, 208, 140));
  c.roundRect(0.5, 0.5, kW - 1, kH - 1, 6, rgba(0, 0, 0, 0));
  return c;
}

// The point (x, y) lies in the body, not at the feet: at scale s the figure reaches from y - 28s
// to y + 22s. At y = 78 and s = 1 that is 50 to 100.
void soldier(Canvas& c, double x, double y, double s, Rgba ink) {
  c.disc(x, y - 22 * s, 6 * s, ink);
  c.line(x, y - 16 * s, x, y + 6 * s, 5 * s, ink);
  c.line(x, y + 6 * s, x - 6 * s, y + 22 * s, 3.5 * s, ink);
  c.line(x, y + 6 * s, x + 6 * s, y + 22 * s, 3.5 * s, ink);
  c.line(x - 8 * s, y - 8 * s, x + 12 * s, y - 18 * s, 2 * s, ink);
}

void truck(Canvas& c, double x, double y, Rgba ink) {
  c.fillRect(int(x), int(y), 70, 24, ink);
  c.fillRect(int(x + 70), int(y + 8), 22, 16, ink);
  for (double w : {x + 14, x + 56, x + 80}) c.disc(w, y + 26, 7, kDark);
}

// Here y is the top of the hull; the turret rises 14 above it, the tracks end at y + 36 and the
// gun reaches x + 130.
void tank(Canvas& c, double x, double y, Rgba ink) {
  c.roundRect(x, y + 14, 110, 22, 10, kDark);
  c.fillRect(int(x + 10), int(y), 90, 16, ink);
  c.roundRect(x + 34, y - 14, 40, 16, 4, ink);
  c.line(x + 70, y - 6, x + 130, y - 10, 4, ink);
}

// Seen from above with the nose up. Every length follows from the span, while line widths and
// engine discs stay fixed.
void plane(Canvas& c, double x, double y, double span, Rgba ink, bool heavy) {
  c.line(x - span * 0.5, y, x + span * 0.5, y, heavy ? 9 : 6, ink);
  c.line(x, y - span * 0.35, x, y + span * 0.3, heavy ? 8 : 6, ink);
  c.line(x - span * 0.18, y + span * 0.28, x + span * 0.18, y + span * 0.28, 4, ink);
  if (heavy)
    for (double e : {-0.3, -0.15, 0.15, 0.3}) c.disc(x + span * e, y + 4, 4, kDark);
}

void ship(Canvas& c, int type, Rgba ink) {
  // The hull is centred from its length: 200 for type 41 gives x = 28.
  const double len = type == 41 ? 200 : type == 40 ? 210 : type == 43 ? 170 : 160;
  const double x = (kW - len) / 2, y = 84;
  if (type == 43) {  // a submarine rides low
    c.roundRect(x, y - 4, len, 16, 8, ink);
    c.fillRect(int(x + len * 0.45), int(y - 16), 20, 14, ink);
    return;
  }
  // The triangle gives the slanted bow at the right; the rectangle after it fills the body up to
  // the bow's foot at x + len - 18.
  c.triangle(x, y - 10, x + len, y - 10, x + len - 18, y + 10, ink);
  c.fillRect(int(x + 10), int(y - 10), int(len - 28), 20, ink);
  if (type == 40) {
    c.fillRect(int(x - 4), int(y - 16), int(len + 4), 6, ink);
    c.fillRect(int(x + len * 0.7), int(y - 30), 14, 14, ink);
  } else if (type == 41 || type == 42) {
    c.fillRect(int(x + len * 0.4), int(y - 34), 26, 24, ink);
    for (double t : {0.18, 0.72}) {
      c.roundRect(x + len * t, y - 20, 24, 10, 3, ink);
      // Each gun points away from the bridge. For type 41 the turrets start at 64 and 172, and the
      // barrels end at 46 and 214.
      c.line(x + len * t + 12, y - 16, x + len * t + (t < 0.5 ? -18 : 42), y - 18, 3, ink);
    }
  } else {  // transports and landing ships
    c.fillRect(int(x + len * 0.2), int(y - 26), int(len * 0.4), 16, ink);
    if (type == 45) c.fillRect(int(x + len - 30), int(y - 18), 10, 8, kDark);
  }
}

Canvas portrait(int type, int level) {
  const bool air = type >= 20 && type <= 22;
  const bool naval = type >= 40 && type <= 45;
  Canvas c = ground(air ? 1 : naval ? 2 : 0, level);
  // Dividing by 5.0 keeps the fraction; an integer division would give 0 for levels 1 to 4.
  const Rgba ink = mix(rgba(44, 52, 40), rgba(70, 82, 60), level / 5.0);
  switch (type) {
    case 0:
    case 1:
      for (int i = 0; i < (type == 1 ? 5 : 3); ++i) soldier(c, 60 + 38 * i, 78, 1.0, ink);
      break;
    case 2:
    case 3:
      truck(c, 40, 70, ink);
      if (type == 3) truck(c, 140, 80, mix(ink, kDark, 0.2));
      soldier(c, 200, 70, 0.8, ink);
      break;
    case 4:
    case 5:
      tank(c, 50, 70, ink);
      // Drawn later, lower and darker, so it stands in front of the first tank.
      if (type == 5) tank(c, 20, 92, mix(ink, kDark, 0.25));
      break;
    case 6:
      for (int i = 0; i < 3; ++i) {
        const double x = 60 + 70 * i, y = 40 + 12 * (i % 2);
        c.disc(x, y, 22, rgba(236, 232, 220));
        c.fillRect(int(x - 24), int(y), 48, 24, Rgba{});
        c.gradientRect(int(x - 24), int(y), 48, 1, rgba(236, 232, 220), rgba(236, 232, 220));
        // Both cords meet at y + 30, about the top of the soldier's head: y + 46 - 28 * 0.6 = y +
        // 29.2.
        c.line(x - 20, y, x, y + 30, 1.2, kDark);
        c.line(x + 20, y, x, y + 30, 1.2, kDark);
        soldier(c, x, y + 46, 0.6, ink);
      }
      break;
    case 20:
      plane(c, 128, 60, 120, ink, false);
      break;
    case 21:
      plane(c, 100, 56, 130, ink, false);
      plane(c, 180, 76, 90, mix(ink, kDark, 0.2), false);
      break;
    case 22:
      plane(c, 128, 60, 190, ink, true);
      break;
    case 60:
      c.fillRect(40, 80, 176, 10, ink);
      for (int i = 0; i < 6; ++i) c.fillRect(50 + 30 * i, 90, 6, 30, ink);
      break;
    default:
      // A type with no case of its own that isn't naval keeps the bare ground.
      if (naval) ship(c, type, ink);
      break;
  }
  return c;
}

int makeUnitPictures(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-unit-pictures DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(a[0], ec);
  const std::string dir = a[0] + "/";
  bool ok = true;
  auto save = [&](int type, int level) {
    // The save stands left of && so that it still runs after an earlier failure; one bad file
    // doesn't stop the rest.
    ok = portrait(type, level).savePng(dir + std::to_string(type) + "_" + std::to_string(level) + ".png") &&
         ok;
  };
  // A new type needs an entry in one of these lists as well as a drawing in portrait().
  for (int type : {0, 1, 2, 3, 4, 5, 6, 20, 21, 22})
    for (int level = 1; level <= 5; ++level) save(type, level);
  for (int type : {40, 41, 42, 43, 44, 45, 60}) save(type, 1);
  // The default: a plain counter.
  Canvas d = ground(0, 0);
  d.roundRect(88, 34, 80, 60, 6, rgba(200, 196, 180));
  d.line(96, 40, 160, 88, 4, kDark);
  d.line(96, 88, 160, 40, 4, kDark);
  ok = d.savePng(dir + "default.png") && ok;
  if (!ok) {
    std::fprintf(stderr, "vhtool make-unit-pictures: cannot write into %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

// The constant exists for its initialiser, which registers the command during static
// initialisation.
const bool registeredUnitPictures =
    vhtool::registerCommand("make-unit-pictures", "make-unit-pictures DIR", &makeUnitPictures);

}  // namespace
