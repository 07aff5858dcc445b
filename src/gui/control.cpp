#include "gui/control.h"

#include "gui/dialog.h"
#include "gui/hint_box.h"
#include "gui/layout.h"

namespace vh {

std::map<int, CDXUTControl*>& controlRegistry() {
  static std::map<int, CDXUTControl*> registry;
  return registry;
}

CDXUTControl::CDXUTControl(CDXUTDialog* owner) : dialog(owner) {}

CDXUTControl::~CDXUTControl() {
  // The hint box must never hold a freed control.
  cHintBox& hb = hintBox();
  if (hb.control == this) hb.setControl(nullptr, true);
  if (guiState().focusedControl == this) guiState().focusedControl = nullptr;
  // Only its own entry: an embedded scroll bar or a second control of the same id must not
  // take the registered control's entry with it.
  auto it = controlRegistry().find(controlId);
  if (it != controlRegistry().end() && it->second == this) controlRegistry().erase(it);
}

void CDXUTControl::refresh() {
  mouseOver = false;
  hasFocus = false;
  for (sElement& e : elements) e.refresh();
}

void CDXUTControl::setVisible(bool on) {
  visible = on;
  cHintBox& hb = hintBox();
  if (hb.control != this) return;
  if (on)
    hb.setText(hint.c_str());
  else
    hb.setControl(nullptr, true);
}

void CDXUTControl::setTextColor(D3DCOLOR color) {
  if (!elements.empty()) elements[0].fontColor.states[STATE_NORMAL] = color;
}

void CDXUTControl::updateRects() { boundingBox = RECT{x, y, x + width, y + height}; }

bool CDXUTControl::moveBy(int dx, int dy) {
  const int oldX = x, oldY = y;
  x += dx;
  y += dy;
  updateRects();
  const bool accepted = onControlMoved(dialog, controlId, boundingBox, dx, dy);
  if (!accepted) {
    x = oldX;
    y = oldY;
    updateRects();
  }
  return accepted;
}

void CDXUTControl::setHint(const wchar_t* text) {
  hint = text ? text : L"";
  cHintBox& hb = hintBox();
  if (hb.control == this) hb.setControl(this, true);
}

void CDXUTControl::setElement(unsigned i, const sElement& element) {
  if (elements.size() <= i) elements.resize(i + 1);
  elements[i] = element;
}

}  // namespace vh
