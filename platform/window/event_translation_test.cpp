/*
 * Feeds made-up SDL events to TranslateEvent, with no window open, and compares the messages that
 * come out. The first helpers build events and the next ones build the expected messages, so that
 * a table row reads as input beside output. Each row runs as its own test with a fresh state, and
 * its events share that state, which lets rows cover effects that outlast an event, such as a held
 * Ctrl or the focus. A separate test follows the held-button mask step by step.
 */
#include "platform/window/event_translation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>

namespace platform {

// GoogleTest finds this through the argument's namespace, so it stands in platform beside
// WindowMessage and not in the unnamed namespace below. Code and flags print in hex, then the
// stream goes back to decimal for the rest.
void PrintTo(const WindowMessage& m, std::ostream* os) {
  *os << "{kind " << static_cast<int>(m.kind) << " code 0x" << std::hex << m.code << " flags 0x" << m.flags
      << std::dec << " repeat " << m.repeat << " at " << m.x << "," << m.y << " wheel " << m.wheelDelta << "}";
}

namespace {

using Messages = std::vector<WindowMessage>;

// Synthetic SDL events.
SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  // The braces zero the whole union, so fields a helper leaves out are 0 and not leftovers.
  SDL_Event e{};
  e.type = type;
  e.key.type = type;
  e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  e.key.repeat = repeat;
  e.key.keysym.sym = sym;
  e.key.keysym.scancode = scancode;
  // Nothing works out modifiers here: a row must pass the ones SDL would report with that event.
  // The press of Ctrl carries KMOD_LCTRL itself, while its release carries none.
  e.key.keysym.mod = mod;
  return e;
}
SDL_Event Down(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
  return Key(SDL_KEYDOWN, sym, scancode, mod, repeat);
}
SDL_Event Up(SDL_Keycode sym, SDL_Scancode scancode, Uint16 mod = KMOD_NONE) {
  return Key(SDL_KEYUP, sym, scancode, mod);
}
SDL_Event Text(const char* utf8) {
  SDL_Event e{};
  e.type = SDL_TEXTINPUT;
  // Copies at most one byte less than the array holds, so the last byte stays zero from the braces
  // above and the text is terminated.
  std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
  return e;
}
SDL_Event Button(Uint32 type, Uint8 button, Uint8 clicks, int x, int y) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  // SDL counts clicks from time and distance; here the row gives the count directly, so double
  // clicks need no waiting.
  e.button.clicks = clicks;
  e.button.x = x;
  e.button.y = y;
  return e;
}
SDL_Event Motion(int x, int y) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}
SDL_Event Wheel(int y, float preciseY, bool flipped = false, int x = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEWHEEL;
  e.wheel.x = x;
  // The whole and precise amounts are set apart so that they can disagree: Wheel(1, 0.0f) tries
  // the fallback to whole notches, and Wheel(0, 0.25f) a part of a notch.
  e.wheel.y = y;
  e.wheel.preciseX = static_cast<float>(x);
  e.wheel.preciseY = preciseY;
  e.wheel.direction = flipped ? SDL_MOUSEWHEEL_FLIPPED : SDL_MOUSEWHEEL_NORMAL;
  // WheelBy expects this same point, so the two must change together.
  e.wheel.mouseX = 7;
  e.wheel.mouseY = 9;
  return e;
}
SDL_Event WindowEvent(Uint8 event, int data1 = 0, int data2 = 0) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = event;
  e.window.data1 = data1;
  e.window.data2 = data2;
  return e;
}
SDL_Event Plain(Uint32 type) {
  SDL_Event e{};
  e.type = type;
  return e;
}

// Expected messages.
WindowMessage K(MessageKind kind, uint32_t code, uint16_t flags = 0) {
  WindowMessage m;
  m.kind = kind;
  m.code = code;
  // Stays 1 for auto-repeated keys as well; those differ by kRepeat in the flags.
  m.repeat = 1;
  m.flags = flags;
  return m;
}
WindowMessage KeyDown(uint32_t code, uint16_t flags = 0) { return K(MessageKind::KeyDown, code, flags); }
WindowMessage KeyUp(uint32_t code, uint16_t flags = 0) {
  // Every release carries these two flags, so rows add just what is special, such as kAlt.
  return K(MessageKind::KeyUp, code, flags | kKeyFlagWasDown | kKeyFlagReleased);
}
WindowMessage Char(uint32_t code, uint16_t flags = 0) { return K(MessageKind::Char, code, flags); }
// The default point also serves messages without a position, whose x and y stay 0.
WindowMessage At(MessageKind kind, int32_t x = 0, int32_t y = 0) {
  WindowMessage m;
  m.kind = kind;
  m.x = x;
  m.y = y;
  return m;
}
WindowMessage WheelBy(int32_t delta) {
  WindowMessage m = At(MessageKind::Wheel, 7, 9);
  m.wheelDelta = delta;
  return m;
}

