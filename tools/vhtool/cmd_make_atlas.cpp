// vhtool make-atlas OUT.png: draws the GUI atlas (every rectangle the dialogs' default elements
// name, the hint frame and a few icon strips).
// vhtool make-pictures GFXDIR: draws the global pictures (logos, cursor, console, wallpapers,
// and the unknown flag unless one is there).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "canvas.h"
#include "dialog_pictures.h"
#include "vhtool.h"

namespace {
using vhtool::Canvas;
using vhtool::mix;
using vhtool::Rgba;
using vhtool::rgba;

// The palette shared by the drawings below: ink for outlines, steel for metal edges, brass for
// icons in their normal look and light brass for the mouse-over look. A change here recolours many
// unrelated parts at once.
constexpr Rgba kInk = rgba(12, 15, 18);
constexpr Rgba kSteel = rgba(118, 132, 144);
constexpr Rgba kSteelLight = rgba(176, 188, 196);
constexpr Rgba kBrass = rgba(201, 168, 100);
constexpr Rgba kBrassLight = rgba(236, 208, 140);
// Nine-piece fills are opaque: stretched pieces may meet with a pixel of overlap, which a
// translucent fill would show as a seam.
constexpr Rgba kPanelTop = rgba(42, 51, 60);
constexpr Rgba kPanelBottom = rgba(27, 33, 40);
constexpr Rgba kField = rgba(15, 19, 23);

// Copies a block of one canvas into another.
void blit(Canvas& dst, int dx, int dy, const Canvas& src, int sx, int sy, int w, int h) {
  // There is no scaling or clipping here. The source should be a separate canvas, as it is for all
  // callers: with overlapping blocks of one canvas, pixels already written would be read again.
  for (int j = 0; j < h; ++j)
    for (int i = 0; i < w; ++i) dst.set(dx + i, dy + j, src.get(sx + i, sy + j));
}

// A framed panel of 3 x 3 pieces of p pixels, corners rounded inside the corner pieces so the
// edges and the centre stretch cleanly.
struct PanelStyle {
  // Callers fill this struct by position, so the order of the fields matters. The radius is that
  // of the outermost layer; ninePanel reduces it for each layer further in, and it should stay
  // below the piece size p.
  double radius = 0;
  double border = 0;  // outer dark line
  double bevel = 0;   // steel band inside it
  // Used only when bevel is above 0; it is mixed towards light steel at the top and towards ink at
  // the bottom, which makes the band look raised.
  Rgba bevelColour;
  Rgba innerLine;  // one-pixel line inside the bevel (alpha 0: none)
  Rgba fillTop, fillBottom;
  bool rivets = false;
};

// Paints from the outside in: ink outline, bevel, inner line, fill, rivets. The offset o says how
// far in the next layer starts. For the heavy frame (p 45, border 1, bevel 4, a brass line) the
// side n is 135 and o goes 1, 5, 6, which leaves a fill 123 pixels wide.
void ninePanel(Canvas& c, int x, int y, int p, const PanelStyle& s) {
  double n = 3.0 * p;
  // Cleared first because the layers below do not reach the pixels outside the rounded corners,
  // which have to stay transparent.
  c.clearRect(x, y, 3 * p, 3 * p);
  c.roundRect(x, y, n, n, s.radius, kInk);
  double o = s.border;
  if (s.bevel > 0) {
    c.roundRectGradient(x + o, y + o, n - 2 * o, n - 2 * o, std::max(1.0, s.radius - o),
                        mix(s.bevelColour, kSteelLight, 0.35), mix(s.bevelColour, kInk, 0.35));
    o += s.bevel;
  }
  if (s.innerLine.a) {
    c.roundRect(x + o, y + o, n - 2 * o, n - 2 * o, std::max(1.0, s.radius - o), s.innerLine);
    o += 1;
  }
  // The fill's gradient runs over the centre piece only, so corners, edges and centre agree
  // however they are stretched.
  Canvas fill(3 * p, 3 * p);
  for (int j = 0; j < 3 * p; ++j) {
    // The gradient stands still in the top and bottom thirds. With p 25, rows 0 to 25 give t 0,
    // row 35 gives 0.4, and rows from 50 on give 1.
    double t = std::clamp((j - p) / double(p), 0.0, 1.0);
    fill.fillRect(0, j, 3 * p, 1, mix(s.fillTop, s.fillBottom, t));
  }
  // The corner radius shrinks with the offset so that the layers stay concentric; the floor of 1
  // covers styles whose layers use up the whole radius. The heavy frame gets 10 - 6 = 4.
  double r = std::max(1.0, s.radius - o);
  // The panel is square, so fw serves as both the width and the height of the fill.
  double fx = x + o, fy = y + o, fw = n - 2 * o;
  c.paintShape(
      x, y, 3 * p, 3 * p,
      [=](double px, double py) {
        if (px < fx || py < fy || px > fx + fw || py > fy + fw) return false;
        // The point is clamped to the rectangle that holds the corner centres, and it is inside
        // when it lies within r of the clamped point. With fx and fy 6 and r 4, the point (8, 8)
        // clamps to (10, 10) and has a squared distance of 8, inside 16; (6.5, 6.5) has 24.5 and
        // is outside.
        double cx = std::clamp(px, fx + r, fx + fw - r), cy = std::clamp(py, fy + r, fy + fw - r);
        return (px - cx) * (px - cx) + (py - cy) * (py - cy) <= r * r;
      },
      [&](double px, double py) { return fill.get(int(px) - x, int(py) - y); });
  if (s.rivets) {
    // Distance of the rivets from the panel's sides. The heavy frame gives 3 + 3.5 + 1.5 = 8, so
    // they sit at 8 and 127 of 135, within the 45-pixel corner pieces, and are not stretched with
    // the edges.
    double d = o / 2 + s.radius * 0.35 + 1.5;
    for (double cx : {x + d, x + n - d})
      for (double cy : {y + d, y + n - d}) {
        // The dark disc goes first; the smaller bright one, moved slightly up and left, leaves a
        // shadow at the lower right.
        c.disc(cx, cy, 2.2, kInk);
        c.disc(cx - 0.3, cy - 0.3, 1.6, kBrassLight);
      }
  }
}

// A horizontal bar of three pieces (left end, stretchable middle, right end), drawn whole and
// cut into its pieces.
void threePieces(Canvas& c, int x, int y, int piece, int h, double radius, Rgba top, Rgba bottom, Rgba border,
                 Rgba highlight, Rgba shade) {
  // The bar is built on its own canvas as one shape, so the border and the gradient continue
  // across the two cuts. The round ends must fit within one piece, or the middle piece would no
  // longer be even along its length.
  Canvas s(3 * piece, h);
  s.roundRect(0, 0, 3 * piece, h, radius, border);
  s.roundRectGradient(1, 1, 3 * piece - 2, h - 2, std::max(1.0, radius - 1), top, bottom);
  // The one-pixel light and shade lines start one radius in, to keep clear of the round corners: a
  // button with pieces of 20 and radius 6 gets a line of 48 pixels from x 6. An alpha of 0 leaves
  // a line out.
  if (highlight.a) s.fillRect(int(radius), 1, 3 * piece - 2 * int(radius), 1, highlight);
  if (shade.a) s.fillRect(int(radius), h - 2, 3 * piece - 2 * int(radius), 1, shade);
  blit(c, x, y, s, 0, 0, 3 * piece, h);
}

// Each look is one bar of 60 pixels, so its three pieces touch: 400 to 459 for the normal look and
// 461 to 520 for the pressed one, with one free column between them.
void drawButtons(Canvas& c) {
  // Normal: left, middle, right at 400, 420, 440; pressed at 461, 481, 501 (20 x 30 each).
  threePieces(c, 400, 1885, 20, 30, 6, rgba(104, 117, 92), rgba(57, 66, 50), kInk, rgba(170, 182, 150, 200),
              rgba(30, 35, 27, 200));
  // The gradient runs from dark to light here, against light to dark above, and the light line is
  // at the bottom, so the button looks pushed in.
  threePieces(c, 461, 1885, 20, 30, 6, rgba(44, 51, 38), rgba(82, 93, 70), kInk, rgba(20, 24, 18, 220),
              rgba(120, 132, 104, 160));
}

void drawCaption(Canvas& c) {
  // 224 x 18 at (17, 269): stretched over the dialog's width, so uniform across.
  c.gradientRect(17, 269, 224, 18, rgba(82, 96, 84), rgba(40, 48, 42));
  c.fillRect(17, 269, 224, 1, rgba(150, 164, 140));
  // The brass line is the last row of the caption, 269 + 18 - 1 = 286. Both lines run the full
  // width, since a mark at one end would be smeared by the stretching.
  c.fillRect(17, 286, 224, 1, kBrass);
}

// Draws a grid of 25-pixel cells with one pixel between them: unchecked at x 290 and checked at
// 316, check boxes in the row at 1921 and radio buttons in the row at 1947. The shapes are centred
// on 12.5, the middle of a cell, hence the half-pixel positions.
void drawCheckAndRadio(Canvas& c) {
  for (int checked = 0; checked < 2; ++checked) {
    int x = checked ? 316 : 290;
    c.clearRect(x, 1921, 25, 25);
    c.roundRect(x + 3.5, 1924.5, 18, 18, 3, kSteel);
    c.roundRectGradient(x + 4.5, 1925.5, 16, 16, 2.5, rgba(10, 13, 16), rgba(30, 37, 44));
    if (checked) {
      c.line(x + 8, 1934, x + 11.5, 1938, 2.6, kBrassLight);
      c.line(x + 11.5, 1938, x + 17.5, 1929, 2.6, kBrassLight);
    }
    c.clearRect(x, 1947, 25, 25);
    c.disc(x + 12.5, 1959.5, 9, kSteel);
    c.disc(x + 12.5, 1959.5, 8, rgba(14, 18, 22));
    if (checked) c.disc(x + 12.5, 1959.5, 4.2, kBrassLight);
  }
}

void drawCombo(Canvas& c) {
  // Face: left 199, middle 229, right 259 (30 x 30 each); the right one carries the arrow.
  Canvas s(90, 30);
  s.roundRect(0, 0, 90, 30, 5, kInk);
  s.roundRectGradient(1, 1, 88, 28, 4, rgba(36, 44, 52), rgba(20, 25, 30));
  // The divider at 62 and the arrow around 75 both lie in the third piece (60 to 89), so the
  // middle piece holds nothing that would distort when stretched.
  s.fillRect(62, 4, 1, 22, kSteel);
  s.triangle(69, 12, 81, 12, 75, 19, kBrassLight);
  blit(c, 199, 1926, s, 0, 0, 90, 30);
  // The open list's frame (25-pixel pieces) and the focused item's highlight.
  ninePanel(c, 212, 1957, 25, PanelStyle{5, 1, 0, kSteel, kSteel, rgba(24, 30, 36), rgba(18, 23, 28), false});
  // The frame above covers rows 1957 to 2031; this strip starts after one free row and, unlike the
  // nine-piece fills, is translucent.
  c.fillRect(212, 2033, 75, 12, rgba(201, 168, 100, 110));
}

// The groove is 7 high from row 9, which centres it on 12.5 of the 25 rows, the same middle as the
// thumb's (2 + 21 / 2).
void drawSlider(Canvas& c) {
  Canvas s(30, 25);
  s.roundRect(1, 9, 28, 7, 3.5, kInk);
  s.roundRectGradient(2, 10, 26, 5, 2.5, rgba(20, 24, 28), rgba(70, 80, 88));
  blit(c, 136, 1900, s, 0, 0, 30, 25);
  // The two thumbs differ only in colour, steel at rest and brass while dragged, so the thumb
  // keeps its shape and place when the look changes.
  for (int dragged = 0; dragged < 2; ++dragged) {
    int x = dragged ? 178 : 167;
    c.clearRect(x, 1900, 10, 25);
    c.roundRect(x + 0.5, 1902, 9, 21, 3, kInk);
    c.roundRectGradient(x + 1.5, 1903, 7, 19, 2.5, dragged ? kBrassLight : kSteelLight,
                        dragged ? kBrass : kSteel);
    c.fillRect(x + 3, 1911, 4, 1, rgba(40, 44, 48, 180));
    c.fillRect(x + 3, 1913, 4, 1, rgba(40, 44, 48, 180));
  }
}

// Both pieces have the same outline, size and inner rectangle, so a full piece can take the place
// of an empty one without a shift. Only the gradient and the light line on the full piece differ.
void drawProgress(Canvas& c) {
  Canvas empty(15, 25), full(15, 25);
  empty.roundRect(0, 5, 15, 15, 2.5, kInk);
  empty.roundRectGradient(1, 6, 13, 13, 2, rgba(14, 17, 20), rgba(34, 41, 48));
  full.roundRect(0, 5, 15, 15, 2.5, kInk);
  full.roundRectGradient(1, 6, 13, 13, 2, rgba(150, 178, 104), rgba(76, 104, 52));
  full.fillRect(2, 7, 11, 1, rgba(200, 220, 160, 160));
  blit(c, 350, 1885, empty, 0, 0, 15, 25);
  blit(c, 350, 1910, full, 0, 0, 15, 25);
}

void drawScrollBar(Canvas& c) {
  // The two arrows are mirror images about the middle of the 25-pixel button: the upward one has
  // its base at 16 and its tip at 8, the downward one 9 and 17.
  auto button = [&](int y, bool up) {
    c.clearRect(290, y, 25, 25);
    c.roundRect(291, y + 1, 23, 23, 4, kInk);
    c.roundRectGradient(292, y + 2, 21, 21, 3, rgba(74, 86, 96), rgba(40, 48, 56));
    if (up)
      c.triangle(296.5, y + 16, 308.5, y + 16, 302.5, y + 8, kBrassLight);
    else
      c.triangle(296.5, y + 9, 308.5, y + 9, 302.5, y + 17, kBrassLight);
  };
  button(1973, true);
  button(2023, false);
  // The track lies between the two buttons, at 1973 + 25 = 1998, and ends where the lower button
  // starts. Its lighter channel is 11 wide with 7 on each side.
  c.fillRect(290, 1998, 25, 25, rgba(14, 18, 22));
  c.fillRect(297, 1998, 11, 25, rgba(24, 30, 36));
  c.clearRect(316, 1973, 25, 75);
  c.roundRect(320, 1974, 17, 73, 4, kInk);
  c.roundRectGradient(321, 1975, 15, 71, 3, kSteelLight, kSteel);
  // Three grip lines at rows 2007, 2010 and 2013, around the middle of the 75-pixel thumb.
  for (int k = -1; k <= 1; ++k) c.fillRect(324, 2010 + 3 * k, 9, 1, rgba(50, 58, 64, 200));
}

void drawListBoxParts(Canvas& c) {
  ninePanel(c, 350, 1936, 25, PanelStyle{6, 1, 2, kSteel, rgba(0, 0, 0, 0), kPanelTop, kPanelBottom, false});
  // Column separators: normal, ascending, descending (header, middle, bottom pieces).
  for (int k = 0; k < 3; ++k) {
    // The separators follow the panel directly (350 + 75 = 425), 25 pixels apart. The sort arrow
    // is drawn in the top 25 rows only, so it stays in the header piece when the middle piece is
    // stretched.
    int x = 425 + 25 * k;
    c.clearRect(x, 1936, 25, 75);
    c.fillRect(x + 12, 1936, 1, 75, rgba(118, 132, 144, 190));
    c.fillRect(x + 13, 1936, 1, 75, rgba(0, 0, 0, 120));
    if (k == 1) c.triangle(x + 2, 1953, x + 10, 1953, x + 6, 1945, kBrassLight);
    if (k == 2) c.triangle(x + 2, 1945, x + 10, 1945, x + 6, 1953, kBrassLight);
  }
  // Two translucent cells, one brass and one nearly clear white, right below the panel, whose last
  // row is 2010.
  c.fillRect(350, 2011, 25, 25, rgba(201, 168, 100, 96));
  c.fillRect(375, 2011, 25, 25, rgba(255, 255, 255, 26));
}

void drawTabs(Canvas& c) {
  for (int sel = 0; sel < 2; ++sel) {
    Canvas s(30, 20);
    Rgba top = sel ? rgba(78, 92, 80) : rgba(42, 50, 56), bottom = sel ? rgba(48, 58, 50) : rgba(30, 36, 42);
    // The shape is 26 high on a canvas of 20, so its lower round corners are cut off and the tab
    // ends straight at the bottom. The same holds for the inner gradient, which reaches row 27.
    s.roundRect(0, 0, 30, 26, 5, kInk);
    s.roundRectGradient(1, 1, 28, 26, 4, top, bottom);
    // Only the selected tab has the brass strip along its top; it starts at x 4 to stay off the
    // rounded corners.
    if (sel) s.fillRect(4, 1, 22, 2, kBrass);
    blit(c, sel ? 95 : 65, 1885, s, 0, 0, 30, 20);
  }
}

void drawIcons(Canvas& c) {
  // Strips of three 32 x 32 pictures (disabled, normal, mouse-over) at x 600, 640, 680, y 1900.
  auto star = [&](Canvas& k, double cx, double cy, double r, Rgba col) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 10; ++i) {
      // Ten points 36 degrees apart alternate between the full radius and 0.42 of it. The angle
      // starts at -90 degrees, which is straight up because y grows downwards, so the star stands
      // on two points.
      double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.42 : r;
      p.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
    }
    k.polygon(p, col);
  };
  // The look picks the row and both colours: grey at 1900, brass at 1932 and light brass at 1964.
  // The column k picks the picture.
  for (int look = 0; look < 3; ++look) {
    int y = 1900 + 32 * look;
    Rgba face = look == 0 ? rgba(96, 100, 104) : look == 1 ? kBrass : kBrassLight;
    Rgba back = look == 0 ? rgba(40, 42, 44, 220) : look == 1 ? rgba(38, 48, 40, 235) : rgba(58, 72, 60, 245);
    for (int k = 0; k < 3; ++k) {
      int x = 600 + 40 * k;
      c.clearRect(x, y, 32, 32);
      c.roundRect(x + 1, y + 1, 30, 30, 6, kInk);
      c.roundRect(x + 2, y + 2, 28, 28, 5, back);
      if (k == 0) star(c, x + 16, y + 16.5, 10.5, face);
      if (k == 1) {  // a flag on its pole
        c.line(x + 9, y + 7, x + 9, y + 26, 2, face);
        c.polygon({{x + 10, y + 7}, {x + 24, y + 10}, {x + 10, y + 16}}, face);
      }
      if (k == 2) {  // crossed sabres
        c.line(x + 8, y + 8, x + 24, y + 24, 2.4, face);
        c.line(x + 24, y + 8, x + 8, y + 24, 2.4, face);
        c.line(x + 7, y + 20, x + 12, y + 25, 2, face);
        c.line(x + 25, y + 20, x + 20, y + 25, 2, face);
      }
    }
  }
}

