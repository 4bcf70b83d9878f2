/*
 * Gives senders and handlers of window messages one shared set of numbers, at global scope, with
 * only the window class itself inside a namespace. A message is a number with two parameters, and
 * when a parameter carries a point, MakeLParam packs it on the sending side while SignedLowWord
 * and SignedHighWord unpack it on the receiving side. The three must agree on the layout: low word
 * first coordinate, high word second. The constants are inline constexpr, so many source files can
 * include them and use them as case labels.
 */
#pragma once
// The window messages, virtual-key codes and window handle of the engine's
// window, numbered as the engine's content and scripts know them.
#include <cstdint>

namespace platform {
// A forward declaration is enough because HWND is only a pointer. Window.h includes this header,
// so including it back from here would make a circle.
class SystemWindow;
}

// The main window, or null before it exists.
using HWND = platform::SystemWindow*;

// Window messages.
inline constexpr unsigned WM_NULL = 0x0000;
inline constexpr unsigned WM_CREATE = 0x0001;
inline constexpr unsigned WM_DESTROY = 0x0002;
inline constexpr unsigned WM_MOVE = 0x0003;
inline constexpr unsigned WM_SIZE = 0x0005;
inline constexpr unsigned WM_SETFOCUS = 0x0007;
inline constexpr unsigned WM_KILLFOCUS = 0x0008;
inline constexpr unsigned WM_PAINT = 0x000F;
inline constexpr unsigned WM_CLOSE = 0x0010;
inline constexpr unsigned WM_QUERYENDSESSION = 0x0011;
inline constexpr unsigned WM_QUIT = 0x0012;
inline constexpr unsigned WM_ERASEBKGND = 0x0014;
inline constexpr unsigned WM_SETCURSOR = 0x0020;
inline constexpr unsigned WM_KEYDOWN = 0x0100;
inline constexpr unsigned WM_KEYUP = 0x0101;
inline constexpr unsigned WM_CHAR = 0x0102;
inline constexpr unsigned WM_SYSKEYDOWN = 0x0104;
inline constexpr unsigned WM_SYSKEYUP = 0x0105;
inline constexpr unsigned WM_SYSCOMMAND = 0x0112;
inline constexpr unsigned WM_MOUSEMOVE = 0x0200;
// The buttons are three numbers apart (0x0201, 0x0204, 0x0207), and each release is its press plus
// one.
inline constexpr unsigned WM_LBUTTONDOWN = 0x0201;
inline constexpr unsigned WM_LBUTTONUP = 0x0202;
inline constexpr unsigned WM_RBUTTONDOWN = 0x0204;
inline constexpr unsigned WM_RBUTTONUP = 0x0205;
inline constexpr unsigned WM_MBUTTONDOWN = 0x0207;
inline constexpr unsigned WM_MBUTTONUP = 0x0208;
inline constexpr unsigned WM_MOUSEWHEEL = 0x020A;
inline constexpr unsigned WM_ENTERMENULOOP = 0x0211;
inline constexpr unsigned WM_EXITMENULOOP = 0x0212;
inline constexpr unsigned WM_SIZING = 0x0214;
inline constexpr unsigned WM_ENTERSIZEMOVE = 0x0231;
inline constexpr unsigned WM_EXITSIZEMOVE = 0x0232;
inline constexpr unsigned WM_USER = 0x0400;
// Base for the platform's own messages, above the system numbers listed here: WM_APP_ORDERLY_QUIT
// comes to 0x8000 + 0x100 = 0x8100.
inline constexpr unsigned WM_APP = 0x8000;

// Posted by the platform when the system asks the engine to stop in order
// (SIGTERM, SIGHUP).
inline constexpr unsigned WM_APP_ORDERLY_QUIT = WM_APP + 0x100;

// System commands (wParam of WM_SYSCOMMAND, masked with 0xFFF0).
inline constexpr unsigned SC_SCREENSAVE = 0xF140;
// Both commands have a zero low digit, so they compare equal only after masking: 0xF172 & 0xFFF0
// gives 0xF170.
inline constexpr unsigned SC_MONITORPOWER = 0xF170;

// Hit-test codes (low word of WM_SETCURSOR's lParam): nowhere in the window
// (the pointer has left it), and the client area.
inline constexpr unsigned HTNOWHERE = 0;
inline constexpr unsigned HTCLIENT = 1;

