// Headless drawing through the platform layer, checked on the read-back pixels.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "platform/font.h"
#include "platform/framework.h"
#include "platform/graphics.h"
#include "test_util.h"

namespace {

// Draws through the platform layer into a 320 by 200 window's back buffer and judges the result by
// reading pixels back. The fixture opens window, device and scene in that order, clears to opaque
// black so that untouched pixels can be told from drawn ones, and undoes this after the test.
// Sprite tests queue their draws between begin and end on textures the fixture owns, and look for
// the result once end has run. Seam tests go further and compare the whole buffer with the colour
// that a single layer of half-transparent white leaves. The two font file tests run without the
// fixture, so they need neither window nor device.
constexpr int kW = 320, kH = 200;

// GoogleTest builds a new fixture for each test, so no texture or scene carries over. A failed
// ASSERT in SetUp skips the test's body, but TearDown still runs.
class Headless : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(plat::createWindow(L"test", kW, kH, false));
    ASSERT_EQ(plat::createDevice(), plat::kOk);
    ASSERT_EQ(plat::beginScene(), plat::kOk);
    // inkBox and the probes take black as "nothing drawn here", so the background has to be set
    // before a test draws.
    plat::clear(plat::argb(255, 0, 0, 0));
  }
  void TearDown() override {
    // The handles go while the device still exists. Left to the fixture's destructor, they would
    // be released after TearDown had already destroyed it.
    textures_.clear();
    plat::endScene();
    plat::destroyWindowAndDevice();
  }
  // An opaque single-colour texture, written through lock and unlock.
  plat::Texture* solid(plat::Color c, int w = 8, int h = 8) {
    // The vector keeps the handle and the caller gets a plain pointer, good until TearDown clears
    // the vector. Growth of the vector moves handles, not the textures they point to.
    plat::Texture* t = textures_.emplace_back(plat::createBlankTexture(w, h)).get();
    // ASSERT macros return without a value, so a function that returns something has to make do
    // with EXPECT.
    EXPECT_NE(t, nullptr);
    int pitch = 0;
    uint32_t* px = plat::lockTexture(t, &pitch);
    EXPECT_NE(px, nullptr);
    // The pitch is counted in pixels, not bytes, since it indexes 32-bit words. A row may be
    // longer in memory than w, so row y starts at y * pitch.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) px[y * pitch + x] = c;
    plat::unlockTexture(t);
    return t;
  }
  // Copies the back buffer as rows of kW pixels with no padding, which is why callers find a pixel
  // at y * kW + x. The size checks guard that indexing.
  static std::vector<uint32_t> pixels() {
    std::vector<uint32_t> px;
    int w = 0, h = 0;
    EXPECT_TRUE(plat::readBackBuffer(px, &w, &h));
    EXPECT_EQ(w, kW);
    EXPECT_EQ(h, kH);
    return px;
  }
  // The box of every pixel that is not background black; empty when there is none.
  static plat::Rect inkBox(const std::vector<uint32_t>& px) {
    // The box starts inside out, so the first inked pixel sets all four sides. With no ink it
    // stays {320, 200, 0, 0}: right is 0 and the box counts as empty.
    plat::Rect box{kW, kH, 0, 0};
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x)
        if ((px[y * kW + x] & 0xFFFFFF) != 0) {
          box.left = std::min(box.left, x);
          box.top = std::min(box.top, y);
          // Right and bottom are one past the last inked pixel: a lone pixel at x = 5 gives left 5
          // and right 6.
          box.right = std::max(box.right, x + 1);
          box.bottom = std::max(box.bottom, y + 1);
        }
    return box;
  }
  std::vector<plat::TextureHandle> textures_;
};

constexpr plat::Color kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWhite = 0xFFFFFFFF;

