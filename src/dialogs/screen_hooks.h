#pragma once
// The application shell as the screens below it reach it: a menu installs the menu callbacks
// for its screen, dialogs and panels send their controls' events on, dialogs go onto and off
// the modal stack. The shell implements these at start-up (installShellHooks).
#include "base/service.h"
#include "platform/framework.h"

namespace vh {

class CDXUTControl;
struct cDialog;

// The input routing: the callbacks a menu puts in place and where controls' events go.
class iScreenRouting {
 public:
  virtual ~iScreenRouting() = default;
  virtual plat::FrameMoveFn menuFrameMove() = 0;
  virtual plat::MouseFn menuMouse() = 0;
  virtual plat::KeyboardFn menuKeyboard() = 0;
  // The one render of every screen from the first menu on.
  virtual plat::FrameRenderFn frameRender() = 0;
  // In-game dialogs: to the visible top dialog.
  virtual void dialogGuiEvent(int event, int controlId, CDXUTControl* control) = 0;
  // Unit, hex, attack and diplomacy panels.
  virtual void panelGuiEvent(int event, int controlId, CDXUTControl* control) = 0;
  // Info and minimap panels: the game's commands.
  virtual void gamePanelGuiEvent(int event, int controlId, CDXUTControl* control) = 0;
  // A menu's controls: to the current menu.
  virtual void menuGuiEvent(int event, int controlId, CDXUTControl* control) = 0;
};
VH_DECLARE_SERVICE(iScreenRouting, screenRouting);

// The modal dialog stack.
class iDialogStack {
 public:
  virtual ~iDialogStack() = default;
  // Closes that many dialogs off the modal stack.
  virtual void closeTopDialogs(int count) = 0;
  // A dialog going away stops being the top.
  virtual void forgetTopDialog(const cDialog* dialog) = 0;
  // The stack takes the dialog over.
  virtual void pushDialog(cDialog* dialog, int position) = 0;
};
VH_DECLARE_SERVICE(iDialogStack, dialogStack);

// The application: frames, the game's end, the worker, the browser.
class iApplication {
 public:
  virtual ~iApplication() = default;
  // A whole frame now (the loading screen).
  virtual void runOneFrame() = 0;
  // Ends and frees the running game.
  virtual void destroyGame() = 0;
  // Starts the worker thread.
  virtual int startWorker() = 0;
  // The user's browser.
  // False when no browser could be asked to show it.
  virtual bool openWebPage(const wchar_t* address) = 0;
};
VH_DECLARE_SERVICE(iApplication, application);

}  // namespace vh