// The events pass through one state in order, and `expected` is the complete output, so an event
// that should give nothing is checked by its absence. The name becomes part of the test's name:
// keep it unique and to letters, digits and underscores.
struct Case {
  const char* name;
  std::vector<SDL_Event> events;
  Messages expected;
};

// On a key-down or its character the was-down flag means an auto-repeat.
constexpr uint16_t kRepeat = kKeyFlagWasDown;
constexpr uint16_t kAlt = kKeyFlagAltDown;

// Keys without a letter appear by their Windows codes: 0x10 Shift, 0x11 Ctrl, 0x12 Alt, 0x73 F4.
// In the Ctrl row the text "a" vanishes because Ctrl is held, while "b" passes once the release
// has cleared the modifiers. In the code page row the bytes C3 A9 and E2 82 AC become 0xE9 and
// 0x80; the Japanese character, the 0x7F and the cut-off sequence give nothing. In the wheel row
// 1000 notches would be 120000, so the delta stops at 32767.
const Case kCases[] = {
    {"LetterWithItsText",
     {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Up(SDLK_a, SDL_SCANCODE_A)},
     {KeyDown('A'), Char('a'), KeyUp('A')}},
    {"AutoRepeatIsFlagged",
     {Down(SDLK_s, SDL_SCANCODE_S), Text("s"), Down(SDLK_s, SDL_SCANCODE_S, KMOD_NONE, 1), Text("s"),
      Up(SDLK_s, SDL_SCANCODE_S)},
     {KeyDown('S'), Char('s'), KeyDown('S', kRepeat), Char('s'), KeyUp('S')}},
    {"AltAloneNeverPresses",
     {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT, 1),
      Up(SDLK_LALT, SDL_SCANCODE_LALT)},
     {KeyUp(0x12)}},
    {"KeysWithAltAreDeliveredBothWays",
     {Down(SDLK_LALT, SDL_SCANCODE_LALT, KMOD_LALT), Down(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT),
      Up(SDLK_F4, SDL_SCANCODE_F4, KMOD_LALT), Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT),
      Up(SDLK_LALT, SDL_SCANCODE_LALT), Up(SDLK_RETURN, SDL_SCANCODE_RETURN)},
     {KeyDown(0x73, kAlt), KeyUp(0x73, kAlt), KeyDown(0x0D, kAlt), KeyUp(0x12), KeyUp(0x0D)}},
    {"CtrlLettersGiveControlCharacters",
     {Down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL), Down(SDLK_a, SDL_SCANCODE_A, KMOD_LCTRL), Text("a"),
      Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), Down(SDLK_v, SDL_SCANCODE_V, KMOD_RCTRL),
      Down(SDLK_x, SDL_SCANCODE_X, KMOD_LCTRL | KMOD_LSHIFT), Down(SDLK_b, SDL_SCANCODE_B, KMOD_LCTRL),
      Up(SDLK_LCTRL, SDL_SCANCODE_LCTRL), Text("b")},
     {KeyDown(0x11), KeyDown('A'), Char(1), KeyDown('C'), Char(3), KeyDown('V'), Char(22), KeyDown('X'), Char(24),
      KeyDown('B'), KeyUp(0x11), Char('b')}},
    {"EditingKeysGiveTheirCharactersAfterTheKey",
     {Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE), Down(SDLK_TAB, SDL_SCANCODE_TAB),
      Down(SDLK_RETURN, SDL_SCANCODE_RETURN), Down(SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER),
      Down(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE), Down(SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, KMOD_NONE, 1)},
     {KeyDown(0x08), Char(8), KeyDown(0x09), Char(9), KeyDown(0x0D), Char(13), KeyDown(0x0D), Char(13),
      KeyDown(0x1B), Char(27), KeyDown(0x08, kRepeat), Char(8, kRepeat)}},
    {"CtrlTabGivesNoCharacter",
     {Down(SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT)},
     {KeyDown(0x09)}},
    {"ShiftKeysAreShift",
     {Down(SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LSHIFT), Down(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT, KMOD_SHIFT),
      Down(SDLK_RCTRL, SDL_SCANCODE_RCTRL, KMOD_SHIFT | KMOD_RCTRL), Up(SDLK_RSHIFT, SDL_SCANCODE_RSHIFT)},
     {KeyDown(0x10), KeyDown(0x10), KeyDown(0x11), KeyUp(0x10)}},
    {"TextIsCodePage1252",
     {Text("\xC3\xA9\xE2\x82\xAC"), Text("\xE6\x97\xA5"), Text("x\x7F"), Text("\xC3")},
     {Char(0xE9), Char(0x80), Char('x')}},
    {"TextWithAltGraph",
     {Down(SDLK_RALT, SDL_SCANCODE_RALT, KMOD_RALT | KMOD_LCTRL), Text("@")},
     {Char('@', kAlt)}},
    {"UnknownKeysAreDropped",
     {Down(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK), Up(SDLK_AC_BACK, SDL_SCANCODE_AC_BACK)},
     {}},
    {"MouseButtonsAndDoubleClicks",
     {Motion(10, 20), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 10, 20),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 10, 20), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 11, 20),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 2, 11, 20), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 3, 11, 21),
      Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 4, 11, 21), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 2, 5, 6),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 2, 5, 6), Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 5, 6),
      Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_X1, 1, 5, 6)},
     {At(MessageKind::MouseMove, 10, 20), At(MessageKind::LeftDown, 10, 20), At(MessageKind::LeftUp, 10, 20),
      At(MessageKind::LeftDoubleDown, 11, 20), At(MessageKind::LeftUp, 11, 20), At(MessageKind::LeftDown, 11, 21),
      At(MessageKind::LeftDoubleDown, 11, 21), At(MessageKind::RightDown, 5, 6), At(MessageKind::RightUp, 5, 6)}},
    {"WheelIn120ths",
     {Wheel(1, 1.0f), Wheel(-2, -2.0f), Wheel(0, 0.25f), Wheel(1, 0.0f), Wheel(1, 1.0f, true), Wheel(-1, -1.0f, true),
      Wheel(0, 0.0f, false, 3), Wheel(0, 1000.0f), Wheel(0, -1000.0f)},
     {WheelBy(120), WheelBy(-240), WheelBy(30), WheelBy(120), WheelBy(-120), WheelBy(120), WheelBy(32767),
      WheelBy(-32768)}},
    {"FocusChangesAreReportedOnce",
     {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED),
      WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST),
      WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
     {At(MessageKind::FocusGained), At(MessageKind::FocusLost), At(MessageKind::FocusGained)}},
    {"FocusLossForgetsCtrl",
     {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Down(SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL),
      WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), Text("q")},
     {At(MessageKind::FocusGained), KeyDown(0x11), At(MessageKind::FocusLost), At(MessageKind::FocusGained),
      Char('q')}},
    {"WindowStates",
     {WindowEvent(SDL_WINDOWEVENT_MINIMIZED), WindowEvent(SDL_WINDOWEVENT_RESTORED),
      WindowEvent(SDL_WINDOWEVENT_MAXIMIZED), WindowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, 1920, 1080),
      WindowEvent(SDL_WINDOWEVENT_EXPOSED), WindowEvent(SDL_WINDOWEVENT_CLOSE), Plain(SDL_QUIT),
      Plain(SDL_RENDER_TARGETS_RESET), Plain(SDL_RENDER_DEVICE_RESET), Plain(SDL_KEYMAPCHANGED)},
     {At(MessageKind::Minimized), At(MessageKind::Restored), At(MessageKind::Maximized),
      At(MessageKind::SizeChanged, 1920, 1080), At(MessageKind::Close), At(MessageKind::Quit),
      At(MessageKind::RenderTargetsReset), At(MessageKind::RenderDeviceReset)}},
};

