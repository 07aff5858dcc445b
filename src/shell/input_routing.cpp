#include "shell/input_routing.h"

#include "dialogs/dialog.h"
#include "dialogs/panel.h"
#include "dialogs/panels.h"
#include "dialogs/unit_panel.h"
#include "game/gra.h"
#include "gui/hint_box.h"
#include "menus/menu.h"
#include "menus/tutorial.h"
#include "shell/dialog_stack.h"

namespace vh {

namespace {

bool g_previousLeft = false;

// A mouse message's receiver is chosen once, by the mouse callback that sees it first: the top
// dialog when it takes input then, else the screen (the menu, or the map and its panels). What
// the receiver does may show a dialog (the map's pick for a dialog that stepped aside) or open
// one; the message procedure that follows gives that dialog's controls nothing of the click.
struct sMouseReceiver {
  bool chosen = false;
  const cDialog* dialog = nullptr;  // null: the screen
  unsigned topChanges = 0;
} g_mouseReceiver;

void chooseMouseReceiver() {
  const bool toDialog = cDialogStack::topTakesInput();
  g_mouseReceiver = {true, toDialog ? cDialogStack::top() : nullptr, cDialogStack::topChanges()};
}

// Whether the message procedure may hand the message to the receiver it would pick now.
bool sameMouseReceiver(unsigned msg) {
  if (msg < plat::WM_MOUSEFIRST || msg > plat::WM_MOUSELAST || !g_mouseReceiver.chosen) return true;
  const sMouseReceiver chosen = g_mouseReceiver;
  g_mouseReceiver.chosen = false;
  if (!cDialogStack::topTakesInput()) return chosen.dialog == nullptr;
  return chosen.dialog == cDialogStack::top() && chosen.topChanges == cDialogStack::topChanges();
}

cTutorial* gameTutorial() {
  cGra* game = gGame();
  // Every game tutorial is the menus' controller; the game object owns it through its base.
  return game ? static_cast<cTutorial*>(game->tutorial.get()) : nullptr;
}

// The tutorial's filter applies while a game has a tutorial with a step running.
cTutorial* activeTutorial() {
  cTutorial* t = gameTutorial();
  return t && t->isActive() ? t : nullptr;
}

// Runs deliver unless the running tutorial drops the event; advances the tutorial when the
// awaited control was used.
template <class Deliver>
void filtered(int controlId, Deliver deliver) {
  cTutorial* t = activeTutorial();
  if (!t) {
    deliver();
    return;
  }
  if (!t->isControlAllowed(controlId)) return;
  deliver();
  // The receiver may have ended the game, and its tutorial with it.
  if (activeTutorial() == t && controlId == t->getExpectedControlId()) t->nextStep();
}

void hintMouse(bool left, bool right, int x, int y) { hintBox().updateMouse(left, right, x, y); }

// A shown panel has a control, its frame included, at the window point. Asked by position: the
// hint box's hovered control is forgotten when a dialog closes or a computer's turn turns the
// info bar's input off, while the dialog's own record of it stays, so the next moves over the
// same control never bring it back.
bool shownPanelAt(int x, int y) {
  cPanel* panels[] = {gDiplomacyPanel, gHexPanel, gUnitPanel, gAttackPanel, gMinimapPanel, gInfoPanel};
  for (cPanel* p : panels) {
    if (!p || p->isHidden()) continue;
    CDXUTDialog& d = p->dialog;
    if (d.getControlAtPoint(x - d.x, y - d.y - (d.hasCaption ? d.captionHeight : 0))) return true;
  }
  return false;
}

// Input that may change the game ends "just saved" (the pause menu's Abandon then asks). The
// pause command and Escape, which lead to that menu, leave it, and so does input to a dialog
// that changes nothing of the game (the save dialog, a message).
constexpr int kPauseCommand = 342;
void noteGameInput(int controlId = 0) {
  cGra* game = gGame();
  if (!game || controlId == kPauseCommand) return;
  if (cDialogStack::topTakesInput() && !cDialogStack::top()->changesGame) return;
  game->noteChange();
}

// The menu's window of controls takes the message (its visible flag is not asked).
bool menuDialogMsgProc(cMenu* menu, unsigned msg, plat::WParam wParam, plat::LParam lParam) {
  return menu->msgProc(msg, wParam, lParam);
}

}  // namespace

void resetGameMouseEdge() { g_previousLeft = false; }

void MenuFrameMoveCallback(double time, float elapsed) {
  if (cMenu* menu = currentMenu()) menu->onFrameMove(time, elapsed);
}

void MenuKeyboardCallback(unsigned key, bool keyDown, bool altDown) {
  // A dialog over a menu (the preferences' settings, a menu's message or question) answers
  // its own keys; the menu hears them otherwise.
  if (cDialogStack::topTakesInput()) {
    cDialogStack::top()->onKeyboard(key, keyDown, altDown);
    return;
  }
  if (cMenu* menu = currentMenu()) menu->onKeyboard(key, keyDown, altDown);
}

bool MenuMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y) {
  chooseMouseReceiver();
  hintMouse(left, right, x, y);
  cMenu* menu = currentMenu();
  if (!menu) return false;
  if (cTutorial* t = activeTutorial())
    if (!t->handleMouse(left, right, middle, side1, side2, wheelDelta, x, y)) return false;
  return menu->onMouse(left, right, middle, side1, side2, wheelDelta, x, y);
}