TEST_F(Headless, SpriteDepthOrder) {
  struct Case {
    const char* name;
    unsigned flags;
    float firstDepth, secondDepth;
    plat::Color expected;  // first is red, second blue, both on the same spot
  };
  // A larger depth is farther away and is drawn earlier when sorting. In the first case blue at
  // 0.8 goes down before red at 0.2, so red ends on top although it was submitted first.
  const Case cases[] = {
      {"sorted: nearer first stays on top", plat::SPRITE_SORT_DEPTH_BACKTOFRONT, 0.2f, 0.8f, kRed},
      {"sorted: farther first is covered", plat::SPRITE_SORT_DEPTH_BACKTOFRONT, 0.8f, 0.2f, kBlue},
      {"sorted: equal depths keep submission order", plat::SPRITE_SORT_DEPTH_BACKTOFRONT, 0.5f, 0.5f, kBlue},
      {"unsorted: submission order", 0, 0.2f, 0.8f, kBlue},
  };
  plat::Texture* red = solid(kRed);
  plat::Texture* blue = solid(kBlue);
  auto sprite = plat::createSprite();
  ASSERT_NE(sprite, nullptr);
  for (const Case& c : cases) {
    // The last three cases all expect blue, so without this a batch that drew nothing would pass
    // on the pixel left by the case before.
    plat::clear(0xFF000000);
    ASSERT_EQ(sprite->begin(plat::SPRITE_ALPHABLEND | c.flags), plat::kOk);
    sprite->draw(red, nullptr, 10, 10, c.firstDepth, kWhite);
    sprite->draw(blue, nullptr, 10, 10, c.secondDepth, kWhite);
    ASSERT_EQ(sprite->end(), plat::kOk);
    // The 8 by 8 sprites cover 10 to 17 both ways, so this pixel lies well inside both.
    EXPECT_EQ(plat::readPixel(13, 13), c.expected) << c.name;
  }
}

TEST_F(Headless, SortIsStableAmongManyEqualDepths) {
  // Three colours interleaved at two depths: among the near ones, the last submitted wins.
  plat::Texture* red = solid(kRed);
  plat::Texture* blue = solid(kBlue);
  plat::Texture* green = solid(0xFF00FF00);
  auto sprite = plat::createSprite();
  // Sorted, the four draws become green, green, red, blue. A sort that swapped equal depths could
  // leave red on top, and no sort at all would leave green.
  sprite->begin(plat::SPRITE_ALPHABLEND | plat::SPRITE_SORT_DEPTH_BACKTOFRONT);
  sprite->draw(red, nullptr, 0, 0, 0.1f, kWhite);
  sprite->draw(green, nullptr, 0, 0, 0.9f, kWhite);
  sprite->draw(blue, nullptr, 0, 0, 0.1f, kWhite);
  sprite->draw(green, nullptr, 0, 0, 0.9f, kWhite);
  sprite->end();
  EXPECT_EQ(plat::readPixel(2, 2), kBlue);
}

TEST_F(Headless, SpriteSourceRectTransformAndColour) {
  // Left half red, right half blue; draw only the right half, scaled 2x, modulated to half green.
  plat::Texture* t = textures_.emplace_back(plat::createBlankTexture(8, 4)).get();
  int pitch = 0;
  uint32_t* px = plat::lockTexture(t, &pitch);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 8; ++x) px[y * pitch + x] = x < 4 ? kRed : 0xFFFFFFFF;
  plat::unlockTexture(t);
  auto sprite = plat::createSprite();
  sprite->begin(plat::SPRITE_ALPHABLEND);
  sprite->setTransform(plat::Matrix2D::scaling(2, 2));
  // Right and bottom are exclusive: this takes columns 4 to 7 and rows 0 to 3.
  const plat::Rect right{4, 0, 8, 4};
  // The draw colour multiplies the texels. White times green gives green, while red times green
  // gives black, so texels taken from the left half would fail the checks below.
  sprite->draw(t, &right, 20, 20, 0, plat::argb(255, 0, 255, 0));
  sprite->end();
  EXPECT_EQ(plat::readPixel(41, 41), 0xFF00FF00u);  // (20,20) scaled to (40,40)
  EXPECT_EQ(plat::readPixel(47, 47), 0xFF00FF00u);  // 4 texels scaled to 8 pixels
  // The scaled square covers pixels 40 to 47, so 49 and 39 fall just outside it on either side.
  EXPECT_EQ(plat::readPixel(49, 41), 0xFF000000u);
  EXPECT_EQ(plat::readPixel(39, 41), 0xFF000000u);
}

