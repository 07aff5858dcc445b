/*
 * Runs the drop-down list: its items, its two indices, its input and its drawing. The index
 * selected is the item shown on the face, while focused is the row highlighted in the open list;
 * hovering moves only focused, and a click or key brings the two together. Selection changes reach
 * the dialog through sendChanged. While the list is open, render places the rows and records each
 * one's rectangle and visibility, and handleMouse tests the pointer against those records, so a
 * row can be hit only after it has been drawn.
 */
#include "gui/combo_box.h"

#include <algorithm>

#include "gui/dialog.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

CDXUTComboBox::CDXUTComboBox(CDXUTDialog* owner) : CDXUTButton(owner), scrollBar(owner) {
  type = CONTROL_COMBOBOX;
}

CDXUTComboBox::~CDXUTComboBox() { removeAllItems(); }

// The scroll bar is a member, not a control added to the dialog by itself, so it is initialised
// from here.
HRESULT CDXUTComboBox::onInit() { return dialog->initControl(&scrollBar); }

void CDXUTComboBox::setTextColor(D3DCOLOR color) {
  for (unsigned i : {0u, 2u})
    if (sElement* e = getElement(i)) e->fontColor.states[STATE_NORMAL] = color;
}

// With the box at 0,0, 200 by 20, and the default drop height 100 and bar width 25, the list spans
// x 0 to 175 and y 20 to 140. The list is height + dropHeight tall because its bottom starts from
// the face's bottom edge. Ten percent margins, 17 and 12 pixels, leave a text area 96 pixels high,
// so a 16-pixel font gives pages of 6 rows.
void CDXUTComboBox::updateRects() {
  CDXUTControl::updateRects();
  rcButton = boundingBox;
  rcText = boundingBox;
  rcText.right -= height;
  rcDropdown = boundingBox;
  rcDropdown.top += height;
  rcDropdown.bottom += height + dropHeight;
  rcDropdown.right -= sbWidth;
  rcDropdownText = rcDropdown;
  const int dx = static_cast<int>(0.1f * static_cast<float>(rcDropdown.width()));
  const int dy = static_cast<int>(0.1f * static_cast<float>(rcDropdown.height()));
  rcDropdownText.left += dx;
  rcDropdownText.right -= dx;
  rcDropdownText.top += dy;
  rcDropdownText.bottom -= dy;
  scrollBar.setLocation(rcDropdown.right, rcDropdown.top + 2);
  scrollBar.setSize(sbWidth, rcDropdown.height() - 2);
  // The owner may be null, and then the font height counts as 0 and the page size stays as it was.
  const int fh = dialog ? dialog->elementFontHeight(getElement(2)) : 0;
  if (fh > 0) {
    scrollBar.setPageSize(rcDropdownText.height() / fh);
    scrollBar.showItem(selected);
  }
}

// The text is copied and cut to kMaxText characters, but data is kept as a bare pointer that the
// caller must keep valid.
HRESULT CDXUTComboBox::addItem(const wchar_t* text, void* data) {
  if (!text) return E_INVALIDARG;
  auto item = std::make_unique<sComboBoxItem>();
  item->text = text;
  if (item->text.size() > sComboBoxItem::kMaxText) item->text.resize(sComboBoxItem::kMaxText);
  item->data = data;
  items.push_back(std::move(item));
  scrollBar.setTrackRange(0, getNumItems());
  // The first item becomes the selection at once, reported as a non-user event; later items leave
  // the selection alone. That event goes through dialog, so an owner is needed by then.
  if (items.size() == 1) {
    selected = focused = 0;
    sendChanged(false);
  }
  return S_OK;
}

// Destroys the items, so pointers obtained from getItem or getSelectedItem dangle afterwards. What
// their data points to is not freed, and no event is sent.
void CDXUTComboBox::removeAllItems() {
  items.clear();
  scrollBar.setTrackRange(0, 1);
  selected = focused = -1;
}

