#pragma once
// Window messages, key codes and their packing, in the Win32 numbering the game code uses.
// These are our own definitions of the well-known numbers.
#include <cstdint>

namespace plat {

using WParam = uintptr_t;
using LParam = intptr_t;

// Messages.
constexpr unsigned WM_NULL = 0x0000;
constexpr unsigned WM_DESTROY = 0x0002;
constexpr unsigned WM_SIZE = 0x0005;
constexpr unsigned WM_ACTIVATE = 0x0006;
constexpr unsigned WM_SETFOCUS = 0x0007;
constexpr unsigned WM_KILLFOCUS = 0x0008;
constexpr unsigned WM_CLOSE = 0x0010;
constexpr unsigned WM_QUIT = 0x0012;
constexpr unsigned WM_ACTIVATEAPP = 0x001C;  // wParam 1 activated, 0 deactivated
constexpr unsigned WM_KEYFIRST = 0x0100;
constexpr unsigned WM_KEYDOWN = 0x0100;
constexpr unsigned WM_KEYUP = 0x0101;
constexpr unsigned WM_CHAR = 0x0102;  // wParam: the character (a whole code point)
constexpr unsigned WM_SYSKEYDOWN = 0x0104;
constexpr unsigned WM_SYSKEYUP = 0x0105;
constexpr unsigned WM_SYSCHAR = 0x0106;
constexpr unsigned WM_KEYLAST = 0x0109;
constexpr unsigned WM_MOUSEFIRST = 0x0200;
constexpr unsigned WM_MOUSEMOVE = 0x0200;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_LBUTTONUP = 0x0202;
constexpr unsigned WM_LBUTTONDBLCLK = 0x0203;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_RBUTTONUP = 0x0205;
constexpr unsigned WM_RBUTTONDBLCLK = 0x0206;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;
constexpr unsigned WM_MBUTTONUP = 0x0208;
constexpr unsigned WM_MBUTTONDBLCLK = 0x0209;
constexpr unsigned WM_MOUSEWHEEL = 0x020A;   // delta in the high word of wParam, client coordinates
constexpr unsigned WM_XBUTTONDOWN = 0x020B;  // which side button in the high word of wParam
constexpr unsigned WM_XBUTTONUP = 0x020C;
constexpr unsigned WM_XBUTTONDBLCLK = 0x020D;
constexpr unsigned WM_MOUSELAST = 0x020D;
constexpr unsigned WM_CAPTURECHANGED = 0x0215;

// Modifier and button flags in wParam of mouse messages.
constexpr unsigned MK_LBUTTON = 0x0001;
constexpr unsigned MK_RBUTTON = 0x0002;
constexpr unsigned MK_SHIFT = 0x0004;
constexpr unsigned MK_CONTROL = 0x0008;
constexpr unsigned MK_MBUTTON = 0x0010;
constexpr unsigned MK_XBUTTON1 = 0x0020;
constexpr unsigned MK_XBUTTON2 = 0x0040;
constexpr unsigned XBUTTON1 = 0x0001;
constexpr unsigned XBUTTON2 = 0x0002;
constexpr int WHEEL_DELTA = 120;  // one notch

// Key message lParam bits.
constexpr LParam KF_EXTENDED = 1 << 24;
constexpr LParam KF_ALTDOWN = 1 << 29;
constexpr LParam KF_REPEAT = 1 << 30;      // the key was already down (auto-repeat)
constexpr LParam KF_UP = LParam(1) << 31;  // set on key-up messages

// Virtual key codes.
constexpr unsigned VK_LBUTTON = 0x01, VK_RBUTTON = 0x02, VK_CANCEL = 0x03, VK_MBUTTON = 0x04;
constexpr unsigned VK_XBUTTON1 = 0x05, VK_XBUTTON2 = 0x06;
constexpr unsigned VK_BACK = 0x08, VK_TAB = 0x09, VK_CLEAR = 0x0C, VK_RETURN = 0x0D;
constexpr unsigned VK_SHIFT = 0x10, VK_CONTROL = 0x11, VK_MENU = 0x12, VK_PAUSE = 0x13, VK_CAPITAL = 0x14;
constexpr unsigned VK_ESCAPE = 0x1B, VK_SPACE = 0x20, VK_PRIOR = 0x21, VK_NEXT = 0x22, VK_END = 0x23;
constexpr unsigned VK_HOME = 0x24, VK_LEFT = 0x25, VK_UP = 0x26, VK_RIGHT = 0x27, VK_DOWN = 0x28;
constexpr unsigned VK_SNAPSHOT = 0x2C, VK_INSERT = 0x2D, VK_DELETE = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr unsigned VK_LWIN = 0x5B, VK_RWIN = 0x5C, VK_APPS = 0x5D;
constexpr unsigned VK_NUMPAD0 = 0x60;  // .. VK_NUMPAD9 = 0x69
constexpr unsigned VK_MULTIPLY = 0x6A, VK_ADD = 0x6B, VK_SEPARATOR = 0x6C, VK_SUBTRACT = 0x6D;
constexpr unsigned VK_DECIMAL = 0x6E, VK_DIVIDE = 0x6F;
constexpr unsigned VK_F1 = 0x70;  // .. VK_F24 = 0x87
constexpr unsigned VK_NUMLOCK = 0x90, VK_SCROLL = 0x91;
constexpr unsigned VK_LSHIFT = 0xA0, VK_RSHIFT = 0xA1, VK_LCONTROL = 0xA2, VK_RCONTROL = 0xA3;
constexpr unsigned VK_LMENU = 0xA4, VK_RMENU = 0xA5;
constexpr unsigned VK_OEM_1 = 0xBA, VK_OEM_PLUS = 0xBB, VK_OEM_COMMA = 0xBC, VK_OEM_MINUS = 0xBD;
constexpr unsigned VK_OEM_PERIOD = 0xBE, VK_OEM_2 = 0xBF, VK_OEM_3 = 0xC0, VK_OEM_4 = 0xDB;
constexpr unsigned VK_OEM_5 = 0xDC, VK_OEM_6 = 0xDD, VK_OEM_7 = 0xDE, VK_OEM_102 = 0xE2;

// Packing helpers.
constexpr unsigned loWord(uintptr_t v) { return static_cast<unsigned>(v & 0xFFFFu); }
constexpr unsigned hiWord(uintptr_t v) { return static_cast<unsigned>((v >> 16) & 0xFFFFu); }
constexpr LParam makeLParam(int lo, int hi) {
  return static_cast<LParam>(static_cast<uint32_t>((static_cast<uint32_t>(lo) & 0xFFFFu) |
                                                   ((static_cast<uint32_t>(hi) & 0xFFFFu) << 16)));
}
constexpr WParam makeWParam(unsigned lo, unsigned hi) { return (lo & 0xFFFFu) | ((hi & 0xFFFFu) << 16); }
// Signed coordinates from a mouse message's lParam.
constexpr int xFromLParam(LParam l) { return static_cast<int16_t>(l & 0xFFFF); }
constexpr int yFromLParam(LParam l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }
// Signed wheel delta from WM_MOUSEWHEEL's wParam (multiples of WHEEL_DELTA).
constexpr int wheelDeltaFromWParam(WParam w) { return static_cast<int16_t>((w >> 16) & 0xFFFF); }

}  // namespace plat
