#pragma once
// Keyboard and mouse state, cursor, capture and the clipboard.
#include <string>

namespace plat {

// True while the key (VK code, mouse buttons VK_LBUTTON.. included) is down, as the
// window's messages last reported it. Any thread.
bool isKeyDown(unsigned vkey);
// Win32-style: 0x8000 set while down.
short asyncKeyState(unsigned vkey);
// Records a key as down or up, as its window message would (injected input, tests).
void setKeyDown(unsigned vkey, bool down);

void setMouseCapture(bool capture);  // keep mouse messages while the pointer leaves the window
bool hasMouseCapture();
void showCursor(bool show);
bool cursorShown();
void setCursorPos(int x, int y);  // client coordinates
void getCursorPos(int* x, int* y);

unsigned caretBlinkTimeMs();  // 530
unsigned wheelScrollLines();  // 3

bool setClipboardText(const std::wstring& text);
std::wstring clipboardText();  // empty when none

}  // namespace plat
