#pragma once
// A dialog of controls drawn from the GUI atlas: message routing to its controls, the one
// keyboard focus of the program, hot keys, focus cycling, the layout drag of movable controls,
// an optional caption, and one callback that hears what the user did.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "gui/control.h"
#include "gui/element.h"
#include "gui/gui_types.h"

namespace plat {
class Texture;
class Font;
}  // namespace plat

namespace vh {

class CDXUTStatic;
class CDXUTButton;
class CDXUTIcon;
class CDXUTImage;
class CDXUTCheckBox;
class CDXUTRadioButton;
class CDXUTComboBox;
class CDXUTSlider;
class CDXUTProgressBar;
class CDXUTEditBox;
class CDXUTMemo;
class CDXUTListBox;
class CDXUTFrame;
class CDXUTTabFrame;

// The GUI event callback: (event, control id, control).
using GuiEventCallback = std::function<void(unsigned event, int controlId, CDXUTControl* control)>;

// The process-wide GUI state; it belongs to the main thread.
struct sGuiState {
  CDXUTControl* focusedControl = nullptr;
  double refreshStamp = 0;  // a dialog refreshed before this refreshes itself when drawn
  bool captionDragging = false;
  bool controlDragging = false;
  int dragAnchorX = 0, dragAnchorY = 0;  // dragAnchorX 0: no anchor
};
sGuiState& guiState();
// Ends a layout drag (the dialog stack changed, the game's mouse handling).
void resetGuiPressState();

class CDXUTDialog {
 public:
  CDXUTDialog();
  ~CDXUTDialog();
  CDXUTDialog(const CDXUTDialog&) = delete;
  CDXUTDialog& operator=(const CDXUTDialog&) = delete;

  // Contents.
  HRESULT initControl(CDXUTControl* control);
  // Takes ownership of a new control of any class: the common factory steps (initialised,
  // appended, registered, id, place and size). On failure the control is deleted.
  HRESULT addControl(CDXUTControl* control, int id, int x, int y, int w, int h);
  HRESULT addControlFromLayout(CDXUTControl* control, int id);
  void removeControl(int id);
  void removeAllControls();
  CDXUTControl* getControl(int id, unsigned type);
  CDXUTControl* getControlById(int id);
  CDXUTControl* getControlAtPoint(int px, int py);
  void setControlEnabled(int id, bool on);
  int getControlCount() const { return static_cast<int>(controls.size()); }
  CDXUTControl* getControlAt(int i) const { return controls[i]; }

  // Factories of the simple controls.
  HRESULT addStatic(int id, const wchar_t* text, int px, int py, int w, int h, bool isDefault = false,
                    CDXUTStatic** out = nullptr);
  HRESULT addStaticFromLayout(int id, const wchar_t* text);
  HRESULT addButton(int id, const wchar_t* text, int px, int py, int w, int h, unsigned hotkey = 0,
                    bool isDefault = false, CDXUTButton** out = nullptr);
  HRESULT addButtonFromLayout(int id, const wchar_t* text, const wchar_t* hint, unsigned hotkey);
  HRESULT addIcon(int id, int srcLeft, int srcTop, int srcRight, int srcBottom, int px, int py, int w, int h,
                  unsigned hotkey = 0, bool isDefault = false, CDXUTIcon** out = nullptr);
  HRESULT addImage(int id, plat::Texture* texture, int srcLeft, int srcTop, int srcRight, int srcBottom,
                   int px, int py, int w, int h, unsigned hotkey = 0, bool isDefault = false,
                   CDXUTImage** out = nullptr);
  HRESULT addImageFromLayout(int id, plat::Texture* texture, int srcLeft, int srcTop, int srcRight,
                             int srcBottom, const wchar_t* hint, D3DCOLOR colour);

