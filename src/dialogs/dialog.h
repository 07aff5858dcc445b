#pragma once
// cDialog: the in-game dialog base. Modal dialogs live on the dialog stack; the six panels of
// the game screen derive from it too. The shell's routers reach a dialog only through the
// seven virtual operations below.
#include "platform/messages.h"

namespace vh {

class CDXUTControl;

struct cDialog {
  // A dialog with that id and no layout (the stack's placeholder uses it).
  explicit cDialog(int id);

  virtual void onRender(float elapsed);
  virtual ~cDialog();
  virtual void onGuiEvent(int event, int controlId, CDXUTControl* control);
  virtual void onKeyboard(unsigned key, bool keyDown, bool altDown);
  virtual bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta,
                       int x, int y);
  virtual void onResume();
  virtual void onTimerTick(float elapsed);

  cDialog(const cDialog&) = delete;
  cDialog& operator=(const cDialog&) = delete;

  // The dialog's window of controls: its visible flag and message handling.
  bool isVisible() const { return visible; }
  void setVisible(bool on) { visible = on; }
  virtual bool msgProc(unsigned msg, plat::WParam wParam, plat::LParam lParam);

  int autoCloseIdle = 1;
  float autoCloseSeconds = -1.0f;
  int autoCloseAction = 0;
  int id;
  cDialog* owner = nullptr;
  bool visible = true;
};

}  // namespace vh
