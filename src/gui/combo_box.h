#pragma once
// The drop-down list: a face showing the selected item, opening a list of items below itself
// with its own scroll bar.
#include <memory>
#include <string>
#include <vector>

#include "gui/controls.h"
#include "gui/scroll_bar.h"

namespace vh {

struct sComboBoxItem {
  static constexpr size_t kMaxText = 255;
  std::wstring text;
  void* data = nullptr;  // the caller's
  RECT rcActive{};       // in the open list, set while drawing
  bool visible = false;  // fitted into the open list when last drawn
};

class CDXUTComboBox : public CDXUTButton {
 public:
  explicit CDXUTComboBox(CDXUTDialog* owner = nullptr);
  ~CDXUTComboBox() override;
  CDXUTComboBox(const CDXUTComboBox&) = delete;
  CDXUTComboBox& operator=(const CDXUTComboBox&) = delete;
  HRESULT onInit() override;
  void render(float elapsedSeconds) override;
  bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void onFocusOut() override;
  void onHotkey() override;
  bool containsPoint(int px, int py) override { return boundingBox.contains(px, py); }
  void setTextColor(D3DCOLOR color) override;
  void updateRects() override;

  HRESULT addItem(const wchar_t* text, void* data);
  void removeAllItems();
  int findItem(const wchar_t* text, int start = 0) const;
  bool containsItem(const wchar_t* text, int start = 0) const { return findItem(text, start) != -1; }
  void* getSelectedData() const;
  sComboBoxItem* getSelectedItem() const;
  HRESULT setSelectedByIndex(unsigned index);
  HRESULT setSelectedByData(void* data);
  int getNumItems() const { return static_cast<int>(items.size()); }
  sComboBoxItem* getItem(int index) const {
    return index >= 0 && index < getNumItems() ? items[static_cast<size_t>(index)].get() : nullptr;
  }
  void setDropHeight(int h) {
    dropHeight = h;
    updateRects();
  }

  int selected = -1;
  int focused = -1;
  int dropHeight = 100;
  CDXUTScrollBar scrollBar;
  int sbWidth = 25;
  bool opened = false;
  RECT rcText{}, rcButton{}, rcDropdown{}, rcDropdownText{};
  std::vector<std::unique_ptr<sComboBoxItem>> items;

 private:
  void sendChanged(bool fromInput);
  void dropFocusWithoutKeyboard();
};

}  // namespace vh
