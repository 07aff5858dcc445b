/*
 * Implements a list box with optional sortable columns, from splitting row text into cells to
 * drawing and input. updateRects derives the header, text and selection rectangles that column
 * widths, hit tests and drawing rely on, so the box needs its place and font before setColumns.
 * Sort types and hints go to columns that already exist, and fitColumnsToText measures the rows
 * present when it is called. In all modes selected is the current row and selStart the anchor of a
 * range; with multiple selection the rows also carry their own flags. Mouse, keyboard, sorting and
 * selectItem change this shared state, and render shows it.
 */
#include "gui/list_box.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cwchar>

#include "gui/dialog.h"
#include "gui/helpers.h"
#include "gui/resource_manager.h"
#include "platform/font.h"
#include "platform/input.h"
#include "platform/messages.h"

namespace vh {

namespace {

// Windows delivers the second press of a double click as its own message in place of a
// button-down, so both have to count.
bool isPress(unsigned msg) { return msg == plat::WM_LBUTTONDOWN || msg == plat::WM_LBUTTONDBLCLK; }

// Converting a double outside the range of int is undefined in C++, hence the comparisons before
// the cast.
int clampToInt(double v) {
  // NaN fails both range checks below and would otherwise reach the cast.
  if (!(v == v)) return 0;  // NaN
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

}  // namespace

// Splits at ';' and '|' and drops empty pieces: "a;;b" gives two cells, with "b" in column 1. A
// cell meant to stay empty needs some content, such as a blank, or the cells after it shift left.
std::vector<std::wstring> splitCells(std::wstring_view text) {
  std::vector<std::wstring> out;
  size_t start = 0;
  // Runs one step past the last character, so the end of the text closes the final piece like a
  // separator.
  for (size_t i = 0; i <= text.size(); ++i)
    if (i == text.size() || text[i] == L';' || text[i] == L'|') {
      if (i > start) out.emplace_back(text.substr(start, i - start));
      start = i + 1;
    }
  return out;
}

const std::wstring& sListBoxItem::cell(size_t column) const {
  // Static because a reference is returned; sortByColumn even keeps a pointer to it for rows that
  // lack the column.
  static const std::wstring empty;
  return column < cells.size() ? cells[column] : empty;
}

// Turns a cell into a number to order by; text that doesn't parse gives 0 and sorts among the
// zeros.
int columnSortKey(int sortType, const std::wstring& cell) {
  const wchar_t* s = cell.c_str();
  int a = 0, b = 0;
  switch (sortType) {
    case SORT_INTEGER: {
      // The leading decimal integer, 0 when there is none.
      wchar_t* end = nullptr;
      const long long v = std::wcstoll(s, &end, 10);
      return clampToInt(static_cast<double>(v));
    }
    case SORT_LEADING_INTEGER:
      // One converted number is enough, so "45%" and "45" both give 45.
      return std::swscanf(s, L"%i%%", &a) >= 1 ? a : 0;
    case SORT_DECIMAL: {
      wchar_t* end = nullptr;
      const double v = std::wcstod(s, &end);
      // Two decimals survive as an integer: "3.75" gives 375, and "1.239" gives 123 because the
      // rest is cut off.
      return clampToInt(std::trunc(v * 100.0));
    }
    case SORT_PERCENTAGE: {
      float f1 = 0, f2 = 0;
      // Orders by the leading percentage alone: "80% (4/5)" gives 80, and the two numbers in
      // brackets are read but not used.
      return std::swscanf(s, L"%i%% (%f/%f)", &a, &f1, &f2) >= 1 ? a : 0;
    }
    case SORT_AREA:
      // "30x20" gives 600. The product is formed as a double so that large sides end at the int
      // limit instead of overflowing.
      if (std::swscanf(s, L"%ix%i", &a, &b) == 2) return clampToInt(static_cast<double>(a) * b);
      return 0;
    default:
      return 0;
  }
}

CDXUTListBox::CDXUTListBox(CDXUTDialog* owner) : CDXUTControl(owner), scrollBar(owner) {
  type = CONTROL_LISTBOX;
}

CDXUTListBox::~CDXUTListBox() { removeAllItems(); }

HRESULT CDXUTListBox::onInit() { return dialog->initControl(&scrollBar); }

int CDXUTListBox::fontHeight() const { return dialog ? dialog->elementFontHeight(getElement(0)) : 0; }

// Tall rows take two and a half font heights, cut to whole pixels: a font height of 15 gives 37.
int CDXUTListBox::rowHeight() const {
  const int fh = fontHeight();
  return (style & STYLE_TALL_ROWS) ? static_cast<int>(fh * 2.5) : fh;
}

void CDXUTListBox::updateRects() {
  CDXUTControl::updateRects();
  // From outside in: the box less the scroll bar's width, less the border on four sides, then less
  // the margin at left and right. The header takes one font height off the top. A box 200 wide
  // with bar 16, border 6 and margin 5 has its selection area from 6 to 178 and its text from 11
  // to 173.
  rcSelection = boundingBox;
  rcSelection.right -= sbWidth;
  rcSelection = RECT{rcSelection.left + border, rcSelection.top + border, rcSelection.right - border,
                     rcSelection.bottom - border};
  const int fh = fontHeight();
  rcHeader = rcSelection;
  rcHeader.bottom = rcHeader.top + fh;
  rcText =
      RECT{rcSelection.left + margin, rcSelection.top + fh, rcSelection.right - margin, rcSelection.bottom};
  scrollBar.setLocation(boundingBox.right - sbWidth, boundingBox.top);
  scrollBar.setSize(sbWidth, height);
  textHeight = rowHeight();
  // The font height is 0 while no dialog is set; the test avoids dividing by it and leaves the old
  // page size in place.
  if (fh != 0) {
    const double per = (style & STYLE_TALL_ROWS) ? fh * 2.5 : fh * 1.0;
    // Only whole rows count towards a page: 110 pixels of text area at 15 per row make 7.
    scrollBar.setPageSize(static_cast<int>(rcText.height() / per));
    scrollBar.showItem(selected);
  }
}

// Null text makes a row without cells, which is drawn empty. The selection is left alone, and the
// scroll range grows with the row count.
HRESULT CDXUTListBox::addItem(const wchar_t* row, void* data) {
  auto item = std::make_unique<sListBoxItem>();
  item->data = data;
  item->cells = splitCells(row ? row : L"");
  items.push_back(std::move(item));
  scrollBar.setTrackRange(0, getSize());
  return S_OK;
}

void CDXUTListBox::removeAllItems() {
  items.clear();
  scrollBar.setTrackRange(0, 1);
  selected = -1;
}

sListBoxItem* CDXUTListBox::getItem(int index) const {
  return index >= 0 && index < getSize() ? items[static_cast<size_t>(index)].get() : nullptr;
}

// With multiple selection, start with -1 and pass back each result to walk the flagged rows until
// -1 comes back. With single selection previous plays no part beyond the check above, so the same
// row would be returned again and again; don't loop there.
int CDXUTListBox::getSelectedIndex(int previous) const {
  if (previous < -1) return -1;
  if (!multi()) return selected;
  for (int i = previous + 1; i < getSize(); ++i)
    if (items[static_cast<size_t>(i)]->selected) return i;
  return -1;
}

// Drags and button releases pass false for withSound; presses, keys and selectItem pass true.
void CDXUTListBox::sendSelection(bool withSound) {
  dialog->sendEvent(EVENT_LISTBOX_SELECTION, true, this, withSound);
}

// Out-of-range indexes go to the nearest row: in a list of ten, 99 selects row 9 and -1 selects
// row 0. With multiple selection the row is added to those already flagged. With notify set, the
// event goes out even if the row was already current, but an empty list sends none.
void CDXUTListBox::selectItem(int index, bool notify) {
  if (items.empty()) return;
  const int old = selected;
  selected = std::clamp(index, 0, getSize() - 1);
  if (selected != old) {
    if (multi()) items[static_cast<size_t>(selected)]->selected = true;
    selStart = selected;
    scrollBar.showItem(selected);
  }
  if (notify) sendSelection(true);
}

// Fills out with left, top, width and height, not with right and bottom. Rows scrolled off above
// the view, and empty lists, give four times -1.
void CDXUTListBox::getItemRect(int out[4], int index) {
  textHeight = rowHeight();
  if (items.empty() || index < scrollBar.getTrackPos()) {
    out[0] = out[1] = out[2] = out[3] = -1;
    return;
  }
  out[0] = rcText.left;
  // With the text top at 40, the list scrolled to row 3 and rows 15 high, row 5 starts at 40 + 2 *
  // 15 = 70.
  out[1] = rcText.top + (index - scrollBar.getTrackPos()) * textHeight;
  out[2] = rcText.width();
  out[3] = textHeight;
}

// Replaces all columns, so sort types and hints have to be set again afterwards. Pixel widths come
// from the text area as it is now, 25 percent of 300 being 75, and a later resize does not
// recompute them.
void CDXUTListBox::setColumns(const wchar_t* titles, std::initializer_list<int> widthPercents) {
  columns.clear();
  const std::vector<std::wstring> tokens = splitCells(titles ? titles : L"");
  size_t k = 0;
  for (int percent : widthPercents) {
    sListBoxColumn c;
    // A titles string short of tokens leaves the remaining columns untitled.
    if (k < tokens.size()) c.title = tokens[k].substr(0, sListBoxColumn::kMaxTitle);
    c.percent = percent;
    c.width = static_cast<int>(rcText.width() * (percent / 100.0));
    c.format = plat::DT_CENTER | plat::DT_VCENTER;
    columns.push_back(std::move(c));
    ++k;
  }
  // Without the centring flag the text starts at the left, so the first column is left-aligned and
  // the others stay centred.
  if (!columns.empty()) columns[0].format = plat::DT_VCENTER;
}

// Sets the column widths from the measured titles and cells, in one of three ways depending on how
// scarce the room is, then prepares shortened text for cells that still don't fit. Call it again
// after rows are added or changed.
void CDXUTListBox::fitColumnsToText() {
  const size_t n = columns.size();
  sElement* cellElement = getElement(9);
  if (n == 0 || !dialog || !cellElement) return;
  // The font the cells are drawn with; before the device exists (tools, tests) one made alike.
  plat::Font* font = dialog->elementFont(cellElement);
  // Declared outside the block below because font may point into it until the end of the method.
  std::unique_ptr<plat::Font> own;
  if (!font) {
    const sFontNode* node = getDialogResourceManager()->getFontNode(dialog->fontNode(cellElement->font));
    if (node) own = plat::createFont(node->face, node->height, node->weight);
    font = own.get();
  }
  if (!font) return;
  // A text's width with room on both sides, so that it keeps clear of the column lines.
  constexpr int kClearance = 8;
  auto widthOf = [&](const std::wstring& text) {
    return text.empty()
               ? 0
               : font->measure(text, plat::Rect{0, 0, 100000, 100000}, plat::DT_LEFT).width() + kClearance;
  };
  // What a column needs is the width of its widest text, title included; a column with no text at
  // all needs 0.
  std::vector<int> need(n, 0);
  for (size_t k = 0; k < n; ++k) {
    need[k] = widthOf(columns[k].title);
    for (const auto& item : items) need[k] = std::max(need[k], widthOf(item->cell(k)));
  }
  const int room = rcText.width();
  int total = 0, percents = 0;
  for (size_t k = 0; k < n; ++k) {
    total += need[k];
    percents += std::max(0, columns[k].percent);
  }
  std::vector<int> width(n, 0);
  if (total <= room) {
    // Everything fits, so the surplus is shared out by percentage. Room 300, needs 100, 50, 50 and
    // percentages 50, 25, 25 leave 100 over and give 150, 75, 75. The last column takes whatever
    // rounding leaves, so the widths add up to the room.
    int spare = room - total;
    for (size_t k = 0; k < n; ++k) {
      const int share = percents > 0 ? (room - total) * std::max(0, columns[k].percent) / percents
                                     : (room - total) / static_cast<int>(n);
      width[k] = need[k] + (k + 1 == n ? spare : std::min(share, spare));
      spare -= width[k] - need[k];
    }
  } else if (const int others = total - need[0];
             room - others >= std::min(need[0], room * std::max(0, columns[0].percent) / 100)) {
    // The names give way first: the other columns keep what they need while the names keep
    // their set share.
    for (size_t k = 1; k < n; ++k) width[k] = need[k];
    // Room 300, needs 200, 80, 60 and 40 percent for the first column: the others take 140, and
    // the remaining 160 is above the first column's share of 120, so it gets 160.
    width[0] = room - others;
  } else {
    // The smallest needs for their set share first: each column takes what it needs, at most
    // its set share of the room the columns before it left.
    std::vector<int> weight(n);
    // At least 1 each, so the sum of weights still to be served can't be 0 when it divides below.
    for (size_t k = 0; k < n; ++k) weight[k] = std::max(1, columns[k].percent);
    std::vector<size_t> order(n);
    for (size_t k = 0; k < n; ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
      // Compares need / weight by cross-multiplying, which avoids fractions; 64 bits keep the
      // products from overflowing.
      return static_cast<long long>(need[a]) * weight[b] < static_cast<long long>(need[b]) * weight[a];
    });
    int left = room, weights = 0;
    for (int w : weight) weights += w;
    // Room 100, needs 90, 80, 10 and weights 40, 40, 20: the third column goes first and takes 10
    // of its 20. The second then gets 90 * 40 / 80 = 45, and the first, being last in order, the
    // 45 left. What a modest column doesn't use thus passes to the wider ones.
    for (size_t i = 0; i < n; ++i) {
      const size_t k = order[i];
      const int share = static_cast<int>(static_cast<long long>(left) * weight[k] / weights);
      width[k] = i + 1 == n ? left : std::min(need[k], share);
      left -= width[k];
      weights -= weight[k];
    }
  }
  for (size_t k = 0; k < n; ++k) columns[k].width = std::max(0, width[k]);
  // The cells wider than their column show what fits of them.
  for (auto& item : items) {
    // An empty entry tells render to draw the full cell. Clearing them for each row first removes
    // cuts made for earlier widths, and since the text is stored in the row, it follows the row
    // through a sort.
    item->shown.assign(n, std::wstring());
    for (size_t k = 0; k < n; ++k)
      if (widthOf(item->cell(k)) > columns[k].width)
        item->shown[k] = fitTextToWidth(*font, item->cell(k), columns[k].width - kClearance);
  }
}

// Types are matched to columns by position; surplus types are ignored, and columns without one
// keep theirs.
void CDXUTListBox::setColumnSortTypes(std::initializer_list<int> types) {
  size_t k = 0;
  for (int t : types) {
    if (k < columns.size()) columns[k].sortType = t;
    ++k;
  }
}

// Sets the hint shown while the mouse is over a column, not its title. Null leaves the hints as
// they are.
void CDXUTListBox::setColumnHeaders(const wchar_t* hints) {
  if (!hints) return;
  const std::vector<std::wstring> tokens = splitCells(hints);
  for (size_t k = 0; k < tokens.size() && k < columns.size(); ++k)
    columns[k].hint = tokens[k].substr(0, sListBoxColumn::kMaxHint);
}

// Sorts the rows by one column in the direction its descending flag holds, and keeps the current
// row current at its new position. No selection event is sent.
void CDXUTListBox::sortByColumn(int column) {
  if (column < 0 || column >= getColumnCount()) return;
  const sListBoxColumn& col = columns[static_cast<size_t>(column)];
  const int st = col.sortType;
  if (st == SORT_NONE) return;
  struct Key {
    int index;
    // Points into the row's own cell. The rows are held by pointer, so handing over ownership
    // below doesn't move the text, and this stays valid throughout the sort.
    const std::wstring* text;
    std::unique_ptr<sListBoxItem> row;
    int key;
  };
  std::vector<Key> keys;
  keys.reserve(items.size());
  for (size_t i = 0; i < items.size(); ++i) {
    const std::wstring& text = items[i]->cell(static_cast<size_t>(column));
    keys.push_back(Key{static_cast<int>(i), &text, nullptr, columnSortKey(st, text)});
  }
  // Moves the rows into the keys, leaving null pointers in items until the loop after the sort has
  // refilled each place.
  for (size_t i = 0; i < items.size(); ++i) keys[i].row = std::move(items[i]);
  if (st == SORT_TEXT)
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return *a.text < *b.text; });
  else if (st >= SORT_INTEGER && st <= SORT_AREA)
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.key < b.key; });
  const size_t n = keys.size();
  int newPos = -1;
  for (size_t k = 0; k < n; ++k) {
    // Descending order reads the ascending result from its end. Rows with equal keys have no
    // guaranteed order among themselves, since std::sort is not stable.
    Key& rec = col.descending ? keys[n - 1 - k] : keys[k];
    if (rec.index == selected) newPos = static_cast<int>(k);
    items[k] = std::move(rec.row);
  }
  if (!items.empty()) {
    // With no current row newPos stays -1 and the clamp turns it into row 0, so sorting a list
    // without a selection selects its first row.
    const int sel = std::clamp(newPos, 0, getSize() - 1);
    if (sel != selected) {
      selected = sel;
      if (multi()) items[static_cast<size_t>(selected)]->selected = true;
      selStart = selected;
      scrollBar.showItem(selected);
    }
  }
  lastSortColumn = column;
}

