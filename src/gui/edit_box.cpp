/*
 * Keeps editable text together with the pixel position of each character, and builds a single-line
 * edit box and a scrolling memo on it. Each change to the buffer marks its geometry as stale, and
 * the next position query measures the text again. In the edit box, typing, keys and mouse all
 * move the caret through placeCaret, which also scrolls the view; the selection is the span
 * between caret and selStart, so code that wants none must set selStart to the caret afterwards.
 * Rendering hands the element's font to the buffer, and until then no positions can be measured.
 * The memo only displays its text and leaves scrolling to its own scroll bar.
 */
#include "gui/edit_box.h"

#include <algorithm>
#include <cwctype>

#include "gui/controls.h"
#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/resource_manager.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {

int unitsIn(std::wstring_view s) {
  int n = 0;
  for (wchar_t c : s) n += sTextBuffer::unitsOf(c);
  return n;
}

bool isSpace(wchar_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }

// A word starts where a character that is not white space follows white space.
bool wordStart(const std::wstring& t, int i) {
  // Index 0 always counts as a start, which also keeps the look at the previous character inside
  // the string. The index must be below the length.
  return i == 0 || (!isSpace(t[static_cast<size_t>(i)]) && isSpace(t[static_cast<size_t>(i) - 1]));
}

void drawFrame(CDXUTControl& c, const RECT (&pieces)[9], float elapsed) {
  for (unsigned i = 0; i < 9; ++i) {
    sElement* e = c.getElement(i);
    if (!e) continue;
    // The colours advance even for a piece too small to draw, so all nine elements stay in step.
    e->textureColor.blend(STATE_NORMAL, elapsed, 0.7f);
    if (pieces[i].width() > 0 && pieces[i].height() > 0) c.dialog->drawSprite(e, &pieces[i], 0.2f);
  }
}

// Both sides move, so the width shrinks by twice d: 100 with d 10 leaves 80. A small control can
// yield a negative size.
RECT inset(const RECT& r, int d) { return RECT{r.left + d, r.top + d, r.right - d, r.bottom - d}; }

bool shiftDown() { return plat::isKeyDown(plat::VK_SHIFT); }
bool ctrlDown() { return plat::isKeyDown(plat::VK_CONTROL); }

}  // namespace

// ---- text buffer

bool sTextBuffer::grow(int minimum) {
  // Returns false only when the limit is already reached. True means that the capacity rose, not
  // that the wanted size fits, so callers compare again or loop.
  if (capacity >= kMaxUnits) return false;
  int next = capacity ? 2 * capacity : 256;
  // A minimum counts double, to leave room for more typing. From 256 with a minimum of 300, the
  // choice is between 512 and 600, and 600 wins.
  if (minimum > 0 && 2 * minimum > next) next = 2 * minimum;
  capacity = std::min(next, kMaxUnits);
  text.reserve(static_cast<size_t>(capacity));
  return true;
}

bool sTextBuffer::setText(const wchar_t* newText) {
  const std::wstring_view t(newText ? newText : L"");
  const int n = unitsIn(t);
  // A text that is too long is refused whole and the old one stays. One unit is kept for the
  // terminator, as in the n + 1 below.
  if (n >= kMaxUnits - 1) return false;
  while (capacity < n + 1)
    if (!grow()) return false;
  text.assign(t);
  unitCount = n;
  analyseRequired = true;
  return true;
}

// An index equal to the length appends. On false nothing has changed, which lets the edit box
// leave its caret where it is.
bool sTextBuffer::insertChar(int index, wchar_t ch) {
  if (index < 0 || index > length() || unitCount >= kMaxUnits - 1) return false;
  if (unitCount + unitsOf(ch) + 1 > capacity && !grow()) return false;
  // Growth may have been cut off at kMaxUnits, so the room is checked once more.
  if (unitCount + unitsOf(ch) + 1 > capacity) return false;
  text.insert(static_cast<size_t>(index), 1, ch);
  unitCount += unitsOf(ch);
  analyseRequired = true;
  return true;
}

