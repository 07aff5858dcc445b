// vhtool make-ship-pictures DIR: the ship pictures of the fleets and purchase dialogs, one per
// ship type ("40.png" .. "45.png") and "default.png", 256 x 128, named by type only.
#include "dialog_pictures.h"

#include <cstdio>
#include <filesystem>
#include <string>

#include "vhtool.h"

namespace vhtool {

namespace {
constexpr Rgba kInk = rgba(12, 15, 18);
constexpr Rgba kSteel = rgba(118, 132, 144);
constexpr Rgba kBrass = rgba(201, 168, 100);
constexpr Rgba kField = rgba(15, 19, 23);
constexpr Rgba kSea = rgba(28, 52, 78);

// A hull seen from the side over the waterline, with what the type carries on deck.
void drawShip(Canvas& c, int x, int y, int w, int h, int type) {
  const double l = x + w * 0.08, r = x + w * 0.92, deck = y + h * 0.55, keel = y + h * 0.75;
  c.polygon({{l, deck}, {r, deck}, {r - w * 0.06, keel}, {l + w * 0.1, keel}}, kSteel);
  c.fillRect(int(l), int(deck) - 1, int(r - l), 2, kBrass);
  auto gun = [&](double at, double size) {
    c.roundRect(at - size, deck - size * 0.8, size * 2, size * 0.8, 2, kSteel);
    c.line(at, deck - size * 0.5, at + size * 2.2, deck - size * 0.9, size * 0.25, kSteel);
  };
  switch (type) {
    case 40:  // a carrier: a flat deck with the island
      c.fillRect(int(l - w * 0.02), int(deck - h * 0.06), int(r - l + w * 0.04), int(h * 0.06), kSteel);
      c.fillRect(int(x + w * 0.62), int(deck - h * 0.2), int(w * 0.06), int(h * 0.14), kSteel);
      break;
    case 41:  // a battleship: two heavy turrets and a tower
      gun(x + w * 0.25, h * 0.09);
      gun(x + w * 0.7, h * 0.09);
      c.fillRect(int(x + w * 0.43), int(deck - h * 0.3), int(w * 0.1), int(h * 0.3), kSteel);
      break;
    case 42:  // a cruiser: lighter turrets
      gun(x + w * 0.3, h * 0.06);
      gun(x + w * 0.66, h * 0.06);
      c.fillRect(int(x + w * 0.45), int(deck - h * 0.2), int(w * 0.07), int(h * 0.2), kSteel);
      break;
    case 43:  // a submarine: low, with its sail
      c.fillRect(int(x + w * 0.45), int(deck - h * 0.14), int(w * 0.08), int(h * 0.14), kSteel);
      break;
    case 44:  // a cargo ship: crates on deck
      for (int i = 0; i < 3; ++i)
        c.fillRect(int(x + w * (0.25 + 0.17 * i)), int(deck - h * 0.12), int(w * 0.12), int(h * 0.12),
                   kBrass);
      break;
    case 45:  // an amphibious ship: a ramp at the bow
      c.polygon({{r - w * 0.12, deck}, {r, deck - h * 0.12}, {r, deck}}, kBrass);
      c.fillRect(int(x + w * 0.3), int(deck - h * 0.1), int(w * 0.3), int(h * 0.1), kSteel);
      break;
    default:  // no type: a plain hull with a question mark's dot
      c.disc(x + w * 0.5, deck - h * 0.12, h * 0.05, kBrass);
      break;
  }
}

bool writeShip(const std::string& path, int type) {
  Canvas c(256, 128);
  c.gradientRect(0, 0, 256, 76, rgba(60, 78, 96), rgba(34, 46, 58));
  c.gradientRect(0, 76, 256, 52, kSea, rgba(12, 24, 38));
  drawShip(c, 0, 10, 256, 112, type);
  return c.savePng(path);
}

int makeShipPictures(const Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-ship-pictures DIR\n");
    return 2;
  }
  std::error_code ec;
  std::filesystem::create_directories(a[0], ec);
  bool ok = true;
  for (int type = 40; type <= 45; ++type)
    ok = writeShip(a[0] + "/" + std::to_string(type) + ".png", type) && ok;
  ok = writeShip(a[0] + "/default.png", 0) && ok;
  if (!ok) std::fprintf(stderr, "vhtool make-ship-pictures: cannot write into %s\n", a[0].c_str());
  return ok ? 0 : 1;
}

const bool regShips = registerCommand("make-ship-pictures", "make-ship-pictures DIR", &makeShipPictures);
}  // namespace

void drawDialogAtlasParts(Canvas& c) {
  // The investment levels 0..3, 60 x 24 cells stacked downwards from (1800, 1300): filled bars.
  for (int level = 0; level <= 3; ++level) {
    const int y = 1300 + 24 * level;
    c.clearRect(1800, y, 60, 24);
    c.roundRect(1801, y + 1, 58, 22, 3, kInk);
    for (int i = 0; i < 3; ++i) c.roundRect(1805 + 18 * i, y + 5, 14, 14, 2, i < level ? kBrass : kField);
  }
  // The convoys picture, 150 x 150 at (1898, 1898): a merchant ship under an escort's star.
  c.clearRect(1898, 1898, 150, 150);
  c.roundRect(1898, 1898, 150, 150, 10, kInk);
  c.gradientRect(1903, 1990, 140, 52, kSea, rgba(12, 24, 38));
  drawShip(c, 1903, 1920, 140, 110, 44);
  c.disc(1973, 1925, 12, kBrass);
  // The purchase dialog's points, 60 x 60 from (1860, 1400): strategic move (a rail arrow),
  // sea transport (a hull), amphibious invasion (a ramp on a shore).
  const int px = 1860, py = 1400;
  for (int i = 0; i < 3; ++i) {
    c.clearRect(px + 62 * i, py, 60, 60);
    c.roundRect(px + 62 * i, py, 60, 60, 6, kInk);
  }
  c.line(px + 10, py + 40, px + 48, py + 20, 4, kBrass);
  c.triangle(px + 50, py + 19, px + 38, py + 14, px + 44, py + 28, kBrass);
  drawShip(c, px + 62, py + 8, 60, 44, 44);
  c.fillRect(px + 124, py + 40, 60, 14, rgba(120, 100, 60));
  drawShip(c, px + 124, py + 4, 60, 44, 45);
}

}  // namespace vhtool
