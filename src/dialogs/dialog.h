#pragma once
// cDialog: the in-game dialog base. Modal dialogs live on the dialog stack; the six panels of
// the game screen derive from it too. The shell's routers reach a dialog only through the
// seven virtual operations below and its embedded window of controls.
#include "game/game_hooks.h"
#include "gui/dialog.h"

namespace vh {

class CDXUTControl;

struct cDialog : iModalDialog {
  // A dialog with that id and no layout (the panels and the stack's placeholder). Its
  // controls' events go to the top dialog of the stack.
  explicit cDialog(int id);
  // A dialog at (x, y, w, h), usually its layout entry's rectangle. A positive id adds a
  // draggable frame of that control id there. Nothing reads any other value a dialog's
  // creation could carry, so none is taken.
  cDialog(int id, int x, int y, int w, int h);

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

  // The countdown step, once per game-screen frame on the top dialog: counts down, ticks, and
  // when it ran out closes the top, hides or shows this dialog by autoCloseAction.
  void tickAutoClose(float elapsed);
  // Arms the countdown: the action after that many seconds.
  void armAutoClose(int action, float seconds);

  // A key standing for a button: a ButtonClicked event that is not the user's (no click
  // sound) reaches onGuiEvent through the stack's routing exactly as a click would.
  void clickButton(int controlId);
  // Closes the top dialog of the stack (this one, from its own handler). Touch nothing of the
  // object afterwards: the close destroys it.
  static void closeTopDialog();
  // Tells the owner (when set) which of this dialog's buttons was used.
  void forwardToOwner(int event, int controlId, CDXUTControl* control);

  bool isVisible() const { return dialog.getVisible(); }
  // A dialog that comes up again (after a pick on the map) takes the map's hover content away
  // with it, as a pushed one does.
  void setVisible(bool on);

  CDXUTDialog dialog;
  int autoCloseIdle = 1;  // non-zero: no countdown runs
  // False for a dialog whose input changes nothing of the game (a message, the save dialog): a
  // game just saved stays saved while the player uses it.
  bool changesGame = true;
  float autoCloseSeconds = -1.0f;
  int autoCloseAction = 0;  // 0 nothing, 1 close the top dialog, 2 hide, 3 show
  int id;
  cDialog* owner = nullptr;  // not owned

  enum eAutoCloseAction : int { AUTO_NOTHING = 0, AUTO_CLOSE_TOP = 1, AUTO_HIDE = 2, AUTO_SHOW = 3 };
};

}  // namespace vh