// Matches the whole text exactly, including case. A negative start counts as 0, and a start past
// the end finds nothing.
int CDXUTComboBox::findItem(const wchar_t* text, int start) const {
  if (!text) return -1;
  for (int i = std::max(0, start); i < getNumItems(); ++i)
    if (items[static_cast<size_t>(i)]->text == text) return i;
  return -1;
}

void* CDXUTComboBox::getSelectedData() const {
  sComboBoxItem* it = getSelectedItem();
  return it ? it->data : nullptr;
}

sComboBoxItem* CDXUTComboBox::getSelectedItem() const { return getItem(selected); }

HRESULT CDXUTComboBox::setSelectedByIndex(unsigned index) {
  // A negative index passed by a caller wraps to a huge unsigned value and is refused here too.
  if (index >= items.size()) return E_INVALIDARG;
  selected = focused = static_cast<int>(index);
  sendChanged(false);
  return S_OK;
}

// The first item holding this pointer wins; when none does, the selection stays and no event is
// sent.
HRESULT CDXUTComboBox::setSelectedByData(void* data) {
  for (int i = 0; i < getNumItems(); ++i)
    if (items[static_cast<size_t>(i)]->data == data) {
      selected = focused = i;
      sendChanged(false);
      return S_OK;
    }
  return E_FAIL;
}

void CDXUTComboBox::sendChanged(bool fromInput) {
  dialog->sendEvent(EVENT_COMBOBOX_SELECTION_CHANGED, fromInput, this);
}

// Called once a choice is finished, so that focus stays on the box only when the dialog takes
// keyboard input.
void CDXUTComboBox::dropFocusWithoutKeyboard() {
  if (!dialog->keyboardInput) CDXUTDialog::clearFocus();
}

void CDXUTComboBox::onFocusOut() {
  hasFocus = false;
  opened = false;
}

void CDXUTComboBox::onHotkey() {
  // An empty list has selected at -1, so this test also keeps the modulo below from dividing by
  // zero. With three items, the hotkey goes from 2 back to 0.
  if (opened || selected == -1) return;
  selected = (selected + 1) % getNumItems();
  focused = selected;
  sendChanged(true);
}

bool CDXUTComboBox::handleKeyboard(unsigned msg, WParam wParam, LParam lParam) {
  if (!enabled || !visible) return false;
  if (scrollBar.handleKeyboard(msg, wParam, lParam)) return true;
  if (msg != plat::WM_KEYDOWN) return false;
  switch (wParam) {
    case plat::VK_RETURN:
      if (!opened) return false;
      if (focused != selected) {
        selected = focused;
        sendChanged(true);
      }
      opened = false;
      dropFocusWithoutKeyboard();
      return true;
    case plat::VK_F1 + 3:  // F4
      // A held key repeats; swallowing the repeats keeps the list from flipping open and shut.
      if (lParam & plat::KF_REPEAT) return true;
      opened = !opened;
      // Arrow keys send no event while the list is open, so closing it here reports the selection,
      // even if it is unchanged.
      if (!opened) {
        sendChanged(true);
        dropFocusWithoutKeyboard();
      }
      return true;
    case plat::VK_LEFT:
    case plat::VK_UP:
      // At the first item the key is still consumed but nothing moves, and there is no wrap-around
      // as with the hotkey.
      if (focused > 0) {
        --focused;
        selected = focused;
        if (!opened) sendChanged(true);
      }
      return true;
    case plat::VK_RIGHT:
    case plat::VK_DOWN:
      if (focused + 1 < getNumItems()) {
        ++focused;
        selected = focused;
        if (!opened) sendChanged(true);
      }
      return true;
    default:
      return false;
  }
}

