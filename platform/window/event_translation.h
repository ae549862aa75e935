#pragma once
// SDL events turned into window messages. Inside the platform layer only (it
// needs SDL's headers); a pure function of the event and a small state, so
// that tests feed it synthetic events without a window.

#include <SDL.h>

#include <vector>

#include "platform/window/window_message.h"

namespace platform {

// What translation remembers between events.
struct TranslationState {
  // SDL_Keymod of the latest key event: text input carries no modifiers.
  uint16_t modifiers = 0;
  // Each focus change is reported once, whoever reported it first.
  bool focused = false;
  // The left and right buttons held, as the delivered events left them
  // (SDL_BUTTON_LMASK, SDL_BUTTON_RMASK). Read from the events rather than
  // from SDL's own mouse state, which events put in the queue by a test or a
  // replay never change.
  uint32_t buttonsHeld = 0;
};

// Appends the messages for one event; events the engine has no use for add
// none. Keys: every release is reported, an Alt press never is; Backspace,
// Tab, Enter, Escape and Ctrl+A, C, V, X add their control character right
// after the key-down (as Windows' TranslateMessage does).
void TranslateEvent(const SDL_Event& event, TranslationState& state, std::vector<WindowMessage>& out);

}  // namespace platform
