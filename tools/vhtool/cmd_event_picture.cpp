// vhtool make-event-picture KIND OUT.png: a 512 x 512 sepia picture for the event dialog, drawn
// from simple shapes: "treaty" (a signing table under two banners), "war" (a tank and smoke),
// "navy" (a cruiser at sea), "winter" (snowy hills and a column of men), "industry" (a works).
#include <cmath>
#include <cstdio>
#include <string>

#include "canvas.h"
#include "vhtool.h"

namespace {

using vhtool::Canvas;
using vhtool::Rgba;
using vhtool::rgba;

// Paints one of five scenes on a canvas, darkens its edges and saves it. Each scene function
// begins with sky, which fills the whole canvas, and then works from back to front, so the order
// of the calls decides what covers what. The two colours here are shared by the scenes for their
// dark shapes. An unknown kind returns before anything is saved.
const Rgba kInk = rgba(58, 44, 30);
const Rgba kShade = rgba(98, 78, 56);

void sky(Canvas& c, Rgba top, Rgba bottom) { c.gradientRect(0, 0, 512, 512, top, bottom); }

// Six discs drift right and up from (x, y), growing and fading as they go: at scale 1 the radius
// runs from 18 to 53 and the alpha from 150 down to 60.
void smoke(Canvas& c, double x, double y, double scale) {
  for (int i = 0; i < 6; ++i)
    c.disc(x + i * 14 * scale, y - i * 30 * scale, (18 + i * 7) * scale, rgba(120, 104, 86, 150 - i * 18));
}

void treaty(Canvas& c) {
  sky(c, rgba(214, 196, 160), rgba(170, 144, 108));
  c.fillRect(40, 60, 12, 300, kInk);
  c.fillRect(460, 60, 12, 300, kInk);
  c.polygon({{52, 70}, {190, 90}, {170, 150}, {190, 210}, {52, 200}}, rgba(140, 40, 34));
  // The left banner mirrored by x -> 512 - x, so 190 becomes 322 and 170 becomes 342; change the
  // two together.
  c.polygon({{460, 70}, {322, 90}, {342, 150}, {322, 210}, {460, 200}}, rgba(40, 58, 120));
  c.fillRect(80, 330, 352, 40, kShade);
  c.fillRect(100, 370, 16, 110, kInk);
  c.fillRect(396, 370, 16, 110, kInk);
  c.fillRect(200, 318, 112, 14, rgba(238, 228, 204));
  c.line(230, 326, 290, 322, 2.0, kInk);
  // Drawn after the table, so the bodies, reaching from 282 to 342, cover part of the table top
  // that starts at 330.
  c.disc(170, 250, 34, kInk);
  c.roundRect(130, 282, 80, 60, 18, kInk);
  c.disc(342, 250, 34, kInk);
  c.roundRect(302, 282, 80, 60, 18, kInk);
}

void war(Canvas& c) {
  sky(c, rgba(200, 170, 130), rgba(150, 110, 80));
  c.fillRect(0, 390, 512, 122, rgba(110, 88, 60));
  smoke(c, 340, 300, 1.4);
  c.roundRect(110, 320, 280, 70, 20, kInk);
  c.roundRect(170, 270, 140, 60, 14, kShade);
  c.line(300, 292, 450, 270, 12, kInk);
  // The wheel centres run from 140 to 360; with radius 20 they span 120 to 380, inside the hull's
  // 110 to 390.
  for (int i = 0; i < 6; ++i) c.disc(140 + i * 44, 392, 20, rgba(40, 30, 22));
  c.disc(450, 268, 10, rgba(240, 200, 120));
}

void navy(Canvas& c) {
  sky(c, rgba(206, 190, 156), rgba(170, 150, 118));
  c.gradientRect(0, 330, 512, 182, rgba(92, 84, 70), rgba(52, 46, 38));
  c.polygon({{60, 330}, {460, 330}, {420, 380}, {100, 380}}, kInk);
  c.fillRect(180, 270, 150, 60, kShade);
  c.fillRect(230, 200, 22, 70, kInk);
  c.fillRect(280, 220, 22, 50, kInk);
  c.line(120, 300, 200, 292, 8, kInk);
  c.line(320, 292, 420, 300, 8, kInk);
  smoke(c, 240, 180, 0.9);
  // The wave strokes cycle through three rows, at 420, 440 and 460.
  for (int i = 0; i < 8; ++i)
    c.line(40 + i * 60, 420 + (i % 3) * 20, 80 + i * 60, 420 + (i % 3) * 20, 2, rgba(150, 136, 112));
}

void winter(Canvas& c) {
  sky(c, rgba(196, 192, 184), rgba(232, 228, 220));
  c.polygon({{0, 360}, {120, 220}, {230, 330}, {340, 200}, {512, 350}, {512, 512}, {0, 512}},
            rgba(244, 242, 236));
  // Each shaded patch shares its top point with a peak of the hills above, so moving a peak means
  // moving its patch.
  c.polygon({{120, 220}, {150, 255}, {95, 250}}, kShade);
  c.polygon({{340, 200}, {380, 240}, {310, 236}}, kShade);
  // From the first man to the ninth x goes from 70 to 430 and y from 420 to 372, so the column
  // climbs to the right.
  for (int i = 0; i < 9; ++i) {
    double x = 70 + i * 45, y = 420 - i * 6;
    c.disc(x, y - 42, 9, kInk);
    c.roundRect(x - 10, y - 34, 20, 40, 6, kInk);
    c.line(x + 8, y - 30, x + 18, y - 60, 3, kInk);
  }
  // The remainders scatter the flakes without a random source, so each run gives the same picture:
  // flake 8 lands at (264, 44).
  for (int i = 0; i < 60; ++i) c.disc((i * 97) % 512, (i * 53) % 380, 2.5, rgba(255, 255, 255, 220));
}

void industry(Canvas& c) {
  sky(c, rgba(190, 160, 120), rgba(150, 120, 90));
  c.fillRect(0, 420, 512, 92, rgba(90, 72, 52));
  c.polygon({{60, 420}, {60, 320}, {140, 280}, {140, 320}, {220, 280}, {220, 320}, {300, 280}, {300, 420}},
            kInk);
  c.fillRect(340, 160, 36, 260, kShade);
  c.fillRect(400, 200, 30, 220, kShade);
  // Smoke starts at the middle of each chimney, 10 pixels above its top: 340 + 36 / 2 = 358, and
  // 160 - 10 = 150.
  smoke(c, 358, 150, 1.0);
  smoke(c, 415, 190, 0.8);
  for (int i = 0; i < 4; ++i) c.fillRect(90 + i * 50, 350, 24, 30, rgba(230, 190, 110));
}

int runEventPicture(const vhtool::Args& a) {
  if (a.size() != 2) {
    std::fprintf(stderr, "usage: vhtool make-event-picture treaty|war|navy|winter|industry OUT.png\n");
    return 2;
  }
  Canvas c(512, 512);
  const std::string& kind = a[0];
  if (kind == "treaty")
    treaty(c);
  else if (kind == "war")
    war(c);
  else if (kind == "navy")
    navy(c);
  else if (kind == "winter")
    winter(c);
  else if (kind == "industry")
    industry(c);
  else {
    std::fprintf(stderr, "vhtool make-event-picture: unknown kind %s\n", kind.c_str());
    return 2;
  }
  // A dark vignette frame, as an old print.
  for (int y = 0; y < 512; ++y)
    for (int x = 0; x < 512; ++x) {
      // 255.5 is the middle of pixels 0 to 511. Nothing changes within 0.75 of it, or 192 pixels;
      // the middle of an edge gets about 0.4, and a corner about 1.06, which is why the blend is
      // capped at 1.
      double dx = (x - 255.5) / 256.0, dy = (y - 255.5) / 256.0;
      double v = std::max(0.0, std::sqrt(dx * dx + dy * dy) - 0.75) * 1.6;
      if (v > 0) c.blend(x, y, rgba(40, 28, 18), std::min(1.0, v));
    }
  return c.savePng(a[1]) ? 0 : 1;
}

const bool registeredEventPicture =
    vhtool::registerCommand("make-event-picture", "make-event-picture KIND OUT.png", &runEventPicture);

}  // namespace