  // Factories of the other controls (each defined beside its control).
  HRESULT addCheckBox(int id, const wchar_t* text, int px, int py, int w, int h, bool value,
                      unsigned hotkey = 0, bool isDefault = false, CDXUTCheckBox** out = nullptr);
  HRESULT addCheckBoxFromLayout(int id, const wchar_t* text, const wchar_t* hint, bool value);
  HRESULT addRadioButton(int id, unsigned group, const wchar_t* text, int px, int py, int w, int h,
                         bool value, unsigned hotkey = 0, bool isDefault = false,
                         CDXUTRadioButton** out = nullptr);
  HRESULT addRadioButtonFromLayout(int id, unsigned group, const wchar_t* text, const wchar_t* hint,
                                   bool value);
  void clearRadioButtonGroup(unsigned group, bool notify);
  HRESULT addComboBox(int id, int px, int py, int w, int h, unsigned hotkey = 0, bool isDefault = false,
                      CDXUTComboBox** out = nullptr);
  HRESULT addComboBoxFromLayout(int id, const wchar_t* hint);
  HRESULT addSlider(int id, int px, int py, int w, int h, int min = 0, int max = 100, int value = 50,
                    bool isDefault = false, CDXUTSlider** out = nullptr);
  HRESULT addSliderFromLayout(int id, int min, int max, int value);
  HRESULT addProgressBar(int id, int px, int py, int w, int h, int min, int max, int value,
                         CDXUTProgressBar** out = nullptr);
  HRESULT addProgressBarFromLayout(int id, int min, int max, int value);
  HRESULT addEditBox(int id, const wchar_t* text, int px, int py, int w, int h, bool isDefault = false,
                     CDXUTEditBox** out = nullptr);
  HRESULT addEditBoxFromLayout(int id, const wchar_t* text, const wchar_t* hint);
  // Empties the edit box of that id (nothing when there is none).
  void clearEditBoxText(int id);
  HRESULT addMemo(int id, const wchar_t* text, int px, int py, int w, int h, bool isDefault = false,
                  CDXUTMemo** out = nullptr);
  HRESULT addMemoFromLayout(int id, const wchar_t* text);
  HRESULT addListBox(int id, int px, int py, int w, int h, unsigned style = 0, CDXUTListBox** out = nullptr);
  HRESULT addListBoxFromLayout(int id, unsigned style);
  HRESULT addFrame(int id, int px, int py, int w, int h, int frameStyle, CDXUTFrame** out = nullptr);
  HRESULT addFrameFromLayout(int id, int frameStyle);
  HRESULT addTabFrame(int id, int px, int py, int w, int h, CDXUTTabFrame** out = nullptr);
  HRESULT addTabFrameFromLayout(int id);

  // Resources and default elements.
  HRESULT setFont(unsigned index, const wchar_t* face, int height, int weight);
  HRESULT setTexture(unsigned index, const wchar_t* file);
  HRESULT setDefaultElement(unsigned controlType, unsigned elementIndex, const sElement* element);
  sElement* getDefaultElement(unsigned controlType, unsigned elementIndex);
  void initDefaultElements();
  int fontNode(unsigned index) const { return index < fonts.size() ? fonts[index] : -1; }
  int textureNode(unsigned index) const { return index < textures.size() ? textures[index] : -1; }
  plat::Texture* getTexture(unsigned index);

  // State.
  void enableNonUserEvents(bool on) { nonUserEvents = on; }
  void enableKeyboardInput(bool on) { keyboardInput = on; }
  void enableMouseInput(bool on);
  void setVisible(bool on);
  bool getVisible() const { return visible; }
  void setBackgroundColors(D3DCOLOR topLeft, D3DCOLOR topRight, D3DCOLOR bottomLeft, D3DCOLOR bottomRight);
  void setBackgroundColors(D3DCOLOR all) { setBackgroundColors(all, all, all, all); }
  void setCallback(GuiEventCallback fn) { callback = std::move(fn); }
  void setCaptionText(const wchar_t* text);
  void enableCaption(bool on) { hasCaption = on; }
  void setLocation(int px, int py) {
    x = px;
    y = py;
  }
  void setSize(int w, int h) {
    width = w;
    height = h;
  }
  void refresh();
  // Links dialogs for focus cycling: this one's next is next, next's previous is this one.
  void setNextDialog(CDXUTDialog* next);

