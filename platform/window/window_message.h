#pragma once
// What the window tells the engine: the desktop's events turned into the
// messages the engine's window handler expects (keys as virtual-key codes,
// characters in code page 1252, clicks, double clicks, wheel in 120ths).

#include <cstdint>

namespace platform {

enum class MessageKind : uint8_t {
  KeyDown,         // code: virtual key
  KeyUp,           // code: virtual key
  Char,            // code: code page 1252 character, after its key's KeyDown
  MouseMove,       // x, y: window pixels
  LeftDown,        // x, y
  LeftDoubleDown,  // x, y: the second press of a double click
  LeftUp,          // x, y
  RightDown,       // x, y (a right double click too)
  RightUp,         // x, y
  Wheel,           // wheelDelta: 120 per notch, forward positive; x, y
  FocusGained,
  FocusLost,
  Minimized,
  Restored,
  Maximized,
  SizeChanged,     // x, y: the new width and height in pixels
  Close,           // the user asks to close the window: the exit query decides
  Quit,            // the system asks the program to end (signal): no query
  RenderTargetsReset,
  RenderDeviceReset,
};

// Key-state bits of a key or character message, as the high word of a
// Windows key message's lParam holds them. No scan code is given.
constexpr uint16_t kKeyFlagAltDown = 0x2000;  // context code: Alt held
constexpr uint16_t kKeyFlagWasDown = 0x4000;  // previous state: auto-repeat, or a release
constexpr uint16_t kKeyFlagReleased = 0x8000; // transition state: key up

struct WindowMessage {
  MessageKind kind = MessageKind::MouseMove;
  uint32_t code = 0;
  uint16_t repeat = 0;  // key and character messages: 1
  uint16_t flags = 0;   // key and character messages: kKeyFlag...
  int32_t x = 0, y = 0;
  int32_t wheelDelta = 0;

  bool operator==(const WindowMessage&) const = default;
};

}  // namespace platform
