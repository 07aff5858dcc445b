#pragma once
// Decorative containers: the nine-piece frame behind groups of controls, and the tab frame
// whose tabs each show one range of control ids of the dialog and hide the others.
#include <memory>
#include <string>
#include <vector>

#include "gui/control.h"

namespace vh {

class CDXUTFrame : public CDXUTControl {
 public:
  explicit CDXUTFrame(CDXUTDialog* owner = nullptr);
  void updateRects() override;
  void render(float elapsedSeconds) override;
  // The inset of the centre (the corner size) of a style: 45, 30 or 10 pixels.
  static int styleInset(int frameStyle);

  int frameStyle = 0;
  RECT rcRender[9]{};
};

struct sTabFrameTab {
  static constexpr size_t kMaxText = 255;
  std::wstring text;
  int width = 0;  // of the text, measured when the tab was added
  int data = 0;
  int firstId = 0, lastId = 0;  // the controls shown while the tab is selected
};

class CDXUTTabFrame : public CDXUTControl {
 public:
  explicit CDXUTTabFrame(CDXUTDialog* owner = nullptr);
  void updateRects() override;
  bool handleMouse(unsigned msg, int px, int py, WParam wParam, LParam lParam) override;
  void render(float elapsedSeconds) override;

  HRESULT addTab(const wchar_t* text, int data, int firstId, int lastId);
  void removeAllTabs();
  void setSelectedTab(int index, bool notify);
  int getSelectedTab(int previous = -1) const { return previous < -1 ? -1 : selected; }
  // Left, top, width and height of a tab's header; all -1 for no such tab.
  void getTabRect(int out[4], int index) const;
  int getTabCount() const { return static_cast<int>(tabs.size()); }
  const sTabFrameTab* getTab(int index) const {
    return index >= 0 && index < getTabCount() ? tabs[static_cast<size_t>(index)].get() : nullptr;
  }

  RECT rcTabs{};
  int tabMargin = 5;
  int selected = -1;
  bool pressed = false;
  std::vector<std::unique_ptr<sTabFrameTab>> tabs;

 private:
  void showRange(int tab, bool show);
};

}  // namespace vh