// ---- the game screen: info bar, minimap plate, panel toggles, command icons

// An icon in its three looks (disabled, normal, mouse-over) stacked downwards, each h high;
// symbol draws the picture into the cell at (x, y, w, h) in the given ink.
void iconStates(Canvas& c, int x, int y, int w, int h,
                const std::function<void(Canvas&, double, double, double, double, Rgba)>& symbol) {
  // The three looks are placed at y, y + h and y + 2h, so a caller needs 3h free rows: a 25-pixel
  // icon at 375 uses rows 375 to 449.
  for (int look = 0; look < 3; ++look) {
    const int yy = y + look * h;
    c.clearRect(x, yy, w, h);
    const Rgba back = look == 0   ? rgba(40, 42, 44, 230)
                      : look == 1 ? rgba(34, 44, 40, 240)
                                  : rgba(58, 74, 62, 250);
    const Rgba ink = look == 0 ? rgba(100, 104, 108) : look == 1 ? kBrass : kBrassLight;
    // The rounding follows the shorter side, so wide and square cells look alike: a 28 x 28 icon
    // gets a radius of about 5, a 74 x 71 one about 12.8.
    c.roundRect(x + 0.5, yy + 0.5, w - 1, h - 1, std::min(w, h) * 0.18, kInk);
    c.roundRect(x + 1.5, yy + 1.5, w - 3, h - 3, std::min(w, h) * 0.15, back);
    // The symbol gets the cell less 2 pixels on each side, so a 25-pixel icon is drawn in a
    // 21-pixel box. It is painted last, over the back.
    symbol(c, x + 2, yy + 2, w - 4, h - 4, ink);
  }
}

