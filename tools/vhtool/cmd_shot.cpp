// vhtool shot OUT.png: draws one test frame headless through the platform layer and writes
// the back buffer as PNG, to check sprites, fonts, quads, clipping and lines by eye.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "vhtool.h"

namespace {

// A 64x64 sprite sheet: left half a red disc with a soft edge, right half a green square
// with a white frame.
std::vector<uint32_t> makeSheet() {
  std::vector<uint32_t> px(64 * 64, 0);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 32; ++x) {
      const float d = std::hypot(x - 15.5f, y - 31.5f);
      const float a = std::clamp(15.0f - d, 0.0f, 1.0f);
      px[y * 64 + x] = plat::argb(static_cast<unsigned>(a * 255), 220, 40, 40);
    }
  for (int y = 16; y < 48; ++y)
    for (int x = 32; x < 64; ++x) {
      const bool frame = x < 34 || x > 61 || y < 18 || y > 45;
      px[y * 64 + x] = frame ? 0xFFFFFFFFu : plat::argb(255, 40, 160, 60);
    }
  return px;
}

int runShot(const vhtool::Args& a) {
  if (a.size() != 1) {
    std::fprintf(stderr, "usage: vhtool shot OUT.png\n");
    return 2;
  }
  if (!vhtool::startHeadless("shot", 640, 400)) return 1;
  const auto sheetPath =
      std::filesystem::temp_directory_path() / ("vhtool-shot-" + std::to_string(getpid()) + ".png");
  const auto sheetPixels = makeSheet();
  plat::TextureHandle sheet;
  if (plat::savePng(sheetPath.string(), sheetPixels.data(), 64, 64))
    sheet = plat::loadTexture(sheetPath.string());
  std::error_code ec;
  std::filesystem::remove(sheetPath, ec);
  auto sans = plat::createFont(L"Arial", 22, 400);
  auto serifBold = plat::createFont(L"Times New Roman", 20, 700);
  auto sprite = plat::createSprite();
  auto line = plat::createLine();
  if (!sheet || !sans || !serifBold || !sprite || !line) {
    std::fprintf(stderr, "vhtool shot: cannot make the test resources\n");
    return 1;
  }

  plat::beginScene();
  plat::clear(plat::argb(255, 24, 32, 56));

  // Sprites, depth sorted: the disc (depth 0.2) is drawn first but lands on top of the square (0.8).
  sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
  const plat::Rect disc{0, 0, 32, 64}, square{32, 0, 64, 64};
  sprite->draw(sheet.get(), &disc, 30, 20, 0.2f, 0xFFFFFFFF);
  sprite->draw(sheet.get(), &square, 46, 20, 0.8f, 0xFFFFFFFF);
  sprite->draw(sheet.get(), &square, 110, 20, 0.5f, plat::argb(160, 255, 255, 255));  // half transparent
  sprite->setTransform(plat::Matrix2D::scaling(2, 2).then(plat::Matrix2D::translation(160, 4)));
  sprite->draw(sheet.get(), &disc, 0, 0, 0.5f, plat::argb(255, 120, 160, 255));  // scaled and tinted
  sprite->setTransform(plat::Matrix2D::identity());
  sprite->end();

  // Text in two fonts, centred and word-wrapped, and a measured box.
  sprite->begin(plat::SPRITE_ALPHABLEND);
  plat::Rect title{260, 20, 620, 60};
  sans->drawText(sprite.get(), L"Varnhold platform layer", &title, plat::DT_CENTER | plat::DT_VCENTER,
                 0xFFFFFFFF);
  plat::Rect body{260, 70, 620, 160};
  serifBold->drawText(sprite.get(), L"Bold serif text wraps at word boundaries inside its box.", &body,
                      plat::DT_WORDBREAK, plat::argb(255, 255, 220, 120));
  sprite->end();
  plat::Rect measured{260, 70, 620, 160};
  serifBold->drawText(nullptr, L"Bold serif text wraps at word boundaries inside its box.", &measured,
                      plat::DT_WORDBREAK | plat::DT_CALCRECT, 0);
  const plat::Vec2 box[5] = {{float(measured.left), float(measured.top)},
                             {float(measured.right), float(measured.top)},
                             {float(measured.right), float(measured.bottom)},
                             {float(measured.left), float(measured.bottom)},
                             {float(measured.left), float(measured.top)}};
  line->setWidth(1);
  line->draw(box, 5, plat::argb(255, 90, 90, 90));

  // A quad with a colour per corner.
  const plat::ColorVertex quad[4] = {{30, 180, plat::argb(255, 255, 0, 0)},
                                     {230, 180, plat::argb(255, 0, 255, 0)},
                                     {230, 300, plat::argb(255, 0, 0, 255)},
                                     {30, 300, plat::argb(255, 255, 255, 255)}};
  plat::drawColorQuad(quad);

  // Clipped text: the frame shows the clip rectangle; nothing may cross it.
  plat::Rect clipBox{260, 190, 420, 220};
  const plat::Vec2 frame[5] = {{259, 189}, {420, 189}, {420, 220}, {259, 220}, {259, 189}};
  line->draw(frame, 5, plat::argb(255, 200, 200, 200));
  sans->drawText(nullptr, L"This text is clipped to its box", &clipBox, plat::DT_LEFT | plat::DT_VCENTER,
                 plat::argb(255, 120, 255, 200));

  // A thick line strip.
  line->setWidth(4);
  const plat::Vec2 strip[5] = {{260, 360}, {330, 250}, {400, 340}, {470, 260}, {600, 370}};
  line->draw(strip, 5, plat::argb(255, 255, 200, 0));
  plat::endScene();

  const bool ok = plat::saveScreenshot(a[0]);
  sheet.reset();
  sprite.reset();
  line.reset();
  sans.reset();
  serifBold.reset();
  plat::shutdown();
  if (!ok) {
    std::fprintf(stderr, "vhtool shot: cannot write %s\n", a[0].c_str());
    return 1;
  }
  return 0;
}

const bool registeredShot = vhtool::registerCommand("shot", "shot OUT.png", &runShot);
}  // namespace
