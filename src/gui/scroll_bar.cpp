/*
 * Keeps a number within its range and shows it as a bar: a scroll position, a slider value or a
 * progress value. Setters recompute the rectangles, which render draws and the mouse handlers
 * test. Dragging a scroll thumb runs the other way: the thumb follows the pointer and the position
 * is worked out from it, until the release puts the thumb back in line with the position. Slider
 * changes pass through setValueInternal or setRange, which report them to the dialog; the scroll
 * bar and progress bar send no event.
 */
#include "gui/scroll_bar.h"

#include <algorithm>

#include "base/helpers.h"
#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {

// The second press of a quick pair arrives as a double click message instead of a button down, so
// fast clicking would lose steps if both did not count.
bool isPress(unsigned msg) { return msg == plat::WM_LBUTTONDOWN || msg == plat::WM_LBUTTONDBLCLK; }

// Hidden, disabled, pressed, mouse over, focus or normal, in that order of precedence.
unsigned stateOf(const CDXUTControl& c, bool pressed, bool disabled) {
  if (!c.visible) return STATE_HIDDEN;
  if (!c.enabled || disabled) return STATE_DISABLED;
  if (pressed) return STATE_PRESSED;
  if (c.mouseOver) return STATE_MOUSEOVER;
  if (c.hasFocus) return STATE_FOCUS;
  return STATE_NORMAL;
}

void drawBarPiece(CDXUTControl& c, unsigned index, const RECT& r, unsigned state, float elapsed, float rate) {
  sElement* e = c.getElement(index);
  if (!e) return;
  e->textureColor.blend(state, elapsed, rate);
  e->fontColor.blend(state, elapsed, rate);
  if (r.width() > 0 && r.height() > 0) c.dialog->drawSprite(e, &r, 0.2f);
}

// Left end, middle and right end of a horizontal bar with ends of endWidth pixels; a bar
// narrower than two ends gets two ends of half its width and no middle (false).
bool barPieces(const RECT& box, int endWidth, RECT* left, RECT* middle, RECT* right) {
  const int w = box.width();
  int ends = endWidth;
  if (w < 2 * endWidth) ends = w / 2;
  *left = RECT{box.left, box.top, box.left + ends, box.bottom};
  *right = RECT{box.right - ends, box.top, box.right, box.bottom};
  *middle = RECT{left->right, box.top, right->left, box.bottom};
  return w > 2 * endWidth;
}

}  // namespace

sThumbDrag& thumbDrag() {
  static sThumbDrag drag;
  return drag;
}

// ---- scroll bar

CDXUTScrollBar::CDXUTScrollBar(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_SCROLLBAR; }

void CDXUTScrollBar::updateRects() {
  CDXUTControl::updateRects();
  const RECT& b = boundingBox;
  rcUpButton = RECT{b.left, b.top, b.right, b.top + width};
  rcDownButton = RECT{b.left, b.bottom - width, b.right, b.bottom};
  rcTrack = RECT{b.left, rcUpButton.bottom, b.right, rcDownButton.top};
  rcThumb.left = b.left;
  rcThumb.right = b.right;
  updateThumbRect();
}

void CDXUTScrollBar::updateThumbRect() {
  if (end - start > pageSize) {
    const int trackH = rcTrack.height();
    // With a track of 100 pixels, a range of 0 to 50 and a page of 10 the thumb is 20 high.
    // Position 20 puts it 20 * 80 / 40 = 40 below the track's top, and the last position, 40, puts
    // it at 80, flush with the bottom. The minimum of 8 keeps it big enough to grab in a long
    // list.
    const int thumbH = std::max(8, trackH * pageSize / (end - start));
    rcThumb.top = rcTrack.top + (position - start) * (trackH - thumbH) / (end - start - pageSize);
    rcThumb.bottom = rcThumb.top + thumbH;
    showThumb = true;
  } else {
    // A thumb of no height also tells handleMouse to ignore the mouse.
    rcThumb.bottom = rcThumb.top;
    showThumb = false;
  }
}

// end is exclusive, so the last position is end - pageSize: with 0 to 50 and a page of 10,
// position 45 becomes 40. A page at least as large as the range leaves start as the one position.
void CDXUTScrollBar::clampPosition() {
  if (position < start || pageSize >= end - start)
    position = start;
  else if (position + pageSize > end)
    position = end - pageSize;
}

void CDXUTScrollBar::setTrackRange(int newStart, int newEnd) {
  start = newStart;
  end = newEnd;
  clampPosition();
  updateThumbRect();
}

