#include "gui/check_box.h"

#include "gui/dialog.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

// ---- check box

CDXUTCheckBox::CDXUTCheckBox(CDXUTDialog* owner) : CDXUTButton(owner) { type = CONTROL_CHECKBOX; }

void CDXUTCheckBox::setCheckedInternal(bool value, bool fromInput, bool notify) {
  isChecked = value;
  if (notify) dialog->sendEvent(EVENT_CHECKBOX_CHANGED, fromInput, this);
}

void CDXUTCheckBox::onClick() { setCheckedInternal(!isChecked, true, true); }

void CDXUTCheckBox::onHotkey() { setCheckedInternal(!isChecked, true, true); }

bool CDXUTCheckBox::handleKeyboard(unsigned msg, WParam wParam, LParam) { return handleInput(msg, wParam); }

bool CDXUTCheckBox::handleInput(unsigned msg, WParam wParam) {
  if (!enabled || !visible || wParam != plat::VK_SPACE) return false;
  if (msg == plat::WM_KEYDOWN) {
    pressed = true;
    return true;
  }
  if (msg == plat::WM_KEYUP) {
    if (pressed) {
      pressed = false;
      onClick();
    }
    return true;
  }
  return false;
}

bool CDXUTCheckBox::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  if (!enabled || !visible) return false;
  switch (msg) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
      if (!containsPoint(px, py)) return false;
      pressed = true;
      plat::setMouseCapture(true);
      // Unlike a button, a box takes the focus by a click only in a dialog with keyboard input.
      if (!hasFocus && dialog->keyboardInput) CDXUTDialog::requestFocus(this);
      return true;
    case plat::WM_LBUTTONUP:
      if (!pressed) return false;
      pressed = false;
      plat::setMouseCapture(false);
      if (containsPoint(px, py)) onClick();
      return true;
    default:
      return false;
  }
}

bool CDXUTCheckBox::containsPoint(int px, int py) {
  return boundingBox.contains(px, py) || rcButton.contains(px, py);
}

void CDXUTCheckBox::updateRects() {
  CDXUTControl::updateRects();
  rcButton = boundingBox;
  rcButton.right = rcButton.left + rcButton.height();
  rcText = boundingBox;
  rcText.left += static_cast<int>(1.25f * static_cast<float>(rcButton.width()));
}

void CDXUTCheckBox::render(float elapsed) {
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
  sElement* e = getElement(isChecked ? 1 : 0);
  if (!e) return;
  e->textureColor.blend(state, elapsed, 0.0f);
  e->fontColor.blend(state, elapsed, 0.0f);
  dialog->drawSprite(e, &rcButton, 0.2f);
  dialog->drawText(text.c_str(), e, &rcText, true);
}

HRESULT CDXUTDialog::addCheckBox(int cid, const wchar_t* text, int px, int py, int w, int h, bool value,
                                 unsigned hotkey, bool isDefault, CDXUTCheckBox** out) {
  HRESULT hr;
  CDXUTCheckBox* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->setText(text);
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  c->setCheckedInternal(value, false, true);
  return S_OK;
}

HRESULT CDXUTDialog::addCheckBoxFromLayout(int cid, const wchar_t* text, const wchar_t* hint, bool value) {
  HRESULT hr;
  CDXUTCheckBox* c = addNewControlFromLayout<CDXUTCheckBox>(this, cid, hr);
  if (!c) return hr;
  c->setText(text);
  c->setHint(hint);
  c->setCheckedInternal(value, false, true);
  return S_OK;
}

// ---- radio button

CDXUTRadioButton::CDXUTRadioButton(CDXUTDialog* owner) : CDXUTCheckBox(owner) { type = CONTROL_RADIOBUTTON; }

void CDXUTRadioButton::setCheckedInternal(bool value, bool clearGroup, bool fromInput, bool notify) {
  if (value && clearGroup) dialog->clearRadioButtonGroup(group, notify);
  isChecked = value;
  if (notify) dialog->sendEvent(EVENT_RADIOBUTTON_CHANGED, fromInput, this);
}

void CDXUTRadioButton::onClick() {
  // The group is cleared (this button too), so a click always ends with this one selected.
  dialog->clearRadioButtonGroup(group, true);
  isChecked = !isChecked;
  dialog->sendEvent(EVENT_RADIOBUTTON_CHANGED, true, this);
}

void CDXUTRadioButton::onHotkey() { setCheckedInternal(true, true, true, true); }

void CDXUTDialog::clearRadioButtonGroup(unsigned group, bool notify) {
  for (CDXUTControl* c : controls)
    if (c->type == CONTROL_RADIOBUTTON) {
      auto* r = static_cast<CDXUTRadioButton*>(c);
      if (r->group == group) r->setCheckedInternal(false, false, false, notify);
    }
}

HRESULT CDXUTDialog::addRadioButton(int cid, unsigned group, const wchar_t* text, int px, int py, int w,
                                    int h, bool value, unsigned hotkey, bool isDefault,
                                    CDXUTRadioButton** out) {
  HRESULT hr;
  CDXUTRadioButton* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->group = group;
  c->setText(text);
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  c->setCheckedInternal(value, true, false, true);
  return S_OK;
}

HRESULT CDXUTDialog::addRadioButtonFromLayout(int cid, unsigned group, const wchar_t* text,
                                              const wchar_t* hint, bool value) {
  HRESULT hr;
  CDXUTRadioButton* c = addNewControlFromLayout<CDXUTRadioButton>(this, cid, hr);
  if (!c) return hr;
  c->group = group;
  c->setText(text);
  c->setHint(hint);
  c->setCheckedInternal(value, true, false, true);
  return S_OK;
}

}  // namespace vh