// Every inked pixel inside box was covered exactly once by half-transparent white: a gap shows
// black, an overlap shows brighter. Nothing is inked outside box.
void expectSingleCoverage(const std::vector<uint32_t>& px, const plat::Rect& box, const std::string& name) {
  // The box's own corner serves as the reference, so the box must not be empty: inkBox's empty
  // result would index 200 * 320 + 320 = 64320, past the 64000 pixels.
  const plat::Color once = px[static_cast<size_t>(box.top) * kW + box.left];
  // White at alpha 128 over black gives about 128. A second layer would give about 192, so a
  // corner covered twice cannot pass as the reference.
  ASSERT_NEAR(static_cast<int>(plat::redOf(once)), 128, 3) << name;
  int wrong = 0;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      // The comparison is exact, with no tolerance: the same blend over the same background must
      // give the same value at any pixel.
      const plat::Color want = box.contains(x, y) ? once : 0xFF000000u;
      // The counter goes up on mismatches alone, and the first three are reported, so one bad seam
      // does not flood the log.
      if (px[static_cast<size_t>(y) * kW + x] != want && wrong++ < 3)
        ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << std::hex
                      << px[static_cast<size_t>(y) * kW + x] << ", expected " << want;
    }
}

TEST_F(Headless, NeighbouringSpritesAtFractionalScalesTileExactly) {
  // Four 5x4 pieces in a square, side by side in texture space, drawn through one scaling:
  // their shared edges land between pixels.
  // A quarter turn (x' = 60 - y*s, y' = x*s) keeps the pieces on the pixel grid too.
  struct Case {
    float scale, x0, y0;
    bool turned;
  };
  // At scale 1.5 from (1, 1) the edge shared by the two rows lies at (1 + 4) * 1.5 = 7.5, exactly
  // on a row of pixel centres, where both pieces or neither might claim the pixels.
  const Case cases[] = {{1.5f, 1, 1, false},       {1.25f, 3, 7, false},      {4.0f / 3, 2, 2, false},
                        {0.75f, 9, 5, false},      {2.2f, 3.3f, 7.7f, false}, {10.0f / 7, 1, 3, false},
                        {2.5f, 0.5f, 0.5f, false}, {1.1f, 13, 11, false},     {1.5f, 1, 1, true},
                        {2.2f, 3.3f, 7.7f, true}};
  plat::Texture* white = solid(kWhite, 5, 4);
  auto sprite = plat::createSprite();
  const plat::Color half = plat::argb(128, 255, 255, 255);
  for (const Case& c : cases) {
    plat::clear(0xFF000000);
    ASSERT_EQ(sprite->begin(plat::SPRITE_ALPHABLEND), plat::kOk);
    // The shift by 60 keeps the turned pieces in the window. At scale 2.2 from y = 7.7 they span x
    // from 60 - 15.7 * 2.2 = 25.46 to 60 - 7.7 * 2.2 = 43.06; unshifted, x would be negative.
    sprite->setTransform(c.turned ? plat::Matrix2D{0, c.scale, -c.scale, 0, 60, 0}
                                  : plat::Matrix2D::scaling(c.scale, c.scale));
    for (int row = 0; row < 2; ++row)
      for (int col = 0; col < 2; ++col) sprite->draw(white, nullptr, c.x0 + col * 5, c.y0 + row * 4, 0, half);
    ASSERT_EQ(sprite->end(), plat::kOk);
    const std::vector<uint32_t> px = pixels();
    // How the outer edges round is left open: the box comes from the picture itself. A gap between
    // pieces still shows, as black pixels inside that box.
    const plat::Rect ink = inkBox(px);
    ASSERT_FALSE(ink.empty());
    expectSingleCoverage(
        px, ink,
        "scale " + std::to_string(c.scale) + " at " + std::to_string(c.x0) + (c.turned ? " turned" : ""));
  }
}