void CDXUTScrollBar::setPageSize(int size) {
  pageSize = size;
  clampPosition();
  updateThumbRect();
}

void CDXUTScrollBar::scroll(int delta) {
  position += delta;
  clampPosition();
  updateThumbRect();
}

// Scrolls just far enough: with a page of 10 at position 0, item 12 gives position 3, which shows
// items 3 to 12. An item already in view moves nothing.
void CDXUTScrollBar::showItem(int index) {
  index = std::clamp(index, 0, std::max(0, end - 1));
  if (index < position)
    position = index;
  else if (index >= position + pageSize)
    position = index - pageSize + 1;
  updateThumbRect();
}

bool CDXUTScrollBar::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  if (rcThumb.height() == 0) return false;
  // Kept for repeatArrow, which runs from render and gets no pointer position of its own.
  lastMouseX = px;
  lastMouseY = py;
  sThumbDrag& drag = thumbDrag();
  if (isPress(msg)) {
    plat::setMouseCapture(true);
    if (rcUpButton.contains(px, py)) {
      if (position > start) --position;
      updateThumbRect();
      arrowState = ARROW_UP_CLICKED;
      arrowStamp = guiClock();
      return true;
    }
    if (rcDownButton.contains(px, py)) {
      if (position + pageSize < end) ++position;
      updateThumbRect();
      arrowState = ARROW_DOWN_CLICKED;
      arrowStamp = guiClock();
      return true;
    }
    if (rcThumb.contains(px, py)) {
      drag.dragging = true;
      drag.grabY = py - rcThumb.top;
      return true;
    }
    if (px >= rcThumb.left && px < rcThumb.right) {
      if (py >= rcTrack.top && py < rcThumb.top) {
        // Moves one item less than a page, so that one item of the old view stays in sight: a page
        // of 10 moves by 9.
        scroll(1 - pageSize);
        return true;
      }
      if (py >= rcThumb.bottom && py < rcTrack.bottom) {
        scroll(pageSize - 1);
        return true;
      }
    }
    return false;
  }
  if (msg == plat::WM_LBUTTONUP) {
    drag.dragging = false;
    plat::setMouseCapture(false);
    updateThumbRect();
    arrowState = ARROW_NONE;
    return false;
  }
  if (msg == plat::WM_MOUSEMOVE && drag.dragging) {
    const int thumbH = rcThumb.height();
    int top = py - drag.grabY;
    top = std::max(rcTrack.top, std::min(top, rcTrack.bottom - thumbH));
    rcThumb.top = top;
    rcThumb.bottom = top + thumbH;
    const int travel = rcTrack.height() - thumbH;
    const int range = end - pageSize - start;
    // The thumb keeps the pointer's pixel while the position is rounded by adding half a step.
    // With 80 pixels of travel and a range of 40, half a step is 80 / 80 = 1 pixel, so an offset
    // of 41 gives 42 * 40 / 80 = 21. The test also keeps the divisions from dividing by zero.
    if (travel > 0 && range > 0)
      position = start + ((rcThumb.top - rcTrack.top) + travel / (2 * range)) * range / travel;
    return true;
  }
  return false;
}

// Makes at most one step per call. The state must match the button under the pointer, so a press
// that slides off its arrow pauses and goes on when the pointer returns.
void CDXUTScrollBar::repeatArrow() {
  const double now = guiClock();
  const double age = now - arrowStamp;
  if (rcUpButton.contains(lastMouseX, lastMouseY)) {
    if ((arrowState == ARROW_UP_CLICKED && age > kArrowFirstDelay) ||
        (arrowState == ARROW_UP_HELD && age > kArrowRepeatDelay)) {
      scroll(-1);
      arrowStamp = now;
      arrowState = ARROW_UP_HELD;
    }
  } else if (rcDownButton.contains(lastMouseX, lastMouseY)) {
    if ((arrowState == ARROW_DOWN_CLICKED && age > kArrowFirstDelay) ||
        (arrowState == ARROW_DOWN_HELD && age > kArrowRepeatDelay)) {
      scroll(1);
      arrowStamp = now;
      arrowState = ARROW_DOWN_HELD;
    }
  }
}

void CDXUTScrollBar::render(float elapsed) {
  if (arrowState != ARROW_NONE) repeatArrow();
  unsigned state = stateOf(*this, false, !showThumb);
  drawBarPiece(*this, 1, rcTrack, state, elapsed, 0.8f);
  drawBarPiece(*this, 0, rcUpButton, state, elapsed, 0.8f);
  drawBarPiece(*this, 2, rcDownButton, state, elapsed, 0.8f);
  drawBarPiece(*this, 3, rcThumb, state, elapsed, 0.8f);
}

