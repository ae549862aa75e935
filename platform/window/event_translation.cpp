/*
 * Sorts each SDL event by type and appends the matching window messages, if there are any, to the
 * caller's list. Key events leave their modifiers in the shared TranslationState and later text
 * events read them there, so events must be fed in the order they arrived and with the same state.
 * Mouse presses and releases keep the held-button mask in that state, and losing the focus clears
 * both.
 */
#include "platform/window/event_translation.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "platform/os/codepage.h"
#include "platform/window/virtual_keys.h"

namespace platform {
namespace {

constexpr int32_t kWheelUnit = 120;

// Builds Char messages as well as key ones. The repeat count stays 1 even while a key is held:
// each auto-repeat is a message of its own, marked by kKeyFlagWasDown.
WindowMessage KeyMessage(MessageKind kind, uint32_t code, uint16_t flags) {
  WindowMessage message;
  message.kind = kind;
  message.code = code;
  message.repeat = 1;
  message.flags = flags;
  return message;
}

WindowMessage PointMessage(MessageKind kind, int32_t x, int32_t y) {
  WindowMessage message;
  message.kind = kind;
  message.x = x;
  message.y = y;
  return message;
}

WindowMessage PlainMessage(MessageKind kind) {
  WindowMessage message;
  message.kind = kind;
  return message;
}

// The character a key-down produces besides the printable text. Ctrl+Tab,
// Ctrl+Enter and Ctrl+Backspace give none here: their characters (none, 10,
// 127) mean nothing to the engine's text fields.
uint32_t ControlCharacterFor(uint32_t key, bool ctrl, bool alt) {
  // Tested before Ctrl, because Ctrl with Alt is how AltGr can show up, and that types text:
  // Ctrl+Alt+V must not give 22.
  if (alt) return 0;
  if (ctrl) {
    // Virtual keys of letters are their capital ASCII codes whatever Shift does, so Ctrl+Shift+X
    // gives 24 too.
    switch (key) {
      case 'A': return 1;
      case 'C': return 3;
      case 'V': return 22;
      case 'X': return 24;
      default: return 0;
    }
  }
  // TranslateText drops bytes below 32, so the characters of these keys come from here alone and
  // cannot arrive twice.
  switch (key) {
    case vk::kBack: return 8;
    case vk::kTab: return 9;
    case vk::kReturn: return 13;
    case vk::kEscape: return 27;
    default: return 0;
  }
}

void TranslateKey(const SDL_KeyboardEvent& key, TranslationState& state, std::vector<WindowMessage>& out) {
  // Stored before the return for unknown keys, so that even a key without a virtual key code
  // updates what the next text event sees.
  state.modifiers = key.keysym.mod;
  uint32_t code = VirtualKeyFor(key.keysym.sym, key.keysym.scancode);
  if (code == 0) return;
  bool alt = (key.keysym.mod & KMOD_ALT) != 0;
  bool ctrl = (key.keysym.mod & KMOD_CTRL) != 0;
  uint16_t flags = alt ? kKeyFlagAltDown : 0;
  if (key.type == SDL_KEYUP) {
    // Comes before the test for Alt below, which holds back presses but must let Alt's release
    // through.
    out.push_back(KeyMessage(MessageKind::KeyUp, code, flags | kKeyFlagWasDown | kKeyFlagReleased));
    return;
  }
  if (code == vk::kMenu) return;  // Alt alone would open the window menu
  if (key.repeat) flags |= kKeyFlagWasDown;
  out.push_back(KeyMessage(MessageKind::KeyDown, code, flags));
  // The character shares the key-down's flags: a held Backspace gives 8 marked as a repeat, like
  // its key.
  if (uint32_t character = ControlCharacterFor(code, ctrl, alt))
    out.push_back(KeyMessage(MessageKind::Char, character, flags));
}

void TranslateText(const SDL_TextInputEvent& input, const TranslationState& state,
                   std::vector<WindowMessage>& out) {
  // Text with both Ctrl and Alt down is kept, since AltGr can report itself as that pair; an '@'
  // typed so goes out with the Alt flag.
  bool alt = (state.modifiers & KMOD_ALT) != 0;
  // Ctrl with a letter is a command (its character comes from the key-down).
  if ((state.modifiers & KMOD_CTRL) != 0 && !alt) return;
  // SDL's text is a fixed array, so strnlen keeps the read inside it even if no terminator is
  // found.
  std::string text = Utf8ToCp1252(std::string_view(input.text, strnlen(input.text, sizeof input.text)));
  for (char c : text) {
    // Where char is signed, 0xE9 would be -23 and the test for control characters below would drop
    // it.
    auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) continue;  // control characters come from key-downs
    out.push_back(KeyMessage(MessageKind::Char, byte, alt ? kKeyFlagAltDown : 0));
  }
}

void TranslateWheel(const SDL_MouseWheelEvent& wheel, std::vector<WindowMessage>& out) {
  // The precise value can hold parts of a notch: 0.25 gives a delta of 30. When it is zero, the
  // whole notches in y count instead.
  double notches = wheel.preciseY != 0.0f ? wheel.preciseY : wheel.y;
  if (wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
  // Must come before the clamp, which lets NaN through, and lround has no defined result for NaN.
  if (!std::isfinite(notches)) return;
  // A Windows wheel delta is a signed 16-bit number.
  double delta = std::clamp(notches * kWheelUnit, -32768.0, 32767.0);
  auto rounded = static_cast<int32_t>(std::lround(delta));
  // Drops purely sideways scrolling, whose vertical part is 0, and turns under half a unit, such
  // as 0.004 notches (0.48).
  if (rounded == 0) return;
  WindowMessage message = PointMessage(MessageKind::Wheel, wheel.mouseX, wheel.mouseY);
  message.wheelDelta = rounded;
  out.push_back(message);
}

void TranslateWindowEvent(const SDL_WindowEvent& window, TranslationState& state,
                          std::vector<WindowMessage>& out) {
  switch (window.event) {
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      if (state.focused) return;
      state.focused = true;
      out.push_back(PlainMessage(MessageKind::FocusGained));
      return;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (!state.focused) return;
      state.focused = false;
      // If a Ctrl held at this moment stayed set, TranslateText would swallow plain text typed
      // after the focus returns.
      state.modifiers = 0;  // the releases may go to another window
      state.buttonsHeld = 0;
      out.push_back(PlainMessage(MessageKind::FocusLost));
      return;
    case SDL_WINDOWEVENT_MINIMIZED: out.push_back(PlainMessage(MessageKind::Minimized)); return;
    case SDL_WINDOWEVENT_RESTORED: out.push_back(PlainMessage(MessageKind::Restored)); return;
    case SDL_WINDOWEVENT_MAXIMIZED: out.push_back(PlainMessage(MessageKind::Maximized)); return;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
      // The new width travels in x and the new height in y.
      out.push_back(PointMessage(MessageKind::SizeChanged, window.data1, window.data2));
      return;
    case SDL_WINDOWEVENT_CLOSE: out.push_back(PlainMessage(MessageKind::Close)); return;
    default: return;
  }
}

}  // namespace

void TranslateEvent(const SDL_Event& event, TranslationState& state, std::vector<WindowMessage>& out) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: TranslateKey(event.key, state, out); return;
    case SDL_TEXTINPUT: TranslateText(event.text, state, out); return;
    case SDL_MOUSEMOTION:
      out.push_back(PointMessage(MessageKind::MouseMove, event.motion.x, event.motion.y));
      return;
    case SDL_MOUSEBUTTONDOWN:
      if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
        state.buttonsHeld |= SDL_BUTTON(event.button.button);
      if (event.button.button == SDL_BUTTON_LEFT) {
        // Windows reports the second press of each pair as the double click.
        bool second = event.button.clicks > 0 && event.button.clicks % 2 == 0;
        // Click counts 1, 2, 3, 4 give down, double, down, double; a count of 0 is a plain press.
        // Right presses have no double form.
        out.push_back(PointMessage(second ? MessageKind::LeftDoubleDown : MessageKind::LeftDown,
                                   event.button.x, event.button.y));
      } else if (event.button.button == SDL_BUTTON_RIGHT) {
        out.push_back(PointMessage(MessageKind::RightDown, event.button.x, event.button.y));
      }
      return;
    case SDL_MOUSEBUTTONUP:
      if (event.button.button == SDL_BUTTON_LEFT || event.button.button == SDL_BUTTON_RIGHT)
        state.buttonsHeld &= ~SDL_BUTTON(event.button.button);
      if (event.button.button == SDL_BUTTON_LEFT)
        out.push_back(PointMessage(MessageKind::LeftUp, event.button.x, event.button.y));
      else if (event.button.button == SDL_BUTTON_RIGHT)
        out.push_back(PointMessage(MessageKind::RightUp, event.button.x, event.button.y));
      return;
    case SDL_MOUSEWHEEL: TranslateWheel(event.wheel, out); return;
    case SDL_WINDOWEVENT: TranslateWindowEvent(event.window, state, out); return;
    case SDL_QUIT: out.push_back(PlainMessage(MessageKind::Quit)); return;
    case SDL_RENDER_TARGETS_RESET: out.push_back(PlainMessage(MessageKind::RenderTargetsReset)); return;
    case SDL_RENDER_DEVICE_RESET: out.push_back(PlainMessage(MessageKind::RenderDeviceReset)); return;
    default: return;
  }
}

}  // namespace platform