void MenuGuiEventCallback(int event, int controlId, CDXUTControl* control) {
  cMenu* menu = currentMenu();
  if (!menu) return;
  filtered(controlId, [&] { menu->onGuiEvent(event, controlId, control); });
}

void GameKeyboardCallback(unsigned key, bool keyDown, bool altDown) {
  if (keyDown && key != plat::VK_ESCAPE) noteGameInput();
  if (cDialogStack::topTakesInput()) {
    cDialogStack::top()->onKeyboard(key, keyDown, altDown);
    return;
  }
  if (cGra* game = gGame()) game->onKeyboard(key, keyDown, altDown);
}

bool GameMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y) {
  chooseMouseReceiver();
  hintMouse(left, right, x, y);
  // From here on the first value is the press edge, not the raw state.
  bool press = left && !g_previousLeft;
  g_previousLeft = left;
  if (press) noteGameInput();
  cTutorial* tutorial = gameTutorial();
  if (tutorial && tutorial->isMouseCaptured())
    return tutorial->handleMouse(press, right, middle, side1, side2, wheelDelta, x, y);
  // The receiver is chosen before the tutorial sees the click: a hex step that lets its click
  // through opens the next step's text, and that dialog must not take the click from the map.
  const bool toDialog = cDialogStack::topTakesInput();
  if (cTutorial* t = activeTutorial())
    if (!t->handleMouse(press, right, middle, side1, side2, wheelDelta, x, y)) return false;
  cGra* game = gGame();
  if (toDialog && cDialogStack::topTakesInput()) {
    // The pointer is over the dialog, no longer over a hex of the map: its hint goes.
    if (game) game->temp.setHoveredHex(nullptr);
    return cDialogStack::top()->onMouse(press, right, middle, side1, side2, wheelDelta, x, y);
  }
  if (!game) return false;
  // The panel's message procedure takes the event next; the map under it sees none of it.
  if (shownPanelAt(x, y)) {
    game->temp.setHoveredHex(nullptr);
    return false;
  }
  return game->onMapClick(press, right, middle, side1, side2, wheelDelta, x, y);
}

void DialogGuiEventCallback(int event, int controlId, CDXUTControl* control) {
  if (!cDialogStack::topTakesInput()) return;
  // The top dialog receives it whichever dialog's control raised it.
  noteGameInput(controlId);
  filtered(controlId, [&] {
    if (cDialog* top = cDialogStack::top()) top->onGuiEvent(event, controlId, control);
  });
}

void PanelGuiEventCallback(int event, int controlId, CDXUTControl* control) {
  noteGameInput(controlId);
  filtered(controlId, [&] {
    cDialog* panels[] = {gUnitPanel, gHexPanel, gAttackPanel, gDiplomacyPanel};
    for (cDialog* p : panels)
      if (p) p->onGuiEvent(event, controlId, control);
  });
}

void GamePanelGuiEventCallback(int event, int controlId, CDXUTControl* control) {
  // The info and minimap panels exist only with a game.
  cGra* game = gGame();
  if (!game) return;
  noteGameInput(controlId);
  cTutorial* t = activeTutorial();
  if (t && !t->isControlAllowed(controlId)) return;
  game->onGuiEvent(event, controlId, control);
  if (t && activeTutorial() == t) t->nextStep();
}

plat::LParam MsgProcCallback(unsigned msg, plat::WParam wParam, plat::LParam lParam, bool* stop) {
  bool consumed = false;
  if (!sameMouseReceiver(msg)) {
    if (stop) *stop = false;
    return 0;
  }
  if (cDialogStack::topTakesInput()) {
    consumed = cDialogStack::top()->dialog.msgProc(msg, wParam, lParam);
  } else if (cMenu* menu = currentMenu()) {
    consumed = menuDialogMsgProc(menu, msg, wParam, lParam);
  } else if (cGra* game = gGame(); game && game->getGameState() != GS_LOADED) {
    cDialog* panels[] = {gDiplomacyPanel, gHexPanel, gUnitPanel, gAttackPanel, gMinimapPanel, gInfoPanel};
    for (cDialog* p : panels) {
      if (p && p->dialog.msgProc(msg, wParam, lParam)) {
        consumed = true;
        break;
      }
    }
  }
  if (stop) *stop = consumed;
  return 0;
}

}  // namespace vh
