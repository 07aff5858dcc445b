#pragma once
// cMenu: the full-screen menu base, one current menu at a time. This is its current extent:
// the current-menu pointer and the constructor that replaces the previous menu and installs
// the menu screens' callbacks; the menus themselves grow here.

namespace vh {

class CDXUTControl;

struct cMenu {
  // Deletes the current menu ("-- Deleting old menu"), clears the pointer and installs the
  // menu callbacks ("-- Setting callbacks"). The creator then makes the new menu current.
  cMenu();
  virtual ~cMenu();
  cMenu(const cMenu&) = delete;
  cMenu& operator=(const cMenu&) = delete;

  virtual void onGuiEvent(unsigned event, int controlId, CDXUTControl* control) {}
  virtual void onKeyboard(unsigned key, bool keyDown, bool altDown) {}
  virtual bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y) {
    return false;
  }
  virtual void onFrameMove(double time, float elapsed) {}
  virtual void onRender(float elapsed) {}
};

// The current menu, null while none exists (between the intro and the first menu, and on the
// game screen without a menu).
cMenu* currentMenu();
void setCurrentMenu(cMenu* menu);

}  // namespace vh