void CDXUTListBox::onColumnHeaderClick(int column) {
  if (column < 0 || column >= getColumnCount()) return;
  sListBoxColumn& c = columns[static_cast<size_t>(column)];
  // The first click on a column sorts ascending and further clicks on it flip the direction. For a
  // SORT_NONE column sortByColumn returns before recording it in lastSortColumn, so clicks there
  // don't disturb the remembered one.
  c.descending = column == lastSortColumn ? !c.descending : false;
  sortByColumn(column);
}

// Gives -1 above the rows, but below them it may give an index past the last one; callers check
// with rowVisible before using it.
int CDXUTListBox::rowAt(int py) const {
  if (textHeight == 0 || py < rcText.top) return -1;
  return (py - rcText.top) / textHeight + scrollBar.getTrackPos();
}

// Adds up widths until the right edge passes px. A point left of the text area counts as column 0,
// one beyond the last column gives -1.
int CDXUTListBox::columnAt(int px) const {
  int edge = rcText.left, k = 0;
  for (const sListBoxColumn& c : columns) {
    edge += c.width;
    if (edge > px) break;
    ++k;
  }
  return k < getColumnCount() ? k : -1;
}

bool CDXUTListBox::rowVisible(int row) const {
  const int pos = scrollBar.getTrackPos();
  return row >= pos && row < pos + scrollBar.pageSize && row < getSize();
}

