/*
 * Checks VirtualKeyFor against literal code values instead of the vk constants, so a wrong
 * constant in the header fails here as well. A single table-driven test feeds it keycode and
 * scancode pairs; those where the two disagree play the part of non-US layouts.
 */
#include "platform/window/virtual_keys.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(VirtualKeys, KeysGiveTheirWindowsCodes) {
  // Keycode and scancode are set separately so that a row can describe a foreign layout. For
  // SDLK_m at the semicolon's position the keycode must win and give 'M'; the position alone would
  // give 0xBA.
  struct Case {
    // For printing keys this is the character's Unicode value, so 0xF6 and 0x444 can be written
    // directly. Both lie above SDLK_z and must fall through to the position.
    SDL_Keycode keycode;
    SDL_Scancode scancode;
    uint32_t virtualKey;
  } cases[] = {
      {SDLK_F1, SDL_SCANCODE_F1, 0x70},           {SDLK_F3, SDL_SCANCODE_F3, 0x72},
      {SDLK_F10, SDL_SCANCODE_F10, 0x79},         {SDLK_F12, SDL_SCANCODE_F12, 0x7B},
      {SDLK_LEFT, SDL_SCANCODE_LEFT, 0x25},       {SDLK_UP, SDL_SCANCODE_UP, 0x26},
      {SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0x27},     {SDLK_DOWN, SDL_SCANCODE_DOWN, 0x28},
      {SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0x21},   {SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0x22},
      {SDLK_END, SDL_SCANCODE_END, 0x23},         {SDLK_HOME, SDL_SCANCODE_HOME, 0x24},
      {SDLK_INSERT, SDL_SCANCODE_INSERT, 0x2D},   {SDLK_DELETE, SDL_SCANCODE_DELETE, 0x2E},
      {SDLK_SPACE, SDL_SCANCODE_SPACE, 0x20},     {SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0x1B},
      {SDLK_KP_0, SDL_SCANCODE_KP_0, 0x60},       {SDLK_KP_5, SDL_SCANCODE_KP_5, 0x65},
      {SDLK_KP_9, SDL_SCANCODE_KP_9, 0x69},       {SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0x6E},
      {SDLK_KP_MULTIPLY, SDL_SCANCODE_KP_MULTIPLY, 0x6A}, {SDLK_KP_DIVIDE, SDL_SCANCODE_KP_DIVIDE, 0x6F},
      {SDLK_SEMICOLON, SDL_SCANCODE_SEMICOLON, 0xBA}, {SDLK_EQUALS, SDL_SCANCODE_EQUALS, 0xBB},
      {SDLK_COMMA, SDL_SCANCODE_COMMA, 0xBC},     {SDLK_MINUS, SDL_SCANCODE_MINUS, 0xBD},
      {SDLK_PERIOD, SDL_SCANCODE_PERIOD, 0xBE},   {SDLK_SLASH, SDL_SCANCODE_SLASH, 0xBF},
      {SDLK_BACKQUOTE, SDL_SCANCODE_GRAVE, 0xC0}, {SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0xDB},
      {SDLK_BACKSLASH, SDL_SCANCODE_BACKSLASH, 0xDC}, {SDLK_RIGHTBRACKET, SDL_SCANCODE_RIGHTBRACKET, 0xDD},
      {SDLK_QUOTE, SDL_SCANCODE_APOSTROPHE, 0xDE},
      {SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, 0x10},   {SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, 0x10},
      {SDLK_LCTRL, SDL_SCANCODE_LCTRL, 0x11},     {SDLK_RCTRL, SDL_SCANCODE_RCTRL, 0x11},
      {SDLK_LALT, SDL_SCANCODE_LALT, 0x12},       {SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0x14},
      // Letters and digits by what the layout prints on the key.
      {SDLK_a, SDL_SCANCODE_Q, 'A'},              // AZERTY
      {SDLK_z, SDL_SCANCODE_Y, 'Z'},              // QWERTZ
      {SDLK_m, SDL_SCANCODE_SEMICOLON, 'M'},      // AZERTY's M
      {SDLK_7, SDL_SCANCODE_7, '7'},
      // Other keys by position, whatever they print.
      {'&', SDL_SCANCODE_1, '1'},                 // AZERTY's 1 key
      {0xF6, SDL_SCANCODE_SEMICOLON, 0xBA},       // German o-umlaut
      {0x444, SDL_SCANCODE_A, 'A'},               // Cyrillic ef
      {SDLK_AC_BACK, SDL_SCANCODE_AC_BACK, 0},
      {SDLK_UNKNOWN, SDL_SCANCODE_UNKNOWN, 0},
  };
  // EXPECT_EQ lets the remaining rows run after a mismatch. The name printed is that of the US
  // position, so a failure in the AZERTY A row is reported as Q.
  for (const Case& c : cases)
    EXPECT_EQ(VirtualKeyFor(c.keycode, c.scancode), c.virtualKey) << SDL_GetScancodeName(c.scancode);
}

}  // namespace
}  // namespace platform
