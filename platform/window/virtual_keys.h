#pragma once
// Windows virtual-key codes: the key codes the engine's handlers and scripts
// see, whatever the keyboard layout. The window layer maps SDL keys to them.

#include <cstdint>

namespace platform {

namespace vk {
constexpr uint32_t kLeftButton = 0x01;
constexpr uint32_t kRightButton = 0x02;
constexpr uint32_t kBack = 0x08;
constexpr uint32_t kTab = 0x09;
constexpr uint32_t kReturn = 0x0D;
constexpr uint32_t kShift = 0x10;
constexpr uint32_t kControl = 0x11;
constexpr uint32_t kMenu = 0x12;  // Alt
constexpr uint32_t kPause = 0x13;
constexpr uint32_t kCapital = 0x14;
constexpr uint32_t kEscape = 0x1B;
constexpr uint32_t kSpace = 0x20;
constexpr uint32_t kPrior = 0x21;  // Page Up
constexpr uint32_t kNext = 0x22;   // Page Down
constexpr uint32_t kEnd = 0x23;
constexpr uint32_t kHome = 0x24;
constexpr uint32_t kLeft = 0x25;
constexpr uint32_t kUp = 0x26;
constexpr uint32_t kRight = 0x27;
constexpr uint32_t kDown = 0x28;
constexpr uint32_t kSnapshot = 0x2C;  // Print Screen
constexpr uint32_t kInsert = 0x2D;
constexpr uint32_t kDelete = 0x2E;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr uint32_t kNumpad0 = 0x60;  // through 0x69 for Numpad 9
constexpr uint32_t kMultiply = 0x6A;
constexpr uint32_t kAdd = 0x6B;
constexpr uint32_t kSubtract = 0x6D;
constexpr uint32_t kDecimal = 0x6E;
constexpr uint32_t kDivide = 0x6F;
constexpr uint32_t kF1 = 0x70;  // through 0x87 for F24
constexpr uint32_t kF2 = 0x71;
constexpr uint32_t kF5 = 0x74;
constexpr uint32_t kF6 = 0x75;
constexpr uint32_t kF7 = 0x76;
constexpr uint32_t kF8 = 0x77;
constexpr uint32_t kF10 = 0x79;
constexpr uint32_t kF12 = 0x7B;
constexpr uint32_t kNumLock = 0x90;
constexpr uint32_t kScroll = 0x91;
}  // namespace vk

// The virtual-key code of an SDL key, from its SDL_Keycode and SDL_Scancode:
// letters and digits by the keycode (what the layout prints on the key), every
// other key by its position with the US layout's code. 0 for keys without one.
uint32_t VirtualKeyFor(int32_t keycode, int32_t scancode);

}  // namespace platform
