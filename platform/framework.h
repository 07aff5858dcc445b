#pragma once
// The window, the device's lifecycle callbacks and the message loop with its frame step.
// Everything here runs on the main thread.
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/types.h"

namespace plat {

// Callbacks registered by the game. Any of them may be null. They can be replaced at any
// time, also from inside a callback (the new one takes effect at the next call).
using DeviceCreatedFn = Result (*)();  // resources that live as long as the device
using DeviceResetFn = Result (*)();    // after creation and after every reset; failure fails the reset
using DeviceLostFn = void (*)();       // before a reset and before destruction
using DeviceDestroyedFn = void (*)();
// Every window message. Sets *noFurtherProcessing to stop the layer's own handling (a
// WM_CLOSE so stopped does not close the window). Returns the message result.
using MsgProcFn = LParam (*)(unsigned msg, WParam wParam, LParam lParam, bool* noFurtherProcessing);
// Key messages (WM_KEYDOWN/UP, WM_SYSKEYDOWN/UP), before the message procedure.
using KeyboardFn = void (*)(unsigned vkey, bool keyDown, bool altDown);
// Mouse messages, before the message procedure: the button states of the message, the
// wheel delta (WM_MOUSEWHEEL only, else 0) and the client position. The result is the
// screen's and is not used by the layer.
using MouseFn = bool (*)(bool left, bool right, bool middle, bool side1, bool side2, int wheelDelta, int x,
                         int y);
using FrameMoveFn = void (*)(double time, float elapsedSeconds);
using FrameRenderFn = void (*)(double time, float elapsedSeconds);
using PauseHookFn = void (*)(bool timePaused);  // after every pauseTimeAndRendering
using FrameSleepFn = void (*)();                // once per frame step, before the time update
using CloseHookFn = void (*)();                 // on WM_CLOSE, while window and device still exist
// An exception a frame or message callback let out: where and its text. The loop goes on;
// without the hook the text goes to standard error.
using CallbackErrorFn = void (*)(const char* where, const char* what);
// The window system's connection is gone (its server ended, the session closed): the program
// ends here, never returning. Without the hook the process ends with code 1.
using DisplayLostFn = void (*)();

void setDeviceCallbacks(DeviceCreatedFn created, DeviceResetFn reset, DeviceLostFn lost,
                        DeviceDestroyedFn destroyed);
// Forgets every callback and hook above (a program that registered its own, or a test, starts over).
void clearCallbacks();
void setMsgProc(MsgProcFn fn);
void setKeyboardCallback(KeyboardFn fn);
void setMouseCallback(MouseFn fn);
void setFrameMoveCallback(FrameMoveFn fn);
void setFrameRenderCallback(FrameRenderFn fn);
FrameMoveFn frameMoveCallback();
FrameRenderFn frameRenderCallback();
void setPauseHook(PauseHookFn fn);
void setFrameSleepHook(FrameSleepFn fn);  // the game sleeps its FPS period in here
void setCloseHook(CloseHookFn fn);
void setCallbackErrorHook(CallbackErrorFn fn);
void setDisplayLostHook(DisplayLostFn fn);

// The folder of the running program, ending in '/'; empty, with the reason in *error, when the
// system does not tell it.
std::string programFolder(std::string* error = nullptr);

// Keeps SDL's start from launching a session bus where none runs. Called first thing, before
// any thread of the game's may start SDL: see framework.cpp.
void keepSdlFromLaunchingASessionBus();

// Whether the video driver shows nothing (SDL's dummy or offscreen driver): no screen to fit.
bool headlessVideo();
// Creates the window with its title. Under SDL's dummy video driver it is headless.
bool createWindow(const std::wstring& title, int width, int height, bool fullScreen);
// Creates the device (renderer) for the window: device-created, then device-reset callbacks.
// Headless runs draw with the software renderer into a surface whose pixels can be read back.
Result createDevice();
// Simulates the device being lost and reset (as a mode switch does): lost, then reset.
Result resetDevice();
bool hasDevice();
// Calls lost and destroyed, then destroys the device and the window. Safe to call twice.
void destroyWindowAndDevice();
// Ends SDL entirely (after destroyWindowAndDevice and the audio).
void shutdown();
// What SDL keeps for the calling thread (its last error text, say), for a thread SDL did not
// start: such a thread calls it before it ends, or that state is lost with the thread.
void forgetThreadState();
// shutdown at the end of the process: the decoders still decoding pictures are killed, and the
// sound device's close (begun by beginClosingAudio, whose drain takes some 35 ms) is joined
// last, so that it drains beside the rest.
void shutdownForExit();

// The full-screen modes of the first display (32-bit colour), each size once, whatever its
// refresh rates; empty when the video system cannot start.
struct DisplayMode {
  int width = 0, height = 0;
};
std::vector<DisplayMode> listDisplayModes();
// The desktop's own mode of the first display; false when it cannot be read.
bool desktopDisplayMode(DisplayMode* out);

// Runs until quitLoop or the window closes: pending messages first, a frame step when none
// waits. Returns the exit code given to quitLoop (0 when the window closed).
int runMessageLoop();
void quitLoop(int exitCode);
bool quitRequested();
int exitCode();
// Handles the pending window messages now (for code that runs long on the main thread).
// Returns false once the loop should end.
bool pumpMessages();
// One frame: sleep hook, time update, frame move, frame render, present. Called by the loop
// and directly by the loading screen. Does nothing while rendering is paused.
void frameStep();

// Delivers a message as if it came from the window: keyboard or mouse callback first, then
// the message procedure, then the layer's own handling (WM_CLOSE). Used by tests and by
// code that synthesises input.
LParam sendMessage(unsigned msg, WParam wParam, LParam lParam);
// Posts WM_CLOSE, as the window's close button does.
void postClose();

// Pausing: each argument adds 1 to its counter when true, subtracts 1 when false; a counter
// never goes below 0. Time stands still while the time counter is above 0; frames are not
// drawn while the rendering counter is above 0. The pause hook then hears the time state.
void pauseTimeAndRendering(bool pauseTime, bool pauseRendering);
int timePauseCount();
int renderingPauseCount();
bool isTimePaused();
bool isRenderingPaused();

// Framework time: seconds since the device was created, not counting paused time.
double frameTime();
float frameElapsed();  // of the last frame step
bool isWindowActive();
bool isFullScreen();
Size windowSize();
// Window title as shown (for tests).
std::wstring windowTitle();

}  // namespace plat
