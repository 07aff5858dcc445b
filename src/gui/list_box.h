#pragma once
// The multi-column list: a header row of titles, rows cut into one cell per column, a scroll
// bar, single or multiple selection, per-column hints and sorting by a clicked header.
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "gui/control.h"
#include "gui/scroll_bar.h"

namespace vh {

// Cuts a row or titles string at every ';' and '|'; empty tokens are skipped. Names that may
// hold a separator go through cellText() (gui/helpers.h) first.
std::vector<std::wstring> splitCells(std::wstring_view text);

struct sListBoxItem {
  std::vector<std::wstring> cells;
  // What a cell shows where CDXUTListBox::fitColumnsToText cut it to its column; empty where the
  // cell is shown whole.
  std::vector<std::wstring> shown;
  void* data = nullptr;  // the caller's
  RECT rcActive{};
  bool selected = false;  // the row's flag in the multi-selection style
  // The cell of a column; a row with fewer cells shows and sorts the missing ones empty.
  const std::wstring& cell(size_t column) const;
};

enum eColumnSortType : int {
  SORT_NONE = 0,
  SORT_TEXT = 1,
  SORT_UNSORTED = 2,
  SORT_INTEGER = 3,
  SORT_LEADING_INTEGER = 4,
  SORT_DECIMAL = 5,
  SORT_PERCENTAGE = 6,
  SORT_AREA = 7,
};
// The int key of a cell for the sort types 3 to 7 (0 for the others).
int columnSortKey(int sortType, const std::wstring& cell);

struct sListBoxColumn {
  static constexpr size_t kMaxTitle = 50;
  static constexpr size_t kMaxHint = 255;
  int width = 0;
  int percent = 0;  // of the text area, as set
  std::wstring title;
  std::wstring hint;
  unsigned format = 5;
  int sortType = SORT_NONE;
  bool descending = false;
};

class CDXUTListBox : public CDXUTControl {
 public:
  static constexpr unsigned STYLE_MULTISELECTION = 1;
  static constexpr unsigned STYLE_TALL_ROWS = 2;

  explicit CDXUTListBox(CDXUTDialog* owner = nullptr);
  ~CDXUTListBox() override;
  CDXUTListBox(const CDXUTListBox&) = delete;
  CDXUTListBox& operator=(const CDXUTListBox&) = delete;
  HRESULT onInit() override;
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  // Its keyboard handling needs the focus, which a click asks for.
  bool canHaveFocus() override { return visible && enabled; }
  void onMouseLeave() override;
  void updateRects() override;

  HRESULT addItem(const wchar_t* row, void* data);
  void removeAllItems();
  sListBoxItem* getItem(int index) const;
  int getSize() const { return static_cast<int>(items.size()); }
  int getSelectedIndex(int previous = -1) const;
  void selectItem(int index, bool notify = true);
  void getItemRect(int out[4], int index);
  // Titles (one token per column) and widths in percent of the text area's width.
  void setColumns(const wchar_t* titles, std::initializer_list<int> widthPercents);
  // Widths from what the columns show, for a list whose first column holds names of any length:
  // each column gets what its title and widest cell need, and the room left over goes to the
  // columns in the proportions set. When the texts need more room than the list has, the names
  // give way: the other columns keep what they need as long as the names keep their set share;
  // past that the columns that need least for their set share get all they need and the others
  // share the rest in the set proportions. A cell still wider than its column shows its
  // beginning and an ellipsis. Without a font to measure with, the widths set stay. For a list
  // whose rows are all added.
  void fitColumnsToText();
  void setColumnSortTypes(std::initializer_list<int> types);
  void setColumnHeaders(const wchar_t* hints);
  void sortByColumn(int column);
  void onColumnHeaderClick(int column);
  int getColumnCount() const { return static_cast<int>(columns.size()); }
  const sListBoxColumn* getColumn(int index) const {
    return index >= 0 && index < getColumnCount() ? &columns[static_cast<size_t>(index)] : nullptr;
  }
  // The row under a point (dialog coordinates), which may lie past the last row; -1 above.
  int rowAt(int py) const;
  // The column under a point's x, -1 right of the last column.
  int columnAt(int px) const;

  RECT rcHeader{}, rcText{}, rcSelection{};
  int hoverColumn = -1, hoverRow = -1;
  CDXUTScrollBar scrollBar;
  int sbWidth = 16, border = 6, margin = 5;
  int textHeight = 0;
  unsigned style = 0;
  int selected = -1;
  int selStart = 0;
  bool drag = false;
  int lastSortColumn = 0;
  std::vector<sListBoxColumn> columns;
  std::vector<std::unique_ptr<sListBoxItem>> items;

 private:
  bool multi() const { return (style & STYLE_MULTISELECTION) != 0; }
  int fontHeight() const;
  int rowHeight() const;
  bool rowVisible(int row) const;
  bool flagOf(int row) const;
  void sendSelection(bool withSound);
};

}  // namespace vh