// ---- slider

CDXUTSlider::CDXUTSlider(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_SLIDER; }

bool CDXUTSlider::containsPoint(int px, int py) {
  return boundingBox.contains(px, py) || rcButton.contains(px, py);
}

void CDXUTSlider::updateRects() {
  CDXUTControl::updateRects();
  // An empty range has its thumb at the left.
  buttonX = 0;
  // The thumb is 10 wide with 5 pixels free at either end, which leaves width - 20 of travel: at
  // width 120 and a range of 0 to 100, value 50 gives buttonX 50 and a thumb from 55 to 65.
  if (max != min)
    buttonX = static_cast<int>(static_cast<float>(width - 20.0) * static_cast<float>(value - min) /
                               static_cast<float>(max - min));
  rcButton = RECT{boundingBox.left + 5 + buttonX, boundingBox.top, boundingBox.left + 15 + buttonX,
                  boundingBox.bottom};
}

int CDXUTSlider::valueFromPos(int px) const {
  if (width <= 20 || max == min) return min;
  const float r = static_cast<float>((max - min) / (width - 20.0));
  return addHalfAndTruncate(static_cast<double>(r) * (px - boundingBox.left + 5.0) + min);
}

// min may exceed max, hence the sorted bounds for std::clamp, which needs the lower one first. The
// value is stored before the event goes out, so a handler that reads it gets the new one; an
// unchanged value sends nothing.
void CDXUTSlider::setValueInternal(int newValue, bool fromInput, bool notify) {
  newValue = std::clamp(newValue, std::min(min, max), std::max(min, max));
  if (newValue == value) {
    updateRects();
    return;
  }
  value = newValue;
  updateRects();
  if (notify) dialog->sendEvent(EVENT_SLIDER_VALUE_CHANGED, fromInput, this);
}

// Sends the event just when the new range forces the value to move: 50 stays silent in 0 to 100
// but becomes 20 in 0 to 20.
void CDXUTSlider::setRange(int newMin, int newMax) {
  min = newMin;
  max = newMax;
  const int old = value;
  value = std::clamp(value, std::min(min, max), std::max(min, max));
  updateRects();
  if (value != old) dialog->sendEvent(EVENT_SLIDER_VALUE_CHANGED, false, this);
}

bool CDXUTSlider::handleKeyboard(unsigned msg, WParam wParam, LParam) {
  if (!enabled || !visible || msg != plat::WM_KEYDOWN) return false;
  switch (wParam) {
    case plat::VK_HOME:
      setValueInternal(min, true);
      return true;
    case plat::VK_END:
      setValueInternal(max, true);
      return true;
    case plat::VK_PRIOR:
    case plat::VK_LEFT:
    case plat::VK_UP:
      setValueInternal(value - 1, true);
      return true;
    case plat::VK_NEXT:
    case plat::VK_RIGHT:
    case plat::VK_DOWN:
      setValueInternal(value + 1, true);
      return true;
    default:
      return false;
  }
}

bool CDXUTSlider::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  if (!enabled || !visible) return false;
  if (isPress(msg)) {
    if (rcButton.contains(px, py)) {
      pressed = true;
      plat::setMouseCapture(true);
      dragX = px;
      dragOffset = buttonX - dragX;
      if (!hasFocus) CDXUTDialog::requestFocus(this);
      return true;
    }
    if (boundingBox.contains(px, py)) {
      const int thumb = x + buttonX, target = px - 5;
      if (thumb == target) return false;
      setValueInternal(thumb < target ? value + 1 : value - 1, true);
      return true;
    }
    return false;
  }
  if (msg == plat::WM_MOUSEMOVE && pressed) {
    setValueInternal(valueFromPos(static_cast<int>(dragOffset + x + px - 5.0)), true);
    return true;
  }
  if (msg == plat::WM_LBUTTONUP && pressed) {
    pressed = false;
    plat::setMouseCapture(false);
    // The focus is given up with the release, and the value is reported once more even if it did
    // not change since the last move.
    CDXUTDialog::clearFocus();
    dialog->sendEvent(EVENT_SLIDER_VALUE_CHANGED, true, this);
    return true;
  }
  return false;
}

