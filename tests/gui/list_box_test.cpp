// The list box: cells, sort keys, header clicks, selection through sorts, keys and mouse in
// both selection styles, column hints.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/text.h"
#include "gui/hint_box.h"
#include "gui/list_box.h"
#include "gui_test_util.h"
#include "platform/font.h"

using namespace vh;
using guitest::HeldKey;
using guitest::keyDown;
using guitest::Recorder;

namespace {

std::vector<std::wstring> cellsOf(const CDXUTListBox* l, size_t column) {
  std::vector<std::wstring> v;
  for (int i = 0; i < l->getSize(); ++i) v.push_back(l->getItem(i)->cell(column));
  return v;
}

// A list of 300 x 200 at (0, 0): rows 14 high from y 20 (border 6 + header 14), columns of
// the 269-pixel text area.
struct KnownFonts {
  KnownFonts() { guitest::knownFonts(); }
};

struct List {
  KnownFonts fonts;  // before the dialog, which takes the fonts at construction
  CDXUTDialog d;
  Recorder r;
  CDXUTListBox* l = nullptr;
  explicit List(unsigned style = 0) {
    d.setCallback(r.fn());
    d.addListBox(1, 0, 0, 300, 200, style, &l);
  }
  void rows(std::initializer_list<const wchar_t*> texts) {
    for (const wchar_t* t : texts) l->addItem(t, nullptr);
  }
  int rowY(int row) const { return l->rcText.top + row * 14 + 7; }
};

}  // namespace

