/*
 * Lays out, draws and operates two container controls built from nine-piece borders. Layout cuts
 * the bounding box into rectangles that rendering then fills with the control's elements, so it
 * has to run again after a change of size or style. The tab frame also switches groups of sibling
 * controls: choosing a tab hides the id range of the old one, tells the dialog, and shows the
 * range of the new one. The dialog's add functions at the end create the controls and do the first
 * layout.
 */
#include "gui/frame.h"

#include <algorithm>

#include "gui/dialog.h"
#include "gui/helpers.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {

void blendAll(CDXUTControl& c, float elapsed) {
  for (sElement& e : c.elements) {
    e.textureColor.blend(STATE_NORMAL, elapsed, 0.7f);
    e.fontColor.blend(STATE_NORMAL, elapsed, 0.7f);
  }
}

void drawPiece(CDXUTControl& c, unsigned index, const RECT& r) {
  // A box smaller than twice its inset gives a centre of zero or negative size, which is skipped
  // here instead of being drawn inverted.
  if (r.width() <= 0 || r.height() <= 0) return;
  if (sElement* e = c.getElement(index)) c.dialog->drawSprite(e, &r, 0.2f);
}

}  // namespace

// ---- frame

CDXUTFrame::CDXUTFrame(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_FRAME; }

int CDXUTFrame::styleInset(int s) {
  switch (s) {
    case 1:
      return 30;
    case 2:
      return 10;
    default:
      return 45;
  }
}

// The base layout runs first because the pieces are cut from boundingBox. With style 1, a box 200
// wide gets corners of 30 and a centre 140 wide.
void CDXUTFrame::updateRects() {
  CDXUTControl::updateRects();
  const int d = styleInset(frameStyle);
  const RECT& b = boundingBox;
  ninePieceRects(b, RECT{b.left + d, b.top + d, b.right - d, b.bottom - d}, rcRender);
}

void CDXUTFrame::render(float elapsed) {
  if (!visible) return;
  // Each style owns nine consecutive elements, so style 1 uses 9 to 17. The clamp keeps an
  // out-of-range style within the three sets.
  const unsigned base = 9u * static_cast<unsigned>(std::clamp(frameStyle, 0, 2));
  for (unsigned i = 0; i < 9; ++i)
    if (sElement* e = getElement(base + i)) {
      e->textureColor.blend(STATE_NORMAL, elapsed, 0.7f);
      e->fontColor.blend(STATE_NORMAL, elapsed, 0.7f);
      drawPiece(*this, base + i, rcRender[i]);
    }
}

HRESULT CDXUTDialog::addFrame(int cid, int px, int py, int w, int h, int frameStyle, CDXUTFrame** out) {
  HRESULT hr;
  CDXUTFrame* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->frameStyle = frameStyle;
  c->isDefault = false;
  // The layout has to follow the assignment of frameStyle, since the inset depends on it.
  c->updateRects();
  return S_OK;
}

HRESULT CDXUTDialog::addFrameFromLayout(int cid, int frameStyle) {
  HRESULT hr;
  CDXUTFrame* c = addNewControlFromLayout<CDXUTFrame>(this, cid, hr);
  if (!c) return hr;
  c->frameStyle = frameStyle;
  c->updateRects();
  return S_OK;
}

// ---- tab frame

CDXUTTabFrame::CDXUTTabFrame(CDXUTDialog* owner) : CDXUTControl(owner) { type = CONTROL_TABFRAME; }

void CDXUTTabFrame::updateRects() {
  CDXUTControl::updateRects();
  // Element 13 is the middle piece of a selected tab's header, and its font sets the strip's
  // height. With the default margin of 5, a font height of 14 gives 14 + 10 = 24 pixels, while a
  // height of 8 gives 18 and is raised to 20.
  const int fh = dialog ? dialog->elementFontHeight(getElement(13)) : 0;
  rcTabs = RECT{boundingBox.left, boundingBox.top, boundingBox.right,
                boundingBox.top + std::max(20, fh + 2 * tabMargin)};
}

HRESULT CDXUTTabFrame::addTab(const wchar_t* text, int data, int firstId, int lastId) {
  auto tab = std::make_unique<sTabFrameTab>();
  tab->text = text ? text : L"";
  if (tab->text.size() > sTabFrameTab::kMaxText) tab->text.resize(sTabFrameTab::kMaxText);
  // Without element 13, or when measuring fails, the width stays 0 and the header is just its two
  // 10-pixel ends.
  if (sElement* e = getElement(13)) {
    RECT r{0, 0, 0, 0};
    if (!FAILED(dialog->calcTextRect(tab->text.c_str(), e, &r))) tab->width = r.width();
  }
  tab->data = data;
  tab->firstId = firstId;
  tab->lastId = lastId;
  tabs.push_back(std::move(tab));
  // The new tab counts as selected for a moment, so that setSelectedTab hides its controls before
  // showing those of the first tab. No event is sent.
  selected = getTabCount() - 1;
  setSelectedTab(0, false);
  return S_OK;
}

void CDXUTTabFrame::removeAllTabs() {
  tabs.clear();
  // With -1, getTab returns null, so a later showRange on the old selection does nothing.
  selected = -1;
}

// Both ends of the id range are included, and ids without a control are passed over, so a range
// may have gaps. An index with no tab is ignored.
void CDXUTTabFrame::showRange(int tab, bool show) {
  const sTabFrameTab* t = getTab(tab);
  if (!t) return;
  for (int id = t->firstId; id <= t->lastId; ++id)
    if (CDXUTControl* c = dialog->getControlById(id)) c->setVisible(show);
}

