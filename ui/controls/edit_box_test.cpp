/*
 * Drives an EditBox through its public handlers and checks text, caret, anchor, events and drawn
 * primitives against tables of cases. A box is loaded from a Lua table and given a settable clock;
 * a fake dialog host supplies the modifier keys, the in-memory clipboard and the renderer. Input
 * flows from Press into the box, the dialog's callback logs what the box reports, and the test
 * compares that log as one joined string. The box, the clipboard and the clock keep their state
 * between the cases of one test, so a case sets up what it relies on first.
 */
#include "qvui/controls/edit_box.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/os/clipboard.h"
#include "platform/text/fixed/fixed_font.h"
#include "platform/window/virtual_keys.h"
#include "qvui/dialog/focus.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/testing/test_control.h"
#include "qvui/testing/value_types.h"

namespace {

namespace vk = platform::vk;
using platform::IntRect;
using UI::Action;
using UI::ActionContext;
using UI::EditBox;
namespace Event = UI::Event;

// A desktop clipboard in memory: it holds what the desktop would (UTF-8)
// and converts at the same edge as the real one.
class FakeClipboard final : public platform::Clipboard {
 public:
  // A failed write leaves `desktop` as it was, so a test can tell that a refused copy lost
  // nothing.
  bool SetText(std::string_view text) override {
    if (broken) return false;
    desktop = platform::ClipboardTextFromCp1252(text);
    return true;
  }
  // An empty desktop string counts as no text, the same as a clipboard that was never filled or
  // can't be opened.
  std::optional<std::string> GetText() override {
    if (broken || !desktop || desktop->empty()) return std::nullopt;
    return platform::Cp1252FromClipboardText(*desktop);
  }

  std::optional<std::string> desktop;  // UTF-8
  bool broken = false;                 // cannot be opened
};

// One input: typed text, a key-down with modifiers, or a character.
struct Input {
  // Type sends its text one byte at a time through HandleChar, Key sends one key-down, and Char
  // sends one code that may exceed a byte, such as 0x20AC.
  enum Kind { Type, Key, Char } kind;
  std::string text;
  uint32_t code = 0;
  bool shift = false, ctrl = false;
};
Input T(std::string text) { return {Input::Type, std::move(text)}; }
// These helpers fill Input in member order: kind, text, code, shift, ctrl. Shift and Ctrl together
// have no helper; the table spells out the braces for that.
Input K(uint32_t key) { return {Input::Key, "", key}; }
Input ShiftK(uint32_t key) { return {Input::Key, "", key, true}; }
Input CtrlK(uint32_t key) { return {Input::Key, "", key, false, true}; }
Input Ch(uint32_t character) { return {Input::Char, "", character}; }

// An edit box at (10, 20), 84 by 20, spacing 2: its text rectangle is
// (12, 22, 92, 38), 80 pixels, ten characters of the 16-pixel fixed font
// (8 pixels each). Events are logged as "change:<text>" or "string:<text>".
class EditBoxTest : public UI::testing::ValueTypesTest {
 protected:
  // Registers the callback with `this` as its user pointer, so Record can find the fixture. The
  // host gets the renderer and clipboard before the first box is made.
  EditBoxTest() : dialog(host) {
    renderer.AddFont(1, "UIFont", "Sans", 16, 400, false);
    renderer.OnCreateDevice(sprite, nullptr);
    host.resources = &renderer;
    host.clipboard = &clipboard;
    dialog.SetCallback(&Record, this);
    box = Make("{name = 'Name', onScreen = R(10, 20, 94, 40), spacing = 2}");
  }
  // A click gives a box the focus even when it was never added to the dialog, so the dialog may
  // point at any box made here. The references go first, because the boxes are destroyed before
  // the dialog.
  ~EditBoxTest() override {
    for (auto& made : boxes) dialog.RemoveControlRefs(made.get());
  }

  // `table` is a Lua table constructor; with "return " before it, the chunk leaves the table on
  // top of the stack, where Load reads it, and the stack is then emptied. The clock reads `now` at
  // each call, so a test moves time by assigning to it. The returned pointer stays valid as
  // `boxes` grows, since the vector holds owning pointers and not the boxes themselves.
  EditBox* Make(const std::string& table) {
    boxes.push_back(std::make_unique<EditBox>(&dialog, [this] { return now; }));
    EditBox* made = boxes.back().get();
    EXPECT_EQ(luaL_dostring(L, ("return " + table).c_str()), 0) << lua_tostring(L, -1);
    made->Load(L, -1);
    lua_settop(L, 0);
    return made;
  }

  // Static, because it is passed as a plain function pointer. The text is fetched while the event
  // is being delivered, so the log holds the text as it stood at each event. `value` starts at -1
  // to show that GetEventData really writes the 0.
  static void Record(UI::QVDialog*, Event::Type event, int32_t, UI::ControlBase* control, void* user) {
    auto* self = static_cast<EditBoxTest*>(user);
    double value = -1;
    std::string text;
    EXPECT_TRUE(static_cast<EditBox*>(control)->GetEventData(event, value, text));
    EXPECT_EQ(value, 0.0);
    self->events.push_back((event == Event::EditboxString ? "string:" : "change:") + text);
  }