// Without this GoogleTest would show a failing row's parameter as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Translation : public testing::TestWithParam<Case> {};

TEST_P(Translation, GivesTheEngineMessages) {
  // Starts without focus, modifiers or held buttons, so a row about losing the focus has to gain
  // it first.
  TranslationState state;
  Messages out;
  for (const SDL_Event& e : GetParam().events) TranslateEvent(e, state, out);
  // Compares the whole lists, so a missing, extra or misplaced message fails the row.
  EXPECT_EQ(out, GetParam().expected);
}

// What IsButtonDown answers: the held buttons after each event.
TEST(TranslationTest, HeldButtonsFollowTheEvents) {
  // The steps build on each other. Left sets 1, right adds 4 for a mask of 5, and the middle
  // button changes nothing. The second left release finds its bit already clear and must leave the
  // right one alone. Focus is gained before it is lost because a loss without focus is ignored and
  // would not clear the mask.
  const struct {
    SDL_Event event;
    uint32_t held;
  } steps[] = {
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 1), SDL_BUTTON_LMASK},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 1), SDL_BUTTON_LMASK | SDL_BUTTON_RMASK},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 1, 1), SDL_BUTTON_LMASK | SDL_BUTTON_RMASK},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1, 1), SDL_BUTTON_RMASK},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 1, 1), SDL_BUTTON_RMASK},
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED), SDL_BUTTON_RMASK},
      // The release may go to another window.
      {WindowEvent(SDL_WINDOWEVENT_FOCUS_LOST), 0},
      {Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 1, 1, 1), SDL_BUTTON_RMASK},
      {Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT, 1, 1, 1), 0},
  };
  TranslationState state;
  Messages out;
  int step = 0;
  for (const auto& s : steps) {
    TranslateEvent(s.event, state, out);
    EXPECT_EQ(state.buttonsHeld, s.held) << "after step " << step++;
  }
}

// Names each test after its row, as in Window/Translation.GivesTheEngineMessages/WheelIn120ths, so
// that one row can be picked with a filter.
INSTANTIATE_TEST_SUITE_P(Window, Translation, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace platform