bool CDXUTComboBox::handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) {
  if (!enabled || !visible) return false;
  // The open list's scroll bar is asked first, since it lies outside the face and a press on it
  // would otherwise close the list.
  if (opened && scrollBar.handleMouse(msg, px, py, wParam, lParam)) return true;
  switch (msg) {
    case plat::WM_MOUSEMOVE:
      if (!opened || !rcDropdown.contains(px, py)) return false;
      for (int i = 0; i < getNumItems(); ++i) {
        const sComboBoxItem& it = *items[static_cast<size_t>(i)];
        // Only the highlight follows the pointer; selected keeps the old choice until a click or
        // Enter.
        if (it.visible && it.rcActive.contains(px, py)) focused = i;
      }
      return true;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
      if (containsPoint(px, py)) {
        pressed = true;
        plat::setMouseCapture(true);
        if (!hasFocus) CDXUTDialog::requestFocus(this);
        // Focus may not have been granted; the press is then consumed without opening the list.
        if (!hasFocus) return true;
        opened = !opened;
        // Besides the rectangles, this has the scroll bar bring the selected item into view.
        updateRects();
        if (!opened) dropFocusWithoutKeyboard();
        return true;
      }
      if (opened) {
        if (rcDropdown.contains(px, py)) {
          // Rows above the track position are scrolled out, so the search can start there.
          for (int i = scrollBar.getTrackPos(); i < getNumItems(); ++i) {
            const sComboBoxItem& it = *items[static_cast<size_t>(i)];
            if (it.visible && it.rcActive.contains(px, py)) {
              selected = focused = i;
              sendChanged(true);
              dropFocusWithoutKeyboard();
              break;
            }
          }
          // A press in the margin, on no row, also closes the list but changes nothing and sends
          // no event.
          opened = false;
          return true;
        }
        // A press outside throws away the hover highlight and reports the unchanged selection. It
        // returns false below, so the press is not consumed.
        focused = selected;
        sendChanged(true);
        opened = false;
      }
      pressed = false;
      dropFocusWithoutKeyboard();
      return false;
    case plat::WM_LBUTTONUP:
      if (pressed && containsPoint(px, py)) {
        pressed = false;
        plat::setMouseCapture(false);
        return true;
      }
      return false;
    case plat::WM_MOUSEWHEEL: {
      const int steps = plat::wheelDeltaFromWParam(wParam) / plat::WHEEL_DELTA;
      if (opened) {
        // Turning the wheel up gives positive steps but must lower the track position: one notch
        // at 3 lines scrolls by -3.
        scrollBar.scroll(-steps * static_cast<int>(plat::wheelScrollLines()));
        return true;
      }
      if (steps > 0) {
        if (focused > 0) --focused;
      } else if (focused + 1 < getNumItems()) {
        ++focused;
      }
      selected = focused;
      sendChanged(true);
      return true;
    }
    default:
      return false;
  }
}

