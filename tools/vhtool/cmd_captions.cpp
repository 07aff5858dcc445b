// vhtool caption-styles SRC OUT: reads a flying-caption style file with the game's reader and
// writes it back with its writer (one line per style, by name), failing on a bad line.
// vhtool caption-shot OUT.png [--game DIR]: headless, draws every style of the game folder's
// style file as captions at several moments of their life and writes the frame as PNG.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/paths.h"
#include "base/text.h"
#include "game/flying_text.h"
#include "game/pbem.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "vhtool.h"

namespace {

using namespace vh;

int styles(const vhtool::Args& args) {
  if (args.size() != 2) {
    std::fprintf(stderr, "usage: vhtool caption-styles SRC OUT\n");
    return 2;
  }
  std::optional<std::string> text = readWholeFile(args[0]);
  if (!text) {
    std::fprintf(stderr, "vhtool caption-styles: cannot read %s\n", args[0].c_str());
    return 1;
  }
  cFlyingTextManager m;
  if (!m.loadStylesFromText(*text, fromUtf8(args[0]))) {
    std::fprintf(stderr, "vhtool caption-styles: %s has a bad line (see the log)\n", args[0].c_str());
    return 1;
  }
  std::string out =
      "# Flying captions: name;left;top;width;height;life ms;rise px;fade in;font;height;weight code;"
      "text r;g;b;shadow r;g;b\n";
  for (const std::string& name : m.styleNames())
    out += cFlyingTextManager::styleLine(m.style(toWideString(name))) + "\n";
  if (!writeFileReplacing(args[1], out)) {
    std::fprintf(stderr, "vhtool caption-styles: cannot write %s\n", args[1].c_str());
    return 1;
  }
  return 0;
}

int shot(const vhtool::Args& args) {
  std::string out, gameDir;
  for (size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--game" && i + 1 < args.size())
      gameDir = args[++i];
    else
      out = args[i];
  }
  if (out.empty()) {
    std::fprintf(stderr, "usage: vhtool caption-shot OUT.png [--game DIR]\n");
    return 2;
  }
  out = std::filesystem::absolute(out).string();
  if (!vhtool::enterGameFolder("caption-shot", gameDir)) return 1;
  const int w = 1000, h = 520;
  if (!vhtool::startHeadless("caption-shot", w, h)) return 1;
  {
    cFlyingTextManager m;
    if (!m.loadStyles()) std::fprintf(stderr, "vhtool caption-shot: no style file; the default style only\n");
    // Each style in a column; down the rows the same caption later in its life.
    std::vector<std::string> names = m.styleNames();
    names.insert(names.begin(), "Default");
    const float ages[] = {0.0f, 0.35f, 0.6f, 0.85f};
    vhtool::awaitPictures();
    const int columns = 4;
    plat::beginScene();
    plat::clear(plat::argb(255, 46, 70, 40));
    for (size_t i = 0; i < names.size(); ++i) {
      const int col = static_cast<int>(i) % columns, band = static_cast<int>(i) / columns;
      const sFlyingTextStyle& s = m.style(toWideString(names[i]));
      for (int k = 0; k < 4; ++k) {
        m.clear();
        m.add(toWideString(names[i]), fromUtf8(names[i]), nullptr, col, band * 4 + k, 0.0f);
        m.update(s.lifetimeMs * ages[k] / 1000.0f);
        const float x = 90.0f + 240.0f * static_cast<float>(col);
        const float y = -40.0f + 170.0f * static_cast<float>(band) + 38.0f * static_cast<float>(k);
        plat::fillRect(plat::Rect{static_cast<int>(x) - 2, static_cast<int>(y) + 74, static_cast<int>(x) + 2,
                                  static_cast<int>(y) + 78},
                       plat::argb(255, 255, 255, 255));
        auto lock = m.lockCaptions();
        m.drawFor(nullptr, col, band * 4 + k, x, y, nullptr);
      }
    }
    const bool ok = plat::saveScreenshot(out);
    plat::endScene();
    m.releaseFonts();
    plat::destroyWindowAndDevice();
    if (!ok) {
      std::fprintf(stderr, "vhtool caption-shot: cannot write %s\n", out.c_str());
      return 1;
    }
  }
  return 0;
}

const bool reg1 = vhtool::registerCommand("caption-styles", "caption-styles SRC OUT", &styles);
const bool reg2 = vhtool::registerCommand("caption-shot", "caption-shot OUT.png [--game DIR]", &shot);
}  // namespace
