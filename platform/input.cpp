// Interface stubs; the SDL implementation follows.
#include "platform/input.h"

namespace plat {
bool isKeyDown(unsigned) { return false; }
short asyncKeyState(unsigned) { return 0; }
void setMouseCapture(bool) {}
bool hasMouseCapture() { return false; }
void showCursor(bool) {}
bool cursorShown() { return true; }
void setCursorPos(int, int) {}
void getCursorPos(int* x, int* y) { *x = *y = 0; }
unsigned caretBlinkTimeMs() { return 530; }
unsigned wheelScrollLines() { return 3; }
bool setClipboardText(const std::wstring&) { return false; }
std::wstring clipboardText() { return {}; }
}  // namespace plat