TEST(ListBox, CellsFromSeparatorsAndTheNameHelper) {
  struct Case {
    const wchar_t* row;
    std::vector<std::wstring> cells;
  } cases[] = {
      {L"a;;b|c", {L"a", L"b", L"c"}}, {L";a", {L"a"}}, {L"a|b;", {L"a", L"b"}}, {L"", {}}, {L";|;", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(splitCells(c.row), c.cells) << toUtf8(c.row);
  // A caller's name with separators stays one cell.
  const std::wstring row = cellText(L"Smith; Jones|Co") + L";7";
  EXPECT_EQ(splitCells(row), (std::vector<std::wstring>{L"Smith, Jones/Co", L"7"}));
}

TEST(ListBox, SortKeys) {
  struct Case {
    int type;
    const wchar_t* cell;
    int key;
  } cases[] = {
      {SORT_INTEGER, L"42 units", 42},
      {SORT_INTEGER, L"-7", -7},
      {SORT_INTEGER, L"none", 0},
      {SORT_INTEGER, L"", 0},
      {SORT_LEADING_INTEGER, L"45%", 45},
      {SORT_DECIMAL, L"1.255", 125},
      {SORT_DECIMAL, L"1.25", 125},
      {SORT_DECIMAL, L"-0.5", -50},
      {SORT_DECIMAL, L"1e300", INT_MAX},
      {SORT_PERCENTAGE, L"80% (0.8/1.0)", 80},
      {SORT_AREA, L"12x8", 96},
      {SORT_AREA, L"12", 0},
      {SORT_TEXT, L"abc", 0},
      {SORT_UNSORTED, L"5", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(columnSortKey(c.type, c.cell), c.key) << toUtf8(c.cell);
}

TEST(ListBox, HeaderClicksToggleAndTheSelectionFollows) {
  List t;
  t.l->setColumns(L"Name;Strength;Area", {50, 25, 25});
  t.l->setColumnSortTypes({SORT_TEXT, SORT_INTEGER, SORT_AREA, SORT_TEXT});  // the extra type is ignored
  t.rows({L"Bravo;7;2x2", L"Alpha;10;1x1", L"Delta;3", L"Charlie;7;3x3"});
  EXPECT_EQ(t.l->columns[0].format, static_cast<unsigned>(plat::DT_VCENTER));
  EXPECT_EQ(t.l->columns[1].format, static_cast<unsigned>(plat::DT_CENTER | plat::DT_VCENTER));
  EXPECT_EQ(t.l->columns[0].width, static_cast<int>(t.l->rcText.width() * 0.5));
  t.l->selectItem(1, false);  // Alpha
  struct Step {
    int column;
    std::vector<std::wstring> names;
    bool descending;
  } steps[] = {
      {0, {L"Alpha", L"Bravo", L"Charlie", L"Delta"}, false},
      {2, {L"Delta", L"Alpha", L"Bravo", L"Charlie"}, false},  // another column: ascending; Delta has no cell
      {2, {L"Charlie", L"Bravo", L"Alpha", L"Delta"}, true},
      {5, {L"Charlie", L"Bravo", L"Alpha", L"Delta"}, true},  // no such column
  };
  // The first click on column 0 (already the last sorted, ascending) turns it descending.
  const std::vector<std::wstring> firstDescending{L"Delta", L"Charlie", L"Bravo", L"Alpha"};
  t.l->onColumnHeaderClick(0);
  EXPECT_EQ(cellsOf(t.l, 0), firstDescending);
  EXPECT_EQ(t.l->getItem(t.l->selected)->cell(0), L"Alpha");
  for (size_t k = 0; k < std::size(steps); ++k) {
    const Step& s = steps[k];
    t.l->onColumnHeaderClick(s.column);
    EXPECT_EQ(cellsOf(t.l, 0), s.names) << k;
    EXPECT_EQ(t.l->getItem(t.l->selected)->cell(0), L"Alpha") << k;  // the selection travels
    if (s.column < 3) {
      EXPECT_EQ(t.l->columns[static_cast<size_t>(s.column)].descending, s.descending);
    }
  }
  EXPECT_EQ(t.l->lastSortColumn, 2);
  EXPECT_TRUE(t.r.events.empty());  // sorting announces nothing
  // A column without a sort type changes nothing, not even the last sorted column.
  t.l->columns[1].sortType = SORT_NONE;
  t.l->sortByColumn(1);
  EXPECT_EQ(t.l->lastSortColumn, 2);
  // Without a selection, row 0 becomes selected.
  t.l->removeAllItems();
  t.rows({L"b;1", L"a;2"});
  EXPECT_EQ(t.l->selected, -1);
  t.l->sortByColumn(0);
  EXPECT_EQ(t.l->selected, 0);
  EXPECT_EQ(cellsOf(t.l, 0), (std::vector<std::wstring>{L"a", L"b"}));
}

TEST(ListBox, HeaderPressOnAnEmptyListDoesNothing) {
  List t;
  t.l->setColumns(L"Name;Value", {50, 50});
  t.l->setColumnSortTypes({SORT_TEXT, SORT_INTEGER});
  const int hy = t.l->rcHeader.top + 3, x2 = t.l->rcText.left + t.l->columns[0].width + 10;
  EXPECT_FALSE(t.l->handleMouse(plat::WM_LBUTTONDOWN, x2, hy, 0, 0));
  EXPECT_EQ(t.l->lastSortColumn, 0);
  t.rows({L"x;2", L"y;1"});
  EXPECT_TRUE(t.l->handleMouse(plat::WM_LBUTTONDOWN, x2, hy, 0, 0));
  EXPECT_EQ(t.l->lastSortColumn, 1);
  EXPECT_EQ(cellsOf(t.l, 0), (std::vector<std::wstring>{L"y", L"x"}));
  CDXUTDialog::clearFocus();
}

TEST(ListBox, KeysInBothStylesAndPaging) {
  struct Case {
    unsigned style;
    int from, anchor;
    unsigned key;
    bool shift;
    int selected;
    std::vector<int> flagged;
  } cases[] = {
      {1, 2, 2, plat::VK_DOWN, true, 3, {2, 3}},  // Shift+Down from 2 with anchor 2
      {1, 2, 2, plat::VK_DOWN, false, 3, {3}},
      {1, 5, 2, plat::VK_UP, true, 4, {2, 3, 4}},
      {0, 5, 5, plat::VK_PRIOR, false, 5 - 12 + 1, {}},  // page of 12 rows
      {0, 5, 5, plat::VK_NEXT, false, 16, {}},
      {0, 5, 5, plat::VK_END, false, 29, {}},
      {0, 5, 5, plat::VK_HOME, false, 0, {}},
      {0, 0, 0, plat::VK_UP, false, 0, {}},  // clamped: no change, no event
  };
  for (const Case& c : cases) {
    List t(c.style);
    for (int i = 0; i < 30; ++i) t.l->addItem(std::to_wstring(i).c_str(), nullptr);
    ASSERT_EQ(t.l->scrollBar.pageSize, 12);
    t.l->selected = c.from;
    t.l->selStart = c.anchor;
    {
      std::unique_ptr<HeldKey> shift;
      if (c.shift) shift = std::make_unique<HeldKey>(plat::VK_SHIFT);
      EXPECT_TRUE(t.l->handleKeyboard(plat::WM_KEYDOWN, c.key, 0));
    }
    const int expect = std::max(0, c.selected);
    EXPECT_EQ(t.l->selected, expect) << c.key;
    std::vector<int> flagged;
    for (int i = 0; i < 30; ++i)
      if (t.l->getItem(i)->selected) flagged.push_back(i);
    EXPECT_EQ(flagged, c.flagged) << c.key;
    EXPECT_EQ(t.r.count(EVENT_LISTBOX_SELECTION), expect == c.from ? 0u : 1u) << c.key;
    // The selected row is on the page.
    EXPECT_GE(t.l->selected, t.l->scrollBar.position);
    EXPECT_LT(t.l->selected, t.l->scrollBar.position + 12);
    if (c.style == 1) {
      int n = 0;
      for (int i = t.l->getSelectedIndex(); i != -1; i = t.l->getSelectedIndex(i)) ++n;
      EXPECT_EQ(n, static_cast<int>(c.flagged.size()));
    }
  }
  List empty;
  EXPECT_TRUE(empty.l->handleKeyboard(plat::WM_KEYDOWN, plat::VK_DOWN, 0));
  EXPECT_EQ(empty.l->selected, -1);
  EXPECT_FALSE(empty.l->handleKeyboard(plat::WM_KEYDOWN, 'A', 0));
}

TEST(ListBox, MousePressesWithModifiers) {
  struct Case {
    int first, second;
    unsigned mods;
    std::vector<int> flagged;
    int selected;
  } cases[] = {
      {1, 3, 0, {3}, 3},
      {1, 3, plat::MK_CONTROL, {1, 3}, 3},
      {1, 3, plat::MK_SHIFT, {1, 2, 3}, 3},
      {3, 1, plat::MK_SHIFT, {1, 2, 3}, 1},
      {1, 4, plat::MK_SHIFT | plat::MK_CONTROL, {1, 2, 3, 4}, 1},
  };
  for (const Case& c : cases) {
    List t(CDXUTListBox::STYLE_MULTISELECTION);
    for (int i = 0; i < 6; ++i) t.l->addItem(std::to_wstring(i).c_str(), nullptr);
    for (auto [row, mods] : {std::pair<int, unsigned>{c.first, 0u}, {c.second, c.mods}}) {
      EXPECT_TRUE(t.l->handleMouse(plat::WM_LBUTTONDOWN, 20, t.rowY(row), mods, 0));
      t.l->handleMouse(plat::WM_LBUTTONUP, 20, t.rowY(row), mods, 0);
    }
    std::vector<int> flagged;
    for (int i = 0; i < 6; ++i)
      if (t.l->getItem(i)->selected) flagged.push_back(i);
    EXPECT_EQ(flagged, c.flagged) << c.mods;
    EXPECT_EQ(t.l->selected, c.selected) << c.mods;
  }
  // A double click announces itself and changes nothing; a press past the last row selects
  // nothing; a press outside is refused.
  List t;
  t.rows({L"a", L"b"});
  t.l->selectItem(0, false);
  EXPECT_TRUE(t.l->handleMouse(plat::WM_LBUTTONDBLCLK, 20, t.rowY(1), 0, 0));
  EXPECT_EQ(t.l->selected, 0);
  EXPECT_EQ(t.r.count(EVENT_LISTBOX_ITEM_DBLCLK), 1u);
  t.l->handleMouse(plat::WM_LBUTTONUP, 20, t.rowY(1), 0, 0);
  EXPECT_TRUE(t.l->handleMouse(plat::WM_LBUTTONDOWN, 20, t.rowY(5), 0, 0));
  EXPECT_EQ(t.l->selected, 0);
  EXPECT_FALSE(t.l->handleMouse(plat::WM_LBUTTONDOWN, 295, t.rowY(1), 0, 0));
  CDXUTDialog::clearFocus();
}

TEST(ListBox, ColumnHintsFollowThePointer) {
  List t;
  t.l->setColumns(L"A;B", {40, 60});
  t.l->setColumnHeaders(L"first hint|second hint");
  t.rows({L"1;2"});
  const int x0 = t.l->rcText.left;
  const int edge = x0 + t.l->columns[0].width;
  struct Step {
    int x, y;
    int column;
    const wchar_t* hint;
  } steps[] = {
      {x0 + 5, t.rowY(0), 0, L"first hint"},
      {edge - 1, t.rowY(0), 0, L"first hint"},
      {edge, t.rowY(0), 1, L"second hint"},
      {edge + 5, t.l->rcHeader.top + 2, 1, L"second hint"},  // over the header too
      {x0 + 5, t.rowY(3), 0, L"first hint"},                 // past the last row
  };
  for (const Step& s : steps) {
    t.l->handleMouse(plat::WM_MOUSEMOVE, s.x, s.y, 0, 0);
    EXPECT_EQ(t.l->hoverColumn, s.column) << s.x;
    EXPECT_EQ(t.l->getHint(), s.hint) << s.x;
  }
  t.l->handleMouse(plat::WM_MOUSEMOVE, 500, 500, 0, 0);
  EXPECT_EQ(t.l->hoverColumn, -1);
  EXPECT_EQ(t.l->hoverRow, -1);
  int rect[4];
  t.l->getItemRect(rect, 0);
  EXPECT_EQ(rect[1], t.l->rcText.top);
  EXPECT_EQ(rect[3], 14);
}

// Columns fitted to their texts share the whole text area: each gets what it needs while there
// is room, then the narrow ones keep theirs and the wide ones share the rest, shown cut with an
// ellipsis; a cell that fits is never cut.
TEST(ListBox, FittedColumnsShowWhatFitsWholeAndCutTheRestWithAnEllipsis) {
  const std::wstring longName(60, L'W');
  struct Case {
    const char* what;
    std::wstring row;
    std::vector<bool> cut;  // per column
  } cases[] = {
      {"room for all", L"Newcomer;7", {false, false}},
      {"one long name", longName + L";Europe 1939", {true, false}},
      {"two long names", longName + L";" + longName, {true, true}},
  };
  std::unique_ptr<plat::Font> font = plat::createFont(L"DejaVu Sans", 14, 400);
  ASSERT_NE(font, nullptr);
  auto width = [&](const std::wstring& t) {
    return font->measure(t, plat::Rect{0, 0, 100000, 100000}, plat::DT_LEFT).width();
  };
  for (const Case& c : cases) {
    List t;
    t.l->setColumns(L"Name;Other", {30, 70});
    t.l->addItem(c.row.c_str(), nullptr);
    t.l->fitColumnsToText();
    const sListBoxItem& item = *t.l->getItem(0);
    EXPECT_EQ(t.l->columns[0].width + t.l->columns[1].width, t.l->rcText.width()) << c.what;
    for (size_t k = 0; k < 2; ++k) {
      const bool cut = k < item.shown.size() && !item.shown[k].empty();
      EXPECT_EQ(cut, c.cut[k]) << c.what << ", column " << k;
      const std::wstring& shown = cut ? item.shown[k] : item.cell(k);
      EXPECT_LE(width(shown), t.l->columns[k].width) << c.what << ", column " << k;
      if (cut) {
        EXPECT_EQ(shown.back(), L'\u2026') << c.what;
        EXPECT_TRUE(item.cell(k).starts_with(shown.substr(0, shown.size() - 1))) << c.what;
      }
    }
    // The cells themselves keep every character: sorting and the rows' users read them.
    EXPECT_EQ(splitCells(c.row), item.cells) << c.what;
  }
}
