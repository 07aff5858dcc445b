// Window, device lifecycle and the message loop over SDL. Messages reach the game in Win32
// numbering so that its input code reads like the rest of its message handling.
#include "platform/framework.h"

#include <SDL.h>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>

#include "platform/audio.h"
#include "platform/clock.h"
#include "platform/detail/decoder.h"
#include "platform/detail/sdl_state.h"
#include "platform/graphics.h"
#include "platform/image.h"
#include "platform/input.h"
#include "platform/memory.h"
#include "platform/utf.h"

namespace plat {
namespace {

// One set of hooks serves the whole program. A null entry means nobody listens, so each use tests
// the pointer first, and clearCallbacks makes them all null again in one assignment.
struct Callbacks {
  DeviceCreatedFn created = nullptr;
  DeviceResetFn reset = nullptr;
  DeviceLostFn lost = nullptr;
  DeviceDestroyedFn destroyed = nullptr;
  MsgProcFn msgProc = nullptr;
  KeyboardFn keyboard = nullptr;
  MouseFn mouse = nullptr;
  FrameMoveFn frameMove = nullptr;
  FrameRenderFn frameRender = nullptr;
  PauseHookFn pauseHook = nullptr;
  FrameSleepFn frameSleep = nullptr;
  CloseHookFn close = nullptr;
  CallbackErrorFn callbackError = nullptr;
  DisplayLostFn displayLost = nullptr;
} g_cb;

// A callback that throws loses its own work only: the loop and the program go on.
template <class F>
void guarded(const char* where, F f) {
  // The catch takes std::exception and types derived from it. The message goes to the error hook
  // if one is set, else to stderr, and the caller then carries on after the guarded call as if it
  // had returned.
  try {
    f();
  } catch (const std::exception& e) {
    if (g_cb.callbackError)
      g_cb.callbackError(where, e.what());
    else
      std::fprintf(stderr, "%s: %s\n", where, e.what());
  }
}

// State of the running loop, replaced as a whole by createWindow: a new window starts with no quit
// request, no pauses, no held buttons and time 0.
struct LoopState {
  bool quit = false;
  bool looping = false;  // inside runMessageLoop
  int exitCode = 0;
  // Both pauses are nesting counts, not flags: paused while above 0, and pauseTimeAndRendering
  // never lets them fall below 0.
  int timePause = 0;
  int renderPause = 0;
  double time = 0;        // framework time, paused time not counted
  double lastStamp = -1;  // clock at the previous time update; -1 after a pause or at start
  float elapsed = 0;
  bool active = true;
  bool fullScreen = false;
  int width = 0, height = 0;
  std::wstring title;
  unsigned mouseButtons = 0;  // MK_ flags of the buttons held, from SDL's events
  // Set while handleClose runs, so that a close sent from one of its own callbacks is ignored
  // instead of tearing things down twice.
  bool closing = false;
} g_loop;

bool isKeyMessage(unsigned m) {
  return m == WM_KEYDOWN || m == WM_KEYUP || m == WM_SYSKEYDOWN || m == WM_SYSKEYUP;
}
bool isMouseMessage(unsigned m) { return m >= WM_MOUSEFIRST && m <= WM_MOUSELAST; }

// SDL key to a virtual key code; 0 for keys the game has no code for.
unsigned vkFromSdl(SDL_Keycode k, SDL_Scancode sc) {
  // Letters go by key code, which follows the user's keyboard layout, and become the upper-case
  // ASCII that virtual keys use: SDLK_c is 'A' + 2, so 'C'.
  if (k >= SDLK_a && k <= SDLK_z) return 'A' + (k - SDLK_a);
  if (k >= SDLK_0 && k <= SDLK_9) return '0' + (k - SDLK_0);
  // Function and keypad keys go by scancode. SDL numbers F1 to F12 and F13 to F24 in two separate
  // runs, hence two ranges; F13 becomes VK_F1 + 12.
  if (sc >= SDL_SCANCODE_F1 && sc <= SDL_SCANCODE_F12) return VK_F1 + (sc - SDL_SCANCODE_F1);
  if (sc >= SDL_SCANCODE_F13 && sc <= SDL_SCANCODE_F24) return VK_F1 + 12 + (sc - SDL_SCANCODE_F13);
  // SDL places keypad 0 after keypad 9, so 1 to 9 are computed here and 0 has its own case below.
  // Keypad 5 gives VK_NUMPAD0 + 1 + 4.
  if (sc >= SDL_SCANCODE_KP_1 && sc <= SDL_SCANCODE_KP_9) return VK_NUMPAD0 + 1 + (sc - SDL_SCANCODE_KP_1);
  switch (sc) {
    case SDL_SCANCODE_KP_0:
      return VK_NUMPAD0;
    case SDL_SCANCODE_KP_MULTIPLY:
      return VK_MULTIPLY;
    case SDL_SCANCODE_KP_PLUS:
      return VK_ADD;
    case SDL_SCANCODE_KP_MINUS:
      return VK_SUBTRACT;
    case SDL_SCANCODE_KP_PERIOD:
      return VK_DECIMAL;
    case SDL_SCANCODE_KP_DIVIDE:
      return VK_DIVIDE;
    case SDL_SCANCODE_KP_ENTER:
      return VK_RETURN;
    default:
      break;
  }
  // Reached only by keys the scancode tests did not claim. Left and right Shift, Ctrl and Alt
  // share one code here; sideVk tells the two sides apart.
  switch (k) {
    case SDLK_BACKSPACE:
      return VK_BACK;
    case SDLK_TAB:
      return VK_TAB;
    case SDLK_RETURN:
      return VK_RETURN;
    case SDLK_LSHIFT:
    case SDLK_RSHIFT:
      return VK_SHIFT;
    case SDLK_LCTRL:
    case SDLK_RCTRL:
      return VK_CONTROL;
    case SDLK_LALT:
    case SDLK_RALT:
      return VK_MENU;
    case SDLK_PAUSE:
      return VK_PAUSE;
    case SDLK_CAPSLOCK:
      return VK_CAPITAL;
    case SDLK_ESCAPE:
      return VK_ESCAPE;
    case SDLK_SPACE:
      return VK_SPACE;
    case SDLK_PAGEUP:
      return VK_PRIOR;
    case SDLK_PAGEDOWN:
      return VK_NEXT;
    case SDLK_END:
      return VK_END;
    case SDLK_HOME:
      return VK_HOME;
    case SDLK_LEFT:
      return VK_LEFT;
    case SDLK_UP:
      return VK_UP;
    case SDLK_RIGHT:
      return VK_RIGHT;
    case SDLK_DOWN:
      return VK_DOWN;
    case SDLK_PRINTSCREEN:
      return VK_SNAPSHOT;
    case SDLK_INSERT:
      return VK_INSERT;
    case SDLK_DELETE:
      return VK_DELETE;
    case SDLK_LGUI:
      return VK_LWIN;
    case SDLK_RGUI:
      return VK_RWIN;
    case SDLK_APPLICATION:
      return VK_APPS;
    case SDLK_NUMLOCKCLEAR:
      return VK_NUMLOCK;
    case SDLK_SCROLLLOCK:
      return VK_SCROLL;
    case SDLK_SEMICOLON:
      return VK_OEM_1;
    case SDLK_EQUALS:
    case SDLK_PLUS:
      return VK_OEM_PLUS;
    case SDLK_COMMA:
      return VK_OEM_COMMA;
    case SDLK_MINUS:
      return VK_OEM_MINUS;
    case SDLK_PERIOD:
      return VK_OEM_PERIOD;
    case SDLK_SLASH:
      return VK_OEM_2;
    case SDLK_BACKQUOTE:
      return VK_OEM_3;
    case SDLK_LEFTBRACKET:
      return VK_OEM_4;
    case SDLK_BACKSLASH:
      return VK_OEM_5;
    case SDLK_RIGHTBRACKET:
      return VK_OEM_6;
    case SDLK_QUOTE:
      return VK_OEM_7;
    default:
      return 0;
  }
}

// Code for one particular side of a modifier key, 0 for every other key. translate records it
// besides the common code that sendMessage records.
unsigned sideVk(SDL_Keycode k) {
  switch (k) {
    case SDLK_LSHIFT:
      return VK_LSHIFT;
    case SDLK_RSHIFT:
      return VK_RSHIFT;
    case SDLK_LCTRL:
      return VK_LCONTROL;
    case SDLK_RCTRL:
      return VK_RCONTROL;
    case SDLK_LALT:
      return VK_LMENU;
    case SDLK_RALT:
      return VK_RMENU;
    default:
      return 0;
  }
}

// The MK_ flags for a mouse message's wParam. The buttons come from g_loop.mouseButtons, so a
// button event must update that before calling this; Shift and Ctrl come from the recorded key
// state.
WParam modifierFlags() {
  WParam f = g_loop.mouseButtons;
  if (isKeyDown(VK_SHIFT)) f |= MK_SHIFT;
  if (isKeyDown(VK_CONTROL)) f |= MK_CONTROL;
  return f;
}

unsigned buttonFlag(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return MK_LBUTTON;
    case SDL_BUTTON_RIGHT:
      return MK_RBUTTON;
    case SDL_BUTTON_MIDDLE:
      return MK_MBUTTON;
    case SDL_BUTTON_X1:
      return MK_XBUTTON1;
    case SDL_BUTTON_X2:
      return MK_XBUTTON2;
    default:
      return 0;
  }
}

// The default answer to WM_CLOSE, run when the message procedure did not stop it. The close hook
// runs first, while window and device still exist.
void handleClose() {
  if (g_loop.closing) return;
  g_loop.closing = true;
  if (g_cb.close) g_cb.close();
  destroyWindowAndDevice();
  // An exit code chosen earlier is kept: if the close hook called quitLoop(3), runMessageLoop
  // returns 3, not 0.
  if (!g_loop.quit) quitLoop(0);
  g_loop.closing = false;
}

// Turns one SDL event into the Win32-style message or device step it stands for. Messages go
// through sendMessage, so events from SDL and messages sent by game code take the same path and
// update the same key and cursor state.
void translate(const SDL_Event& e) {
  auto& v = detail::video();
  switch (e.type) {
    case SDL_QUIT:
      sendMessage(WM_CLOSE, 0, 0);
      break;
    case SDL_WINDOWEVENT:
      // The window may already be gone, and events of any other window are not the game's.
      if (!v.window || e.window.windowID != SDL_GetWindowID(v.window)) break;
      if (e.window.event == SDL_WINDOWEVENT_CLOSE)
        sendMessage(WM_CLOSE, 0, 0);
      else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
        // Set before the message goes out, so a handler asking isWindowActive gets the new state.
        g_loop.active = true;
        sendMessage(WM_ACTIVATEAPP, 1, 0);
      } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
        g_loop.active = false;
        sendMessage(WM_ACTIVATEAPP, 0, 0);
      }
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const bool down = e.type == SDL_KEYDOWN;
      const unsigned vk = vkFromSdl(e.key.keysym.sym, e.key.keysym.scancode);
      if (!vk) break;
      // Recorded before the message is sent, so a handler of the Shift message can already ask
      // which Shift it was.
      if (unsigned side = sideVk(e.key.keysym.sym)) detail::noteKeyState(side, down);
      const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      const bool ctrl = (e.key.keysym.mod & KMOD_CTRL) != 0;
      // Built like a Win32 key lParam: repeat count 1 in the low word and the low 8 bits of SDL's
      // scancode from bit 16. SDL numbers the A key 4, so its first press without Alt gives
      // 0x00040001.
      LParam lp = 1 | (static_cast<LParam>(e.key.keysym.scancode & 0xFF) << 16);
      if (alt) lp |= KF_ALTDOWN;
      if (down && e.key.repeat) lp |= KF_REPEAT;
      // A key being released was down before, so a key-up carries the previously-down flag as well
      // as the release flag.
      if (!down) lp |= KF_REPEAT | KF_UP;
      // As in Win32, keys pressed with Alt, Alt itself and F10 (VK_F1 + 9) are system keys and use
      // the WM_SYSKEY messages.
      const bool sys = alt || vk == VK_MENU || vk == VK_F1 + 9;
      const unsigned msg = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
      sendMessage(msg, vk, lp);
      // Control characters come as characters too, as edit fields expect; text input
      // delivers only the printable ones.
      if (down && !alt) {
        unsigned ch = 0;
        // The codes of these four keys equal their ASCII control characters (8, 9, 13 and 27), so
        // the code is sent as it is. With Ctrl a letter becomes its position in the alphabet:
        // Ctrl+C gives 3.
        if (vk == VK_BACK || vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE)
          ch = vk;
        else if (ctrl && vk >= 'A' && vk <= 'Z')
          ch = vk - 'A' + 1;
        if (ch) sendMessage(WM_CHAR, ch, lp);
      }
      break;
    }
    case SDL_TEXTINPUT: {
      // One SDL text event can hold several characters, each sent as a WM_CHAR of its own. Control
      // characters and 0x7F are left out, since the key-down branch sends the ones edit fields
      // need and they would otherwise come twice.
      for (wchar_t c : fromUtf8(e.text.text))
        if (static_cast<uint32_t>(c) >= 0x20 && c != 0x7F) sendMessage(WM_CHAR, static_cast<WParam>(c), 1);
      break;
    }
    case SDL_MOUSEMOTION:
      // SDL also makes mouse events out of touches; those are skipped here and in the button and
      // wheel cases.
      if (e.motion.which == SDL_TOUCH_MOUSEID) break;
      sendMessage(WM_MOUSEMOVE, modifierFlags(), makeLParam(e.motion.x, e.motion.y));
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      if (e.button.which == SDL_TOUCH_MOUSEID) break;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      const unsigned flag = buttonFlag(e.button.button);
      if (!flag) break;
      // Updated before modifierFlags is read below, so the message for a press already shows the
      // button as held and the one for a release shows it as up.
      if (down)
        g_loop.mouseButtons |= flag;
      else
        g_loop.mouseButtons &= ~flag;
      // SDL counts on through quick clicks while Win32 pairs them, so every even click is a double
      // click: clicks 1, 2, 3, 4 give down, double, down, double.
      const bool dbl = down && e.button.clicks >= 2 && e.button.clicks % 2 == 0;
      unsigned msg = 0;
      WParam wp = modifierFlags();
      switch (e.button.button) {
        case SDL_BUTTON_LEFT:
          msg = down ? (dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN) : WM_LBUTTONUP;
          break;
        case SDL_BUTTON_RIGHT:
          msg = down ? (dbl ? WM_RBUTTONDBLCLK : WM_RBUTTONDOWN) : WM_RBUTTONUP;
          break;
        case SDL_BUTTON_MIDDLE:
          msg = down ? (dbl ? WM_MBUTTONDBLCLK : WM_MBUTTONDOWN) : WM_MBUTTONUP;
          break;
        default:
          msg = down ? (dbl ? WM_XBUTTONDBLCLK : WM_XBUTTONDOWN) : WM_XBUTTONUP;
          // Both side buttons share the same messages, so the high word of wParam says which one
          // it was.
          wp = makeWParam(static_cast<unsigned>(wp), e.button.button == SDL_BUTTON_X1 ? XBUTTON1 : XBUTTON2);
          break;
      }
      sendMessage(msg, wp, makeLParam(e.button.x, e.button.y));
      break;
    }
    case SDL_MOUSEWHEEL: {
      // Purely horizontal scrolling has y equal to 0 and sends nothing.
      if (e.wheel.which == SDL_TOUCH_MOUSEID || e.wheel.y == 0) break;
      int notches = e.wheel.y;
      // With a flipped ("natural") direction SDL reports the opposite sign; turning it back makes
      // positive mean away from the user.
      if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      int x = 0, y = 0;
      getCursorPos(&x, &y);
      // The wheel distance travels in 16 signed bits. Two notches give 240; without the clamp 300
      // notches, 36000, would wrap to a negative distance.
      const int delta = std::clamp(notches * WHEEL_DELTA, -32768, 32767);
      sendMessage(WM_MOUSEWHEEL,
                  makeWParam(static_cast<unsigned>(modifierFlags()), static_cast<unsigned>(delta)),
                  makeLParam(x, y));
      break;
    }
    // Only the contents of render targets were lost and the renderer is still good, so the lost
    // and reset callbacks are enough.
    case SDL_RENDER_TARGETS_RESET:
      resetDevice();
      break;
    case SDL_RENDER_DEVICE_RESET: {
      // Everything made on the old renderer is gone: run the whole lifecycle again.
      if (g_cb.lost) g_cb.lost();
      if (g_cb.destroyed) g_cb.destroyed();
      detail::dropAllTextures();
      if (v.renderer) SDL_DestroyRenderer(v.renderer);
      // createDevice returns at once when a renderer is set, so the pointer must be cleared before
      // it can make a new one. It also restarts frame time at 0.
      v.renderer = nullptr;
      createDevice();
      break;
    }
    default:
      break;
  }
}

