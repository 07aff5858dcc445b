// Interface stubs; the SDL implementation follows.
#include "platform/framework.h"

namespace plat {
void setDeviceCallbacks(DeviceCreatedFn, DeviceResetFn, DeviceLostFn, DeviceDestroyedFn) {}
void setMsgProc(MsgProcFn) {}
void setKeyboardCallback(KeyboardFn) {}
void setMouseCallback(MouseFn) {}
void setFrameMoveCallback(FrameMoveFn) {}
void setFrameRenderCallback(FrameRenderFn) {}
FrameMoveFn frameMoveCallback() { return nullptr; }
FrameRenderFn frameRenderCallback() { return nullptr; }
void setPauseHook(PauseHookFn) {}
void setFrameSleepHook(FrameSleepFn) {}
void setCloseHook(CloseHookFn) {}
bool createWindow(const std::wstring&, int, int, bool) { return false; }
Result createDevice() { return kFail; }
Result resetDevice() { return kFail; }
bool hasDevice() { return false; }
void destroyWindowAndDevice() {}
void shutdown() {}
int runMessageLoop() { return 0; }
void quitLoop(int) {}
bool quitRequested() { return true; }
int exitCode() { return 0; }
bool pumpMessages() { return false; }
void frameStep() {}
LParam sendMessage(unsigned, WParam, LParam) { return 0; }
void postClose() {}
void pauseTimeAndRendering(bool, bool) {}
int timePauseCount() { return 0; }
int renderingPauseCount() { return 0; }
bool isTimePaused() { return false; }
bool isRenderingPaused() { return false; }
double frameTime() { return 0; }
float frameElapsed() { return 0; }
bool isWindowActive() { return false; }
bool isFullScreen() { return false; }
Size windowSize() { return {}; }
std::wstring windowTitle() { return {}; }
}  // namespace plat