// A row outside the list counts as not flagged, so an anchor of -1 can be passed in.
bool CDXUTListBox::flagOf(int row) const {
  const sListBoxItem* it = getItem(row);
  return it && it->selected;
}

void CDXUTListBox::onMouseLeave() {
  mouseOver = false;
  hoverColumn = hoverRow = -1;
}

bool CDXUTListBox::handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) {
  if (!visible || !enabled) return false;
  if (msg == plat::WM_LBUTTONDOWN && !hasFocus) CDXUTDialog::requestFocus(this);
  // The scroll bar gets the message first; what it handles must not also select a row.
  if (scrollBar.handleMouse(msg, px, py, wParam, lParam)) return true;
  const int row = rowAt(py);

  if (isPress(msg)) {
    if (items.empty() || !rcSelection.contains(px, py)) return false;
    if (py < rcText.top) {
      onColumnHeaderClick(columnAt(px));
      return true;
    }
    // A press on the empty space under the last row is used up without changing the selection.
    if (!rowVisible(row)) return true;
    // With the mouse captured, moves and the release still arrive when the pointer leaves the box,
    // which the scrolling drag depends on.
    plat::setMouseCapture(true);
    drag = true;
    if (msg == plat::WM_LBUTTONDBLCLK) {
      dialog->sendEvent(EVENT_LISTBOX_ITEM_DBLCLK, true, this);
      return true;
    }
    const bool shift = (wParam & plat::MK_SHIFT) != 0, ctrl = (wParam & plat::MK_CONTROL) != 0;
    selected = row;
    // Shift keeps the old anchor, so the range runs from there to the clicked row.
    if (!shift) selStart = row;
    if (multi()) {
      const int lo = std::min(selStart, row), hi = std::max(selStart, row);
      // Ctrl flips the clicked row alone. Shift makes the flagged rows exactly the range, clearing
      // those outside it.
      if (ctrl && !shift) {
        items[static_cast<size_t>(row)]->selected = !items[static_cast<size_t>(row)]->selected;
      } else if (shift && !ctrl) {
        for (int i = 0; i < getSize(); ++i) items[static_cast<size_t>(i)]->selected = i >= lo && i <= hi;
      } else if (shift && ctrl) {
        // With both keys the rows strictly between take the anchor's flag, the clicked row is
        // flagged in any case, and the current row goes back to the anchor.
        const bool flag = flagOf(selStart);
        for (int i = lo + 1; i < hi; ++i) items[static_cast<size_t>(i)]->selected = flag;
        items[static_cast<size_t>(row)]->selected = true;
        selected = selStart;
      } else {
        for (auto& it : items) it->selected = false;
        items[static_cast<size_t>(row)]->selected = true;
      }
    }
    sendSelection(true);
    return true;
  }

  switch (msg) {
    case plat::WM_LBUTTONUP: {
      plat::setMouseCapture(false);
      drag = false;
      if (selected != -1 && selected < getSize()) {
        // Completes a drag by giving the rows it crossed the anchor's flag. Pressing row 2 and
        // releasing on row 5 flags 3, 4 and 5; if Ctrl had just cleared row 2, the same drag
        // clears them. After a plain click both ends are the same row and nothing changes.
        const bool flag = flagOf(selStart);
        const int lo = std::min(selStart, selected), hi = std::max(selStart, selected);
        for (int i = lo + 1; i < hi; ++i) items[static_cast<size_t>(i)]->selected = flag;
        items[static_cast<size_t>(selected)]->selected = flag;
        if (selStart != selected) sendSelection(false);
      }
      return false;
    }
    case plat::WM_MOUSEMOVE:
      if (drag) {
        const int pos = scrollBar.getTrackPos();
        // Dragging changes only the current row; the flags wait for the button release, and render
        // previews them meanwhile. Over the blank part of a short list none of the branches
        // applies and the current row stays.
        if (rowVisible(row)) {
          selected = row;
          sendSelection(false);
        } else if (row < pos) {
          // Beyond either end of the page the list scrolls one row per mouse move, and the current
          // row becomes the first or last one in view.
          scrollBar.scroll(-1);
          selected = scrollBar.getTrackPos();
          sendSelection(false);
        } else if (row >= pos + scrollBar.pageSize) {
          scrollBar.scroll(1);
          selected = std::min(getSize(), scrollBar.getTrackPos() + scrollBar.pageSize) - 1;
          sendSelection(false);
        }
        return false;
      }
      if (!boundingBox.contains(px, py)) {
        hoverColumn = hoverRow = -1;
        return false;
      }
      hoverRow = row;
      // The hint is set only when the pointer enters another column, not on every move.
      if (const int col = columnAt(px); col != hoverColumn) {
        hoverColumn = col;
        if (col >= 0) setHint(columns[static_cast<size_t>(col)].hint.c_str());
      }
      return false;
    case plat::WM_MOUSEWHEEL:
      // Turning the wheel forward gives a positive delta but has to scroll up, hence the minus:
      // one notch at three lines scrolls by -3.
      scrollBar.scroll(-(plat::wheelDeltaFromWParam(wParam) / plat::WHEEL_DELTA) *
                       static_cast<int>(plat::wheelScrollLines()));
      return true;
    default:
      return false;
  }
}

