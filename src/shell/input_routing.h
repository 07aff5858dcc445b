#pragma once
// The routing of input per screen: every menu installs the Menu* callbacks, the game screen
// the Game* ones; in-game dialogs and panels hand their GUI events to the callbacks below.
// Each decides which object receives the input and applies the running tutorial's filter.
#include "platform/messages.h"

namespace vh {

class CDXUTControl;

void MenuFrameMoveCallback(double time, float elapsed);
void MenuKeyboardCallback(unsigned key, bool keyDown, bool altDown);
bool MenuMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y);
void MenuGuiEventCallback(int event, int controlId, CDXUTControl* control);

void GameKeyboardCallback(unsigned key, bool keyDown, bool altDown);
bool GameMouseCallback(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                       int y);
void DialogGuiEventCallback(int event, int controlId, CDXUTControl* control);
void PanelGuiEventCallback(int event, int controlId, CDXUTControl* control);
void GamePanelGuiEventCallback(int event, int controlId, CDXUTControl* control);

// Window messages after the keyboard and mouse callbacks. Always returns 0; *stop tells the
// framework that a receiver consumed the message.
plat::LParam MsgProcCallback(unsigned msg, plat::WParam wParam, plat::LParam lParam, bool* stop);

// The left-button state seen by the previous game-screen mouse event (false at start).
void resetGameMouseEdge();

}  // namespace vh