// Advances framework time by one frame. With the last stamp at 10.000 and the clock at 10.016,
// elapsed becomes 0.016 and is added to the time. The first frame after a start or a pause gets 0,
// so the game never sees a jump as long as the pause.
void updateTime() {
  const double now = timeSeconds();
  if (g_loop.timePause > 0) {
    g_loop.elapsed = 0;
    g_loop.lastStamp = -1;
    return;
  }
  if (g_loop.lastStamp < 0)
    g_loop.elapsed = 0;
  else
    g_loop.elapsed = static_cast<float>(now - g_loop.lastStamp);
  g_loop.lastStamp = now;
  g_loop.time += g_loop.elapsed;
}

}  // namespace

// Call this before anything makes SDL allocate: once SDL holds a block, the functions are left
// alone and the result is false.
bool useBlockMemoryForSdl() {
  // A block SDL took from its own functions would come back to freeBlock.
  if (SDL_GetNumAllocations() != 0) return false;
  return SDL_SetMemoryFunctions(allocateBlock, allocateZeroedBlock, reallocateBlock, freeBlock) == 0;
}

namespace detail {

// The one record of window, renderer and scene state. Being a local static, it is built on first
// use, whatever the order in which other files' globals start.
VideoState& video() {
  static VideoState v;
  return v;
}

// Held while SDL's video is started and while createDevice sets its hint, so threads doing such
// setup take turns.
std::mutex& sdlSetupLock() {
  static std::mutex lock;
  return lock;
}

bool ensureVideoInit() {
  // The check and the start happen under one lock, so two threads cannot both find video missing
  // and start it twice. SDL counts starts, and shutdownForExit undoes just one.
  std::lock_guard<std::mutex> setup(sdlSetupLock());
  if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
  // SIGINT and SIGTERM arrive as a quit event, so they close the window like its close button.
  SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
  return SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) == 0;
}

}  // namespace detail