TEST_F(Headless, PiecesStretchedToWholePixelRectanglesMeetWithoutSeams) {
  // Nine-piece frames: each 5x5 piece is scaled to fill its own whole-pixel rectangle, placed at
  // the rectangle's corner divided by its scale, as the dialogs draw their frames. The products
  // come back a hair off the whole pixel, and must still meet.
  struct Frame {
    int xs[4], ys[4];
  };
  // In the first frame the middle column runs from 6 to 58, a scale of 52 / 5 = 10.4. It is placed
  // at 6 / 10.4, which times 10.4 again may miss 6 by a rounding error.
  const Frame frames[] = {{{1, 6, 58, 63}, {1, 6, 62, 67}},
                          {{10, 15, 56, 61}, {20, 25, 72, 77}},
                          {{100, 106, 200, 205}, {100, 106, 179, 184}}};
  plat::Texture* white = solid(kWhite, 5, 5);
  auto sprite = plat::createSprite();
  for (const Frame& f : frames) {
    plat::clear(0xFF000000);
    ASSERT_EQ(sprite->begin(plat::SPRITE_ALPHABLEND), plat::kOk);
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        const float sx = static_cast<float>(f.xs[col + 1] - f.xs[col]) / 5;
        const float sy = static_cast<float>(f.ys[row + 1] - f.ys[row]) / 5;
        // The transform changes between draws of one batch, so each piece must be drawn with the
        // one in force when it was submitted, not with the last one set.
        sprite->setTransform(plat::Matrix2D::scaling(sx, sy));
        sprite->draw(white, nullptr, f.xs[col] / sx, f.ys[row] / sy, 0, plat::argb(128, 255, 255, 255));
      }
    ASSERT_EQ(sprite->end(), plat::kOk);
    // Here the outer edges are whole pixels known beforehand, so the box comes from the frame and
    // a border off by one pixel fails too.
    expectSingleCoverage(pixels(), plat::Rect{f.xs[0], f.ys[0], f.xs[3], f.ys[3]},
                         "frame at " + std::to_string(f.xs[0]) + "," + std::to_string(f.ys[0]));
  }
}

TEST_F(Headless, SpriteAlphaBlends) {
  plat::Texture* white = solid(kWhite);
  auto sprite = plat::createSprite();
  sprite->begin(plat::SPRITE_ALPHABLEND);
  sprite->draw(white, nullptr, 0, 0, 0, plat::argb(128, 255, 255, 255));
  sprite->end();
  const plat::Color c = plat::readPixel(3, 3);
  EXPECT_NEAR(static_cast<int>(plat::redOf(c)), 128, 3);
}

TEST_F(Headless, ColourQuadBlendsItsCorners) {
  const plat::ColorVertex q[4] = {{0, 0, kRed}, {100, 0, 0xFF00FF00}, {100, 100, kBlue}, {0, 100, kWhite}};
  ASSERT_EQ(plat::drawColorQuad(q), plat::kOk);
  struct Probe {
    int x, y;
    plat::Color near;
  };
  for (const Probe& p :
       {Probe{1, 1, kRed}, Probe{98, 1, 0xFF00FF00}, Probe{98, 98, kBlue}, Probe{1, 98, kWhite}}) {
    // The probes sit about 1.5 pixels in from each side of a 100 pixel quad. A channel changes by
    // about 2.55 a pixel, so it may be some 8 off the corner's value, within the 12 allowed.
    const plat::Color c = plat::readPixel(p.x, p.y);
    EXPECT_NEAR(int(plat::redOf(c)), int(plat::redOf(p.near)), 12) << p.x << "," << p.y;
    EXPECT_NEAR(int(plat::greenOf(c)), int(plat::greenOf(p.near)), 12) << p.x << "," << p.y;
    EXPECT_NEAR(int(plat::blueOf(c)), int(plat::blueOf(p.near)), 12) << p.x << "," << p.y;
  }
  // The middle of the top edge mixes red and green.
  const plat::Color mid = plat::readPixel(50, 1);
  EXPECT_GT(plat::redOf(mid), 80u);
  EXPECT_GT(plat::greenOf(mid), 80u);
  EXPECT_EQ(plat::readPixel(150, 50), 0xFF000000u);
}

TEST_F(Headless, ScissorLimitsDrawingUntilSwitchedOff) {
  const plat::Rect clip{10, 10, 20, 20};
  plat::setScissor(&clip);
  EXPECT_TRUE(plat::scissorEnabled());
  plat::fillRect({0, 0, 50, 50}, kWhite);
  EXPECT_EQ(plat::readPixel(15, 15), kWhite);
  EXPECT_EQ(plat::readPixel(5, 5), 0xFF000000u);
  // The clip's right and bottom are exclusive: pixel 19 is the last one drawn.
  EXPECT_EQ(plat::readPixel(20, 20), 0xFF000000u);
  plat::setScissor(nullptr);
  EXPECT_FALSE(plat::scissorEnabled());
  // Red, not the white used before, so the pixel read next can come from this fill alone.
  plat::fillRect({0, 0, 50, 50}, kRed);
  EXPECT_EQ(plat::readPixel(5, 5), kRed);
}