// Virtual-key codes.
inline constexpr int VK_LBUTTON = 0x01;
inline constexpr int VK_RBUTTON = 0x02;
// Interrupts the mouse buttons, whose codes are 1, 2 and 4: a loop from 1 to 3 would test this key
// and miss the middle button.
inline constexpr int VK_CANCEL = 0x03;
inline constexpr int VK_MBUTTON = 0x04;
inline constexpr int VK_BACK = 0x08;
inline constexpr int VK_TAB = 0x09;
inline constexpr int VK_RETURN = 0x0D;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr int VK_CONTROL = 0x11;
inline constexpr int VK_MENU = 0x12;
inline constexpr int VK_PAUSE = 0x13;
inline constexpr int VK_CAPITAL = 0x14;
inline constexpr int VK_ESCAPE = 0x1B;
inline constexpr int VK_SPACE = 0x20;
inline constexpr int VK_PRIOR = 0x21;
inline constexpr int VK_NEXT = 0x22;
inline constexpr int VK_END = 0x23;
inline constexpr int VK_HOME = 0x24;
inline constexpr int VK_LEFT = 0x25;
inline constexpr int VK_UP = 0x26;
inline constexpr int VK_RIGHT = 0x27;
inline constexpr int VK_DOWN = 0x28;
inline constexpr int VK_SNAPSHOT = 0x2C;
inline constexpr int VK_INSERT = 0x2D;
inline constexpr int VK_DELETE = 0x2E;
inline constexpr int VK_LWIN = 0x5B;
inline constexpr int VK_RWIN = 0x5C;
inline constexpr int VK_APPS = 0x5D;
// The digits run without a gap, so digit d is VK_NUMPAD0 + d: 7 gives 0x67.
inline constexpr int VK_NUMPAD0 = 0x60;
inline constexpr int VK_NUMPAD1 = 0x61;
inline constexpr int VK_NUMPAD2 = 0x62;
inline constexpr int VK_NUMPAD3 = 0x63;
inline constexpr int VK_NUMPAD4 = 0x64;
inline constexpr int VK_NUMPAD5 = 0x65;
inline constexpr int VK_NUMPAD6 = 0x66;
inline constexpr int VK_NUMPAD7 = 0x67;
inline constexpr int VK_NUMPAD8 = 0x68;
inline constexpr int VK_NUMPAD9 = 0x69;
inline constexpr int VK_MULTIPLY = 0x6A;
inline constexpr int VK_ADD = 0x6B;
inline constexpr int VK_SUBTRACT = 0x6D;
inline constexpr int VK_DECIMAL = 0x6E;
inline constexpr int VK_DIVIDE = 0x6F;
// Only the ends of the function-key run are named; the keys between follow by counting, F5 being
// VK_F1 + 4 = 0x74.
inline constexpr int VK_F1 = 0x70;
inline constexpr int VK_F12 = 0x7B;
inline constexpr int VK_NUMLOCK = 0x90;
inline constexpr int VK_SCROLL = 0x91;
// The sided codes differ from VK_SHIFT, VK_CONTROL and VK_MENU, so a comparison with the general
// code does not match them. In each pair the left key is even and the right key is one more.
inline constexpr int VK_LSHIFT = 0xA0;
inline constexpr int VK_RSHIFT = 0xA1;
inline constexpr int VK_LCONTROL = 0xA2;
inline constexpr int VK_RCONTROL = 0xA3;
inline constexpr int VK_LMENU = 0xA4;
inline constexpr int VK_RMENU = 0xA5;
inline constexpr int VK_OEM_1 = 0xBA;       // ;
inline constexpr int VK_OEM_PLUS = 0xBB;    // =
inline constexpr int VK_OEM_COMMA = 0xBC;   // ,
inline constexpr int VK_OEM_MINUS = 0xBD;   // -
inline constexpr int VK_OEM_PERIOD = 0xBE;  // .
inline constexpr int VK_OEM_2 = 0xBF;       // /
inline constexpr int VK_OEM_3 = 0xC0;       // `
inline constexpr int VK_OEM_4 = 0xDB;       // [
inline constexpr int VK_OEM_5 = 0xDC;       // backslash
inline constexpr int VK_OEM_6 = 0xDD;       // ]
inline constexpr int VK_OEM_7 = 0xDE;       // '

// Packing of two signed 16-bit coordinates into a message parameter, and back.
inline constexpr std::intptr_t MakeLParam(int low, int high) {
    // Masking keeps the sign bits of a negative low value out of the high half: (-1, 2) packs to
    // 0x0002FFFF. The shift is done unsigned, so a high value with its top bit set is well
    // defined. Coordinates outside -32768 to 32767 do not survive: 40000 reads back as -25536.
    return static_cast<std::intptr_t>(static_cast<std::uint32_t>((static_cast<std::uint32_t>(high & 0xFFFF) << 16) |
                                                                 static_cast<std::uint32_t>(low & 0xFFFF)));
}
inline constexpr int SignedLowWord(std::intptr_t value) {
    // The step through a signed 16-bit type restores the sign: 0xFFFF comes back as -1, where the
    // mask alone would give 65535.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(value & 0xFFFF));
}
inline constexpr int SignedHighWord(std::intptr_t value) {
    // The mask after the shift drops whatever lies above bit 31, so the width of intptr_t does not
    // matter: 0xFFF60014 gives -10 here and 20 from SignedLowWord.
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((value >> 16) & 0xFFFF));
}
