#pragma once
// Keys pushed into SDL's event queue, so that an in-process game reads them
// as a player's keys: the debug-mode toggle, the diagnostics overlay and the
// screenshot key.

#include <SDL.h>

inline void PushKey(SDL_EventType type, SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// Text typed into the focused edit box.
inline void Type(const char* text) {
  SDL_Event input{};
  input.type = SDL_TEXTINPUT;
  SDL_strlcpy(input.text.text, text, sizeof input.text.text);
  SDL_PushEvent(&input);
}

// Enter pressed and let go.
inline void PressEnter() {
  PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_NONE);
}

// Ctrl+Shift+Tab: debug mode on or off.
inline void PushDebugModeKeys() {
  PushKey(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
  PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT);
  PushKey(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT);
  PushKey(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT);
  PushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL);
  PushKey(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE);
}

// P: a screenshot, in debug mode.
inline void PushScreenshotKey() {
  PushKey(SDL_KEYDOWN, SDLK_p, SDL_SCANCODE_P, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_p, SDL_SCANCODE_P, KMOD_NONE);
}

// D: the diagnostics overlay on or off, in debug mode.
inline void PushDiagnosticsKey() {
  PushKey(SDL_KEYDOWN, SDLK_d, SDL_SCANCODE_D, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_d, SDL_SCANCODE_D, KMOD_NONE);
}
