#pragma once
// cDialog: the in-game dialog base. Modal dialogs live on the dialog stack; the six panels of
// the game screen derive from it too. The shell's routers reach a dialog only through the
// seven virtual operations below and its embedded window of controls.
#include "game/game_hooks.h"
#include "gui/dialog.h"

namespace vh {

class CDXUTControl;

struct cDialog : iModalDialog {
  // A dialog with that id and no layout (the stack's placeholder uses it). Its controls'
  // events go to the top dialog of the stack.
  explicit cDialog(int id);

  virtual void onRender(float elapsed);
  ~cDialog() override;
  virtual void onGuiEvent(int event, int controlId, CDXUTControl* control);
  virtual void onKeyboard(unsigned key, bool keyDown, bool altDown);
  virtual bool onMouse(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y);
  virtual void onResume();
  virtual void onTimerTick(float elapsed);

  cDialog(const cDialog&) = delete;
  cDialog& operator=(const cDialog&) = delete;

  bool isVisible() const { return dialog.getVisible(); }
  void setVisible(bool on) { dialog.setVisible(on); }

  CDXUTDialog dialog;
  int autoCloseIdle = 1;  // non-zero: no countdown runs
  float autoCloseSeconds = -1.0f;
  int autoCloseAction = 0;  // 0 nothing, 1 close the top dialog, 2 hide, 3 show
  int id;
  cDialog* owner = nullptr;  // not owned
};

}  // namespace vh