void CDXUTTabFrame::setSelectedTab(int index, bool notify) {
  if (tabs.empty()) return;
  showRange(selected, false);
  selected = std::clamp(index, 0, getTabCount() - 1);
  // The event goes out when the old range is hidden and selected already holds the new index, but
  // before the new range appears. The next line reads selected again, so a handler that changes
  // the selection has its choice shown.
  if (notify) dialog->sendEvent(EVENT_TAB_CHANGED, true, this);
  showRange(selected, true);
}

void CDXUTTabFrame::getTabRect(int out[4], int index) const {
  if (index < 0 || index >= getTabCount()) {
    out[0] = out[1] = out[2] = out[3] = -1;
    return;
  }
  // Headers lie side by side, each 20 pixels wider than its text. With the strip at 100 and texts
  // 40 and 60 wide, tab 1 starts at 160 and is 80 wide.
  int left = rcTabs.left;
  for (int i = 0; i < index; ++i) left += tabs[static_cast<size_t>(i)]->width + 20;
  out[0] = left;
  out[1] = rcTabs.top;
  out[2] = tabs[static_cast<size_t>(index)]->width + 20;
  out[3] = 20;
}

bool CDXUTTabFrame::handleMouse(unsigned msg, int px, int py, WParam, LParam) {
  if (!visible || !enabled) return false;
  if (msg == plat::WM_LBUTTONDOWN && !hasFocus) CDXUTDialog::requestFocus(this);
  if (msg == plat::WM_LBUTTONDOWN || msg == plat::WM_LBUTTONDBLCLK) {
    if (!rcTabs.contains(px, py) || tabs.empty()) return false;
    int left = rcTabs.left;
    for (int i = 0; i < getTabCount(); ++i) {
      const int right = left + tabs[static_cast<size_t>(i)]->width + 20;
      // The right edge is exclusive, so a point on the border of two headers belongs to the second
      // one only.
      if (px >= left && px < right) {
        plat::setMouseCapture(true);
        pressed = true;
        showRange(selected, false);
        selected = i;
        // The order is that of setSelectedTab with notification. A click on the tab already
        // selected goes through it too and sends the event again.
        dialog->sendEvent(EVENT_TAB_CHANGED, true, this);
        showRange(selected, true);
        return true;
      }
      left = right;
    }
    // A click on the strip beyond the last header is consumed without changing the selection.
    return true;
  }
  // The release ends the capture taken on the press but is reported as unhandled.
  if (msg == plat::WM_LBUTTONUP) {
    plat::setMouseCapture(false);
    pressed = false;
  }
  return false;
}

void CDXUTTabFrame::render(float elapsed) {
  if (!visible) return;
  blendAll(*this, elapsed);
  // The page border starts where the tab strip ends, so the headers sit on top of it.
  const RECT page{boundingBox.left, rcTabs.bottom, boundingBox.right, boundingBox.bottom};
  RECT pieces[9];
  ninePieceRects(page, RECT{page.left + 10, page.top + 10, page.right - 10, page.bottom - 10}, pieces);
  // The page's nine elements name the atlas region the hint box frames with, which lies in
  // reading order (top-left first, the centre fifth); drawn centre-first it would stretch a
  // corner over the page.
  static constexpr int kReadingOrder[9] = {1, 2, 3, 4, 0, 5, 6, 7, 8};
  for (unsigned i = 0; i < 9; ++i) drawPiece(*this, i, pieces[kReadingOrder[i]]);
  int left = rcTabs.left;
  // Drawing stops at the first header that would start past the strip's right edge. Headers are
  // not clipped, so the last one drawn may reach beyond it.
  for (int i = 0; i < getTabCount() && left <= rcTabs.right; ++i) {
    const sTabFrameTab& t = *tabs[static_cast<size_t>(i)];
    // Elements 9 to 11 are the left, middle and right of an ordinary header, 12 to 14 those of the
    // selected one. The pieces are 10, text width and 10 wide, which matches the width + 20 used
    // by handleMouse and getTabRect.
    const unsigned base = i == selected ? 12 : 9;
    const RECT l{left, rcTabs.top, left + 10, rcTabs.bottom};
    const RECT m{l.right, rcTabs.top, l.right + t.width, rcTabs.bottom};
    const RECT r{m.right, rcTabs.top, m.right + 10, rcTabs.bottom};
    drawPiece(*this, base, l);
    drawPiece(*this, base + 1, m);
    drawPiece(*this, base + 2, r);
    if (sElement* e = getElement(base + 1)) dialog->drawText(t.text.c_str(), e, &m);
    left = r.right;
  }
}

namespace {
HRESULT finishTabFrame(CDXUTTabFrame* c) {
  // Sets rcTabs, which hit testing and drawing both depend on.
  c->updateRects();
  return S_OK;
}
}  // namespace

HRESULT CDXUTDialog::addTabFrame(int cid, int px, int py, int w, int h, CDXUTTabFrame** out) {
  HRESULT hr;
  CDXUTTabFrame* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  c->isDefault = false;
  return finishTabFrame(c);
}

HRESULT CDXUTDialog::addTabFrameFromLayout(int cid) {
  HRESULT hr;
  CDXUTTabFrame* c = addNewControlFromLayout<CDXUTTabFrame>(this, cid, hr);
  if (!c) return hr;
  return finishTabFrame(c);
}

}  // namespace vh