// Returns false when there is no character at the index, which is how the Delete key notices that
// the caret is at the end.
bool sTextBuffer::removeChar(int index) {
  if (text.empty() || index < 0 || index >= length()) return false;
  unitCount -= unitsOf(text[static_cast<size_t>(index)]);
  text.erase(static_cast<size_t>(index), 1);
  analyseRequired = true;
  return true;
}

bool sTextBuffer::insertString(int index, const wchar_t* s, int count) {
  if (!s || index < 0 || index > length()) return false;
  std::wstring_view piece(s);
  if (count >= 0 && static_cast<size_t>(count) < piece.size())
    piece = piece.substr(0, static_cast<size_t>(count));
  const int n = unitsIn(piece);
  // The piece goes in completely or not at all; it is never shortened to fit.
  if (unitCount + n >= kMaxUnits) return false;
  if (capacity < unitCount + n + 1) grow(unitCount + n + 1);
  // This test stands in for the result of grow, which does not promise enough room.
  if (capacity < unitCount + n + 1) return false;
  text.insert(static_cast<size_t>(index), piece);
  unitCount += n;
  analyseRequired = true;
  return true;
}

void sTextBuffer::replaceChar(int index, wchar_t ch) {
  if (index < 0 || index >= length()) return;
  // The difference is zero unless exactly one of the two characters takes two units. Replacing a
  // one-unit character with a two-unit one adds 1.
  const int delta = unitsOf(ch) - unitsOf(text[static_cast<size_t>(index)]);
  if (unitCount + delta >= kMaxUnits) return;
  text[static_cast<size_t>(index)] = ch;
  unitCount += delta;
  analyseRequired = true;
}

void sTextBuffer::clear() {
  text.clear();
  // Gives the memory back too. With capacity at 0, the next growth starts from 256 again.
  text.shrink_to_fit();
  unitCount = 0;
  capacity = 0;
  analysis.clear();
  analyseRequired = true;
}

bool sTextBuffer::analyse() {
  analysis.clear();
  sFontNode* node = getDialogResourceManager()->getFontNode(font);
  // Without a font the analysis stays empty and still marked as required, so each later query
  // tries again and meanwhile gets 0.
  if (!node || !node->font) return false;
  analysis = node->font->caretPositions(text);
  analyseRequired = false;
  return true;
}

int sTextBuffer::cpToX(int cp, bool trailing) {
  if (analyseRequired && !analyse()) return 0;
  if (analysis.size() != text.size() + 1) return 0;
  // The trailing edge of a character is the leading edge of the next. With edges {0, 7, 15} for
  // two characters, cp 0 gives 0 leading and 7 trailing, and cp 5 is held to the end, 15.
  const int i = std::clamp(trailing ? cp + 1 : cp, 0, length());
  return analysis[static_cast<size_t>(i)];
}

std::pair<int, bool> sTextBuffer::xToCp(int x) {
  if (analyseRequired) analyse();
  if (analysis.size() != text.size() + 1 || x < 0) return {0, false};
  for (int i = 0; i < length(); ++i) {
    const int l = analysis[static_cast<size_t>(i)], r = analysis[static_cast<size_t>(i) + 1];
    // An odd width rounds the middle up. For edges 10 and 17 the trailing half starts at 10 + 3 +
    // 1 = 14, so x 13 is still leading.
    if (x < r) return {i, x >= l + (r - l) / 2 + (r - l) % 2};
  }
  // Right of the text the position is the length itself, already marked as trailing, so a caller
  // must not step past it.
  return {length(), true};
}

// The search begins left of cp, so a caret at a word's start goes to the word before. In "one
// two", 5 leads to 4 and 4 leads to 0.
int sTextBuffer::getPriorItemPos(int cp) {
  for (int i = std::min(cp, length()) - 1; i > 0; --i)
    if (wordStart(text, i)) return i;
  return 0;
}

int sTextBuffer::getNextItemPos(int cp) {
  // Starting at cp + 1 skips the word the caret is already on. In "one two", position 0 leads to
  // 4.
  for (int i = std::max(cp, -1) + 1; i < length(); ++i)
    if (wordStart(text, i)) return i;
  return std::max(0, length() - 1);
}