// SDL's start connects to the session bus. Where there is none to find, the bus library launches
// one by forking this process, whose other threads may hold a lock at that moment: the child then
// waits for it for ever, and the parent for the child, holding SDL's start (a game that never
// reaches its menu or its end). A game needs no bus of its own: an address of no known kind makes
// the connection fail at once.
void keepSdlFromLaunchingASessionBus() {
  // An address already in the environment is left as it is. This function must run before SDL
  // starts, because the variable is read when the connection is made.
  if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
  // The usual place of a running session bus is a socket named bus in this directory. If it is
  // there the connection will find it, and nothing is changed.
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run) {
    struct stat st {};
    if (::stat((std::string(run) + "/bus").c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return;
  }
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

std::vector<DisplayMode> listDisplayModes() {
  std::vector<DisplayMode> modes;
  if (!detail::ensureVideoInit()) return modes;
  // Modes of the first display only. On an error SDL returns a negative count, so the loop does
  // not run and the list stays empty.
  const int count = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < count; ++i) {
    SDL_DisplayMode m{};
    // The limit is 24 and not 32 because SDL counts only the colour bits of formats such as
    // RGB888, though each pixel takes 32.
    if (SDL_GetDisplayMode(0, i, &m) != 0 || SDL_BITSPERPIXEL(m.format) < 24) continue;
    // SDL lists a size once for each refresh rate and format. 1920x1080 at 60 and at 144 Hz
    // becomes one entry, at the place of the first.
    const bool known = std::any_of(modes.begin(), modes.end(),
                                   [&m](const DisplayMode& d) { return d.width == m.w && d.height == m.h; });
    if (!known) modes.push_back(DisplayMode{m.w, m.h});
  }
  return modes;
}

// False for a null out, when video cannot start or when SDL has no answer; out is written only on
// success.
bool desktopDisplayMode(DisplayMode* out) {
  SDL_DisplayMode m{};
  if (!out || !detail::ensureVideoInit() || SDL_GetDesktopDisplayMode(0, &m) != 0) return false;
  *out = DisplayMode{m.w, m.h};
  return true;
}

// Only stores the four callbacks. A device that already exists does not call created or reset
// because of this, so set them before createDevice.
void setDeviceCallbacks(DeviceCreatedFn created, DeviceResetFn reset, DeviceLostFn lost,
                        DeviceDestroyedFn destroyed) {
  g_cb.created = created;
  g_cb.reset = reset;
  g_cb.lost = lost;
  g_cb.destroyed = destroyed;
}
void clearCallbacks() { g_cb = Callbacks{}; }
void setMsgProc(MsgProcFn fn) { g_cb.msgProc = fn; }
void setKeyboardCallback(KeyboardFn fn) { g_cb.keyboard = fn; }
void setMouseCallback(MouseFn fn) { g_cb.mouse = fn; }
void setFrameMoveCallback(FrameMoveFn fn) { g_cb.frameMove = fn; }
void setFrameRenderCallback(FrameRenderFn fn) { g_cb.frameRender = fn; }
// The two getters let a caller keep the current callback and put it back later.
FrameMoveFn frameMoveCallback() { return g_cb.frameMove; }
FrameRenderFn frameRenderCallback() { return g_cb.frameRender; }
void setPauseHook(PauseHookFn fn) { g_cb.pauseHook = fn; }
void setFrameSleepHook(FrameSleepFn fn) { g_cb.frameSleep = fn; }
void setCloseHook(CloseHookFn fn) { g_cb.close = fn; }
void setCallbackErrorHook(CallbackErrorFn fn) { g_cb.callbackError = fn; }
void setDisplayLostHook(DisplayLostFn fn) { g_cb.displayLost = fn; }

namespace {
// Must not return, since Xlib would then end the program with exit() itself. _Exit skips exit
// handlers and static destructors, so the hook is the last chance to save anything.
[[noreturn]] int onDisplayLost(void* /*display*/) {
  if (g_cb.displayLost) g_cb.displayLost();
  std::fputs("The connection to the display was lost\n", stderr);
  std::_Exit(1);
}

// Xlib's own answer to a broken connection is exit(), whose handlers then tear down what the
// other threads are still using. Xlib is SDL's, loaded by it: its handler is set through the
// library SDL loaded, and only under the X11 driver.
void endOnDisplayLoss(const char* driver) {
  if (!driver || std::strcmp(driver, "x11") != 0) return;
  // RTLD_NOLOAD yields a handle only if the library is already in the process. A handler set in a
  // freshly loaded copy would not guard SDL's connection.
  void* xlib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  if (!xlib) return;
  using IoErrorHandler = int (*)(void*);
  using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);
  if (auto set = reinterpret_cast<SetIoErrorHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(&onDisplayLost);
  dlclose(xlib);  // SDL keeps it loaded
}
}  // namespace

// Starts video if needed. When that fails the answer is true, as there is no screen to show
// anything on.
bool headlessVideo() {
  if (!detail::ensureVideoInit()) return true;
  const char* driver = SDL_GetCurrentVideoDriver();
  return driver && (std::strcmp(driver, "dummy") == 0 || std::strcmp(driver, "offscreen") == 0);
}

bool createWindow(const std::wstring& title, int width, int height, bool fullScreen) {
  auto& v = detail::video();
  // A window that exists is kept and the arguments are ignored; to change title or size, destroy
  // it first.
  if (v.window) return true;
  if (!detail::ensureVideoInit()) return false;
  v.headless = headlessVideo();
  endOnDisplayLoss(SDL_GetCurrentVideoDriver());
  // Created hidden and shown at the end, once the loop state is ready. Without a screen it stays
  // hidden.
  Uint32 flags = SDL_WINDOW_HIDDEN;
  if (fullScreen && !v.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;  // scaled, no mode switch
  v.window = SDL_CreateWindow(toUtf8(title).c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                              height, flags);
  if (!v.window) return false;
  // Done only once the window exists, so a failed creation leaves the old state alone. It must
  // come before the fields below are filled, or it would wipe them.
  g_loop = LoopState{};
  g_loop.fullScreen = fullScreen;
  g_loop.width = width;
  g_loop.height = height;
  g_loop.title = title;
  if (!v.headless) {
    SDL_ShowWindow(v.window);
    SDL_RaiseWindow(v.window);
    // In full screen the cursor stays inside the window (a second monitor never takes it).
    if (fullScreen) SDL_SetWindowGrab(v.window, SDL_TRUE);
  }
  return true;
}

// Makes the renderer for the existing window, then runs the created and reset callbacks in that
// order; a failure of created is returned and reset is not run. With a renderer already there it
// does nothing and returns kOk.
Result createDevice() {
  auto& v = detail::video();
  if (!v.window) return kInvalidCall;
  if (v.renderer) return kOk;
  {
    std::lock_guard<std::mutex> setup(detail::sdlSetupLock());
    // SDL reads this hint when a texture is made: "1" asks for linear filtering when scaled.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  }
  if (v.headless) {
    // Without a screen, drawing goes into this surface through a software renderer. The renderer
    // does not own it, so destroyWindowAndDevice frees it separately.
    v.headlessSurface =
        SDL_CreateRGBSurfaceWithFormat(0, g_loop.width, g_loop.height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!v.headlessSurface) return kOutOfMemory;
    v.renderer = SDL_CreateSoftwareRenderer(v.headlessSurface);
  } else {
    v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    // Where no accelerated renderer with render targets can be had, software rendering is tried
    // instead.
    if (!v.renderer) v.renderer = SDL_CreateRenderer(v.window, -1, SDL_RENDERER_SOFTWARE);
    // The game draws in its own size whatever the window's real size, as in desktop full screen,
    // and SDL converts mouse event positions to it as well.
    if (v.renderer) SDL_RenderSetLogicalSize(v.renderer, g_loop.width, g_loop.height);
  }
  if (!v.renderer) return kFail;
  SDL_SetRenderDrawBlendMode(v.renderer, SDL_BLENDMODE_BLEND);
  // Caches made on an earlier renderer can compare this number to see that they are stale.
  ++v.generation;
  v.inScene = false;
  v.scissorOn = false;
  g_loop.time = 0;
  g_loop.lastStamp = -1;
  if (g_cb.created) {
    const Result r = g_cb.created();
    if (failed(r)) return r;
  }
  if (g_cb.reset) return g_cb.reset();
  return kOk;
}

// Lets the game drop and rebuild what depends on the device while the renderer itself stays.
// Between the two callbacks the scene and clipping state go back to their defaults, so reset
// starts clean.
Result resetDevice() {
  auto& v = detail::video();
  if (!v.renderer) return kInvalidCall;
  if (g_cb.lost) g_cb.lost();
  v.inScene = false;
  SDL_RenderSetClipRect(v.renderer, nullptr);
  v.scissorOn = false;
  return g_cb.reset ? g_cb.reset() : kOk;
}

bool hasDevice() { return detail::video().renderer != nullptr; }

// Takes down whatever exists, so it can be called again or after a creation that failed halfway.
void destroyWindowAndDevice() {
  auto& v = detail::video();
  if (v.renderer) {
    // The order matters: the callbacks release the game's objects while the renderer still works,
    // and the remaining textures go before the renderer they belong to.
    if (g_cb.lost) g_cb.lost();
    if (g_cb.destroyed) g_cb.destroyed();
    detail::dropAllTextures();
    SDL_DestroyRenderer(v.renderer);
    v.renderer = nullptr;
    ++v.generation;  // fonts and other caches made on it are stale now
  }
  // Freed only after the renderer, which draws into it.
  if (v.headlessSurface) {
    SDL_FreeSurface(v.headlessSurface);
    v.headlessSurface = nullptr;
  }
  if (v.window) {
    SDL_DestroyWindow(v.window);
    v.window = nullptr;
  }
  v.inScene = false;
  v.scissorOn = false;
}

// Full end of the platform layer: picture threads and audio stop before SDL_Quit takes SDL away
// from under them.
void shutdown() {
  dropPrefetchedImages();
  endPictureThreads();
  shutdownAudio();
  destroyWindowAndDevice();
  SDL_Quit();
}

// Frees SDL's thread-local data of the calling thread. Threads not started by SDL need this before
// they end, as SDL does not see them go.
void forgetThreadState() { SDL_TLSCleanup(); }

void shutdownForExit() {
  // The exit waits for no decoder: those still decoding a picture are killed.
  dropPrefetchedImages();
  endPictureThreads();
  destroyWindowAndDevice();
  // Not SDL_Quit: SDL's audio is left for the sound step that follows.
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
  // Last: the sound device's close, begun as the message loop ended, drains beside the rest.
  silenceAudioForExit();
}

// Handles all waiting events and returns false once the loop should end. The quit flag is tested
// before each event, so those behind a close stay in the queue instead of reaching a game that is
// shutting down.
bool pumpMessages() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return !g_loop.quit;
  detail::applyMouseCapture();
  SDL_Event e;
  while (!g_loop.quit && SDL_PollEvent(&e)) translate(e);
  return !g_loop.quit;
}

// Runs until quitLoop is called or neither renderer nor window is left, and returns the code given
// to quitLoop, or 0 if there was none since the window was created.
int runMessageLoop() {
  g_loop.looping = true;
  while (!g_loop.quit) {
    if (!pumpMessages()) break;
    if (!detail::video().renderer) {
      // Nothing to draw (no device yet or any more): wait for messages without spinning.
      if (!detail::video().window) break;
      sleepMilliseconds(10);
      continue;
    }
    frameStep();
  }
  g_loop.looping = false;
  return g_loop.exitCode;
}

void quitLoop(int code) {
  g_loop.quit = true;
  g_loop.exitCode = code;
}
bool quitRequested() { return g_loop.quit; }
int exitCode() { return g_loop.exitCode; }

// One pass of the game: the sleep hook, then time, frame move, render and present. It can also be
// called outside runMessageLoop.
void frameStep() {
  auto& v = detail::video();
  if (!v.renderer) return;
  // A window without a screen is left out, so such runs are never slowed as minimized.
  const bool minimized = v.window && !v.headless && (SDL_GetWindowFlags(v.window) & SDL_WINDOW_MINIMIZED);
  if (g_loop.renderPause > 0 || minimized) {
    sleepMilliseconds(50);  // idle: give the time to others
    // A rendering pause skips the whole frame, frame move included. A minimized game only slows
    // down, to at most about 20 frames a second.
    if (g_loop.renderPause > 0) return;
  }
  if (g_cb.frameSleep) g_cb.frameSleep();
  updateTime();
  // Read the callbacks at each use: a frame move may install another screen's render.
  if (g_cb.frameMove) guarded("frame move", [] { g_cb.frameMove(g_loop.time, g_loop.elapsed); });
  // A frame of a loop told to end would never be seen.
  if (g_loop.quit && g_loop.looping) return;
  // The renderer is tested again because the frame move may have closed the window.
  if (g_cb.frameRender && v.renderer)
    guarded("frame render", [] { g_cb.frameRender(g_loop.time, g_loop.elapsed); });
  present();
}

// Delivers a message at once, on the caller's stack. Key and mouse state is recorded first, then
// the keyboard or mouse callback runs, then the message procedure, and last the default action,
// which only WM_CLOSE has.
LParam sendMessage(unsigned msg, WParam wParam, LParam lParam) {
  if (isKeyMessage(msg)) {
    const bool down = msg == WM_KEYDOWN || msg == WM_SYSKEYDOWN;
    detail::noteKeyState(static_cast<unsigned>(wParam & 0xFF), down);
    if (g_cb.keyboard)
      guarded("keyboard", [&] {
        g_cb.keyboard(static_cast<unsigned>(wParam), down, (lParam & KF_ALTDOWN) || isKeyDown(VK_MENU));
      });
  } else if (isMouseMessage(msg)) {
    // Only the low word holds button flags; the high word carries the wheel distance or the side
    // button. State comes from the message itself, so one sent by game code must carry the buttons
    // that are held.
    const unsigned mk = loWord(wParam);
    detail::noteKeyState(VK_LBUTTON, mk & MK_LBUTTON);
    detail::noteKeyState(VK_RBUTTON, mk & MK_RBUTTON);
    detail::noteKeyState(VK_MBUTTON, mk & MK_MBUTTON);
    detail::noteKeyState(VK_XBUTTON1, mk & MK_XBUTTON1);
    detail::noteKeyState(VK_XBUTTON2, mk & MK_XBUTTON2);
    const int x = xFromLParam(lParam), y = yFromLParam(lParam);
    detail::noteCursorPos(x, y);
    if (g_cb.mouse)
      guarded("mouse", [&] {
        g_cb.mouse(mk & MK_LBUTTON, mk & MK_RBUTTON, mk & MK_MBUTTON, mk & MK_XBUTTON1, mk & MK_XBUTTON2,
                   msg == WM_MOUSEWHEEL ? wheelDeltaFromWParam(wParam) : 0, x, y);
      });
  }
  bool stop = false;
  LParam result = 0;
  if (g_cb.msgProc) guarded("message", [&] { result = g_cb.msgProc(msg, wParam, lParam, &stop); });
  // A message procedure that sets stop has the last word: for WM_CLOSE the window then stays open.
  if (stop) return result;
  if (msg == WM_CLOSE) {
    handleClose();
    return 0;
  }
  return result;
}

// Asks for a close without running it here: the event waits in SDL's queue and becomes WM_CLOSE
// when messages are next pumped. Before SDL's events are started it does nothing.
void postClose() {
  if (!SDL_WasInit(SDL_INIT_EVENTS)) return;
  SDL_Event e{};
  e.type = SDL_QUIT;
  SDL_PushEvent(&e);
}

// Each call moves both counts, so false means one step down and not "leave alone": from counts 1
// and 1, (true, false) gives 2 and 0. Match every pausing call with one that undoes the same
// arguments.
void pauseTimeAndRendering(bool pauseTime, bool pauseRendering) {
  g_loop.timePause = std::max(0, g_loop.timePause + (pauseTime ? 1 : -1));
  g_loop.renderPause = std::max(0, g_loop.renderPause + (pauseRendering ? 1 : -1));
  // Forgets the stamp at once, so that even a pause ended before the next frame does not count its
  // length as game time.
  if (g_loop.timePause > 0) g_loop.lastStamp = -1;
  if (g_cb.pauseHook) g_cb.pauseHook(g_loop.timePause > 0);
}
int timePauseCount() { return g_loop.timePause; }
int renderingPauseCount() { return g_loop.renderPause; }
bool isTimePaused() { return g_loop.timePause > 0; }
bool isRenderingPaused() { return g_loop.renderPause > 0; }

double frameTime() { return g_loop.time; }
float frameElapsed() { return g_loop.elapsed; }
bool isWindowActive() { return g_loop.active; }
bool isFullScreen() { return g_loop.fullScreen; }
// The size asked for in createWindow, which is also the size the game draws in, not the real size
// of a full-screen window.
Size windowSize() { return {g_loop.width, g_loop.height}; }
std::wstring windowTitle() { return g_loop.title; }

}  // namespace plat
