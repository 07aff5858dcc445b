#pragma once
// The application shell's input routing, as the screens below it reach it: a menu installs the
// menu callbacks for its screen, and dialogs and panels send their controls' events on. The
// shell sits above menus and dialogs, so it fills this table in at start-up
// (installShellHooks); an empty entry means the event goes nowhere.
#include "platform/framework.h"

namespace vh {

class CDXUTControl;
struct cDialog;

using GuiEventFn = void (*)(int event, int controlId, CDXUTControl* control);

struct sScreenHooks {
  plat::FrameMoveFn menuFrameMove = nullptr;
  plat::MouseFn menuMouse = nullptr;
  plat::KeyboardFn menuKeyboard = nullptr;
  plat::FrameRenderFn frameRender = nullptr;     // the one render of every screen from the first menu on
  GuiEventFn dialogGuiEvent = nullptr;           // in-game dialogs: to the visible top dialog
  GuiEventFn panelGuiEvent = nullptr;            // unit, hex, attack and diplomacy panels
  GuiEventFn gamePanelGuiEvent = nullptr;        // info and minimap panels: the game's commands
  void (*closeTopDialogs)(int count) = nullptr;  // closes that many dialogs off the modal stack
  void (*forgetTopDialog)(const cDialog* dialog) = nullptr;     // a dialog going away stops being the top
  void (*pushDialog)(cDialog* dialog, int position) = nullptr;  // the stack takes it over
  GuiEventFn menuGuiEvent = nullptr;                            // a menu's controls: to the current menu
  void (*runOneFrame)() = nullptr;                              // a whole frame now (the loading screen)
  void (*destroyGame)() = nullptr;                              // ends and frees the running game
  int (*startWorker)() = nullptr;                               // starts the worker thread
  void (*openWebPage)(const wchar_t* address) = nullptr;        // the user's browser
  void (*startGame)() = nullptr;  // the loaded game's start (settings menu's OK)
};
sScreenHooks& screenHooks();

}  // namespace vh
