/*
 * Fills in SDL mouse and key events and pushes them onto SDL's own queue, where the window's next
 * poll meets them like real input. Both posting functions need SDL's video system to be running.
 */
#include "platform/window/synthetic_input.h"

#include <SDL.h>

namespace platform {

bool PostSyntheticMouse(SyntheticMouse action, int32_t x, int32_t y) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  SDL_Event event{};
  if (action == SyntheticMouse::Move) {
    event.type = SDL_MOUSEMOTION;
    event.motion.x = x;
    event.motion.y = y;
  } else {
    const bool down = action == SyntheticMouse::LeftDown || action == SyntheticMouse::RightDown;
    const bool left = action == SyntheticMouse::LeftDown || action == SyntheticMouse::LeftUp;
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = left ? SDL_BUTTON_LEFT : SDL_BUTTON_RIGHT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Each press counts as a single click, so two quick ones do not become a double click in
    // TranslateEvent.
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  // SDL answers 1 when queued, 0 when filtered out and a negative number on failure.
  return SDL_PushEvent(&event) == 1;
}

int32_t SyntheticKeyFromName(const std::string& name) {
  const SDL_Keycode key = SDL_GetKeyFromName(name.c_str());
  return key == SDLK_UNKNOWN ? 0 : key;
}

bool PostSyntheticKeyPress(int32_t key) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  for (const Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event event{};
    event.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.keysym.sym = key;
    // Modifiers stay zero and no text event is queued, so a letter key gives no character.
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    if (SDL_PushEvent(&event) != 1) return false;
  }
  return true;
}

}  // namespace platform
