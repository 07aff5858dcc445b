#pragma once
// The program's side of the framework: the device callbacks, the one frame render that
// draws every screen from the first menu on, the pause that mutes the music, the frame sleep
// and the close of the window that ends a running game first.
#include "gui/device_objects.h"
#include "platform/types.h"

namespace plat {
class Font;
class Line;
class Sprite;
}  // namespace plat

namespace vh {

// Registered once by start-up.
plat::Result DeviceCreatedCallback();
// Opens the files of the fonts DeviceCreatedCallback makes (the GUI layout's and "Arial") on a
// thread of their own, once the layout is read and while the window is being created.
void prefetchDeviceFonts();
plat::Result DeviceResetCallback();
void DeviceLostCallback();
void DeviceDestroyedCallback();

// Installed by every menu; stays in place on the game screen. Holds the application lock and
// then the network lock for the whole frame.
void FrameRenderCallback(double time, float elapsed);

// The framework's changes: time pauses mute the music; every frame sleeps the FPS period
// with the application lock released; WM_CLOSE ends a running game before the window goes.
void onFrameworkPause(bool timePaused);
void frameSleep();
void onWindowClose();

// Registers the device callbacks and the framework hooks above with the platform layer.
void registerFrameworkCallbacks();

// The FPS period in milliseconds that frameSleep sleeps (0: none).
unsigned framePauseMilliseconds();

}  // namespace vh
