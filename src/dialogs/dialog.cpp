/*
 * Supplies what in-game dialogs share: the routing of control events, empty default handlers to
 * override, button clicks made by code and an optional countdown. Construction installs a callback
 * that hands control events to the screen's routing, which passes them to a dialog's onGuiEvent;
 * destruction takes it away again. The countdown is armed once and then advanced by a regular tick
 * until its action runs.
 */
#include "dialogs/dialog.h"

#include <cmath>

#include "dialogs/screen_hooks.h"
#include "gui/control.h"
#include "gui/frame.h"
#include "gui/hint_box.h"

namespace vh {

namespace {
void routeToTopDialog(unsigned event, int controlId, CDXUTControl* control) {
  screenRouting().dialogGuiEvent(static_cast<int>(event), controlId, control);
}
}  // namespace

cDialog::cDialog(int dialogId) : id(dialogId) { dialog.setCallback(routeToTopDialog); }

cDialog::cDialog(int dialogId, int x, int y, int w, int h) : id(dialogId) {
  if (dialogId > 0) {
    CDXUTFrame* frame = nullptr;
    if (!FAILED(dialog.addFrame(dialogId, x, y, w, h, 0, &frame)) && frame) frame->movable = true;
  }
  dialog.setCallback(routeToTopDialog);
}

// The stack forgets its top when any dialog goes; it sets the next top right after.
cDialog::~cDialog() {
  // The embedded window is destroyed after this body, so its callback goes first and no late
  // control event is routed.
  dialog.setCallback(nullptr);
  dialogStack().forgetTopDialog(this);
}

void cDialog::onRender(float elapsed) { dialog.onRender(elapsed); }
void cDialog::onGuiEvent(int, int, CDXUTControl*) {}
void cDialog::onKeyboard(unsigned, bool, bool) {}
bool cDialog::onMouse(bool, bool, bool, bool, bool, int, int, int) { return false; }
void cDialog::onResume() {}
void cDialog::onTimerTick(float) {}

void cDialog::armAutoClose(int action, float seconds) {
  autoCloseAction = action;
  autoCloseSeconds = seconds;
  autoCloseIdle = 0;
}

void cDialog::tickAutoClose(float elapsed) {
  if (autoCloseIdle != 0) return;
  if (!(autoCloseSeconds >= 0.0f)) return;  // below 0 or not a number
  autoCloseSeconds -= elapsed;
  onTimerTick(elapsed);
  if (autoCloseSeconds > 0.0f) return;
  // The countdown is disarmed before the action, because closing the top dialog may destroy this
  // object and no member may be touched afterwards. Armed with 0.5 and ticked by 0.2, it acts on
  // the third tick.
  autoCloseSeconds = -1.0f;
  autoCloseIdle = 1;
  switch (autoCloseAction) {
    case AUTO_CLOSE_TOP:
      closeTopDialog();
      break;
    case AUTO_HIDE:
      setVisible(false);
      break;
    case AUTO_SHOW:
      setVisible(true);
      break;
    default:
      break;
  }
}

void cDialog::clickButton(int controlId) {
  CDXUTControl* button = dialog.getControlById(controlId);
  if (!button) return;
  // The window drops events not caused by the user unless this is enabled, so without it the click
  // would be lost.
  dialog.enableNonUserEvents(true);
  dialog.sendEvent(EVENT_BUTTON_CLICKED, false, button, true);
}

void cDialog::setVisible(bool on) {
  // Only the change from hidden to shown clears the hover; showing a visible dialog again leaves
  // it alone.
  if (on && !dialog.getVisible()) hintBox().setHoverable(nullptr);
  dialog.setVisible(on);
}

void cDialog::closeTopDialog() { dialogStack().closeTopDialogs(1); }

void cDialog::forwardToOwner(int event, int controlId, CDXUTControl* control) {
  if (owner) owner->onGuiEvent(event, controlId, control);
}

}  // namespace vh