TEST_F(Headless, EmptyScissorClipsEverything) {
  // An empty rectangle has to clip all drawing away and must not be taken for "no scissor", which
  // is what null means.
  const plat::Rect none{30, 30, 30, 30};
  plat::setScissor(&none);
  plat::fillRect({0, 0, kW, kH}, kWhite);
  plat::setScissor(nullptr);
  // An inked pixel would push right to at least 1, so 0 proves the whole buffer is black.
  EXPECT_EQ(inkBox(pixels()).right, 0);
}

TEST_F(Headless, LineStripCoversItsPoints) {
  auto line = plat::createLine();
  ASSERT_NE(line, nullptr);
  line->setWidth(3);
  const plat::Vec2 pts[3] = {{20, 20}, {100, 20}, {100, 80}};
  ASSERT_EQ(line->draw(pts, 3, kWhite), plat::kOk);
  EXPECT_EQ(plat::readPixel(60, 20), kWhite);
  EXPECT_EQ(plat::readPixel(100, 50), kWhite);
  // Ten rows below the first segment, inside the bend: the strip is neither filled nor closed.
  EXPECT_EQ(plat::readPixel(60, 30), 0xFF000000u);
  line->setWidth(1);
  const plat::Vec2 thin[2] = {{20, 150}, {200, 150}};
  line->draw(thin, 2, kRed);
  EXPECT_EQ(plat::readPixel(100, 150), kRed);
}

TEST_F(Headless, ClippedTextStaysInsideItsRectangle) {
  auto font = plat::createFont(L"Arial", 24, 400);
  ASSERT_NE(font, nullptr);
  // A box narrower and lower than the text: glyphs are cut on every side.
  plat::Rect box{40, 50, 120, 62};
  // With no sprite given, the text is drawn at once and can be read back straight away.
  font->drawText(nullptr, L"Clipped text gets cut", &box, plat::DT_CENTER | plat::DT_VCENTER, kWhite);
  const plat::Rect ink = inkBox(pixels());
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 40);
  EXPECT_GE(ink.top, 50);
  EXPECT_LE(ink.right, 120);
  EXPECT_LE(ink.bottom, 62);

  // The same text without clipping reaches outside.
  plat::clear(0xFF000000);
  font->drawText(nullptr, L"Clipped text gets cut", &box,
                 plat::DT_CENTER | plat::DT_VCENTER | plat::DT_NOCLIP, kWhite);
  const plat::Rect free = inkBox(pixels());
  // Centring spreads the overflow over both sides, so the text must stick out left and right
  // alike.
  EXPECT_LT(free.left, 40);
  EXPECT_GT(free.right, 120);
}

TEST_F(Headless, ClippedTextInSpriteBatch) {
  auto font = plat::createFont(L"Arial", 20, 700);
  auto sprite = plat::createSprite();
  sprite->begin(plat::SPRITE_ALPHABLEND);
  plat::Rect box{10, 10, 60, 40};
  font->drawText(sprite.get(), L"Batched and clipped", &box, plat::DT_LEFT, kWhite);
  // Reading back in mid-batch shows that the glyphs are still queued. They must keep their
  // clipping until end draws them.
  EXPECT_TRUE(inkBox(pixels()).empty()) << "nothing is drawn before the batch ends";
  sprite->end();
  const plat::Rect ink = inkBox(pixels());
  ASSERT_FALSE(ink.empty());
  EXPECT_GE(ink.left, 10);
  EXPECT_LE(ink.right, 60);
  EXPECT_LE(ink.bottom, 40);
}