  // Modifiers are set on the host and not passed with the message, and are cleared afterwards so
  // that the next input starts without them. For typed text the result is that of the last byte,
  // and false for an empty string.
  bool Press(EditBox& target, const Input& input) {
    host.shift = input.shift;
    host.ctrl = input.ctrl;
    bool handled = false;
    switch (input.kind) {
      case Input::Type:
        // The cast keeps bytes from 0x80 up within one byte. Where char is signed, '\xE9' would
        // otherwise widen to 0xFFFFFFE9, which the box ignores as a character beyond its code
        // page.
        for (char c : input.text) handled = target.HandleChar(static_cast<unsigned char>(c));
        break;
      case Input::Key: handled = target.HandleKeyboard(UI::Message::KeyDown, input.code, 0); break;
      case Input::Char: handled = target.HandleChar(input.code); break;
    }
    host.shift = host.ctrl = false;
    return handled;
  }
  // The text, the caret at `caret` and no selection; no events.
  void Start(const std::string& text, int32_t caret) {
    // SetText leaves the caret at the end, so the loop presses Left once per position: "abcd" with
    // caret 1 takes three presses. These moves can scroll the view too.
    box->SetText(text, false);
    for (int32_t i = static_cast<int32_t>(text.size()); i > caret; --i) Press(*box, K(vk::kLeft));
    events.clear();
  }
  std::string Events() const {
    // An empty log gives an empty string, so "" in a case table means that nothing was reported.
    std::string all;
    for (const std::string& e : events) all += (all.empty() ? "" : ",") + e;
    return all;
  }

  // Declaration order matters: the sprite backend takes the device, the renderer the fonts and the
  // dialog the host, so each is built after what it takes and destroyed before it.
  FakeClipboard clipboard;
  platform::text::fixed::FixedFontSystem fonts;
  platform::gfx::recording::RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  DXRenderer renderer{fonts};
  UI::testing::FakeDialogHost host;
  UI::QVDialog dialog;
  std::vector<std::unique_ptr<EditBox>> boxes;
  EditBox* box = nullptr;
  std::vector<std::string> events;
  double now = 100.0;
};

// `selStart` equal to `caret` means no selection. `events` is the joined log, one entry for each
// report and not only the final text.
struct KeyCase {
  const char* name;
  std::string start;
  int32_t startCaret;
  std::vector<Input> inputs;
  std::string text;
  int32_t caret, selStart;
  std::string events;
};

TEST_F(EditBoxTest, KeySequencesEditTheTextCaretAndSelection) {
  // Some less obvious rules are pinned here. Backspace at 0 reports nothing, while Delete at the
  // end reports the unchanged text. Replacing a selection gives one event, not one for the erasure
  // and one for the insertion. In overwrite mode a selection takes the place of the overwritten
  // character: with "bc" selected in "abcdef", typing X gives "aXdef" and d survives. Words in
  // "alpha beta" start at 0 and 6, so Ctrl+Left goes from 8 to 6 and then to 0.
  const KeyCase cases[] = {
      {"typing inserts at the caret", "ad", 1, {T("bc")}, "abcd", 3, 3, "change:abd,change:abcd"},
      {"typing into a selection replaces it", "hello", 5, {Ch(1), T("x")}, "x", 1, 1, "change:x"},
      {"Backspace at 0 without a selection does nothing", "abc", 0, {K(vk::kBack)}, "abc", 0, 0, ""},
      {"Backspace erases before the caret", "abc", 2, {K(vk::kBack)}, "ac", 1, 1, "change:ac"},
      {"Backspace erases the selection", "abcdef", 1, {ShiftK(vk::kRight), ShiftK(vk::kRight), K(vk::kBack)},
       "adef", 1, 1, "change:adef"},
      {"Delete at the end erases nothing but reports", "abc", 3, {K(vk::kDelete)}, "abc", 3, 3, "change:abc"},
      {"Delete erases at the caret", "abc", 1, {K(vk::kDelete)}, "ac", 1, 1, "change:ac"},
      {"Delete erases the selection", "abcdef", 4, {ShiftK(vk::kHome), K(vk::kDelete)}, "ef", 0, 0, "change:ef"},
      {"Shift+End selects to the end", "alpha beta", 2, {ShiftK(vk::kEnd)}, "alpha beta", 10, 2, ""},
      {"End alone clears the selection", "alpha beta", 2, {ShiftK(vk::kEnd), K(vk::kEnd)}, "alpha beta", 10, 10,
       ""},
      {"Shift+Left extends from the anchor", "abc", 3, {ShiftK(vk::kLeft), ShiftK(vk::kLeft)}, "abc", 1, 3, ""},
      {"Left and Right stop at the ends", "ab", 0, {K(vk::kLeft), K(vk::kEnd), K(vk::kRight)}, "ab", 2, 2, ""},
      {"Insert toggles overwrite", "abcd", 1, {K(vk::kInsert), T("XY")}, "aXYd", 3, 3,
       "change:aXcd,change:aXYd"},
      {"overwrite at the end appends", "abc", 3, {K(vk::kInsert), T("d")}, "abcd", 4, 4, "change:abcd"},
      {"overwrite into a selection replaces the selection alone", "abcdef", 1,
       {K(vk::kInsert), ShiftK(vk::kRight), ShiftK(vk::kRight), T("X")}, "aXdef", 2, 2, "change:aXdef"},
      {"Insert twice is insert again", "ab", 1, {K(vk::kInsert), K(vk::kInsert), T("X")}, "aXb", 2, 2,
       "change:aXb"},
      {"Enter reports the text", "abc", 3, {Ch(13)}, "abc", 3, 3, "string:abc"},
      {"Ctrl+A selects everything", "abc", 1, {Ch(1)}, "abc", 3, 0, ""},
      {"other control characters do nothing", "abc", 1, {Ch(2), Ch(8), Ch(9), Ch(27), Ch(31)}, "abc", 1, 1, ""},
      {"characters beyond one byte do nothing", "abc", 1, {Ch(0x20AC), Ch(0x100)}, "abc", 1, 1, ""},
      {"1252 bytes are typed as they are", "", 0, {T("\x80\xE9\xFF")}, "\x80\xE9\xFF", 3, 3,
       "change:\x80,change:\x80\xE9,change:\x80\xE9\xFF"},
      {"other keys change nothing", "abc", 1, {K(vk::kUp), K(vk::kF1), K('A')}, "abc", 1, 1, ""},
      {"Ctrl+Left goes to the word's start, then to 0", "alpha beta", 8, {CtrlK(vk::kLeft)}, "alpha beta", 6, 6,
       ""},
      {"Ctrl+Left twice", "alpha beta", 8, {CtrlK(vk::kLeft), CtrlK(vk::kLeft)}, "alpha beta", 0, 0, ""},
      {"Ctrl+Right from 0 goes to the second word", "alpha beta", 0, {CtrlK(vk::kRight)}, "alpha beta", 6, 6, ""},
      {"Ctrl+Right from the last word stops at the end", "alpha beta", 7, {CtrlK(vk::kRight)}, "alpha beta", 10,
       10, ""},
      {"Ctrl+Shift+Left selects a word", "alpha beta", 10, {{Input::Key, "", vk::kLeft, true, true}}, "alpha beta",
       6, 10, ""},
  };
  // One box serves all the cases, so Start has to replace the text, caret, selection and log left
  // by the case before.
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    Start(c.start, c.startCaret);
    for (const Input& input : c.inputs) Press(*box, input);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(box->Caret(), c.caret);
    EXPECT_EQ(box->SelStart(), c.selStart);
    EXPECT_EQ(Events(), c.events);
    // Leave insert mode for the next case.
    if (box->Overwrite()) Press(*box, K(vk::kInsert));
  }
}