// ---- edit box

CDXUTEditBox::CDXUTEditBox(CDXUTDialog* owner) : CDXUTControl(owner) {
  type = CONTROL_EDITBOX;
  // The blink period is compared with differences of guiClock, so the milliseconds are turned into
  // seconds.
  blinkPeriod = plat::caretBlinkTimeMs() / 1000.0;
  lastBlink = guiClock();
}

void CDXUTEditBox::updateRects() {
  CDXUTControl::updateRects();
  ninePieceRects(boundingBox, inset(boundingBox, 10), rcRender);
  // The text area depends on border, so a change of border takes effect only after another
  // updateRects.
  rcText = inset(boundingBox, border);
}

void CDXUTEditBox::setText(const wchar_t* text, bool selectAll) {
  buffer.setText(text);
  firstVisible = 0;
  // The old caret may lie beyond a shorter text. A disabled box keeps these clamped positions and
  // shows the text from its start, while an enabled one moves the caret to the end.
  caret = std::min(caret, buffer.length());
  selStart = std::min(selStart, buffer.length());
  if (!enabled) return;
  placeCaret(buffer.length());
  selStart = selectAll ? 0 : caret;
}

void CDXUTEditBox::clearText() {
  buffer.clear();
  // The caret and the selection go back to the start: past the end they would refuse all typing.
  firstVisible = 0;
  caret = selStart = 0;
}

void CDXUTEditBox::resetCaretBlink() {
  caretOn = true;
  lastBlink = guiClock();
}

void CDXUTEditBox::onFocusIn() {
  hasFocus = true;
  resetCaretBlink();
}

// Moves the caret and scrolls just far enough to show the character at it. selStart is left alone,
// so a caller that does not reset it extends the selection.
void CDXUTEditBox::placeCaret(int cp) {
  cp = std::clamp(cp, 0, buffer.length());
  caret = cp;
  firstVisible = std::clamp(firstVisible, 0, buffer.length());
  const int x1 = buffer.cpToX(firstVisible, false);
  const int xl = buffer.cpToX(cp, false);
  const int xt = cp == buffer.length() ? xl : buffer.cpToX(cp, true);
  if (xl < x1) {
    firstVisible = cp;
  } else if (xt > x1 + rcText.width()) {
    const int newLeft = xt - rcText.width();
    // Finds the first character that starts at or after the new left edge. With a width of 100 and
    // xt 130, newLeft is 30; a character spanning 24 to 32 starts too early, so the view begins at
    // 32 and the caret's character ends at 98.
    int first = buffer.xToCp(newLeft).first;
    if (buffer.cpToX(first, false) < newLeft) ++first;
    firstVisible = std::min(first, buffer.length());
  }
}

void CDXUTEditBox::deleteSelectionText() {
  // The range is taken first because placeCaret overwrites caret. The removal then repeats at the
  // same index, as the rest of the text moves down each time.
  const int from = std::min(caret, selStart), to = std::max(caret, selStart);
  placeCaret(from);
  selStart = caret;
  for (int i = from; i < to; ++i) buffer.removeChar(from);
}

void CDXUTEditBox::copyToClipboard() {
  if (caret == selStart) return;
  const int from = std::min(caret, selStart), to = std::max(caret, selStart);
  plat::setClipboardText(buffer.text.substr(static_cast<size_t>(from), static_cast<size_t>(to - from)));
}

void CDXUTEditBox::pasteFromClipboard() {
  // The selection goes even if the clipboard turns out to hold nothing usable.
  deleteSelectionText();
  std::wstring clip = plat::clipboardText();
  // Filtering comes before the insertion, so the caret advances by what was really inserted.
  std::erase_if(clip, [this](wchar_t c) { return excluded.find(c) != std::wstring::npos; });
  if (clip.empty()) return;
  if (buffer.insertString(caret, clip.c_str())) placeCaret(caret + static_cast<int>(clip.size()));
  selStart = caret;
}

