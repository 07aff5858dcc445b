// vhtool make-tutorial-marker OUT.png: the tutorial's highlight picture, a 128 x 128 glowing
// amber frame with a clear middle, stretched by the game over the control a step waits for.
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
  Canvas c(kSize, kSize);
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
  if (!c.savePng(a[0])) {
    std::fprintf(stderr, "vhtool make-tutorial-marker: cannot write %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

const bool reg =
    vhtool::registerCommand("make-tutorial-marker", "make-tutorial-marker OUT.png", &runTutorialMarker);

}  // namespace