  // Events and focus.
  void sendEvent(unsigned event, bool triggeredByUser, CDXUTControl* control, bool playSound = true);
  static void requestFocus(CDXUTControl* control);
  static void clearFocus();
  void focusDefaultControl();
  void onCycleFocus(bool forward);

  // Messages and drawing.
  bool msgProc(unsigned msg, WParam wParam, LParam lParam);
  void onMouseMove(int px, int py);
  HRESULT onRender(float elapsedSeconds);

  // Drawing primitives; rectangles relative to the dialog.
  HRESULT drawSprite(sElement* element, const RECT* dest, float depth);
  HRESULT drawTexture(plat::Texture* texture, const RECT* source, const RECT* dest, float depth,
                      D3DCOLOR colour);
  HRESULT drawText(const wchar_t* text, sElement* element, const RECT* dest, bool shadow = false,
                   int count = -1, const RECT* clip = nullptr);
  HRESULT calcTextRect(const wchar_t* text, sElement* element, RECT* rect, int count = -1);
  HRESULT drawRect(const RECT* rect, D3DCOLOR colour);
  // A rectangle relative to the dialog in window pixels (what a text clip is given in).
  RECT windowRect(RECT r) const {
    toScreen(&r);
    return r;
  }
  // The font an element draws with (null without a device) and its nominal height.
  plat::Font* elementFont(const sElement* element) const;
  int elementFontHeight(const sElement* element) const;

  bool nonUserEvents = false;
  bool keyboardInput = true;
  bool mouseInput = true;
  bool visible = true;
  int id = 65535;
  double lastRefresh = 0;
  CDXUTControl* mouseOverControl = nullptr;
  bool hasCaption = false;
  bool minimized = false;
  std::wstring caption;  // at most 255 characters
  int x = 0, y = 0, width = 0, height = 0;
  int captionHeight = 18;
  D3DCOLOR colorTopLeft = 0, colorTopRight = 0, colorBottomLeft = 0, colorBottomRight = 0;
  GuiEventCallback callback;
  std::vector<int> textures;
  std::vector<int> fonts;
  std::vector<CDXUTControl*> controls;  // owned; drawing order, the reverse of hit testing
  struct sElementHolder {
    unsigned controlType = 0;
    unsigned elementIndex = 0;
    sElement element;
  };
  std::vector<std::unique_ptr<sElementHolder>> defaultElements;
  sElement captionElement;
  CDXUTDialog* nextDialog = this;
  CDXUTDialog* prevDialog = this;

 private:
  // The dialog's origin on the screen (below the caption when there is one).
  void toScreen(RECT* r) const;
  static CDXUTControl* nextControl(CDXUTControl* control);
  static CDXUTControl* prevControl(CDXUTControl* control);
  void drawBackground();
};

// A new control of type T added at the given place; *out (when asked) names it, or is null
// when the dialog refused it (the dialog has then deleted it).
template <class T>
T* addNewControl(CDXUTDialog* dialog, int cid, int px, int py, int w, int h, T** out, HRESULT& hr) {
  auto* c = new T(dialog);
  hr = dialog->addControl(c, cid, px, py, w, h);
  if (FAILED(hr)) c = nullptr;
  if (out) *out = c;
  return c;
}

// The same at the place of the id's layout entry (default flag off).
template <class T>
T* addNewControlFromLayout(CDXUTDialog* dialog, int cid, HRESULT& hr) {
  auto* c = new T(dialog);
  hr = dialog->addControlFromLayout(c, cid);
  return FAILED(hr) ? nullptr : c;
}

}  // namespace vh
