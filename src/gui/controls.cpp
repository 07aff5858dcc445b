/*
 * Draws the simple controls, which are static text, button, icon and image, and turns input on the
 * last three into click events. Button, icon and image share the mouse press logic, and button and
 * image the space bar logic; each control lends its own pressed flag, which carries the press from
 * one message to the next and also picks the look when a button or icon is drawn. Drawing goes
 * through the owning dialog, which must be set by then.
 */
#include "gui/controls.h"

#include "gui/dialog.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {

// Marked as coming from the user, and sent through the control's dialog without a null check.
void sendClick(CDXUTControl* c) { c->dialog->sendEvent(EVENT_BUTTON_CLICKED, true, c); }

// The space bar: down presses, up clicks when pressed. Consumed either way.
bool clickKeyboard(CDXUTControl* c, bool& pressed, unsigned msg, WParam wParam) {
  if (!c->enabled || !c->visible) return false;
  if (wParam != plat::VK_SPACE) return false;
  if (msg == plat::WM_KEYDOWN) {
    pressed = true;
    return true;
  }
  if (msg == plat::WM_KEYUP) {
    // A release without an earlier press here, as when focus arrived while the key was held, is
    // consumed but clicks nothing.
    if (pressed) {
      pressed = false;
      sendClick(c);
    }
    return true;
  }
  return false;
}

// A left press inside arms the control and captures the mouse; the release clicks only inside.
bool clickMouse(CDXUTControl* c, bool& pressed, unsigned msg, int px, int py) {
  if (!c->enabled || !c->visible) return false;
  switch (msg) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
      if (!c->containsPoint(px, py)) return false;
      pressed = true;
      plat::setMouseCapture(true);
      if (!c->hasFocus) CDXUTDialog::requestFocus(c);
      return true;
    case plat::WM_LBUTTONUP:
      // Without a press that began on this control the release is left for others.
      if (!pressed) return false;
      // The flag, the capture and the focus are settled before the event goes out, so a handler
      // sees the control at rest. Nothing touches the control after sendClick.
      pressed = false;
      plat::setMouseCapture(false);
      if (!c->dialog->keyboardInput) CDXUTDialog::clearFocus();
      if (c->containsPoint(px, py)) sendClick(c);
      return true;
    default:
      return false;
  }
}

}  // namespace

// ---- static text

CDXUTStatic::CDXUTStatic(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_STATIC; }

// Null becomes empty text, and longer text is silently cut to kMaxText characters.
HRESULT CDXUTStatic::setText(const wchar_t* newText) {
  text = newText ? newText : L"";
  if (text.size() > kMaxText) text.resize(kMaxText);
  return S_OK;
}

void CDXUTStatic::render(float elapsed) {
  if (!visible) return;
  sElement* e = getElement(static_cast<unsigned>(textElement));
  if (!e) return;
  const unsigned state = enabled ? STATE_NORMAL : STATE_DISABLED;
  // The control's own format replaces the element's on every draw, so setting it on the element
  // has no lasting effect.
  e->textFormat = textFormat;
  e->fontColor.blend(state, elapsed, 0.7f);
  dialog->drawText(text.c_str(), e, &boundingBox, true);
}

// ---- button

CDXUTButton::CDXUTButton(CDXUTDialog* owner) : CDXUTStatic(owner) { type = CONTROL_BUTTON; }

bool CDXUTButton::handleKeyboard(unsigned msg, WParam wParam, LParam) {
  return clickKeyboard(this, pressed, msg, wParam);
}

bool CDXUTButton::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  return clickMouse(this, pressed, msg, px, py);
}

void CDXUTButton::onHotkey() { sendClick(this); }

// A box 100 wide at 0 gives ends of 20 and a middle of 60: the shift is 80, so right spans 80 to
// 100 and middle 20 to 80. A box 30 wide gives two ends of 15 and an empty middle. The result is
// also false at exactly 40, where the middle has no width.
bool CDXUTButton::pieceRects(const RECT& box, RECT* left, RECT* middle, RECT* right) {
  const float w = static_cast<float>(box.width());
  float endWidth = 20.0f, middleWidth = w - 40.0f;
  if (w < 40.0f) {
    endWidth = w / 2.0f;
    middleWidth = 0.0f;
  }
  const int h = box.height();
  *left = RECT{box.left, box.top, static_cast<int>(static_cast<float>(box.left) + endWidth), box.top + h};
  const int shift = static_cast<int>(endWidth + middleWidth);
  *right = RECT{left->left + shift, left->top, left->right + shift, left->bottom};
  *middle = *right;
  middle->left -= static_cast<int>(middleWidth);
  middle->right = static_cast<int>(static_cast<float>(middle->left) + middleWidth);
  return middleWidth > 0.0f;
}