TEST_F(Headless, CalcRectIsTheBoxTheDrawnTextFills) {
  struct Case {
    const wchar_t* text;
    unsigned format;
  };
  const Case cases[] = {
      {L"Left top", plat::DT_LEFT},
      {L"Centred both ways", plat::DT_CENTER | plat::DT_VCENTER},
      {L"Right and bottom", plat::DT_RIGHT | plat::DT_BOTTOM},
      {L"Single line, centred", plat::DT_SINGLELINE | plat::DT_CENTER | plat::DT_VCENTER},
      {L"A longer sentence that has to be broken into several lines by words", plat::DT_WORDBREAK},
      {L"Wrapped and centred text over lines", plat::DT_WORDBREAK | plat::DT_CENTER | plat::DT_BOTTOM},
      {L"Two\nlines", plat::DT_RIGHT},
      {L"jagged (Qy)", plat::DT_LEFT},
  };
  auto font = plat::createFont(L"Arial", 18, 400);
  ASSERT_NE(font, nullptr);
  const plat::Rect area{20, 20, 200, 180};
  for (const Case& c : cases) {
    plat::clear(0xFF000000);
    plat::Rect calc = area;
    // With DT_CALCRECT the call shrinks or grows calc to the text's box and returns its height,
    // leaving the picture untouched. The copy keeps area intact for the calls that follow.
    const int height = font->drawText(nullptr, c.text, &calc, c.format | plat::DT_CALCRECT, kWhite);
    EXPECT_EQ(calc, font->measure(c.text, area, c.format));
    EXPECT_EQ(height, calc.height());
    EXPECT_TRUE(inkBox(pixels()).empty()) << "calc rect draws nothing";
    plat::Rect draw = area;
    // Drawn unclipped, so that ink straying past the area would show up and fail, not be cut off
    // unseen.
    font->drawText(nullptr, c.text, &draw, c.format | plat::DT_NOCLIP, kWhite);
    const plat::Rect ink = inkBox(pixels());
    ASSERT_FALSE(ink.empty());
    // Every drawn pixel lies in the measured box, and the box is not much larger than the ink.
    EXPECT_GE(ink.left, calc.left) << static_cast<int>(c.format);
    EXPECT_GE(ink.top, calc.top) << static_cast<int>(c.format);
    EXPECT_LE(ink.right, calc.right) << static_cast<int>(c.format);
    EXPECT_LE(ink.bottom, calc.bottom) << static_cast<int>(c.format);
    // The three pixels leave room for the blank margin glyphs carry at their sides. The height
    // gets more slack, since a line's cell also holds space above and below its ink.
    EXPECT_LE(ink.left - calc.left, 3);
    EXPECT_LE(calc.right - ink.right, 3);
    EXPECT_LE(calc.bottom - calc.top, ink.height() + 2 * font->lineHeight());
  }
}

TEST_F(Headless, WordBreakWrapsAndLongWordsStandAlone) {
  auto font = plat::createFont(L"Arial", 16, 400);
  const int lh = font->lineHeight();
  ASSERT_GT(lh, 10);
  EXPECT_EQ(font->measure(L"one two three four", {0, 0, 1000, 100}, plat::DT_WORDBREAK).height(), lh);
  // Whatever the number of lines at this width, the height is a whole multiple of the line height.
  EXPECT_EQ(font->measure(L"one two three four", {0, 0, 60, 100}, plat::DT_WORDBREAK).height() % lh, 0);
  EXPECT_GT(font->measure(L"one two three four", {0, 0, 60, 100}, plat::DT_WORDBREAK).height(), lh);
  // A word wider than the line is not split: it stands on its own line and overflows.
  const plat::Rect r = font->measure(L"a extraordinarily b", {0, 0, 30, 100}, plat::DT_WORDBREAK);
  // One line each for "a", the long word and "b".
  EXPECT_EQ(r.height(), 3 * lh);
  EXPECT_GT(r.width(), 30);
  // Without word break the line runs on; single line ignores line breaks.
  EXPECT_EQ(font->measure(L"one two three four", {0, 0, 60, 100}, 0).height(), lh);
  EXPECT_EQ(font->measure(L"a\nb", {0, 0, 60, 100}, 0).height(), 2 * lh);
  EXPECT_EQ(font->measure(L"a\nb", {0, 0, 60, 100}, plat::DT_SINGLELINE).height(), lh);
}

