// Windows message numbers, virtual-key codes and the message record, with the values the
// Windows headers give them. The program's input logic speaks these; the platform layer
// translates the system's events into them.
#pragma once

#include <cstdint>

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

// A default-constructed record holds message 0, which matches none of the numbers below, so a
// record nobody has filled in is not mistaken for input.
struct Message {
    unsigned int message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

constexpr unsigned int WM_SIZE = 0x0005;
constexpr unsigned int WM_ACTIVATE = 0x0006;
constexpr unsigned int WM_KILLFOCUS = 0x0008;
constexpr unsigned int WM_CLOSE = 0x0010;
constexpr unsigned int WM_QUIT = 0x0012;
constexpr unsigned int WM_KEYDOWN = 0x0100;
constexpr unsigned int WM_KEYUP = 0x0101;
// A key pressed while Alt is held comes under this pair instead of WM_KEYDOWN and WM_KEYUP, so
// code that wants a key whatever the modifiers has to test both pairs.
constexpr unsigned int WM_SYSKEYDOWN = 0x0104;
constexpr unsigned int WM_SYSKEYUP = 0x0105;
constexpr unsigned int WM_SYSCOMMAND = 0x0112;
constexpr unsigned int WM_LBUTTONDOWN = 0x0201;
constexpr unsigned int WM_LBUTTONUP = 0x0202;
constexpr unsigned int WM_RBUTTONDOWN = 0x0204;
constexpr unsigned int WM_RBUTTONUP = 0x0205;

constexpr WPARAM SC_SCREENSAVE = 0xF140;
constexpr WPARAM SC_MONITORPOWER = 0xF170;

constexpr WPARAM WA_INACTIVE = 0;
constexpr WPARAM WA_ACTIVE = 1;

// The mask drops everything above the half wanted, including the sign bits of a negative LPARAM
// passed in: 0x02580320 gives 0x0320 (800) here and 0x0258 (600) from HIWORD.
constexpr std::uint16_t LOWORD(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HIWORD(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
// The high half is widened before the shift; left as a 16-bit value it would be promoted to int,
// and 0x8000 or more would reach the sign bit. MAKELONG(800, 600) is 0x02580320.
constexpr std::uintptr_t MAKELONG(std::uint16_t lo, std::uint16_t hi) {
    return static_cast<std::uintptr_t>(lo) | (static_cast<std::uintptr_t>(hi) << 16);
}

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_CLEAR = 0x0C;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_PAUSE = 0x13;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
// The keypad digits are consecutive, so digit n is VK_NUMPAD0 + n, up to 0x69 for 9.
constexpr int VK_NUMPAD0 = 0x60;
constexpr int VK_MULTIPLY = 0x6A;
constexpr int VK_ADD = 0x6B;
constexpr int VK_SUBTRACT = 0x6D;
constexpr int VK_DECIMAL = 0x6E;
constexpr int VK_DIVIDE = 0x6F;
// Function keys are consecutive too: Fn is VK_F1 + n - 1, so F4 is 0x73.
constexpr int VK_F1 = 0x70;
constexpr int VK_F4 = 0x73;
constexpr int VK_F10 = 0x79;
constexpr int VK_F12 = 0x7B;
constexpr int VK_OEM_COMMA = 0xBC;
constexpr int VK_OEM_PERIOD = 0xBE;