void CDXUTEditBox::sendChange() { dialog->sendEvent(EVENT_EDITBOX_CHANGE, true, this); }

bool CDXUTEditBox::msgProc(unsigned msg, WParam wParam, LParam) {
  if (msg != plat::WM_CHAR || !visible || !enabled) return false;
  const auto ch = static_cast<wchar_t>(wParam);
  switch (ch) {
    case 1:  // Ctrl+A
      // An existing selection is left as it is; only without one is the whole text selected.
      if (caret == selStart) {
        selStart = 0;
        placeCaret(buffer.length());
      }
      return true;
    case 3:  // Ctrl+C
      copyToClipboard();
      return true;
    case 24:  // Ctrl+X
      // The copy must come first, since deleting ends the selection it reads.
      copyToClipboard();
      deleteSelectionText();
      sendChange();
      return true;
    case 8:  // Backspace
      if (caret != selStart) {
        deleteSelectionText();
      } else if (caret > 0) {
        // Stepping back first makes caret the index of the character to remove: in "abc" with the
        // caret at 3, it becomes 2 and "c" goes.
        placeCaret(caret - 1);
        selStart = caret;
        buffer.removeChar(caret);
      } else {
        resetCaretBlink();
        return true;
      }
      sendChange();
      resetCaretBlink();
      return true;
    case 13:  // Enter
      dialog->sendEvent(EVENT_EDITBOX_STRING, true, this);
      return true;
    case 22:  // Ctrl+V
      pasteFromClipboard();
      sendChange();
      return true;
    default:
      break;
  }
  // The control codes that the switch did not handle, such as Tab (9), are consumed here so that
  // they do not end up in the text.
  if (wParam >= 1 && wParam <= 29) return true;
  if (excluded.find(ch) != std::wstring::npos) return true;
  if (caret != selStart) deleteSelectionText();
  bool changed = false;
  // Overwriting needs a character at the caret. At the end of the text even this mode inserts, so
  // the text can still grow.
  if (!insertMode && caret < buffer.length()) {
    buffer.replaceChar(caret, ch);
    changed = true;
  } else {
    changed = buffer.insertChar(caret, ch);
  }
  // A character the full buffer refused is dropped: the caret stays and nothing is announced.
  if (changed) placeCaret(caret + 1);
  selStart = caret;
  resetCaretBlink();
  if (changed) sendChange();
  return true;
}

bool CDXUTEditBox::handleKeyboard(unsigned msg, WParam wParam, LParam) {
  if (!visible || !enabled || msg != plat::WM_KEYDOWN) return false;
  switch (wParam) {
    case plat::VK_HOME:
    case plat::VK_END:
    case plat::VK_LEFT:
    case plat::VK_RIGHT: {
      int to = caret;
      if (wParam == plat::VK_HOME)
        to = 0;
      else if (wParam == plat::VK_END)
        to = buffer.length();
      else if (wParam == plat::VK_LEFT)
        to = ctrlDown() ? buffer.getPriorItemPos(caret) : std::max(0, caret - 1);
      else
        to = ctrlDown() ? buffer.getNextItemPos(caret) : std::min(buffer.length(), caret + 1);
      placeCaret(to);
      // With Shift held, selStart stays behind as the anchor and the selection stretches to the
      // new caret.
      if (!shiftDown()) selStart = caret;
      resetCaretBlink();
      return true;
    }
    case plat::VK_UP:
    case plat::VK_DOWN:
      return true;
    case plat::VK_INSERT:
      if (ctrlDown())
        copyToClipboard();
      else if (shiftDown())
        pasteFromClipboard();
      else
        insertMode = !insertMode;
      return false;
    case plat::VK_DELETE:
      if (caret != selStart) {
        deleteSelectionText();
      } else if (!buffer.removeChar(caret)) {
        resetCaretBlink();
        return true;
      }
      sendChange();
      resetCaretBlink();
      return true;
    case plat::VK_ESCAPE:
      // Escape is reported as unhandled, while the default case claims the keys not listed. Their
      // characters still arrive separately, as WM_CHAR in msgProc.
      return false;
    default:
      return true;
  }
}