// The file follows from face and weight alone. The face's case does not matter, bold starts at
// 600, and an unknown or empty face falls back to the sans file.
TEST(FontFiles, FacesMapToShippedFiles) {
  struct Case {
    const wchar_t* face;
    int weight;
    const char* file;
  };
  const Case cases[] = {
      {L"Arial", 400, "DejaVuSans.ttf"},
      {L"arial", 700, "DejaVuSans-Bold.ttf"},
      {L"Arial", 599, "DejaVuSans.ttf"},
      {L"Arial", 600, "DejaVuSans-Bold.ttf"},
      {L"No Such Face", 400, "DejaVuSans.ttf"},
      {L"", 800, "DejaVuSans-Bold.ttf"},
      {L"Times New Roman", 400, "DejaVuSerif.ttf"},
      {L"Courier New", 700, "DejaVuSansMono-Bold.ttf"},
  };
  for (const Case& c : cases) {
    const std::string file = plat::fontFileFor(c.face, c.weight);
    // Compares the name after the last slash. With no slash, npos + 1 wraps to 0 and the whole
    // string is compared.
    EXPECT_EQ(file.substr(file.rfind('/') + 1), c.file) << c.weight;
  }
}

TEST(FontFiles, HeightIsTheCellHeight) {
  for (int h : {12, 15, 24}) {
    auto font = plat::createFont(L"Arial", h, 700);
    ASSERT_NE(font, nullptr);
    // The real line height may round one pixel away from the height asked for, while height()
    // gives back exactly what was asked.
    EXPECT_NEAR(font->lineHeight(), h, 1) << h;
    EXPECT_EQ(font->height(), h);
    EXPECT_EQ(font->weight(), 700);
  }
}

TEST_F(Headless, TexturesKeepTheImageSizeAndScreenshotsRoundTrip) {
  vhtest::TempDir dir;
  // An odd size, with no power of two in it: a loader that rounded textures up would show in the
  // sizes checked below.
  std::vector<uint32_t> img(3 * 5, 0xFF336699u);
  const std::string png = (dir / "odd.png").string();
  ASSERT_TRUE(plat::savePng(png, img.data(), 3, 5));
  int w = 0, h = 0;
  plat::Texture* t = textures_.emplace_back(plat::loadTexture(png, &w, &h)).get();
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(w, 3);
  EXPECT_EQ(h, 5);
  EXPECT_EQ(plat::textureWidth(t), 3);
  EXPECT_EQ(plat::lockTexture(t, nullptr), nullptr) << "file textures are not written";
  EXPECT_EQ(plat::loadTexture((dir / "missing.png").string()), nullptr);

  plat::fillRect({0, 0, 10, 10}, kRed);
  const std::string shot = (dir / "shot.png").string();
  ASSERT_TRUE(plat::saveScreenshot(shot));
  plat::Texture* back = textures_.emplace_back(plat::loadTexture(shot, &w, &h)).get();
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(w, kW);
  EXPECT_EQ(h, kH);
  EXPECT_GT(plat::maxTextureWidth(), 0);
  // Zero, negative and one past the device's limit: each gives null, not a texture of some other
  // size.
  for (auto [bw, bh] : {std::pair{0, 4}, std::pair{4, -1}, std::pair{plat::maxTextureWidth() + 1, 4}})
    EXPECT_EQ(plat::createBlankTexture(bw, bh), nullptr) << bw << "x" << bh;
  EXPECT_EQ(plat::backBufferSize(), (plat::Size{kW, kH}));
}

TEST_F(Headless, TexturesOutlivingTheirDeviceDrawNothing) {
  plat::Texture* t = solid(kRed);
  auto sprite = plat::createSprite();
  // Destroys the device while the texture's handle and the sprite are still held, so the calls
  // below meet objects whose device is gone.
  plat::endScene();
  plat::destroyWindowAndDevice();
  EXPECT_FALSE(plat::textureValid(t));
  EXPECT_EQ(plat::lockTexture(t, nullptr), nullptr);
  EXPECT_NE(sprite->begin(0), plat::kOk);
  // TearDown expects a scene to end and a device to destroy, so both are set up again. It then
  // also releases the old texture while a different device is current.
  ASSERT_TRUE(plat::createWindow(L"test", kW, kH, false));
  ASSERT_EQ(plat::createDevice(), plat::kOk);
  ASSERT_EQ(plat::beginScene(), plat::kOk);
}

}  // namespace