// The return value says whether the box consumed the input, not whether it acted on it: Enter and
// Ctrl+A take effect but still return false.
TEST_F(EditBoxTest, TabAndEscapeAreLeftToTheDialogAndEveryOtherKeyIsTaken) {
  struct Case {
    Input input;
    bool handled;
  } cases[] = {
      {K(vk::kTab), false}, {K(vk::kEscape), false}, {K(vk::kLeft), true}, {K(vk::kF1), true},
      {K(vk::kBack), true}, {T("a"), true},          {Ch(13), false},      {Ch(1), false},
      {Ch(22), false},      {Ch(5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.code);
    EXPECT_EQ(Press(*box, c.input), c.handled);
  }
  // Key-ups are not the box's, nor is anything while it is disabled.
  EXPECT_FALSE(box->HandleKeyboard(UI::Message::KeyUp, vk::kLeft, 0));
  box->SetEnabled(false);
  // The loop above typed a letter and pressed Enter, so the log is emptied before checking that a
  // disabled box reports nothing.
  events.clear();
  EXPECT_FALSE(Press(*box, K(vk::kLeft)));
  EXPECT_FALSE(Press(*box, T("b")));
  EXPECT_EQ(Events(), "");
}

// The sample text's literal is split after \x8A because a hex escape takes in every hex digit that
// follows, and the next letter is an a.
TEST_F(EditBoxTest, WordMovesUseTheLettersOfTheCodePageNotTheLocale) {
  // The multiplication and division signs, 0xD7 and 0xF7, lie among the letters from 0xC0 to 0xFF,
  // so a plain range test would wrongly make them word characters. The underscore separates words
  // too.
  struct Case {
    unsigned char byte;
    bool word;
  } bytes[] = {{'a', true},  {'Z', true},  {'0', true},  {0x83, true}, {0x8A, true}, {0x9F, true},
               {0xAA, true}, {0xB5, true}, {0xC0, true}, {0xE9, true}, {0xFF, true}, {' ', false},
               {'-', false}, {'_', false}, {0x80, false}, {0x93, false}, {0xA0, false}, {0xD7, false},
               {0xF7, false}, {0xBF, false}};
  for (const Case& c : bytes) {
    SCOPED_TRACE(static_cast<int>(c.byte));
    EXPECT_EQ(EditBox::IsWordChar(c.byte), c.word);
  }
  // "café Šaïve-été": words start at 0, 5 and 11.
  const std::string text = "caf\xE9 \x8A" "a\xEFve-\xE9t\xE9";
  // The text has 14 bytes, with the space at 4 and the hyphen at 10. From 5, itself a word start,
  // the previous word is the one at 0 and the next is at 11, so repeated moves don't stick. From
  // 11 no later word exists and the next stop is the length, 14.
  struct Move {
    int32_t from;
    int32_t previous, next;
  } moves[] = {{14, 11, 14}, {11, 5, 14}, {5, 0, 11}, {3, 0, 5}, {0, 0, 5}};
  for (const Move& m : moves) {
    SCOPED_TRACE(m.from);
    EXPECT_EQ(EditBox::PreviousWordStart(text, m.from), m.previous);
    EXPECT_EQ(EditBox::NextWordStart(text, m.from), m.next);
  }
}

// Characters 3, 22 and 24 are Ctrl+C, Ctrl+V and Ctrl+X. The two ways to copy differ in what they
// report: character 3 logs nothing, while Ctrl+Insert logs the unchanged text. A cut by character
// 24 logs a change even when nothing was selected.
TEST_F(EditBoxTest, CopyCutAndPasteGoThroughTheClipboard) {
  struct Case {
    const char* name;
    std::vector<Input> inputs;
    std::string text;
    std::optional<std::string> clipboard;  // what the desktop holds after
    std::string events;
  };
  // Each case starts from "hello world" with "world" selected and the
  // desktop holding "X\xC3\xA9" ("Xé").
  const Case cases[] = {
      {"Ctrl+C copies the selection", {Ch(3)}, "hello world", "world", ""},
      {"Ctrl+Insert copies and reports", {CtrlK(vk::kInsert)}, "hello world", "world", "change:hello world"},
      {"Ctrl+X cuts", {Ch(24)}, "hello ", "world", "change:hello "},
      {"Shift+Delete cuts", {ShiftK(vk::kDelete)}, "hello ", "world", "change:hello "},
      {"Ctrl+V replaces the selection", {Ch(22)}, "hello X\xE9", "X\xC3\xA9", "change:hello X\xE9"},
      {"Shift+Insert pastes", {K(vk::kEnd), ShiftK(vk::kInsert)}, "hello worldX\xE9", "X\xC3\xA9",
       "change:hello worldX\xE9"},
      {"copying without a selection leaves the clipboard", {K(vk::kEnd), Ch(3), Ch(24)}, "hello world", "X\xC3\xA9",
       "change:hello world"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Start("hello world", 11);
    // Five steps back from 11 put the caret at 6 with the anchor still at 11, which selects
    // "world".
    for (int i = 0; i < 5; ++i) Press(*box, ShiftK(vk::kLeft));
    // Set anew for each case, since the copying and cutting cases replace it.
    clipboard.desktop = "X\xC3\xA9";
    for (const Input& input : c.inputs) Press(*box, input);
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(clipboard.desktop, c.clipboard);
    EXPECT_EQ(Events(), c.events);
  }
}

// The sample mixes bytes from 0x80 to 0x9F, which code page 1252 maps to characters far from their
// byte values, with an accented letter. A conversion that merely widened the bytes would fail on
// the first of them: 0x80 has to become the three UTF-8 bytes of the euro sign.
TEST_F(EditBoxTest, NonAsciiTextSurvivesACopyAndPasteThroughTheDesktop) {
  const std::string text = "\x80 caf\xE9 \x93\x8A\x9F\x94";
  Start(text, 0);
  Press(*box, Ch(1));
  Press(*box, Ch(3));
  EXPECT_EQ(clipboard.desktop, std::optional<std::string>("\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x9C\xC5\xA0\xC5\xB8\xE2\x80\x9D"));
  // Pasting into a second box shows that the text came from the clipboard and not from anything
  // the first box kept.
  EditBox* other = Make("{name = 'Other', onScreen = R(0, 0, 400, 20)}");
  Press(*other, Ch(22));
  EXPECT_EQ(other->GetText(), text);
  // Caret positions count code-page bytes, so it ends at 11, although the desktop holds the same
  // text as 20 bytes of UTF-8.
  EXPECT_EQ(other->Caret(), static_cast<int32_t>(text.size()));
}

TEST_F(EditBoxTest, PastedControlCharactersAreDroppedAndForeignCharactersBecomeQuestionMarks) {
  // The paste goes between the brackets, so the caret ends at 1 plus the bytes kept. The first
  // text keeps 17 bytes after losing \r, \n and \t, giving 18. Only the escape byte itself is
  // dropped from "\x1B[1m", and "[1m" stays as ordinary text. Two characters of three UTF-8 bytes
  // each give one question mark apiece, not three.
  struct Case {
    const char* desktop;
    std::string text;
    int32_t caret;
  } cases[] = {
      {"two\r\nlines\tand a tab", "[twolinesand a tab]", 18},
      {"\x1B[1m", "[[1m]", 4},
      {"\xE6\x97\xA5\xE6\x9C\xAC x", "[?? x]", 5},
      {"\r\n", "[]", 1},  // nothing left to paste
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.desktop);
    Start("[]", 1);
    clipboard.desktop = c.desktop;
    Press(*box, Ch(22));
    EXPECT_EQ(box->GetText(), c.text);
    EXPECT_EQ(box->Caret(), c.caret);
    EXPECT_EQ(box->SelStart(), c.caret);
  }
}

TEST_F(EditBoxTest, AClipboardThatCannotBeHadLosesNothing) {
  clipboard.broken = true;
  Start("keep me", 7);
  // Everything is selected on purpose: a cut or paste that erased the selection before the
  // clipboard had answered would lose the text here.
  Press(*box, Ch(1));
  // The cut cannot copy, so it erases nothing; the key still reports.
  Press(*box, Ch(24));
  EXPECT_EQ(box->GetText(), "keep me");
  EXPECT_EQ(Events(), "change:keep me");
  Press(*box, Ch(22));
  EXPECT_EQ(box->GetText(), "keep me");
  EXPECT_TRUE(box->HasSelection());
  // Without any clipboard alike.
  host.clipboard = nullptr;
  // These use the key route, where the tries above used control characters. The whole text is
  // still selected, so it is still what an early erase would lose.
  Press(*box, ShiftK(vk::kDelete));
  Press(*box, ShiftK(vk::kInsert));
  EXPECT_EQ(box->GetText(), "keep me");
}

// The expected values follow from ten characters fitting. The view scrolls only as far as needed
// to keep the caret inside, and the right edge itself counts as inside.
TEST_F(EditBoxTest, TheCaretStaysInsideTheTextRectangle) {
  Start("", 0);
  Press(*box, T("abcdefghijklmno"));  // 15 characters, 10 fit
  // With the caret at 15, ten characters before it fill the 80 pixels, so the first visible one is
  // 15 - 10 = 5.
  EXPECT_EQ(box->FirstVisible(), 5);
  Press(*box, K(vk::kHome));
  EXPECT_EQ(box->FirstVisible(), 0);
  Press(*box, K(vk::kRight));
  EXPECT_EQ(box->FirstVisible(), 0);
  Press(*box, K(vk::kEnd));
  EXPECT_EQ(box->FirstVisible(), 5);
  // Going back inside the shown part does not scroll; going past it does.
  for (int i = 0; i < 10; ++i) Press(*box, K(vk::kLeft));
  // Ten steps back from 15 put the caret at 5, level with the first visible character, so nothing
  // scrolls. The next step takes it to 4 and the view follows by one.
  EXPECT_EQ(box->FirstVisible(), 5);
  Press(*box, K(vk::kLeft));
  EXPECT_EQ(box->FirstVisible(), 4);
}

TEST_F(EditBoxTest, ARectangleNarrowerThanItsSpacingOrOneCharacterStillPlacesTheCaret) {
  // Spacing comes off both sides, so a width of 10 with spacing 20 gives left 20 and right -10, a
  // width of -30. Where not even one character fits, the view scrolls up to the caret itself, 6.
  // In 20 pixels two characters of 8 fit, which gives 6 - 2 = 4.
  struct Case {
    const char* table;
    // Needs 64 bits: with the largest spacing, left is 2147483647 and right is -2147483627, and
    // their difference does not fit in an int32_t.
    int64_t textWidth;
    int32_t firstVisible;  // after typing "abcdef"
  } cases[] = {
      {"{name = 'n', onScreen = R(0, 0, 10, 20), spacing = 20}", -30, 6},
      {"{name = 'n', onScreen = R(0, 0, 4, 20)}", 4, 6},
      {"{name = 'n', onScreen = R(0, 0, 0, 0)}", 0, 6},
      {"{name = 'n', onScreen = R(0, 0, 20, 20)}", 20, 4},
      {"{name = 'n', onScreen = R(0, 0, 20, 20), spacing = 2147483647}", -4294967274, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    EditBox* narrow = Make(c.table);
    // One operand is widened before the subtraction; widening the result would come too late to
    // prevent the overflow.
    EXPECT_EQ(narrow->TextRect().right - int64_t{narrow->TextRect().left}, c.textWidth);
    Press(*narrow, T("abcdef"));
    EXPECT_EQ(narrow->Caret(), 6);
    EXPECT_EQ(narrow->FirstVisible(), c.firstVisible);
    // Drawing places the caret again, and must end too.
    narrow->Render(platform::Matrix{}, 0.0f);
    EXPECT_EQ(narrow->FirstVisible(), c.firstVisible);
  }
}

TEST_F(EditBoxTest, ClickingPlacesTheCaretAndDraggingSelects) {
  Start("hello wor", 9);
  EXPECT_FALSE(box->HasFocus());
  // Characters are 8 pixels from x = 12: x 35 is in the third.
  EXPECT_TRUE(box->HandleMouse(UI::Message::LButtonDown, 35, 30));
  EXPECT_TRUE(box->HasFocus());
  // The capture keeps mouse messages coming to the box when a drag leaves it, as the move to x 300
  // below does.
  EXPECT_TRUE(host.captured);
  EXPECT_EQ(box->Caret(), 2);
  EXPECT_FALSE(box->HasSelection());
  EXPECT_TRUE(box->HandleMouse(UI::Message::MouseMove, 60, 30));
  // x 60 is 48 pixels into the text, and 48 / 8 = 6. The anchor stays where the button went down,
  // at 2.
  EXPECT_EQ(box->Caret(), 6);
  EXPECT_EQ(box->SelStart(), 2);
  // Outside the text rectangle the caret stays where it was.
  EXPECT_TRUE(box->HandleMouse(UI::Message::MouseMove, 300, 30));
  EXPECT_EQ(box->Caret(), 6);
  EXPECT_TRUE(box->HandleMouse(UI::Message::LButtonUp, 300, 30));
  EXPECT_FALSE(box->Dragging());
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(box->SelStart(), 2);
  // After the drag, moves and releases are not the box's.
  EXPECT_FALSE(box->HandleMouse(UI::Message::MouseMove, 40, 30));
  EXPECT_FALSE(box->HandleMouse(UI::Message::LButtonUp, 40, 30));
  EXPECT_EQ(box->Caret(), 6);
  // A click outside the box changes nothing.
  EXPECT_FALSE(box->HandleMouse(UI::Message::LButtonDown, 5, 5));
  EXPECT_EQ(box->Caret(), 6);
  EXPECT_FALSE(box->Dragging());
  // Past the end of the text: the end.
  EXPECT_TRUE(box->HandleMouse(UI::Message::LButtonDblClk, 91, 37));
  // A double click places the caret and starts a drag just as a single press does. The point (91,
  // 37) is the last pixel inside the text rectangle, whose right and bottom edges are exclusive.
  EXPECT_EQ(box->Caret(), 9);
  // Losing the focus ends the drag: later moves over the box are not its.
  ASSERT_TRUE(box->Dragging());
  // The focus is taken away through the dialog, so this also covers the dialog telling the box
  // that it lost it.
  dialog.ClearFocus();
  EXPECT_FALSE(box->Dragging());
  EXPECT_FALSE(box->HandleMouse(UI::Message::MouseMove, 40, 30));
  EXPECT_EQ(box->Caret(), 9);
}

TEST_F(EditBoxTest, TheCaretBlinksOnTheClockAndRestartsWhenTheUserActs) {
  box->OnFocusIn();
  // The period is 0.53 seconds, counted from the focus at 100.0. The times sit just short of a
  // toggle or just past it: 100.52 is still lit and 100.54 is dark; 101.0 comes 0.46 after that
  // and stays dark, while 101.08 comes 0.54 after it and is lit again.
  struct Step {
    double at;
    bool on;
  } steps[] = {{100.0, true},  {100.52, true}, {100.54, false}, {101.0, false},
               {101.08, true}, {101.5, true},  {101.62, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.at);
    now = s.at;
    // CaretOn only returns the stored flag; it is drawing that compares the clock and flips it, so
    // each check needs a Render first.
    box->Render(platform::Matrix{}, 0.0f);
    EXPECT_EQ(box->CaretOn(), s.on);
  }
  // Typing, caret keys and the focus show the caret and start a new period.
  const Input restarts[] = {T("a"), K(vk::kLeft), K(vk::kHome), K(vk::kBack)};
  for (const Input& input : restarts) {
    SCOPED_TRACE(input.code);
    // Each round begins just after the caret went dark, and 0.2 seconds are too few to light it
    // again. The key press alone must do that.
    now += 0.2;
    box->Render(platform::Matrix{}, 0.0f);
    ASSERT_FALSE(box->CaretOn());
    Press(*box, input);
    EXPECT_TRUE(box->CaretOn());
    // Half a second after the press is within the new period, and the further 0.1 makes 0.6 and
    // passes it. Without a restart, the old period would have ended before this check and darkened
    // the caret.
    now += 0.5;
    box->Render(platform::Matrix{}, 0.0f);
    EXPECT_TRUE(box->CaretOn());
    now += 0.1;
    box->Render(platform::Matrix{}, 0.0f);
    EXPECT_FALSE(box->CaretOn());
  }
  box->OnFocusIn();
  EXPECT_TRUE(box->CaretOn());
}

TEST_F(EditBoxTest, LoadingSetsTheAlignmentColoursAndSpacing) {
  ASSERT_EQ(Run("t = {name = 'Field', onScreen = R(0, 0, 100, 30), spacing = 5, font = {bold = true},"
                " fontStates = {normal = C(0xFF112233)}, selectedTextColor = C(0xFF00FF00),"
                " selectedTextBackColor = C(0xFF0000FF), caretColor = 7}"),
            "");
  // This box lives on the stack and not in `boxes`, so the fixture's destructor doesn't know it.
  // Its references are removed by hand at the end, before it goes out of scope.
  EditBox field(&dialog, [this] { return now; });
  lua_getglobal(L, "t");
  EXPECT_TRUE(field.Load(L, -1));
  lua_settop(L, 0);
  // Load writes the alignment into the script's own table, so Lua sees it afterwards; the other
  // font keys, such as bold, are kept.
  EXPECT_EQ(Eval("t.font.horzAlign"), "left");
  EXPECT_EQ(Eval("t.font.bold"), "true");
  EXPECT_EQ(field.Spacing(), 5);
  // The spacing of 5 is taken off all four sides of the 100 by 30 rectangle.
  EXPECT_EQ(field.TextRect(), (IntRect{5, 5, 95, 25}));
  EXPECT_EQ(field.TextColor(), 0xFF112233u);
  EXPECT_EQ(field.SelectedTextColor(), 0xFF00FF00u);
  EXPECT_EQ(field.SelectionBackColor(), 0xFF0000FFu);
  EXPECT_EQ(field.CaretColor(), 0xFF000000u);  // not a colour: ignored
  EXPECT_EQ(static_cast<int32_t>(field.Elements()[0]->format) & 3, 0);  // left
  EXPECT_EQ(field.GetDefaultEvent(), Event::EditboxChange);
  EXPECT_EQ(field.GetTypeCode(), UI::ControlBase::kEditBox);

  // Without a "font" table one is made.
  ASSERT_EQ(Run("u = {name = 'Plain'}"), "");
  EditBox plain(&dialog, [this] { return now; });
  lua_getglobal(L, "u");
  plain.Load(L, -1);
  lua_settop(L, 0);
  EXPECT_EQ(Eval("u.font.horzAlign"), "left");
  EXPECT_EQ(plain.Spacing(), 0);
  dialog.RemoveControlRefs(&field);
  dialog.RemoveControlRefs(&plain);
}

TEST_F(EditBoxTest, ActionsSetAndAddTextWithoutEvents) {
  const auto act = [&](Action::Type type, double value, const char* text) {
    // Calls the box directly instead of going through the dialog. The target "NAME" differs in
    // case from the box's own "Name", and the action is still expected to be taken.
    return box->TakeAction(ActionContext(Action(Event::EngineCommand, type, "NAME", "Engine"), value, text));
  };
  EXPECT_TRUE(act(Action::SetText, 1.0, "old name"));
  EXPECT_EQ(box->Caret(), 8);
  // The value 1.0 asks for a selection, so the anchor is at 0 and the caret at the end, 8.
  EXPECT_EQ(box->SelStart(), 0);
  Press(*box, T("n"));  // replaces the whole selected text
  EXPECT_EQ(box->GetText(), "n");
  events.clear();
  // Added text goes in at the caret, which is at 1 after "n", and leaves no selection.
  EXPECT_TRUE(act(Action::AddText, 0.0, "ew"));
  EXPECT_EQ(box->GetText(), "new");
  EXPECT_EQ(box->Caret(), 3);
  EXPECT_FALSE(box->HasSelection());
  EXPECT_TRUE(act(Action::SetText, 0.0, "plain"));
  EXPECT_EQ(box->Caret(), 5);
  EXPECT_FALSE(box->HasSelection());
  EXPECT_EQ(Events(), "");
  // A new text shows from its start.
  EXPECT_TRUE(act(Action::SetText, 0.0, std::string(30, 'x').c_str()));
  // Thirty characters with room for ten: the caret at 30 puts the first visible one at 20. The
  // one-character text that follows would be out of view if that scroll position were kept.
  EXPECT_EQ(box->FirstVisible(), 20);
  EXPECT_TRUE(act(Action::SetText, 0.0, "x"));
  EXPECT_EQ(box->FirstVisible(), 0);
  // The common actions still work; others are refused.
  EXPECT_TRUE(act(Action::Hide, 0.0, ""));
  EXPECT_FALSE(box->GetVisible());
  EXPECT_FALSE(act(Action::SetValue, 1.0, ""));
}

// Moving the focus on needs a neighbour to move to, so here both boxes are added to the dialog,
// which the other tests do without.
TEST_F(EditBoxTest, CycleFocusMovesTheFocusOn) {
  EditBox* second = Make("{name = 'Second', onScreen = R(0, 50, 80, 70)}");
  ASSERT_TRUE(dialog.AddControl(box, 2));
  ASSERT_TRUE(dialog.AddControl(second, 3));
  ASSERT_TRUE(dialog.RequestFocus(box));
  EXPECT_TRUE(box->TakeAction(ActionContext(Action(Event::EngineCommand, Action::CycleFocus, "name", "Engine"))));
  EXPECT_FALSE(box->HasFocus());
  EXPECT_TRUE(second->HasFocus());
}

// The colour's rectangles among the primitives drawn (their vertices'
// bounds).
std::vector<IntRect> RectsOf(const platform::gfx::recording::RecordingDevice& device, uint32_t color) {
  std::vector<IntRect> rects;
  for (const auto& drawn : device.CallsOf<platform::gfx::recording::PrimitivesDrawn>()) {
    // A primitive is judged by its first vertex alone. The tests give the selection and the caret
    // colours of their own, so the colour is enough to tell them apart.
    if (drawn.vertices.empty() || drawn.vertices[0].color != color) continue;
    // The bounds start inside out, so the first vertex replaces all four of them.
    IntRect r{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const auto& v : drawn.vertices) {
      r.left = std::min(r.left, static_cast<int32_t>(v.x));
      r.top = std::min(r.top, static_cast<int32_t>(v.y));
      r.right = std::max(r.right, static_cast<int32_t>(v.x));
      r.bottom = std::max(r.bottom, static_cast<int32_t>(v.y));
    }
    rects.push_back(r);
  }
  return rects;
}

TEST_F(EditBoxTest, DrawsTheTextTheSelectionAndTheCaret) {
  EditBox* field = Make(
      "{name = 'Field', onScreen = R(10, 20, 94, 40), spacing = 2, fontStates = {normal = C(0xFF202020)},"
      " selectedTextColor = C(0xFFFFFF00), selectedTextBackColor = C(0xFF000080), caretColor = C(0xFFFF0000)}");
  field->SetText("hello world!", false);  // 12 characters: the first two scroll out
  // The caret at 12 with room for ten characters gives 12 - 10 = 2.
  ASSERT_EQ(field->FirstVisible(), 2);
  for (int i = 0; i < 3; ++i) Press(*field, ShiftK(vk::kLeft));  // "ld!" selected, caret at 9
  field->OnFocusIn();
  renderer.BeginDialog(0, platform::Matrix{}, {0, 0, 800, 600}, 0);
  // Both logs are cleared just before drawing, so what is counted below comes from this one frame
  // and not from loading or from the keys.
  device.ClearCalls();
  fonts.drawn.clear();
  field->Render(platform::Matrix{}, 0.0f);
  renderer.EndDialog();

  // The visible text is drawn whole in the normal colour, then the selected part again over it in
  // the selection's colour. That makes two entries, with "ld!" in both.
  ASSERT_EQ(fonts.drawn.size(), 2u);
  EXPECT_EQ(fonts.drawn[0].text, "llo world!");
  EXPECT_EQ(fonts.drawn[0].x, 12);
  EXPECT_EQ(fonts.drawn[0].y, 22);
  EXPECT_EQ(fonts.drawn[0].color, 0xFF202020u);
  EXPECT_EQ(fonts.drawn[1].text, "ld!");
  EXPECT_EQ(fonts.drawn[1].x, 12 + 7 * 8);
  EXPECT_EQ(fonts.drawn[1].color, 0xFFFFFF00u);
  // The selection runs from 9 to 12 with 2 as the first visible character: 12 + 7 * 8 = 68 to 12 +
  // 10 * 8 = 92. In insert mode the caret is one pixel wide at the selection's start, since
  // Shift+Left left it there.
  EXPECT_EQ(RectsOf(device, 0xFF000080), (std::vector<IntRect>{{68, 22, 92, 38}}));
  EXPECT_EQ(RectsOf(device, 0xFFFF0000), (std::vector<IntRect>{{68, 22, 69, 38}}));

  // Overwrite mode: the caret spans the character, 8 pixels at the end; a
  // box without the focus shows none.
  field->SetText("hello", false);
  // "hello" starts at x 12, so at Home the caret covers the first character, 12 to 20. At the end
  // it starts at 12 + 5 * 8 = 52 and takes kOverwriteCaretAtEnd as its width, there being no
  // character to span.
  struct Case {
    bool focused;
    uint32_t key;
    std::vector<IntRect> caret;
  } cases[] = {
      {true, vk::kHome, {{12, 22, 20, 38}}},
      {true, vk::kEnd, {{52, 22, 60, 38}}},
      {false, vk::kEnd, {}},
  };
  // Pressed once, before the loop; a press inside it would switch the mode back on every second
  // case.
  Press(*field, K(vk::kInsert));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Press(*field, K(c.key));
    if (c.focused)
      field->OnFocusIn();
    else
      field->OnFocusOut();
    device.ClearCalls();
    field->Render(platform::Matrix{}, 0.0f);
    EXPECT_EQ(RectsOf(device, 0xFFFF0000), c.caret);
  }
}

// The size makes slow scrolling show: measuring the remaining text anew for each character skipped
// would come to about 2^39 character widths. At 8 pixels each, the whole text is 8388608 pixels
// wide, which still fits an int32_t.
TEST_F(EditBoxTest, AMegabytePasteScrollsToItsEnd) {
  clipboard.desktop = std::string(1 << 20, 'w');
  Start("", 0);
  Press(*box, Ch(22));
  EXPECT_EQ(box->Caret(), 1 << 20);
  EXPECT_EQ(box->FirstVisible(), (1 << 20) - 10);
  // Drawing places the caret again, so it has to cope with the long text as well.
  box->Render(platform::Matrix{}, 0.0f);
  Press(*box, K(vk::kHome));
  EXPECT_EQ(box->FirstVisible(), 0);
}

}  // namespace
