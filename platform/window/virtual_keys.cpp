/*
 * Turns an SDL key into a Windows virtual-key code in two stages. VirtualKeyFor first tests the
 * keycode and works out letters and digits by arithmetic; whatever falls through is looked up by
 * scancode in kByPosition, a table built at compile time. The table has letter and digit rows too,
 * for layouts that print some other character on those keys. No state is kept between calls, so
 * the result depends on the two arguments alone.
 */
#include "platform/window/virtual_keys.h"

#include <SDL.h>

namespace platform {
namespace {

// One row of the table. Rows may share a code, as Return and the keypad's Enter do, but a scancode
// belongs in one row only, since the search stops at its first match.
struct KeyCode {
  SDL_Scancode scancode;
  // Nonzero in every row, which leaves 0 free to mean that no row matched.
  uint32_t virtualKey;
};

// Key positions and the codes a US keyboard gives them. Both Shift keys give
// Shift, both Ctrl keys Ctrl, both Alt keys Alt, as the generic codes do.
constexpr KeyCode kByPosition[] = {
    {SDL_SCANCODE_A, 'A'}, {SDL_SCANCODE_B, 'B'}, {SDL_SCANCODE_C, 'C'}, {SDL_SCANCODE_D, 'D'},
    {SDL_SCANCODE_E, 'E'}, {SDL_SCANCODE_F, 'F'}, {SDL_SCANCODE_G, 'G'}, {SDL_SCANCODE_H, 'H'},
    {SDL_SCANCODE_I, 'I'}, {SDL_SCANCODE_J, 'J'}, {SDL_SCANCODE_K, 'K'}, {SDL_SCANCODE_L, 'L'},
    {SDL_SCANCODE_M, 'M'}, {SDL_SCANCODE_N, 'N'}, {SDL_SCANCODE_O, 'O'}, {SDL_SCANCODE_P, 'P'},
    {SDL_SCANCODE_Q, 'Q'}, {SDL_SCANCODE_R, 'R'}, {SDL_SCANCODE_S, 'S'}, {SDL_SCANCODE_T, 'T'},
    {SDL_SCANCODE_U, 'U'}, {SDL_SCANCODE_V, 'V'}, {SDL_SCANCODE_W, 'W'}, {SDL_SCANCODE_X, 'X'},
    {SDL_SCANCODE_Y, 'Y'}, {SDL_SCANCODE_Z, 'Z'},
    {SDL_SCANCODE_1, '1'}, {SDL_SCANCODE_2, '2'}, {SDL_SCANCODE_3, '3'}, {SDL_SCANCODE_4, '4'},
    {SDL_SCANCODE_5, '5'}, {SDL_SCANCODE_6, '6'}, {SDL_SCANCODE_7, '7'}, {SDL_SCANCODE_8, '8'},
    {SDL_SCANCODE_9, '9'}, {SDL_SCANCODE_0, '0'},
    {SDL_SCANCODE_RETURN, vk::kReturn}, {SDL_SCANCODE_ESCAPE, vk::kEscape},
    {SDL_SCANCODE_BACKSPACE, vk::kBack}, {SDL_SCANCODE_TAB, vk::kTab},
    {SDL_SCANCODE_SPACE, vk::kSpace},
    // The punctuation keys ("OEM" codes).
    {SDL_SCANCODE_SEMICOLON, 0xBA}, {SDL_SCANCODE_EQUALS, 0xBB}, {SDL_SCANCODE_COMMA, 0xBC},
    {SDL_SCANCODE_MINUS, 0xBD}, {SDL_SCANCODE_PERIOD, 0xBE}, {SDL_SCANCODE_SLASH, 0xBF},
    {SDL_SCANCODE_GRAVE, 0xC0}, {SDL_SCANCODE_LEFTBRACKET, 0xDB}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD},
    {SDL_SCANCODE_APOSTROPHE, 0xDE}, {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_CAPSLOCK, vk::kCapital},
    {SDL_SCANCODE_F1, vk::kF1 + 0}, {SDL_SCANCODE_F2, vk::kF1 + 1}, {SDL_SCANCODE_F3, vk::kF1 + 2},
    {SDL_SCANCODE_F4, vk::kF1 + 3}, {SDL_SCANCODE_F5, vk::kF1 + 4}, {SDL_SCANCODE_F6, vk::kF1 + 5},
    {SDL_SCANCODE_F7, vk::kF1 + 6}, {SDL_SCANCODE_F8, vk::kF1 + 7}, {SDL_SCANCODE_F9, vk::kF1 + 8},
    {SDL_SCANCODE_F10, vk::kF1 + 9}, {SDL_SCANCODE_F11, vk::kF1 + 10}, {SDL_SCANCODE_F12, vk::kF1 + 11},
    {SDL_SCANCODE_F13, vk::kF1 + 12}, {SDL_SCANCODE_F14, vk::kF1 + 13}, {SDL_SCANCODE_F15, vk::kF1 + 14},
    {SDL_SCANCODE_F16, vk::kF1 + 15}, {SDL_SCANCODE_F17, vk::kF1 + 16}, {SDL_SCANCODE_F18, vk::kF1 + 17},
    {SDL_SCANCODE_F19, vk::kF1 + 18}, {SDL_SCANCODE_F20, vk::kF1 + 19}, {SDL_SCANCODE_F21, vk::kF1 + 20},
    {SDL_SCANCODE_F22, vk::kF1 + 21}, {SDL_SCANCODE_F23, vk::kF1 + 22}, {SDL_SCANCODE_F24, vk::kF1 + 23},
    {SDL_SCANCODE_PRINTSCREEN, vk::kSnapshot}, {SDL_SCANCODE_SCROLLLOCK, vk::kScroll},
    {SDL_SCANCODE_PAUSE, vk::kPause}, {SDL_SCANCODE_INSERT, vk::kInsert},
    {SDL_SCANCODE_HOME, vk::kHome}, {SDL_SCANCODE_PAGEUP, vk::kPrior},
    {SDL_SCANCODE_DELETE, vk::kDelete}, {SDL_SCANCODE_END, vk::kEnd},
    {SDL_SCANCODE_PAGEDOWN, vk::kNext}, {SDL_SCANCODE_RIGHT, vk::kRight},
    {SDL_SCANCODE_LEFT, vk::kLeft}, {SDL_SCANCODE_DOWN, vk::kDown}, {SDL_SCANCODE_UP, vk::kUp},
    // The numeric keypad, as with Num Lock on.
    {SDL_SCANCODE_NUMLOCKCLEAR, vk::kNumLock}, {SDL_SCANCODE_KP_DIVIDE, vk::kDivide},
    {SDL_SCANCODE_KP_MULTIPLY, vk::kMultiply}, {SDL_SCANCODE_KP_MINUS, vk::kSubtract},
    {SDL_SCANCODE_KP_PLUS, vk::kAdd}, {SDL_SCANCODE_KP_ENTER, vk::kReturn},
    {SDL_SCANCODE_KP_1, vk::kNumpad0 + 1}, {SDL_SCANCODE_KP_2, vk::kNumpad0 + 2},
    {SDL_SCANCODE_KP_3, vk::kNumpad0 + 3}, {SDL_SCANCODE_KP_4, vk::kNumpad0 + 4},
    {SDL_SCANCODE_KP_5, vk::kNumpad0 + 5}, {SDL_SCANCODE_KP_6, vk::kNumpad0 + 6},
    {SDL_SCANCODE_KP_7, vk::kNumpad0 + 7}, {SDL_SCANCODE_KP_8, vk::kNumpad0 + 8},
    {SDL_SCANCODE_KP_9, vk::kNumpad0 + 9}, {SDL_SCANCODE_KP_0, vk::kNumpad0},
    {SDL_SCANCODE_KP_PERIOD, vk::kDecimal}, {SDL_SCANCODE_KP_COMMA, 0x6C},
    {SDL_SCANCODE_LCTRL, vk::kControl}, {SDL_SCANCODE_RCTRL, vk::kControl},
    {SDL_SCANCODE_LSHIFT, vk::kShift}, {SDL_SCANCODE_RSHIFT, vk::kShift},
    {SDL_SCANCODE_LALT, vk::kMenu}, {SDL_SCANCODE_RALT, vk::kMenu},
    {SDL_SCANCODE_LGUI, 0x5B}, {SDL_SCANCODE_RGUI, 0x5C}, {SDL_SCANCODE_APPLICATION, 0x5D},
    {SDL_SCANCODE_HELP, 0x2F}, {SDL_SCANCODE_SELECT, 0x29}, {SDL_SCANCODE_EXECUTE, 0x2B},
    {SDL_SCANCODE_SLEEP, 0x5F},
    {SDL_SCANCODE_MUTE, 0xAD}, {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0}, {SDL_SCANCODE_AUDIOPREV, 0xB1}, {SDL_SCANCODE_AUDIOSTOP, 0xB2},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
};

}  // namespace