int CDXUTEditBox::caretFromPoint(int px) {
  // Turns a dialog position into one within the whole text by adding the part scrolled off. With
  // rcText.left 5 and the first visible character at 40, px 25 becomes 60.
  auto [cp, trailing] = buffer.xToCp(px - rcText.left + buffer.cpToX(firstVisible, false));
  // A click on the right half of a character puts the caret behind it.
  if (trailing && cp < buffer.length()) ++cp;
  return cp;
}

bool CDXUTEditBox::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  if (!visible || !enabled) return false;
  switch (msg) {
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
      if (!hasFocus) CDXUTDialog::requestFocus(this);
      if (!containsPoint(px, py)) return false;
      mouseDrag = true;
      // Capturing the mouse keeps the drag going outside the box. The press sets the anchor in
      // selStart, and later moves change only the caret.
      plat::setMouseCapture(true);
      placeCaret(caretFromPoint(px));
      selStart = caret;
      resetCaretBlink();
      return true;
    case plat::WM_MOUSEMOVE:
      if (mouseDrag) placeCaret(caretFromPoint(px));
      return false;
    case plat::WM_LBUTTONUP:
      plat::setMouseCapture(false);
      mouseDrag = false;
      return false;
    default:
      return false;
  }
}

void CDXUTEditBox::render(float elapsed) {
  if (!visible) return;
  sElement* e = getElement(0);
  if (!e) return;
  const int node = dialog->fontNode(e->font);
  // buffer.font starts at -1, so the first render always sets it. Geometry measured in another
  // font is worthless and has to be redone.
  if (node != buffer.font) {
    buffer.font = node;
    buffer.analyseRequired = true;
  }
  // Placed again each frame, because the text, the font or the rectangle may have changed since
  // the view was last scrolled.
  if (enabled) placeCaret(caret);
  drawFrame(*this, rcRender, elapsed);

  const int x1 = buffer.cpToX(firstVisible, false);
  const int selFirst = std::min(caret, selStart), selLast = std::max(caret, selStart);
  const bool showSelection = enabled && hasFocus && caret != selStart;
  if (showSelection) {
    RECT band{rcText.left + buffer.cpToX(selFirst, false) - x1, rcText.top,
              rcText.left + buffer.cpToX(selLast, false) - x1, rcText.bottom};
    // drawRect does not clip, so the band is cut to the text area by hand. It is drawn before the
    // text, which must stay readable on top of it.
    band.left = std::max(band.left, rcText.left);
    band.right = std::min(band.right, rcText.right);
    if (band.right > band.left) dialog->drawRect(&band, selBkColor);
  }

  e->textFormat = enabled ? plat::DT_VCENTER : (disabledFormat | plat::DT_VCENTER);
  e->fontColor.setCurrent(e->fontColor.states[hasFocus ? STATE_FOCUS : STATE_NORMAL]);
  if (buffer.length() == 0 && !placeholder.empty()) {
    // The placeholder at half the strength of the text's colour.
    sElement dim = *e;
    const D3DCOLOR color = e->fontColor.currentColor();
    // Shifting by 25 takes the alpha and halves it in one step: 0xFF becomes 0x7F, with the colour
    // bits kept. The change is made on a copy, so the element keeps its own colour.
    dim.fontColor.setCurrent((color & 0x00FFFFFFu) | ((color >> 25) << 24));
    dialog->drawText(placeholder.c_str(), &dim, &rcText);
  } else {
    const wchar_t* shown = buffer.c_str() + std::min(firstVisible, buffer.length());
    dialog->drawText(shown, e, &rcText);
  }

  if (showSelection) {
    // The selected part is drawn a second time over the normal text, in its own colour. It starts
    // no earlier than the first visible character, since anything before that is scrolled off.
    const int from = std::max(selFirst, firstVisible);
    if (selLast > from) {
      sElement sel = *e;
      sel.fontColor.setCurrent(selTextColor);
      RECT r = rcText;
      r.left = rcText.left + buffer.cpToX(from, false) - x1;
      dialog->drawText(buffer.c_str() + from, &sel, &r, false, selLast - from);
    }
  }

  const double now = guiClock();
  if (now - lastBlink >= blinkPeriod) {
    caretOn = !caretOn;
    // Restarting from now, rather than adding a period, means that a long gap between frames flips
    // the caret just once.
    lastBlink = now;
  }
  if (hasFocus && caretOn) {
    const int cx = rcText.left - x1 + buffer.cpToX(caret, false);
    RECT c{cx - 1, rcText.top, cx + 1, rcText.bottom};
    // In overwrite mode the caret covers the whole character it would replace; otherwise it is two
    // pixels wide.
    if (!insertMode && caret < buffer.length()) c.right = rcText.left - x1 + buffer.cpToX(caret, true);
    c.left = std::max(c.left, rcText.left);
    c.right = std::min(c.right, rcText.right);
    if (c.right > c.left) dialog->drawRect(&c, caretColor);
  }
}

