#pragma once
// The base of every control, the control types and GUI event codes, and the global map from
// control id to control.
#include <map>
#include <string>
#include <vector>

#include "gui/element.h"
#include "gui/gui_types.h"
#include "platform/messages.h"

namespace vh {

class CDXUTDialog;

enum eControlType : unsigned {
  CONTROL_BUTTON = 0,
  CONTROL_ICON = 1,
  CONTROL_IMAGE = 2,
  CONTROL_STATIC = 3,
  CONTROL_CHECKBOX = 4,
  CONTROL_RADIOBUTTON = 5,
  CONTROL_COMBOBOX = 6,
  CONTROL_SLIDER = 7,
  CONTROL_EDITBOX = 8,
  CONTROL_MEMO = 9,
  CONTROL_LISTBOX = 11,
  CONTROL_SCROLLBAR = 12,
  CONTROL_FRAME = 13,
  CONTROL_TABFRAME = 14,
  CONTROL_PROGRESSBAR = 15,
};

enum eGuiEvent : unsigned {
  EVENT_BUTTON_CLICKED = 0x101,
  EVENT_COMBOBOX_SELECTION_CHANGED = 0x201,
  EVENT_RADIOBUTTON_CHANGED = 0x301,
  EVENT_CHECKBOX_CHANGED = 0x401,
  EVENT_SLIDER_VALUE_CHANGED = 0x501,
  EVENT_EDITBOX_STRING = 0x601,
  EVENT_EDITBOX_CHANGE = 0x602,
  EVENT_LISTBOX_ITEM_DBLCLK = 0x701,
  EVENT_LISTBOX_SELECTION = 0x702,
  EVENT_TAB_CHANGED = 0x801,
};

using WParam = plat::WParam;
using LParam = plat::LParam;

class CDXUTControl {
 public:
  explicit CDXUTControl(CDXUTDialog* owner = nullptr);
  virtual ~CDXUTControl();
  CDXUTControl(const CDXUTControl&) = delete;
  CDXUTControl& operator=(const CDXUTControl&) = delete;

  virtual HRESULT onInit() { return S_OK; }
  virtual void refresh();
  virtual void render(float elapsedSeconds) {}
  virtual bool msgProc(unsigned msg, WParam wParam, LParam lParam) { return false; }
  virtual bool handleKeyboard(unsigned msg, WParam wParam, LParam lParam) { return false; }
  // x and y relative to the dialog.
  virtual bool handleMouse(unsigned msg, int x, int y, WParam wParam, LParam lParam) { return false; }
  virtual bool canHaveFocus() { return false; }
  virtual void onFocusIn() { hasFocus = true; }
  virtual void onFocusOut() { hasFocus = false; }
  virtual void onMouseEnter() { mouseOver = true; }
  virtual void onMouseLeave() { mouseOver = false; }
  virtual void onHotkey() {}
  virtual bool containsPoint(int px, int py) { return boundingBox.contains(px, py); }
  virtual void setEnabled(bool on) { enabled = on; }
  virtual bool getEnabled() { return enabled; }
  virtual void setVisible(bool on);
  virtual bool getVisible() { return visible; }
  virtual void setTextColor(D3DCOLOR color);
  virtual void updateRects();

  void setLocation(int px, int py) {
    x = px;
    y = py;
    updateRects();
  }
  void setSize(int w, int h) {
    width = w;
    height = h;
    updateRects();
  }
  // Moves the control and asks the layout hook; a refused move is undone.
  bool moveBy(int dx, int dy);
  void setHint(const wchar_t* text);
  const std::wstring& getHint() const { return hint; }
  sElement* getElement(unsigned index) { return index < elements.size() ? &elements[index] : nullptr; }
  const sElement* getElement(unsigned index) const {
    return index < elements.size() ? &elements[index] : nullptr;
  }
  void setElement(unsigned index, const sElement& element);
  int getId() const { return controlId; }
  unsigned getType() const { return type; }
  CDXUTDialog* getDialog() const { return dialog; }

  bool visible = true;
  bool mouseOver = false;
  bool hasFocus = false;
  bool isDefault = false;
  bool movable = false;
  int x = 0, y = 0, width = 0, height = 0;
  int textElement = 0;
  std::wstring hint;
  CDXUTDialog* dialog = nullptr;
  int index = 0;
  std::vector<sElement> elements;
  RECT boundingBox{};
  int controlId = 0;
  unsigned type = CONTROL_BUTTON;
  unsigned hotkey = 0;
  uintptr_t userData[2] = {0, 0};  // the owner's; the toolkit never reads them
  bool enabled = true;
};

// The global id-to-control map: the first control registered under an id keeps the entry; a
// control's destructor erases the entry of its id.
std::map<int, CDXUTControl*>& controlRegistry();

}  // namespace vh