void CDXUTComboBox::render(float elapsed) {
  if (opened) {
    for (unsigned i = 3; i < elements.size(); ++i) {
      elements[i].textureColor.blend(STATE_NORMAL, elapsed, 0.8f);
      elements[i].fontColor.blend(STATE_NORMAL, elapsed, 0.8f);
    }
    scrollBar.render(elapsed);
    // The list's frame: 25-pixel corners and edges around the drop-down rectangle.
    const RECT& d = rcDropdown;
    // Elements 4 to 12 are the nine frame pieces, row by row, so the middle row's right edge is 4
    // + 3 + 2 = 9. A list 50 pixels wide or less has no room for the middle column, and the size
    // test skips it.
    const int p = 25;
    const int xs[4] = {d.left, d.left + p, d.right - p, d.right};
    const int ys[4] = {d.top, d.top + p, d.bottom - p, d.bottom};
    for (int row = 0; row < 3; ++row)
      for (int col = 0; col < 3; ++col) {
        RECT r{xs[col], ys[row], xs[col + 1], ys[row + 1]};
        if (r.width() > 0 && r.height() > 0)
          if (sElement* e = getElement(4 + 3 * row + col)) dialog->drawSprite(e, &r, 0.2f);
      }
    sElement* hi = getElement(3);
    // Element 12 does double duty: it is the frame's bottom right corner and supplies the font of
    // ordinary rows.
    sElement* plain = getElement(12);
    if (hi && plain) {
      hi->fontColor.setCurrent(hi->fontColor.states[STATE_NORMAL]);
      plain->fontColor.setCurrent(plain->fontColor.states[STATE_NORMAL]);
      const int fh = dialog->elementFontHeight(plain);
      int top = rcDropdownText.top;
      for (int i = 0; i < getNumItems(); ++i) {
        sComboBoxItem& it = *items[static_cast<size_t>(i)];
        // Since top advances only for rows that are shown, once one row fails to fit the later
        // ones fail too. With 6 rows fitting and the track at 2, items 2 to 7 are shown. Clearing
        // visible stops handleMouse from using a stale rectangle.
        if (i < scrollBar.getTrackPos() || fh <= 0 || top + fh > rcDropdownText.bottom) {
          it.visible = false;
          continue;
        }
        it.rcActive = RECT{rcDropdownText.left, top, rcDropdownText.right, top + fh};
        it.visible = true;
        top += fh;
        if (i == focused) {
          // The highlight spans the full list width, margins included, and reaches 2 pixels above
          // and below the row.
          RECT band{rcDropdown.left, it.rcActive.top - 2, rcDropdown.right, it.rcActive.bottom + 2};
          dialog->drawSprite(hi, &band, 0.2f);
          dialog->drawText(it.text.c_str(), hi, &it.rcActive);
        } else {
          dialog->drawText(it.text.c_str(), plain, &it.rcActive);
        }
      }
    }
  }

  // The first matching state wins, so an open list keeps the face looking pressed even when the
  // mouse is over it.
  unsigned state = STATE_NORMAL;
  if (!visible)
    state = STATE_HIDDEN;
  else if (!enabled)
    state = STATE_DISABLED;
  else if (pressed || opened)
    state = STATE_PRESSED;
  else if (mouseOver)
    state = STATE_MOUSEOVER;
  else if (hasFocus)
    state = STATE_FOCUS;
  const float rate = state == STATE_PRESSED ? 0.0f : 0.8f;
  // The end pieces are squares as wide as the face is high; the middle is dropped when they leave
  // no space between them.
  const int side = height;
  const RECT left{boundingBox.left, rcText.top, boundingBox.left + side, rcText.bottom};
  const RECT right{boundingBox.right - side, rcText.top, boundingBox.right, rcText.bottom};
  const RECT middle{left.right, rcText.top, right.left, rcText.bottom};
  auto piece = [&](unsigned k, const RECT& r) {
    sElement* e = getElement(k);
    if (!e) return;
    e->textureColor.blend(state, elapsed, rate);
    e->fontColor.blend(state, elapsed, rate);
    dialog->drawSprite(e, &r, 0.2f);
  };
  piece(0, left);
  if (middle.width() > 0) piece(2, middle);
  piece(1, right);
  if (sComboBoxItem* it = getSelectedItem())
    if (sElement* e = getElement(1)) dialog->drawText(it->text.c_str(), e, &rcText);
}

HRESULT CDXUTDialog::addComboBox(int cid, int px, int py, int w, int h, unsigned hotkey, bool isDefault,
                                 CDXUTComboBox** out) {
  HRESULT hr;
  // A null result means failure, with the reason in hr, so the hotkey and default flag are set
  // only on a control that exists.
  CDXUTComboBox* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->hotkey = hotkey;
  c->isDefault = isDefault;
  return S_OK;
}

HRESULT CDXUTDialog::addComboBoxFromLayout(int cid, const wchar_t* hint) {
  HRESULT hr;
  CDXUTComboBox* c = addNewControlFromLayout<CDXUTComboBox>(this, cid, hr);
  if (!c) return hr;
  c->setHint(hint);
  return S_OK;
}

}  // namespace vh