// Small pictures drawn in a box (x, y, w, h).
void symCounter(Canvas& c, double x, double y, double w, double h, Rgba ink) {  // a unit counter
  // Positions are fractions of the box, so one picture serves the 90-pixel toggle and the 28-pixel
  // command icon. Line widths and the corner radius are fixed pixels and look heavier in the small
  // one.
  c.roundRect(x + w * 0.18, y + h * 0.25, w * 0.64, h * 0.5, 2, ink);
  c.line(x + w * 0.26, y + h * 0.32, x + w * 0.74, y + h * 0.68, 1.6, kInk);
  c.line(x + w * 0.26, y + h * 0.68, x + w * 0.74, y + h * 0.32, 1.6, kInk);
}
void symHex(Canvas& c, double x, double y, double w, double h, Rgba ink) {
  const double cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) * 0.36;
  std::vector<std::pair<double, double>> p;
  p.reserve(6);
  // The first corner is at angle 0, so the hexagon has points at its left and right and flat sides
  // above and below, like the cells of the wallpaper grid.
  for (int i = 0; i < 6; ++i) p.push_back({cx + r * std::cos(i * M_PI / 3), cy + r * std::sin(i * M_PI / 3)});
  c.polygon(p, ink);
  c.disc(cx, cy, r * 0.35, kInk);
}
void symSwords(Canvas& c, double x, double y, double w, double h, Rgba ink) {
  c.line(x + w * 0.2, y + h * 0.2, x + w * 0.8, y + h * 0.8, 2.6, ink);
  c.line(x + w * 0.8, y + h * 0.2, x + w * 0.2, y + h * 0.8, 2.6, ink);
}
void symHands(Canvas& c, double x, double y, double w, double h, Rgba ink) {  // diplomacy: two linked rings
  // The centres are 0.24 of the width apart and the radius is 0.2 of the shorter side, so the
  // rings overlap in boxes that are nearly square: in the 26 x 28 box of the info bar they are
  // 6.24 apart with a radius of 5.2.
  c.ring(x + w * 0.38, y + h * 0.5, std::min(w, h) * 0.2, 2.4, ink);
  c.ring(x + w * 0.62, y + h * 0.5, std::min(w, h) * 0.2, 2.4, ink);
}
void symArrow(Canvas& c, double x, double y, double w, double h, Rgba ink, bool left) {
  // The tip is at a and the base at b; swapping the two turns the arrow round.
  const double a = left ? x + w * 0.25 : x + w * 0.75, b = left ? x + w * 0.75 : x + w * 0.25;
  c.triangle(a, y + h * 0.5, b, y + h * 0.25, b, y + h * 0.75, ink);
}
void symPlus(Canvas& c, double x, double y, double w, double h, Rgba ink, bool plus) {
  // With plus false only this bar is drawn, which gives a minus. The sizes are cut to whole
  // pixels, and the floor of 2 keeps the bar visible in small boxes: 21 * 0.12 = 2.52 becomes 2.
  c.fillRect(int(x + w * 0.22), int(y + h * 0.45), int(w * 0.56), std::max(2, int(h * 0.12)), ink);
  if (plus) c.fillRect(int(x + w * 0.45), int(y + h * 0.22), std::max(2, int(w * 0.12)), int(h * 0.56), ink);
}

