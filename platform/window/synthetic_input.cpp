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
    event.button.clicks = 1;
    event.button.x = x;
    event.button.y = y;
  }
  return SDL_PushEvent(&event) == 1;
}

}  // namespace platform
