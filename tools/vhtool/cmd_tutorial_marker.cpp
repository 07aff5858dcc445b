// vhtool make-tutorial-marker OUT.png: the tutorial's highlight pictures, stretched by the game
// over the control a step waits for: at (0, 0) a 128 x 128 glowing amber frame with a clear middle,
// for buttons; below it at (0, 130) a 256 x 32 thin frame for a list row, which a row's width
// stretches several times over: only its edges are drawn, so that none of the row's text is hidden.
#include <cstdio>

#include "canvas.h"
#include "vhtool.h"

namespace {

using vhtool::Canvas;
using vhtool::rgba;

int runTutorialMarker(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool make-tutorial-marker OUT.png\n");
    return 2;
  }
  constexpr int kSize = 128;
  constexpr int kRowTop = kSize + 2, kRowWidth = 256, kRowHeight = 32;  // a gap: no blending between them
  Canvas c(kRowWidth, kRowTop + kRowHeight);
  // Soft outer glow, then a bright frame; the middle stays transparent so the control shows.
  for (int i = 0; i < 10; ++i) {
    const double inset = i;
    c.roundRect(inset, inset, kSize - 2 * inset, kSize - 2 * inset, 14, rgba(255, 190, 40, 22 + i * 8));
  }
  c.clearRect(12, 12, kSize - 24, kSize - 24);
  const auto frame = rgba(255, 214, 64);
  c.line(6, 6, kSize - 6, 6, 3, frame);
  c.line(6, kSize - 6, kSize - 6, kSize - 6, 3, frame);
  c.line(6, 6, 6, kSize - 6, 3, frame);
  c.line(kSize - 6, 6, kSize - 6, kSize - 6, 3, frame);
  // The row's frame: lines along the top and the bottom, one column at each end.
  constexpr int kRowLine = 3;
  c.fillRect(0, kRowTop, kRowWidth, kRowLine, frame);
  c.fillRect(0, kRowTop + kRowHeight - kRowLine, kRowWidth, kRowLine, frame);
  c.fillRect(0, kRowTop, 1, kRowHeight, frame);
  c.fillRect(kRowWidth - 1, kRowTop, 1, kRowHeight, frame);
  if (!c.savePng(a[0])) {
    std::fprintf(stderr, "vhtool make-tutorial-marker: cannot write %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

const bool reg =
    vhtool::registerCommand("make-tutorial-marker", "make-tutorial-marker OUT.png", &runTutorialMarker);

}  // namespace
