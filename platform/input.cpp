// Key and mouse state as the window's messages reported it, cursor, capture and clipboard.
#include "platform/input.h"

#include <SDL.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "platform/detail/sdl_state.h"
#include "platform/messages.h"
#include "platform/utf.h"

namespace plat {
namespace {

std::atomic<bool> g_keys[256];
std::atomic<int> g_cursorX{0}, g_cursorY{0};
std::atomic<bool> g_capture{false};
bool g_appliedCapture = false;  // what SDL was last told; the window thread's
// The process's first thread runs the window (statics are made on it before main).
const std::thread::id g_windowThread = std::this_thread::get_id();
bool g_cursorShown = true;
std::mutex g_clipLock;
std::wstring g_clipFallback;  // when SDL has no clipboard (no video yet)

}  // namespace

namespace detail {

void noteKeyState(unsigned vkey, bool down) {
  if (vkey >= 256) return;
  g_keys[vkey].store(down, std::memory_order_relaxed);
}

void noteCursorPos(int x, int y) {
  g_cursorX.store(x, std::memory_order_relaxed);
  g_cursorY.store(y, std::memory_order_relaxed);
}

}  // namespace detail

bool isKeyDown(unsigned vkey) { return vkey < 256 && g_keys[vkey].load(std::memory_order_relaxed); }
short asyncKeyState(unsigned vkey) { return isKeyDown(vkey) ? static_cast<short>(0x8000) : 0; }

void setMouseCapture(bool capture) {
  g_capture = capture;
  // SDL is only called from the thread that runs the window: a dialog built on the worker
  // would leave SDL an error buffer of that thread that is never freed. The pump applies it.
  if (std::this_thread::get_id() == g_windowThread) detail::applyMouseCapture();
}

namespace detail {
void applyMouseCapture() {
  const bool wanted = g_capture;
  // Only changes reach SDL.
  if (wanted == g_appliedCapture || !SDL_WasInit(SDL_INIT_VIDEO)) return;
  g_appliedCapture = wanted;
  SDL_CaptureMouse(wanted ? SDL_TRUE : SDL_FALSE);
}
}  // namespace detail
bool hasMouseCapture() { return g_capture; }

void showCursor(bool show) {
  g_cursorShown = show;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
bool cursorShown() { return g_cursorShown; }

void setCursorPos(int x, int y) {
  detail::noteCursorPos(x, y);
  if (auto* w = detail::video().window; w && !detail::video().headless) SDL_WarpMouseInWindow(w, x, y);
}

void getCursorPos(int* x, int* y) {
  if (x) *x = g_cursorX.load(std::memory_order_relaxed);
  if (y) *y = g_cursorY.load(std::memory_order_relaxed);
}

unsigned caretBlinkTimeMs() { return 530; }
unsigned wheelScrollLines() { return 3; }

void setKeyDown(unsigned vkey, bool down) { detail::noteKeyState(vkey, down); }

bool setClipboardText(const std::wstring& text) {
  std::lock_guard<std::mutex> g(g_clipLock);
  g_clipFallback = text;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_SetClipboardText(toUtf8(text).c_str());
  return true;
}

std::wstring clipboardText() {
  std::lock_guard<std::mutex> g(g_clipLock);
  if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_HasClipboardText()) {
    if (char* t = SDL_GetClipboardText()) {
      std::wstring w = fromUtf8(t);
      SDL_free(t);
      return w;
    }
  }
  return g_clipFallback;
}

}  // namespace plat