bool CDXUTListBox::handleKeyboard(unsigned msg, WParam wParam, LParam lParam) {
  if (!visible || !enabled) return false;
  if (scrollBar.handleKeyboard(msg, wParam, lParam)) return true;
  if (msg != plat::WM_KEYDOWN) return false;
  const int page = scrollBar.pageSize;
  int target = selected;
  switch (wParam) {
    case plat::VK_PRIOR:
      // A page step is one row short of the page, so one row stays in view: with a page of 10, row
      // 20 goes to 11, or to 29 with VK_NEXT.
      target = selected - page + 1;
      break;
    case plat::VK_NEXT:
      target = selected + page - 1;
      break;
    case plat::VK_END:
      target = getSize() - 1;
      break;
    case plat::VK_HOME:
      target = 0;
      break;
    case plat::VK_UP:
      target = selected - 1;
      break;
    case plat::VK_DOWN:
      target = selected + 1;
      break;
    default:
      return false;
  }
  if (items.empty()) return true;
  target = std::clamp(target, 0, getSize() - 1);
  // At either end of the list the key is used up without an event.
  if (target == selected) return true;
  selected = target;
  if (multi()) {
    for (auto& it : items) it->selected = false;
    // Shift flags the range from an unmoved anchor, so it can grow and shrink with further keys.
    // Without it the new row is the only one flagged and becomes the anchor.
    if (plat::isKeyDown(plat::VK_SHIFT)) {
      // The anchor can lie outside the rows, as removeAllItems doesn't reset it, so both ends are
      // limited before they index items.
      const int lo = std::max(0, std::min(selStart, selected)),
                hi = std::min(getSize() - 1, std::max(selStart, selected));
      for (int i = lo; i <= hi; ++i) items[static_cast<size_t>(i)]->selected = true;
    } else {
      items[static_cast<size_t>(selected)]->selected = true;
      selStart = selected;
    }
  } else {
    selStart = selected;
  }
  scrollBar.showItem(selected);
  sendSelection(true);
  return true;
}