// The keycode has to be tried before the position: AZERTY's A key has the scancode of a US Q, so
// searching the table first would give 'Q' for it.
uint32_t VirtualKeyFor(int32_t keycode, int32_t scancode) {
  // SDL's letter keycodes are lower-case ASCII while the virtual keys are the capitals, hence the
  // shift of base: SDLK_m is 12 past SDLK_a, and 'A' + 12 is 0x4D, 'M'.
  if (keycode >= SDLK_a && keycode <= SDLK_z) return static_cast<uint32_t>('A' + (keycode - SDLK_a));
  // Keypad digits have keycodes of their own outside this range, so they go on to the table and
  // stay distinct: the top row's 5 gives 0x35, the keypad's 0x65. AZERTY's unshifted 1 key arrives
  // as '&' and also goes on, to the '1' row.
  if (keycode >= SDLK_0 && keycode <= SDLK_9) return static_cast<uint32_t>('0' + (keycode - SDLK_0));
  // A linear search, so the order of the rows does not matter. A Cyrillic key with keycode 0x444
  // at the position of A ends here and gets 'A', which keeps letter shortcuts working on that
  // layout.
  for (const KeyCode& entry : kByPosition)
    if (entry.scancode == scancode) return entry.virtualKey;
  // Reached for SDL_SCANCODE_UNKNOWN and for positions with no row, such as SDL_SCANCODE_AC_BACK.
  return 0;
}

}  // namespace platform
