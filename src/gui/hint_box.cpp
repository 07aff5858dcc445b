/*
 * Keeps the tooltip's content, delay and placement together with the mouse state that other
 * screens read. Mouse events update presses and drags, and drop the hint once the pointer leaves
 * its control. Each frame, render adds the elapsed time to the wait and, when it is over, places
 * the box near the pointer and draws either text or a hoverable. Text and hoverable share one size
 * and one timer, and text takes precedence while it is not empty.
 */
#include "gui/hint_box.h"

#include <algorithm>

#include "gui/control.h"
#include "gui/dialog.h"
#include "gui/layout.h"
#include "gui/resource_manager.h"
#include "gui/texture_slot.h"
#include "platform/clock.h"
#include "platform/font.h"
#include "platform/graphics.h"

namespace vh {

cHoverable::~cHoverable() = default;

int* cHoverable::getSize(int size[2]) {
  size[0] = 0;
  size[1] = 0;
  return size;
}

void cHoverable::draw(float, float) {}

cHintBox& hintBox() {
  // Built on the first call and shared by every caller afterwards.
  static cHintBox box;
  return box;
}

namespace {
constexpr int kWrapWidth = 200;
constexpr int kPadding = 10;
constexpr unsigned kHintFormat = plat::DT_WORDBREAK | plat::DT_VCENTER;

bool controlHolds(CDXUTControl* c, int x, int y) {
  // The dialog's origin and, if it has one, its caption are subtracted to get the control's
  // coordinates. With a dialog at y = 100 and a caption of 20, window y 150 becomes 30. A control
  // without a dialog is tested with the point as given.
  if (CDXUTDialog* d = c->dialog) {
    x -= d->x;
    y -= d->y + (d->hasCaption ? d->captionHeight : 0);
  }
  return c->containsPoint(x, y);
}
}  // namespace

void cHintBox::init(int ox, int oy, int, int, int showDelayMs, const wchar_t* initialText) {
  offsetX = ox;
  offsetY = oy;
  showDelay = showDelayMs;
  leftDown = rightDown = false;
  leftPressX = leftPressY = rightPressX = rightPressY = 0;
  leftDragging = rightDragging = leftUp = rightUp = false;
  leftDragDX = leftDragDY = rightDragDX = rightDragDY = 0;
  rightPressedNow = leftReleasedNow = false;
  timer = 0;
  hoverable = nullptr;
  control = nullptr;
  // Starting from the present tick keeps the first render from counting all the time before init
  // as waiting.
  lastTick = plat::tickCount();
  setText(initialText);
}

void cHintBox::measure() {
  width = height = 0;
  plat::Font* font = guiFontTable[0].font.get();
  // Text wraps at 200 pixels. Without a font this rectangle is used as it stands, which with the
  // padding gives a box of 210 x 30.
  RECT r{0, 0, kWrapWidth, 20};
  if (font) r = font->measure(text, r, kHintFormat | plat::DT_CALCRECT);
  width = r.width() + kPadding;
  height = r.height() + kPadding;
}

void cHintBox::setText(const wchar_t* newText) {
  if (!newText || !*newText) {
    text.clear();
    width = height = 0;
    timer = 0;
    return;
  }
  text = newText;
  measure();
}

void cHintBox::setHoverable(cHoverable* content) {
  hoverable = content;
  if (!content) return;
  // Text would win over the hoverable in draw, so it is cleared, and the wait starts anew. A null
  // content returns earlier and leaves text and size alone.
  text.clear();
  timer = 0;
  int size[2] = {0, 0};
  content->getSize(size);
  width = size[0];
  height = size[1];
}

void cHintBox::setControl(CDXUTControl* c, bool force) {
  // Repeated calls for the same control cost nothing and leave the text as it is. Use force when
  // the control's hint has changed.
  if (c == control && !force) return;
  control = c;
  if (!c) {
    text.clear();
    width = height = 0;
    timer = 0;
    return;
  }
  setText(c->hint.c_str());
}

// Presses and releases are found by comparing the new button state with the stored one, so
// leftDown and rightDown may be overwritten only after the comparison. The two "now" flags last
// for a single call, while leftUp and rightUp stay set until the next press.
void cHintBox::updateMouse(bool left, bool right, int x, int y) {
  mouseX = x;
  mouseY = y;
  leftReleasedNow = false;
  if (left && !leftDown) {
    leftPressX = x;
    leftPressY = y;
    leftDragging = true;
    leftUp = false;
    leftDragDX = leftDragDY = 0;
  } else if (!left && leftDown) {
    leftReleasedNow = true;
    leftUp = true;
    leftDragging = false;
  }
  // A press at (100, 50) followed by a move to (130, 45) gives a drag of 30, -5. The release
  // clears leftDragging before this test, so the last drag distance remains readable.
  if (leftDragging) {
    leftDragDX = x - leftPressX;
    leftDragDY = y - leftPressY;
  }
  leftDown = left;

  rightPressedNow = false;
  if (right && !rightDown) {
    rightPressedNow = true;
    rightDragging = true;
    rightUp = false;
    rightPressX = x;
    rightPressY = y;
    rightDragDX = rightDragDY = 0;
  } else if (!right && rightDown) {
    rightDragging = false;
    rightUp = true;
  }
  if (rightDragging) {
    rightDragDX = x - rightPressX;
    rightDragDY = y - rightPressY;
  }
  rightDown = right;

  // The pointer is in window pixels; the control tests points relative to its dialog.
  if (control && (!control->visible || !controlHolds(control, x, y))) {
    timer = 0;
    width = height = 0;
    text.clear();
    control = nullptr;
  }
}

bool cHintBox::advance(uint32_t elapsedMs) {
  if (text.empty() && !hoverable) return false;
  // The call that reaches the delay still returns false. With a delay of 500 and the timer at 490,
  // a step of 16 makes it 506, and the box is due from the next call on. After that the timer
  // stops growing.
  if (timer < showDelay) {
    timer += static_cast<int>(elapsedMs);
    return false;
  }
  return true;
}

void cHintBox::render() {
  const uint32_t now = plat::tickCount();
  // Unsigned subtraction gives the right interval even when the tick counter wraps: from
  // 0xFFFFFFF0 to 0x10 is 32.
  const uint32_t elapsed = now - lastTick;
  lastTick = now;
  if (advance(elapsed)) draw(static_cast<float>(mouseX + offsetX), static_cast<float>(mouseY + offsetY));
}

void cHintBox::flipAtScreenEdge(float* x, float* y) const {
  if (*x + static_cast<float>(width) > static_cast<float>(guiScreenWidth()))
    *x -= static_cast<float>(width + offsetX);
  if (*y + static_cast<float>(height) > static_cast<float>(guiScreenHeight()))
    *y -= static_cast<float>(height + offsetY);
}

void cHintBox::placeOnScreen(float* x, float* y) {
  if (text.empty() && hoverable) {
    int size[2] = {0, 0};
    hoverable->getSize(size);
    width = size[0];
    height = size[1];
  }
  flipAtScreenEdge(x, y);
  // A box wider or taller than the room on the pointer's other side still shows whole.
  auto inside = [](float v, int size, int screen) {
    // The lower bound is applied last, so a box larger than the screen starts at 0 and shows its
    // beginning.
    return std::max(0.0f, std::min(v, static_cast<float>(screen - size)));
  };
  *x = inside(*x, width, guiScreenWidth());
  *y = inside(*y, height, guiScreenHeight());
}

// The nine pieces of the 30 x 30 frame at (190, 1895) of the atlas: corners as they are, edges
// and centre stretched.
void drawHintFrame(plat::Sprite* sprite, float x, float y, int width, int height) {
  plat::Texture* atlas = globalTextureSlot(kSlotAtlas).texture.get();
  if (!sprite || !atlas) return;
  // The middle column and row take what the 10-pixel borders leave: a 120 x 50 box has columns 10,
  // 100, 10 and rows 10, 30, 10. Below 20 the middle turns negative and is not drawn.
  const int cw[3] = {10, width - 20, 10}, ch[3] = {10, height - 20, 10};
  int py = static_cast<int>(y);
  for (int row = 0; row < 3; ++row) {
    int px = static_cast<int>(x);
    for (int col = 0; col < 3; ++col) {
      const RECT src{190 + 10 * col, 1895 + 10 * row, 200 + 10 * col, 1905 + 10 * row};
      if (cw[col] > 0 && ch[row] > 0) {
        const float sx = static_cast<float>(cw[col]) / 10.0f, sy = static_cast<float>(ch[row]) / 10.0f;
        sprite->setTransform(plat::Matrix2D::scaling(sx, sy));
        // The scaling applies to the position too, so it is divided out first.
        sprite->draw(atlas, &src, static_cast<float>(px) / sx, static_cast<float>(py) / sy, 0.0f,
                     0xFFFFFFFFu);
      }
      px += cw[col];
    }
    py += ch[row];
  }
  // Leaves the identity transform behind, not the one the caller had set.
  sprite->setTransform(plat::Matrix2D::identity());
}

void cHintBox::draw(float x, float y) {
  // Comes first because it can measure a hoverable again and so change the width and height used
  // below.
  placeOnScreen(&x, &y);
  plat::Sprite* sprite = getDialogResourceManager()->sprite();
  // Leaves before begin, so that each begin is matched by the end at the bottom.
  if (!sprite) return;
  sprite->begin(plat::SPRITE_ALPHABLEND);
  if (!text.empty()) {
    drawHintFrame(sprite, x, y, width, height);
    sprite->setTransform(plat::Matrix2D::identity());
    if (plat::Font* font = guiFontTable[0].font.get()) {
      // The text starts 5 pixels in, half the padding that measure added, and the format centres
      // it vertically.
      RECT r{static_cast<int>(x) + 5, static_cast<int>(y), static_cast<int>(x) + 5 + width,
             static_cast<int>(y) + height};
      font->drawText(sprite, text, &r, kHintFormat, 0xFFFFFFFFu);
    }
  } else if (hoverable) {
    sprite->setTransform(plat::Matrix2D::identity());
    hoverable->draw(x, y);
  }
  sprite->end();
}

}  // namespace vh