void CDXUTButton::render(float elapsed) {
  // Two sets of three pieces are needed: elements 0 to 2 for the normal look and 3 to 5 for the
  // pressed one.
  if (elements.size() < 6) return;
  unsigned state = STATE_NORMAL;
  if (!visible)
    state = STATE_HIDDEN;
  else if (!enabled)
    state = STATE_DISABLED;
  else if (pressed)
    state = STATE_PRESSED;
  else if (mouseOver)
    state = STATE_MOUSEOVER;
  else if (hasFocus)
    state = STATE_FOCUS;
  // A press shows at once, while the other states fade in over several frames.
  const float rate = state == STATE_PRESSED ? 0.0f : 0.8f;
  const unsigned base = state == STATE_PRESSED ? 3 : 0;

  RECT left, middle, right;
  const bool hasMiddle = pieceRects(boundingBox, &left, &middle, &right);

  auto piece = [&](unsigned k, const RECT& r) {
    sElement& e = elements[base + k];
    e.textureColor.blend(state, elapsed, rate);
    e.fontColor.blend(state, elapsed, rate);
    dialog->drawSprite(&e, &r, 0.2f);
    return &e;
  };
  // Whichever piece is drawn last lends its font to the text: the middle one if there is one, else
  // the right end. Text comes after all the pieces so that they don't cover it.
  sElement* last = piece(0, left);
  last = piece(2, right);
  if (hasMiddle) last = piece(1, middle);
  last->fontColor.blend(state, elapsed, rate);
  dialog->drawText(text.c_str(), last, &boundingBox, false);
}

// ---- icon

CDXUTIcon::CDXUTIcon(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_ICON; }

bool CDXUTIcon::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  return clickMouse(this, pressed, msg, px, py);
}

void CDXUTIcon::onHotkey() { sendClick(this); }

void CDXUTIcon::render(float elapsed) {
  if (!visible) return;
  unsigned state = STATE_NORMAL;
  // Pressed and focused icons keep the normal picture and differ only in state colour.
  const RECT* picture = &rcNormal;
  if (!enabled)
    state = STATE_DISABLED, picture = &rcDisabled;
  else if (pressed)
    state = STATE_PRESSED;
  else if (mouseOver)
    state = STATE_MOUSEOVER, picture = &rcMouseOver;
  else if (hasFocus)
    state = STATE_FOCUS;
  // The element is built anew on each draw, so no colour carries over between frames and the icon
  // never fades.
  sElement e;
  e.texture = 0;
  e.rcTexture = *picture;
  e.textureColor.init(0xFFFFFFFFu, 0xFFFFFFFFu, 0);
  // An idle icon is drawn with alpha 0xDC, 220 of 255, and so is slightly see-through.
  e.textureColor.states[STATE_NORMAL] = 0xDCFFFFFFu;
  // Rate 0: the state's colour at once, also on a frame with no elapsed time.
  e.textureColor.setCurrent(e.textureColor.states[state]);
  dialog->drawSprite(&e, &boundingBox, 0.2f);
}

// ---- image

CDXUTImage::CDXUTImage(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_IMAGE; }

bool CDXUTImage::handleKeyboard(unsigned msg, WParam wParam, LParam) {
  return clickKeyboard(this, pressed, msg, wParam);
}

bool CDXUTImage::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  return clickMouse(this, pressed, msg, px, py);
}

void CDXUTImage::onHotkey() { sendClick(this); }

void CDXUTImage::render(float) {
  // Without a texture nothing is drawn, yet the image still takes clicks within its box.
  if (!visible || !texture) return;
  dialog->drawTexture(texture, &rcSource, &boundingBox, 0.0f, colour);
}

}  // namespace vh