// Draws back to front: frame, column lines and titles, row bands with their text, then the scroll
// bar. Later parts cover earlier ones, so the order matters.
void CDXUTListBox::render(float elapsed) {
  if (!visible) return;
  textHeight = rowHeight();
  for (unsigned i : {18u, 19u, 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u})
    if (sElement* e = getElement(i)) {
      e->textureColor.blend(STATE_NORMAL, elapsed, 0.7f);
      e->fontColor.blend(STATE_NORMAL, elapsed, 0.7f);
    }
  auto sprite = [&](unsigned index, const RECT& r) {
    if (r.width() <= 0 || r.height() <= 0) return;
    if (sElement* e = getElement(index)) dialog->drawSprite(e, &r, 0.2f);
  };
  const RECT& b = boundingBox;
  const int p = 25;
  // Cuts the box into three by three pieces for elements 0 to 8, counted row by row. The sides and
  // bottom are 25 pixels thick, and the top row is as high as the header reaches.
  const int xs[4] = {b.left, b.left + p, b.right - p, b.right};
  const int ys[4] = {b.top, rcHeader.bottom, b.bottom - p, b.bottom};
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col)
      sprite(static_cast<unsigned>(3 * row + col), RECT{xs[col], ys[row], xs[col + 1], ys[row + 1]});

  if (!columns.empty()) {
    for (unsigned i = 9; i <= 17; ++i)
      if (sElement* e = getElement(i)) {
        e->textureColor.blend(STATE_NORMAL, elapsed, 0.7f);
        e->fontColor.blend(STATE_NORMAL, elapsed, 0.7f);
      }
    int x = rcText.left;
    // Runs one past the last column so that the last one gets a line at its right edge too; step k
    // draws the line that closes column k - 1.
    for (int k = 0; k <= getColumnCount(); ++k) {
      if (k > 0) {
        unsigned base = 9;
        const sListBoxColumn& prev = columns[static_cast<size_t>(k - 1)];
        // The line's three pieces start at element 9 normally, at 12 right of the column sorted
        // ascending and at 15 when it is descending.
        if (k - 1 == lastSortColumn && prev.sortType != SORT_NONE) base = prev.descending ? 15 : 12;
        sprite(base, RECT{x - 12, b.top, x + 13, rcHeader.bottom});
        sprite(base + 1, RECT{x - 12, rcHeader.bottom, x + 13, b.bottom - p});
        sprite(base + 2, RECT{x - 12, b.bottom - p, x + 13, b.bottom});
      }
      if (k < getColumnCount()) {
        const sListBoxColumn& c = columns[static_cast<size_t>(k)];
        if (sElement* e = getElement(9)) {
          // A copy, because the element is also used for the other titles and the cells, which
          // have formats of their own.
          sElement t = *e;
          t.textFormat = c.format;
          const RECT r{x, b.top, x + c.width, rcHeader.bottom};
          dialog->drawText(c.title.c_str(), &t, &r);
        }
        if (k == hoverColumn) sprite(19, RECT{x, b.top, x + c.width, b.bottom});
        x += c.width;
      }
    }
  }

  if (textHeight > 0) {
    sElement* rowFont = getElement(columns.empty() ? 8 : 9);
    sElement* selFont = getElement(18);
    for (int i = scrollBar.getTrackPos(); i < getSize(); ++i) {
      const RECT r{rcText.left, rcText.top + (i - scrollBar.getTrackPos()) * textHeight, rcText.right,
                   rcText.top + (i - scrollBar.getTrackPos() + 1) * textHeight};
      // A row that doesn't fit completely is left out, and so are those after it.
      if (r.bottom > rcText.bottom) break;
      const sListBoxItem& it = *items[static_cast<size_t>(i)];
      bool shownSelected = false;
      if (!multi())
        shownSelected = i == selected;
      else if (drag && ((i > selStart && i <= selected) || (i < selStart && i >= selected)))
        shownSelected = flagOf(selStart);
      else
        shownSelected = it.selected;
      const RECT band{rcSelection.left, r.top, rcSelection.right, r.bottom};
      if (i == hoverRow) sprite(18, band);
      if (shownSelected) sprite(18, band);
      sElement* font = shownSelected ? selFont : rowFont;
      if (!font) continue;
      sElement t = *font;
      if (columns.size() <= 1) {
        t.textFormat = plat::DT_VCENTER;
        dialog->drawText(it.cell(0).c_str(), &t, &r);
      } else {
        int x = rcText.left;
        for (size_t k = 0; k < columns.size(); ++k) {
          t.textFormat = columns[k].format;
          const RECT cr{x, r.top, x + columns[k].width, r.bottom};
          // Rows added after the last fitColumnsToText have no shortened text, and their cells are
          // drawn in full.
          const bool cut = k < it.shown.size() && !it.shown[k].empty();
          dialog->drawText((cut ? it.shown[k] : it.cell(k)).c_str(), &t, &cr);
          x += columns[k].width;
        }
      }
    }
  }
  scrollBar.render(elapsed);
}

namespace {
void initListBox(CDXUTListBox* c, unsigned style) {
  // Must come before updateRects, which uses the style for the row height and page size.
  c->style = style;
  c->updateRects();
}
}  // namespace

// Returns the error from creating the control, in which case there is no list box to set up.
HRESULT CDXUTDialog::addListBox(int cid, int px, int py, int w, int h, unsigned style, CDXUTListBox** out) {
  HRESULT hr;
  CDXUTListBox* c = addNewControl(this, cid, px, py, w, h, out, hr);
  if (!c) return hr;
  initListBox(c, style);
  return S_OK;
}

HRESULT CDXUTDialog::addListBoxFromLayout(int cid, unsigned style) {
  HRESULT hr;
  CDXUTListBox* c = addNewControlFromLayout<CDXUTListBox>(this, cid, hr);
  if (!c) return hr;
  initListBox(c, style);
  return S_OK;
}

}  // namespace vh