void CDXUTSlider::render(float elapsed) {
  const unsigned state = stateOf(*this, pressed, false);
  const float rate = pressed ? 0.0f : 0.8f;
  RECT left, middle, right;
  const bool hasMiddle = barPieces(boundingBox, 10, &left, &middle, &right);
  drawBarPiece(*this, 0, left, state, elapsed, rate);
  if (hasMiddle) drawBarPiece(*this, 1, middle, state, elapsed, rate);
  drawBarPiece(*this, 2, right, state, elapsed, rate);
  drawBarPiece(*this, pressed ? 4 : 3, rcButton, state, elapsed, rate);
}

HRESULT CDXUTDialog::addSlider(int cid, int px, int py, int w, int h, int min, int max, int value,
                               bool isDefault, CDXUTSlider** out) {
  HRESULT hr;
  CDXUTSlider* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->isDefault = isDefault;
  // The range comes first, as the value is clamped to it. The control starts at 50, so a range
  // without 50 already sends an event here, before the value asked for is set.
  c->setRange(min, max);
  c->setValueInternal(value, false);
  return S_OK;
}

HRESULT CDXUTDialog::addSliderFromLayout(int cid, int min, int max, int value) {
  HRESULT hr;
  CDXUTSlider* c = addNewControlFromLayout<CDXUTSlider>(this, cid, hr);
  if (!c) return hr;
  c->setRange(min, max);
  c->setValueInternal(value, false);
  return S_OK;
}

// ---- progress bar

CDXUTProgressBar::CDXUTProgressBar(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_PROGRESSBAR; }

void CDXUTProgressBar::updateRects() {
  CDXUTControl::updateRects();
  fillWidth = 0;
  // The two 5 pixel ends are left out: at width 110, value 25 of 0 to 100 fills 25 pixels. The
  // cast to double keeps the division from truncating to 0.
  if (max != min)
    fillWidth = static_cast<int>(static_cast<double>(value - min) / (max - min) * (width - 10.0));
}

void CDXUTProgressBar::setValue(int newValue) {
  value = std::clamp(newValue, std::min(min, max), std::max(min, max));
  updateRects();
}

void CDXUTProgressBar::render(float elapsed) {
  const unsigned state = stateOf(*this, false, false);
  RECT left, middle, right;
  const bool hasMiddle = barPieces(boundingBox, 5, &left, &middle, &right);
  // The ends change their element instead of being filled: the left one as soon as the value
  // passes min, the right one at max. The fill between them is drawn over the empty middle.
  drawBarPiece(*this, value > min ? 3 : 0, left, state, elapsed, 0.0f);
  if (hasMiddle) {
    drawBarPiece(*this, 1, middle, state, elapsed, 0.0f);
    const RECT fill{left.right, boundingBox.top, left.right + std::max(0, fillWidth), boundingBox.bottom};
    drawBarPiece(*this, 4, fill, state, elapsed, 0.0f);
  }
  // An empty range is drawn empty at both ends.
  drawBarPiece(*this, max > min && value >= max ? 5 : 2, right, state, elapsed, 0.0f);
}

namespace {
void initProgress(CDXUTProgressBar* c, int min, int max, int value) {
  c->min = min;
  c->max = max;
  c->setValue(c->value);
  c->setValue(value);
}
}  // namespace

HRESULT CDXUTDialog::addProgressBar(int cid, int px, int py, int w, int h, int min, int max, int value,
                                    CDXUTProgressBar** out) {
  HRESULT hr;
  CDXUTProgressBar* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  initProgress(c, min, max, value);
  return S_OK;
}

HRESULT CDXUTDialog::addProgressBarFromLayout(int cid, int min, int max, int value) {
  HRESULT hr;
  CDXUTProgressBar* c = addNewControlFromLayout<CDXUTProgressBar>(this, cid, hr);
  if (!c) return hr;
  initProgress(c, min, max, value);
  return S_OK;
}

CDXUTStatic* addLabeledSlider(CDXUTDialog* dialog, int sliderId, int min, int max, int value, int labelId,
                              const wchar_t* label, int valueId, const wchar_t* valueText) {
  dialog->addStaticFromLayout(labelId, label);
  dialog->addSliderFromLayout(sliderId, min, max, value);
  if (FAILED(dialog->addStaticFromLayout(valueId, valueText))) return nullptr;
  // Looked up by id because the add function returns a status, not the control.
  auto* v = static_cast<CDXUTStatic*>(dialog->getControl(valueId, CONTROL_STATIC));
  if (v) v->textFormat = plat::DT_RIGHT | plat::DT_VCENTER;
  return v;
}

}  // namespace vh