HRESULT CDXUTDialog::addEditBox(int cid, const wchar_t* text, int px, int py, int w, int h, bool isDefault,
                                CDXUTEditBox** out) {
  HRESULT hr;
  CDXUTEditBox* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->isDefault = isDefault;
  if (text) c->setText(text);
  return S_OK;
}

HRESULT CDXUTDialog::addEditBoxFromLayout(int cid, const wchar_t* text, const wchar_t* hint) {
  HRESULT hr;
  CDXUTEditBox* c = addNewControlFromLayout<CDXUTEditBox>(this, cid, hr);
  if (!c) return hr;
  c->setHint(hint);
  if (text) c->setText(text);
  return S_OK;
}

void CDXUTDialog::clearEditBoxText(int cid) {
  // Asking for the control type as well as the id is what makes the cast valid.
  if (auto* box = static_cast<CDXUTEditBox*>(getControl(cid, CONTROL_EDITBOX))) box->clearText();
}

CDXUTStatic* addLabeledEditBox(CDXUTDialog* dialog, int editId, const wchar_t* text, const wchar_t* hint,
                               int labelId, const wchar_t* label) {
  dialog->addEditBoxFromLayout(editId, text, hint);
  if (auto* e = static_cast<CDXUTEditBox*>(dialog->getControl(editId, CONTROL_EDITBOX))) {
    e->border = 2;
    e->disabledFormat = plat::DT_CENTER | plat::DT_VCENTER;
    e->setEnabled(false);
    // The rectangles were computed with the former border, so they are worked out again.
    e->updateRects();
  }
  // Null means that the label failed; an edit box already added stays in the dialog.
  if (FAILED(dialog->addStaticFromLayout(labelId, label))) return nullptr;
  auto* l = static_cast<CDXUTStatic*>(dialog->getControl(labelId, CONTROL_STATIC));
  if (l) {
    l->setTextColor(0xFFFFFFFFu);
    l->textFormat = plat::DT_VCENTER;
  }
  return l;
}

// ---- memo

CDXUTMemo::CDXUTMemo(CDXUTDialog* owner) : CDXUTControl(owner), scrollBar(owner) { type = CONTROL_MEMO; }

// The scroll bar is a member of the memo, so the memo initialises it, places it, draws it and
// passes it input.
HRESULT CDXUTMemo::onInit() { return dialog->initControl(&scrollBar); }

void CDXUTMemo::updateRects() {
  CDXUTControl::updateRects();
  const RECT inner = inset(boundingBox, 10);
  ninePieceRects(boundingBox, inner, rcRender);
  rcText = inner;
  rcText.right -= sbWidth;
  rcClip = inset(boundingBox, border);
  rcClip.right -= sbWidth;
  scrollBar.setLocation(boundingBox.right - sbWidth, boundingBox.top);
  scrollBar.setSize(sbWidth, height);
  lineHeight = dialog ? dialog->elementFontHeight(getElement(0)) : 0;
  // A page is the number of whole lines that fit: 100 pixels at 16 per line give 6. Without a font
  // the line height is 0 and the division must not happen.
  if (lineHeight > 0) scrollBar.setPageSize(rcClip.height() / lineHeight);
}