// Draws the icons straight into the atlas through iconStates, and the larger plates on canvases of
// their own, which are then copied to their places. The positions are fixed numbers that the game
// screen's elements must agree with, so moving a part here means changing its rectangle there as
// well.
void drawGameScreen(Canvas& c) {
  // Panel toggles (90 x 90): attack, unit, hex; diplomacy below them.
  iconStates(c, 950, 100, 90, 90, symSwords);
  iconStates(c, 1040, 100, 90, 90, symCounter);
  iconStates(c, 1130, 100, 90, 90, symHex);
  iconStates(c, 950, 460, 90, 90, symHands);
  // Units ready to deploy, previous and next unit.
  iconStates(c, 1634, 421, 74, 71, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    // The added triangle points up and ends at 22% of the height, just above the counter, which
    // starts at 25%.
    symCounter(k, x, y, w, h, ink);
    k.triangle(x + w * 0.5, y + h * 0.05, x + w * 0.35, y + h * 0.22, x + w * 0.65, y + h * 0.22, ink);
  });
  iconStates(c, 1708, 421, 46, 71, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    symArrow(k, x, y, w, h, ink, true);
  });
  iconStates(c, 1777, 421, 44, 71, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    symArrow(k, x, y, w, h, ink, false);
  });
  // Hide or show the panel toggles.
  iconStates(c, 553, 492, 71, 72, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    k.ring(x + w / 2, y + h / 2, std::min(w, h) * 0.28, 3, ink);
    k.disc(x + w / 2, y + h / 2, std::min(w, h) * 0.1, ink);
  });
  // The minimap's six buttons (25 x 25): zoom in, zoom out, ownership, border, map mode, air.
  iconStates(c, 560, 375, 25, 25, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    symPlus(k, x, y, w, h, ink, true);
  });
  iconStates(c, 590, 375, 25, 25, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    symPlus(k, x, y, w, h, ink, false);
  });
  iconStates(c, 620, 375, 25, 25, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    // The box is split into two halves in the same ink, the right one darkened. In the 21-pixel
    // box at x 622 the left half covers 625 to 631 and the right one starts at 632, so they meet
    // without a gap.
    k.fillRect(int(x + 3), int(y + 3), int(w / 2 - 3), int(h - 6), ink);
    k.fillRect(int(x + w / 2), int(y + 3), int(w / 2 - 3), int(h - 6), mix(ink, kInk, 0.5));
  });
  iconStates(c, 650, 375, 25, 25, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    k.line(x + 3, y + h * 0.7, x + w * 0.5, y + h * 0.3, 1.6, ink);
    k.line(x + w * 0.5, y + h * 0.3, x + w - 3, y + h * 0.6, 1.6, ink);
  });
  iconStates(c, 680, 375, 25, 25, symHex);
  iconStates(c, 710, 375, 25, 25, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    // The outline runs clockwise from the nose, and its points mirror each other about the middle
    // of the width; change them in pairs to keep the aircraft even.
    k.polygon({{x + w * 0.5, y + 2},
               {x + w * 0.6, y + h * 0.45},
               {x + w - 2, y + h * 0.55},
               {x + w * 0.6, y + h * 0.62},
               {x + w * 0.55, y + h - 2},
               {x + w * 0.45, y + h - 2},
               {x + w * 0.4, y + h * 0.62},
               {x + 2, y + h * 0.55},
               {x + w * 0.4, y + h * 0.45}},
              ink);
  });
  // The eight command icons in the grid at (1400, 1100), 28 x 28: purchase, reports, options,
  // units, research, convoys, end of turn, hot keys.
  const std::function<void(Canvas&, double, double, double, double, Rgba)> commands[8] = {
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // purchase: a coin
        k.ring(x + w / 2, y + h / 2, w * 0.32, 2, ink);
        k.fillRect(int(x + w / 2 - 1), int(y + h * 0.3), 2, int(h * 0.4), ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // reports: bars
        // Each bar starts 0.15 higher than the one before and is 0.15 taller, so all three stand
        // on the same line at 0.85 of the height, give or take the rounding to whole pixels.
        for (int i = 0; i < 3; ++i)
          k.fillRect(int(x + w * (0.2 + 0.22 * i)), int(y + h * (0.6 - 0.15 * i)), int(w * 0.16),
                     int(h * (0.25 + 0.15 * i)), ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // options: a gear
        k.ring(x + w / 2, y + h / 2, w * 0.26, 3, ink);
        // Eight discs 45 degrees apart, set just outside the ring, make the teeth of the gear.
        for (int i = 0; i < 8; ++i)
          k.disc(x + w / 2 + w * 0.36 * std::cos(i * M_PI / 4), y + h / 2 + h * 0.36 * std::sin(i * M_PI / 4),
                 1.6, ink);
      },
      symCounter,
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // research: a flask
        k.polygon({{x + w * 0.42, y + h * 0.15},
                   {x + w * 0.58, y + h * 0.15},
                   {x + w * 0.58, y + h * 0.4},
                   {x + w * 0.8, y + h * 0.85},
                   {x + w * 0.2, y + h * 0.85},
                   {x + w * 0.42, y + h * 0.4}},
                  ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // convoys: a hull
        k.polygon({{x + w * 0.12, y + h * 0.55},
                   {x + w * 0.88, y + h * 0.55},
                   {x + w * 0.74, y + h * 0.78},
                   {x + w * 0.26, y + h * 0.78}},
                  ink);
        k.fillRect(int(x + w * 0.42), int(y + h * 0.3), int(w * 0.16), int(h * 0.25), ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // end of turn: an hourglass
        // The two triangles share the tip in the middle of the box, which gives the neck of the
        // hourglass.
        k.triangle(x + w * 0.25, y + h * 0.2, x + w * 0.75, y + h * 0.2, x + w * 0.5, y + h * 0.5, ink);
        k.triangle(x + w * 0.25, y + h * 0.8, x + w * 0.75, y + h * 0.8, x + w * 0.5, y + h * 0.5, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // hot keys: a key cap
        k.roundRect(x + w * 0.2, y + h * 0.25, w * 0.6, h * 0.5, 2, ink);
        k.roundRect(x + w * 0.3, y + h * 0.33, w * 0.4, h * 0.3, 1.5, kInk);
      }};
  // The index in commands is the column, so the order of the table decides which picture each
  // command shows. The row takes 8 * 28 = 224 pixels, and the plate drawn for it further down is
  // 10 wider and 8 taller.
  for (int i = 0; i < 8; ++i) iconStates(c, 1400 + 28 * i, 1100, 28, 28, commands[i]);
  // The artificial harbour of the hex panel (32 x 32): a pier.
  iconStates(c, 1700, 1100, 32, 32, [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    k.fillRect(int(x + w * 0.15), int(y + h * 0.4), int(w * 0.7), int(h * 0.15), ink);
    for (int i = 0; i < 3; ++i)
      k.fillRect(int(x + w * (0.2 + 0.25 * i)), int(y + h * 0.55), 2, int(h * 0.3), ink);
  });
  // The info bar (800 x 56): a plate with a status strip; the point counters' pictures sit in
  // it where the counters' hint icons lie.
  Canvas bar(800, 56);
  bar.roundRect(0, 0, 800, 56, 6, kInk);
  bar.roundRectGradient(1, 1, 798, 54, 5, kPanelTop, kPanelBottom);
  // This line at row 34 divides the bar: the counter pictures stay above it, and the dark status
  // strip takes rows 36 to 53.
  bar.fillRect(1, 34, 798, 1, kSteel);
  bar.fillRect(160, 36, 630, 18, rgba(14, 18, 22));
  bar.fillRect(160, 36, 630, 1, rgba(0, 0, 0));
  // The pictures are 66 pixels apart, at x 199, 265, 331, 397, 463 and 529. Their boxes start at
  // row 4 and are at most 28 high, so they end above the dividing line.
  for (int i = 0; i < 6; ++i) {
    const double x = 199 + 66 * i, y = 4;
    const Rgba ink = kBrass;
    switch (i) {
      case 0:  // production: a factory
        bar.polygon({{x + 3, y + 24},
                     {x + 3, y + 12},
                     {x + 10, y + 17},
                     {x + 10, y + 12},
                     {x + 17, y + 17},
                     {x + 17, y + 5},
                     {x + 22, y + 5},
                     {x + 22, y + 24}},
                    ink);
        break;
      case 1:
        symHands(bar, x, y, 26, 28, ink);
        break;
      case 2:  // strategic moves: rails
        bar.line(x + 6, y + 4, x + 6, y + 24, 1.6, ink);
        bar.line(x + 20, y + 4, x + 20, y + 24, 1.6, ink);
        for (int k = 0; k < 4; ++k) bar.fillRect(int(x + 3), int(y + 6 + 5 * k), 20, 2, ink);
        break;
      case 3:
        symPlus(bar, x, y, 26, 28, kInk, false);
        bar.polygon({{x + 2, y + 15}, {x + 24, y + 15}, {x + 20, y + 22}, {x + 6, y + 22}}, ink);
        bar.fillRect(int(x + 10), int(y + 8), 6, 7, ink);
        break;
      case 4:  // amphibious: an anchor
        bar.ring(x + 13, y + 7, 3, 1.6, ink);
        bar.line(x + 13, y + 10, x + 13, y + 24, 1.8, ink);
        bar.line(x + 5, y + 19, x + 13, y + 24, 1.8, ink);
        bar.line(x + 21, y + 19, x + 13, y + 24, 1.8, ink);
        break;
      case 5:  // nuclear bombs
        bar.ring(x + 13, y + 14, 8, 2, ink);
        bar.disc(x + 13, y + 14, 3, ink);
        break;
    }
  }
  blit(c, 0, 1000, bar, 0, 0, 800, 56);
  // The ring around the flag and the command icons' plate.
  c.clearRect(1400, 1050, 48, 35);
  c.roundRect(1400, 1050, 48, 35, 4, kSteel);
  // Clearing the inside after the filled shape leaves a steel ring 3 pixels wide: 48 - 6 = 42 and
  // 35 - 6 = 29. In the other order the fill would cover the hole.
  c.clearRect(1403, 1053, 42, 29);
  Canvas plate(234, 36);
  plate.roundRect(0, 0, 234, 36, 6, kInk);
  plate.roundRectGradient(1, 1, 232, 34, 5, kPanelTop, kPanelBottom);
  blit(c, 1400, 1000, plate, 0, 0, 234, 36);
  // The minimap panel's plate (216 x 238).
  Canvas mm(216, 238);
  // Three nested plates make the frame, and each must follow the larger one it lies on. The dark
  // window for the map is 200 x 168 at (8, 64), with 8 pixels at the sides and 6 below.
  mm.roundRect(0, 0, 216, 238, 8, kInk);
  mm.roundRectGradient(1, 1, 214, 236, 7, mix(kSteel, kInk, 0.4), mix(kSteel, kInk, 0.7));
  mm.roundRectGradient(4, 4, 208, 230, 5, kPanelTop, kPanelBottom);
  mm.fillRect(8, 64, 200, 168, rgba(6, 8, 10));
  blit(c, 1100, 1000, mm, 0, 0, 216, 238);
  // The computer's turn: two frames of a turning dial (200 x 200 each).
  for (int f = 0; f < 2; ++f) {
    const double cx = 100 + 200 * f, cy = 1490;
    c.clearRect(200 * f, 1390, 200, 200);
    c.disc(cx, cy, 70, rgba(20, 25, 30, 220));
    c.ring(cx, cy, 70, 5, kBrass);
    for (int k = 0; k < 12; ++k) {
      // The dots are 30 degrees apart and the second frame is turned by 15, half a step, so
      // showing the frames in turn reads as movement.
      const double a = k * M_PI / 6 + f * M_PI / 12;
      c.disc(cx + 50 * std::cos(a), cy + 50 * std::sin(a), k % 3 == 0 ? 7 : 4,
             k % 2 ? kSteelLight : kBrassLight);
    }
  }
}

// The main menu's four web-page icons at x 400, 543, 683, 821 (about 134 x 137 each), in
// three rows from y 1186: disabled, normal, mouse-over.
void drawWebIcons(Canvas& c) {
  // The gaps between the icons are not equal, and two of the widths are 134 and two 135, so the
  // places come from tables instead of a formula.
  const int xs[4] = {400, 543, 683, 821}, ws[4] = {134, 134, 135, 135};
  const int h = 137;
  for (int look = 0; look < 3; ++look) {
    const int y = 1186 + h * look;
    const Rgba face = look == 0 ? rgba(96, 100, 104) : look == 1 ? kBrass : kBrassLight;
    const Rgba back = look == 0   ? rgba(40, 42, 44, 230)
                      : look == 1 ? rgba(30, 38, 46, 240)
                                  : rgba(44, 56, 66, 250);
    for (int k = 0; k < 4; ++k) {
      // For a 134 x 137 cell r is 67 - 6 = 61; the dark rim disc of r + 3 = 64 then still fits in
      // the cell.
      const double x = xs[k], w = ws[k], cx = x + w / 2, cy = y + h / 2.0, r = std::min(w, double(h)) / 2 - 6;
      c.clearRect(xs[k], y, ws[k], h);
      c.disc(cx, cy, r + 3, kInk);
      c.disc(cx, cy, r, back);
      c.ring(cx, cy, r - 4, 4, face);
      if (k == 0) {  // a globe: the home page
        c.ring(cx, cy, r * 0.55, 4, face);
        c.line(cx - r + 8, cy, cx + r - 8, cy, 4, face);
        c.line(cx, cy - r + 8, cx, cy + r - 8, 4, face);
      } else if (k == 1) {  // a newspaper: the news
        // A thick bar as the headline, then three thinner lines a quarter of r apart, at -0.15,
        // 0.1 and 0.35 of r from the centre.
        c.fillRect(int(cx - r * 0.5), int(cy - r * 0.5), int(r), int(r * 0.14), face);
        for (int l = 0; l < 3; ++l)
          c.fillRect(int(cx - r * 0.5), int(cy - r * 0.15 + l * r * 0.25), int(r), int(r * 0.09), face);
      } else if (k == 2) {  // two speech bubbles: the forum
        c.disc(cx - r * 0.2, cy - r * 0.1, r * 0.36, face);
        c.disc(cx + r * 0.25, cy + r * 0.2, r * 0.3, face);
        // Drawn last and in the back colour, this hollows out the second bubble and sets it apart
        // from the first where the two overlap.
        c.disc(cx + r * 0.25, cy + r * 0.2, r * 0.2, back);
      } else {  // a folded map: the scenarios
        // The upper and lower edges rise and fall together from corner to corner, which gives the
        // folded look. The two creases below use the back colour and must come after the filled
        // sheet.
        c.polygon({{cx - r * 0.55, cy - r * 0.4},
                   {cx - r * 0.18, cy - r * 0.5},
                   {cx + r * 0.18, cy - r * 0.4},
                   {cx + r * 0.55, cy - r * 0.5},
                   {cx + r * 0.55, cy + r * 0.4},
                   {cx + r * 0.18, cy + r * 0.5},
                   {cx - r * 0.18, cy + r * 0.4},
                   {cx - r * 0.55, cy + r * 0.5}},
                  face);
        c.line(cx - r * 0.18, cy - r * 0.5, cx - r * 0.18, cy + r * 0.4, 3, back);
        c.line(cx + r * 0.18, cy - r * 0.4, cx + r * 0.18, cy + r * 0.5, 3, back);
      }
    }
  }
}

// The unit panel's action icons: twenty 32 x 32 cells from (1400, 1600), each in its three looks.
// Order: type upgrade, level up, supply, commander, reinforce, disband, undo, strategic move,
// airborne, amphibious, sea transport, recon, nuclear, rebase, split, merge, rename, lock, air
// fight, bombardment.
// The combat result dialog: the frame around a side's flag (144 x 104 at 1041, 465) and the
// result icons (60 x 60 at x 380 from y 150): destroyed, surrenders, retreats, city hit, port
// hit, ship sunk.
void drawCombatResultParts(Canvas& c) {
  c.roundRect(1041, 465, 144, 104, 8, kSteel);
  c.roundRect(1044, 468, 138, 98, 6, kBrass);
  // The hole comes after the two filled shapes so that the flag shows through it. It leaves 8
  // pixels at the left and right, 9 above and 10 below.
  c.clearRect(1049, 474, 128, 85);
  const Rgba red = rgba(196, 52, 40), ink = kSteelLight;
  // A cell starts at y and is 60 high; the plate keeps 2 pixels free on each side. Its centre is
  // at (410, y + 30), which is where the two strokes of the red cross meet for y 150.
  auto plate = [&](int y) { c.roundRect(382, y + 2, 56, 56, 8, rgba(30, 36, 42, 230)); };
  // Destroyed: a red cross.
  plate(150);
  c.line(394, 164, 426, 196, 6, red);
  c.line(426, 164, 394, 196, 6, red);
  // Surrenders: a white flag on its pole.
  plate(210);
  c.line(396, 222, 396, 258, 3, ink);
  c.fillRect(398, 224, 26, 16, rgba(240, 240, 236));
  // Retreats: an arrow pointing back.
  plate(270);
  c.triangle(392, 300, 410, 284, 410, 316, ink);
  c.fillRect(408, 294, 20, 12, ink);
  // City hit: houses with a flame.
  plate(330);
  c.fillRect(392, 356, 14, 18, ink);
  c.fillRect(410, 348, 16, 26, ink);
  c.triangle(414, 348, 420, 336, 426, 348, red);
  // Port hit: an anchor.
  plate(390);
  c.ring(410, 402, 4, 2, ink);
  c.line(410, 406, 410, 432, 3, ink);
  c.line(398, 418, 422, 418, 3, ink);
  c.line(396, 426, 410, 434, 3, ink);
  c.line(424, 426, 410, 434, 3, ink);
  // Ship sunk: a hull going down.
  plate(450);
  c.triangle(392, 470, 428, 486, 400, 494, ink);
  c.fillRect(390, 494, 40, 3, rgba(70, 120, 170));
}

void drawUnitActionIcons(Canvas& c) {
  using Sym = std::function<void(Canvas&, double, double, double, double, Rgba)>;
  auto up = [](Canvas& k, double x, double y, double w, double h, Rgba ink) {
    k.triangle(x + w * 0.5, y + h * 0.15, x + w * 0.2, y + h * 0.55, x + w * 0.8, y + h * 0.55, ink);
    k.fillRect(int(x + w * 0.4), int(y + h * 0.55), int(w * 0.2), int(h * 0.3), ink);
  };
  // The index is the cell number, so the table has to keep the order given in the comment further
  // up. Twenty cells of 32 end at x 2040 of the 2048 atlas; another one in this row would not fit.
  const Sym symbols[20] = {
      up,
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // level: three chevrons
        for (int i = 0; i < 3; ++i) {
          const double yy = y + h * (0.25 + 0.2 * i);
          // Each chevron is two strokes that meet at the top in the middle, and the next one is
          // 0.2 of the height lower.
          k.line(x + w * 0.2, yy + h * 0.12, x + w * 0.5, yy, 2.2, ink);
          k.line(x + w * 0.5, yy, x + w * 0.8, yy + h * 0.12, 2.2, ink);
        }
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // supply: a crate
        k.roundRect(x + w * 0.2, y + h * 0.3, w * 0.6, h * 0.45, 2, ink);
        k.line(x + w * 0.2, y + h * 0.52, x + w * 0.8, y + h * 0.52, 1.4, kInk);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // commander: a star
        std::vector<std::pair<double, double>> p;
        for (int i = 0; i < 10; ++i) {
          const double r = (i % 2 ? 0.18 : 0.4) * std::min(w, h), a = -M_PI / 2 + i * M_PI / 5;
          p.push_back({x + w / 2 + r * std::cos(a), y + h / 2 + r * std::sin(a)});
        }
        k.polygon(p, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) { symPlus(k, x, y, w, h, ink, true); },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // disband: a cross
        k.line(x + w * 0.25, y + h * 0.25, x + w * 0.75, y + h * 0.75, 2.6, ink);
        k.line(x + w * 0.75, y + h * 0.25, x + w * 0.25, y + h * 0.75, 2.6, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // undo: a hooked arrow
        k.ring(x + w * 0.55, y + h * 0.55, std::min(w, h) * 0.22, 2.2, ink);
        k.triangle(x + w * 0.15, y + h * 0.5, x + w * 0.45, y + h * 0.35, x + w * 0.45, y + h * 0.65, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // strategic move: rails
        k.line(x + w * 0.3, y + h * 0.15, x + w * 0.3, y + h * 0.85, 2, ink);
        k.line(x + w * 0.7, y + h * 0.15, x + w * 0.7, y + h * 0.85, 2, ink);
        for (int i = 0; i < 4; ++i)
          k.line(x + w * 0.2, y + h * (0.22 + 0.19 * i), x + w * 0.8, y + h * (0.22 + 0.19 * i), 1.6, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // airborne: a canopy
        k.disc(x + w * 0.5, y + h * 0.4, std::min(w, h) * 0.3, ink);
        // This dark block hides the lower part of the disc, so only a dome is left. It must come
        // after the disc and before the cords, which run across it.
        k.fillRect(int(x + w * 0.15), int(y + h * 0.42), int(w * 0.7), int(h * 0.3), kInk);
        k.line(x + w * 0.22, y + h * 0.42, x + w * 0.5, y + h * 0.8, 1.2, ink);
        k.line(x + w * 0.78, y + h * 0.42, x + w * 0.5, y + h * 0.8, 1.2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // amphibious: a landing craft
        // The triangle and the block below share the deck line and the bottom edge: together they
        // form a hull with an upright stern on the left and a sloping bow on the right. The sea
        // transport icon is built the same way.
        k.triangle(x + w * 0.12, y + h * 0.55, x + w * 0.88, y + h * 0.55, x + w * 0.75, y + h * 0.75, ink);
        k.fillRect(int(x + w * 0.12), int(y + h * 0.55), int(w * 0.63), int(h * 0.2), ink);
        k.line(x + w * 0.8, y + h * 0.25, x + w * 0.8, y + h * 0.5, 2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // sea transport: a hull
        k.triangle(x + w * 0.1, y + h * 0.5, x + w * 0.9, y + h * 0.5, x + w * 0.78, y + h * 0.72, ink);
        k.fillRect(int(x + w * 0.1), int(y + h * 0.5), int(w * 0.68), int(h * 0.22), ink);
        k.fillRect(int(x + w * 0.35), int(y + h * 0.3), int(w * 0.25), int(h * 0.2), ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // recon: an eye
        k.ring(x + w * 0.5, y + h * 0.5, std::min(w, h) * 0.3, 2, ink);
        k.disc(x + w * 0.5, y + h * 0.5, std::min(w, h) * 0.12, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // nuclear: a trefoil
        const double cx = x + w / 2, cy = y + h / 2, r = std::min(w, h) * 0.38;
        for (int i = 0; i < 3; ++i) {
          // The blades point at -90, 30 and 150 degrees. Each spans 0.5 radians to either side,
          // about 57 degrees in all, which leaves gaps of about 63 degrees between them.
          const double a = -M_PI / 2 + i * 2 * M_PI / 3;
          k.triangle(cx, cy, cx + r * std::cos(a - 0.5), cy + r * std::sin(a - 0.5),
                     cx + r * std::cos(a + 0.5), cy + r * std::sin(a + 0.5), ink);
        }
        k.disc(cx, cy, r * 0.2, kInk);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // rebase: a plane
        k.line(x + w * 0.5, y + h * 0.15, x + w * 0.5, y + h * 0.85, 3, ink);
        k.line(x + w * 0.15, y + h * 0.45, x + w * 0.85, y + h * 0.45, 3, ink);
        k.line(x + w * 0.35, y + h * 0.8, x + w * 0.65, y + h * 0.8, 2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // split: one into two
        k.line(x + w * 0.5, y + h * 0.2, x + w * 0.5, y + h * 0.5, 2.2, ink);
        k.line(x + w * 0.5, y + h * 0.5, x + w * 0.25, y + h * 0.8, 2.2, ink);
        k.line(x + w * 0.5, y + h * 0.5, x + w * 0.75, y + h * 0.8, 2.2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // merge: two into one
        k.line(x + w * 0.25, y + h * 0.2, x + w * 0.5, y + h * 0.5, 2.2, ink);
        k.line(x + w * 0.75, y + h * 0.2, x + w * 0.5, y + h * 0.5, 2.2, ink);
        k.line(x + w * 0.5, y + h * 0.5, x + w * 0.5, y + h * 0.8, 2.2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // rename: a pen
        k.line(x + w * 0.25, y + h * 0.75, x + w * 0.75, y + h * 0.25, 3, ink);
        k.line(x + w * 0.2, y + h * 0.85, x + w * 0.6, y + h * 0.85, 1.4, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // lock
        // The ring comes first, and the body, which starts at 0.45 of the height, covers its lower
        // part, so that only the bow of the lock shows.
        k.ring(x + w * 0.5, y + h * 0.38, std::min(w, h) * 0.18, 2, ink);
        k.roundRect(x + w * 0.28, y + h * 0.45, w * 0.44, h * 0.35, 2, ink);
      },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) { symSwords(k, x, y, w, h, ink); },
      [](Canvas& k, double x, double y, double w, double h, Rgba ink) {  // bombardment: falling bombs
        // The middle bomb is lower, at 0.5 of the height against 0.35 for the outer two.
        for (int i = 0; i < 3; ++i) k.disc(x + w * (0.3 + 0.2 * i), y + h * (0.35 + 0.15 * (i % 2)), 3, ink);
      },
  };
  for (int i = 0; i < 20; ++i) iconStates(c, 1400 + 32 * i, 1600, 32, 32, symbols[i]);
}

// Fills one canvas with all parts and saves it once at the end. The parts have fixed places, so a
// new one needs an area that no other draw function uses; several begin by clearing their
// rectangle and would wipe out a neighbour drawn earlier.
int makeAtlas(const vhtool::Args& a) {
  if (a.size() != 1 && !(a.size() == 3 && a[1] == "--preview")) {
    std::fprintf(stderr, "usage: vhtool make-atlas OUT.png [--preview PREVIEW.png]\n");
    return 2;
  }
  Canvas c(2048, 2048);
  drawCaption(c);
  drawButtons(c);
  drawCheckAndRadio(c);
  drawCombo(c);
  drawSlider(c);
  drawProgress(c);
  drawScrollBar(c);
  drawListBoxParts(c);
  drawTabs(c);
  drawIcons(c);
  drawWebIcons(c);
  drawUnitActionIcons(c);
  drawGameScreen(c);
  drawCombatResultParts(c);
  vhtool::drawDialogAtlasParts(c);
  // Edit box and memo (10-pixel pieces): a sunken field.
  ninePanel(c, 168, 1926, 10, PanelStyle{3, 1, 0, kSteel, kSteel, kField, kField, false});
  // Tab page and hint box (10-pixel pieces).
  ninePanel(c, 190, 1895, 10, PanelStyle{4, 1, 0, kSteel, kBrass, rgba(30, 36, 42), rgba(22, 27, 32), false});
  // Frame styles: 0 heavy (45), 1 medium (30), 2 light (10).
  ninePanel(c, 0, 1913, 45, PanelStyle{10, 1, 4, kSteel, kBrass, kPanelTop, kPanelBottom, true});
  // The medium frame starts right below the three looks of the hex toggle, which end at row 100 +
  // 3 * 90 - 1 = 369.
  ninePanel(c, 1130, 370, 30, PanelStyle{7, 1, 3, kSteel, rgba(0, 0, 0, 0), kPanelTop, kPanelBottom, false});
  ninePanel(c, 221, 1895, 10, PanelStyle{3, 1, 0, kSteel, kSteel, rgba(34, 41, 48), rgba(26, 32, 38), false});
  if (!c.savePng(a[0])) {
    std::fprintf(stderr, "vhtool make-atlas: cannot write %s\n", a[0].c_str());
    return 1;
  }
  if (a.size() == 3) {
    // The busy corner of the atlas, twice the size, over a grey checker board, to look at.
    const int sx = 0, sy = 1880, w = 720, h = 168;
    // Twice the 720 x 168 corner, with 200 more rows below for two further cut-outs of the atlas
    // at the same scale.
    Canvas p(2 * w, 2 * h + 2 * 100);
    for (int y = 0; y < p.height(); ++y)
      for (int x = 0; x < p.width(); ++x)
        p.set(x, y, ((x / 16 + y / 16) & 1) ? rgba(120, 124, 128) : rgba(150, 154, 158));
    // Halving x and y with whole numbers uses each source pixel for a 2 x 2 block. It blends
    // instead of setting, so the checker board shows through where the atlas is translucent.
    auto put = [&](int ox, int oy, int px, int py, int pw, int ph) {
      for (int y = 0; y < 2 * ph; ++y)
        for (int x = 0; x < 2 * pw; ++x) p.blend(px + x, py + y, c.get(ox + x / 2, oy + y / 2));
    };
    put(sx, sy, 0, 0, w, h);
    // The medium frame with 10 pixels around it on the left, top and right; the next cut-out is
    // the dialog caption. Both go in the extra rows, which start at 2 * 168 = 336.
    put(1120, 360, 0, 2 * h, 110, 100);
    put(0, 260, 240, 2 * h, 250, 40);
    // The atlas itself is already saved here, so a failed preview changes only the exit code.
    if (!p.savePng(a[2])) return 1;
  }
  return 0;
}

// How strongly each pixel of a wallpaper lies on the faint hex grid (0..1); the same for all.
const std::vector<float>& hexGridMask(int w, int h) {
  // Filled on the first call and kept for the rest of the run. The sizes count only in that call,
  // so every caller must ask for the same w and h; wallpaper uses 1024 x 768 throughout.
  static std::vector<float> mask;
  if (!mask.empty()) return mask;
  mask.assign(static_cast<size_t>(w) * h, 0.0f);
  const double size = 38;  // hex radius
  // The hexagons have flat tops: columns are 1.5 radii apart (57 pixels) and the centres in a
  // column are 65.8 apart. Odd columns are moved down by half of that.
  const double colw = size * 1.5, rowh = size * std::sqrt(3.0);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double best = 1e9;
      int ci = int(std::floor(x / colw));
      // The nearest centre may belong to a neighbouring column or row, so nine candidates around
      // the pixel are tried and the smallest distance wins.
      for (int cc = ci - 1; cc <= ci + 1; ++cc) {
        double cx = cc * colw;
        double off = (cc & 1) ? rowh / 2 : 0;
        int ri = int(std::floor((y - off) / rowh));
        for (int rr = ri - 1; rr <= ri + 1; ++rr) {
          double cy = rr * rowh + off;
          double dx = std::abs(x - cx), dy = std::abs(y - cy);
          best = std::min(best, std::max(dy * 2 / std::sqrt(3.0), dx + dy / std::sqrt(3.0)));  // hex norm
        }
      }
      // best equals the hex radius of 38 everywhere on a cell's border. Multiplied by half the
      // root of 3 it becomes the distance towards a flat side, 32.9 at the border, so edge is how
      // many pixels the point is from the line.
      double edge = std::abs(best * std::sqrt(3.0) / 2 - rowh / 2);
      // The strength falls evenly from 1 on the line to 0 at 1.2 pixels, which smooths it: 0.6
      // pixels away gives 0.5.
      if (edge < 1.2) mask[size_t(y) * w + x] = float((1.2 - edge) / 1.2);
    }
  return mask;
}

// Wallpapers: a dusk gradient over a faint hex grid with a vignette, one tint each.
Canvas wallpaper(Rgba top, Rgba bottom, Rgba grid, int seed) {
  // The size is fixed and shared with the cached mask. The seed only shifts the waves of the land
  // shapes, so the same arguments give the same picture on every run.
  const int w = 1024, h = 768;
  Canvas c(w, h);
  const std::vector<float>& mask = hexGridMask(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      double t = double(y) / (h - 1);
      Rgba col = mix(top, bottom, t);
      // Even in the middle of a grid line the grid colour counts for half at most, so the lines
      // stay faint.
      if (float m = mask[size_t(y) * w + x]; m > 0) col = mix(col, grid, m * 0.5);
      // soft land shapes
      double land = std::sin(x * 0.006 + seed) * std::cos(y * 0.009 - seed * 0.7) +
                    std::sin((x + y) * 0.004 + seed * 1.3);
      // land lies between -2 and 2, and only its peaks above 0.9 are tinted. The tint grows from 0
      // there to its limit of 0.18 at 1.2, so the shapes have soft edges.
      if (land > 0.9) col = mix(col, rgba(grid.r, grid.g, grid.b), std::min(0.18, (land - 0.9) * 0.6));
      double vx = (x - w / 2.0) / (w / 2.0), vy = (y - h / 2.0) / (h / 2.0);
      // The brightness is 1 in the middle and 0.55 at the middle of a side. In a corner the sum of
      // squares reaches 2 and would give 0.1, which the clamp lifts to 0.35.
      double v = std::clamp(1.0 - 0.45 * (vx * vx + vy * vy), 0.35, 1.0);
      // v is at most 1, so the products fit in a byte; the alpha is set to 255 to keep the
      // wallpaper opaque.
      col = Rgba{uint8_t(col.r * v), uint8_t(col.g * v), uint8_t(col.b * v), 255};
      c.set(x, y, col);
    }
  return c;
}

// The ring is a filled hexagon with a smaller dark one painted over it. The 8 pixels are measured
// at the corners, so the band is about 7 wide along the sides, and r must be well above 8. The
// tips of the star reach 0.62 of r and stay inside the dark hexagon at the two sizes used, 96 and
// 64.
void emblem(Canvas& c, double cx, double cy, double r, Rgba ring, Rgba star) {
  std::vector<std::pair<double, double>> hex, inner, st;
  for (int i = 0; i < 6; ++i) {
    double a = M_PI / 3 * i;
    hex.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
    inner.push_back({cx + (r - 8) * std::cos(a), cy + (r - 8) * std::sin(a)});
  }
  c.polygon(hex, ring);
  c.polygon(inner, rgba(24, 30, 36));
  for (int i = 0; i < 10; ++i) {
    double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.26 : r * 0.62;
    st.push_back({cx + rr * std::cos(a), cy + rr * std::sin(a)});
  }
  c.polygon(st, star);
}

// Block capitals drawn as strokes, for the title on the logos: each letter a list of
// polylines in a 40 x 56 cell.
void strokeText(Canvas& c, const std::string& text, double x, double y, double scale, double thickness,
                Rgba col) {
  using Poly = std::vector<std::pair<double, double>>;
  auto ellipse = [] {
    Poly p;
    // 32 steps need 33 points: the last one repeats the first and closes the outline. The centre
    // (20, 28) with radii 20 and 28 fills the letter cell.
    for (int i = 0; i <= 32; ++i)
      p.push_back({20 + 20 * std::cos(i * M_PI / 16), 28 + 28 * std::sin(i * M_PI / 16)});
    return p;
  };
  // Has strokes just for the letters of the title. For any other character the list is empty and
  // nothing is drawn, but the position still moves on, so it shows as a gap; a new title may need
  // new cases here.
  auto glyph = [&](char ch) -> std::vector<Poly> {
    switch (ch) {
      case 'V':
        return {{{0, 0}, {20, 56}, {40, 0}}};
      case 'A':
        return {{{0, 56}, {20, 0}, {40, 56}}, {{8, 36}, {32, 36}}};
      case 'R':
        return {{{0, 56}, {0, 0}, {26, 0}, {36, 8}, {36, 20}, {26, 28}, {0, 28}}, {{18, 28}, {38, 56}}};
      case 'N':
        return {{{0, 56}, {0, 0}, {40, 56}, {40, 0}}};
      case 'H':
        return {{{0, 0}, {0, 56}}, {{40, 0}, {40, 56}}, {{0, 28}, {40, 28}}};
      case 'O':
        return {ellipse()};
      case 'L':
        return {{{0, 0}, {0, 56}, {36, 56}}};
      case 'D':
        return {{{0, 0}, {0, 56}, {22, 56}, {38, 40}, {38, 16}, {22, 0}, {0, 0}}};
      default:
        return {};
    }
  };
  for (char ch : text) {
    // Each point is joined to the one before it, hence the start at 1. Separate polylines lift the
    // pen, as for the cross stroke of the A.
    for (const Poly& p : glyph(ch))
      for (size_t i = 1; i < p.size(); ++i)
        c.line(x + p[i - 1].first * scale, y + p[i - 1].second * scale, x + p[i].first * scale,
               y + p[i].second * scale, thickness, col);
    // One cell of 40 and a gap of 12. At the logo's scale of 0.72 a letter takes 37.44 pixels, so
    // the eight letters from x 182 end at about 471, inside the plate's right edge at 504.
    x += 52 * scale;
  }
}

// Draws and saves the pictures one after another, and a failure does not stop the rest: ok
// collects the results, and one message at the end stands for any of them. Pictures saved before
// or after a failure stay in the folder.
int makePictures(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-pictures GFXDIR\n");
    return 2;
  }
  const std::string dir = a[0] + "/";
  bool ok = true;
  struct Wall {
    const char* name = nullptr;
    Rgba top, bottom, grid;
  } walls[] = {
      {"wallpaper_main.png", rgba(46, 58, 70), rgba(14, 18, 22), rgba(150, 170, 150)},
      {"wallpaper_preferences.png", rgba(52, 56, 48), rgba(16, 18, 14), rgba(180, 170, 130)},
      {"wallpaper_scenario.png", rgba(38, 54, 62), rgba(10, 16, 20), rgba(130, 170, 180)},
      {"wallpaper_scenariosettings.png", rgba(58, 50, 42), rgba(18, 15, 12), rgba(190, 160, 120)},
      {"wallpaper_loading.png", rgba(40, 46, 56), rgba(8, 10, 14), rgba(150, 150, 180)},
      {"wallpaper_pause.png", rgba(30, 34, 38), rgba(6, 8, 10), rgba(140, 140, 140)},
  };
  // Each wallpaper gets the next seed, 1 to 6, so the land shapes differ between them. Changing
  // the order of the table therefore changes the pictures and not just the order of saving.
  int seed = 1;
  for (auto& w : walls) {
    Canvas c = wallpaper(w.top, w.bottom, w.grid, seed++);
    // savePng stands before && so that it still runs once ok is false.
    ok = c.savePng(dir + w.name) && ok;
  }
  for (int k = 0; k < 2; ++k) {
    Canvas logo(512, 256);
    logo.roundRect(8, 8, 496, 240, 18, rgba(20, 25, 30, 235));
    logo.roundRect(8, 8, 496, 240, 18, rgba(0, 0, 0, 0));
    if (k == 0) {
      emblem(logo, 256, 128, 96, kBrass, rgba(180, 40, 36));
    } else {  // the title
      // The smaller emblem ends at x 96 + 64 = 160, which leaves room for the title from 182 on.
      emblem(logo, 96, 128, 64, kSteel, kBrassLight);
      strokeText(logo, "VARNHOLD", 182, 104, 0.72, 5.5, kBrassLight);
    }
    logo.fillRect(40, 236, 432, 2, k ? kSteel : kBrass);
    ok = logo.savePng(dir + (k ? "logog.png" : "logof.png")) && ok;
  }
  Canvas cur(32, 32);
  // The dark arrow is the outline: the lighter one that follows is drawn a little smaller inside
  // it, so the pointer can be seen on both light and dark ground.
  cur.polygon({{1, 1}, {1, 24}, {7, 18.5}, {11.5, 28}, {15.5, 26}, {11, 17}, {19, 17}}, kInk);
  cur.polygon({{3, 5}, {3, 20}, {7.5, 15.5}, {12.3, 25.5}, {13.2, 25}, {8.5, 15}, {14.5, 15}},
              rgba(240, 232, 210));
  ok = cur.savePng(dir + "cur.png") && ok;
  Canvas console(512, 256);
  console.roundRect(0, 0, 512, 256, 8, rgba(8, 10, 12, 220));
  console.roundRect(2, 2, 508, 252, 7, rgba(20, 26, 22, 220));
  // Thin translucent lines every third row give the console the look of a screen.
  for (int y = 4; y < 252; y += 3) console.fillRect(4, y, 504, 1, rgba(60, 90, 60, 40));
  ok = console.savePng(dir + "console.png") && ok;
  Canvas flag(64, 44);
  flag.fillRect(0, 0, 64, 44, rgba(90, 96, 100));
  flag.fillRect(2, 2, 60, 40, rgba(150, 156, 160));
  flag.ring(32, 18, 8, 3, rgba(60, 64, 68));
  // Takes the lower left quarter out of the ring and puts the field colour back, so the rest of
  // the ring, the short stem and the dot form a question mark. The fill must use the same colour
  // as the field above.
  flag.clearRect(20, 18, 12, 10);
  flag.fillRect(20, 18, 12, 10, rgba(150, 156, 160));
  flag.line(32, 26, 32, 30, 3, rgba(60, 64, 68));
  flag.disc(32, 35, 2, rgba(60, 64, 68));
  // The flags maker of the scenarios may have drawn it already: that one is kept.
  if (!std::filesystem::exists(dir + "Flags/unknown.png")) ok = flag.savePng(dir + "Flags/unknown.png") && ok;
  if (!ok) {
    std::fprintf(stderr, "vhtool make-pictures: cannot write into %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

// These two constants are not read again; they exist so that both commands are registered during
// static initialisation.
const bool regAtlas = vhtool::registerCommand("make-atlas", "make-atlas OUT.png", &makeAtlas);
const bool regPictures = vhtool::registerCommand("make-pictures", "make-pictures GFXDIR", &makePictures);
}  // namespace