void CDXUTMemo::setText(const wchar_t* text) {
  buffer.setText(text);
  sElement* e = getElement(0);
  RECT r{0, 0, rcText.width(), 0};
  bool measured = false;
  if (e && lineHeight > 0) {
    // Measures a copy carrying the memo's own format, so the shared element is not altered.
    // lineHeight and rcText come from updateRects, which has to run before this.
    sElement m = *e;
    m.textFormat = textFormat;
    measured = !FAILED(dialog->calcTextRect(buffer.c_str(), &m, &r));
  }
  // Only text taller than the area gets a range: 200 pixels at 16 per line make 12 lines.
  if (measured && r.height() > rcText.height())
    scrollBar.setTrackRange(0, r.height() / lineHeight);
  else
    scrollBar.setTrackRange(0, 0);
}

void CDXUTMemo::scrollToEnd() {
  const int target = scrollBar.end > 99999 ? 99999 : scrollBar.end - 1;
  if (target < scrollBar.position)
    scrollBar.position = target;
  else if (target >= scrollBar.position + scrollBar.pageSize)
    scrollBar.position = target - scrollBar.pageSize + 1;
  // The position was written directly, so the thumb has to be brought into line with it.
  scrollBar.updateThumbRect();
}

bool CDXUTMemo::handleKeyboard(unsigned msg, WParam wParam, LParam lParam) {
  return scrollBar.handleKeyboard(msg, wParam, lParam);
}

bool CDXUTMemo::handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) {
  if (!visible || !enabled) return false;
  if (msg == plat::WM_LBUTTONDOWN && !hasFocus) CDXUTDialog::requestFocus(this);
  // The scroll bar is asked first, and the memo handles the wheel only if the bar did not take the
  // message.
  if (scrollBar.handleMouse(msg, px, py, wParam, lParam)) return true;
  if (msg == plat::WM_MOUSEWHEEL) {
    // One line per notch, whatever the system's setting.
    scrollBar.scroll(-(plat::wheelDeltaFromWParam(wParam) / plat::WHEEL_DELTA));
    return true;
  }
  return false;
}

void CDXUTMemo::render(float elapsed) {
  if (!visible) return;
  drawFrame(*this, rcRender, elapsed);
  if (sElement* e = getElement(0)) {
    e->fontColor.blend(STATE_NORMAL, elapsed, 0.7f);
    sElement m = *e;
    m.textFormat = textFormat;
    RECT r = rcClip;
    // Scrolling shifts the whole text up by full lines: position 3 at 16 pixels moves it by 48.
    // The clip hides what then lies outside the area.
    r.top -= scrollBar.getTrackPos() * lineHeight;
    // drawText passes the clip on without converting it, so it is turned into window pixels here.
    const RECT clip = dialog->windowRect(rcClip);
    dialog->drawText(buffer.c_str(), &m, &r, true, -1, &clip);
  }
  scrollBar.render(elapsed);
}

HRESULT CDXUTDialog::addMemo(int cid, const wchar_t* text, int px, int py, int w, int h, bool isDefault,
                             CDXUTMemo** out) {
  HRESULT hr;
  CDXUTMemo* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->isDefault = isDefault;
  if (text) c->setText(text);
  return S_OK;
}

HRESULT CDXUTDialog::addMemoFromLayout(int cid, const wchar_t* text) {
  HRESULT hr;
  CDXUTMemo* c = addNewControlFromLayout<CDXUTMemo>(this, cid, hr);
  if (!c) return hr;
  if (text) c->setText(text);
  return S_OK;
}

void addLabeledMemo(CDXUTDialog* dialog, int memoId, const wchar_t* text, int labelId, const wchar_t* label) {
  // Neither result is checked, so the label is attempted even if the memo could not be added.
  dialog->addMemoFromLayout(memoId, text);
  dialog->addStaticFromLayout(labelId, label);
}

}  // namespace vh
