/*
 * Exercises the button from script table to drawn output, inside a test dialog that the fixture
 * supplies. Buttons are built from Lua tables, then driven either through the dialog's mouse entry
 * points or by actions sent straight to them. Results are read back as event strings, as element
 * fields and as the sprite and text calls recorded by the fixture's device and fonts. The sprite
 * recording keeps growing within a test, so drawing tests compare against a count taken
 * beforehand.
 */
#include "qvui/controls/button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvui/actions/rect_packing.h"
#include "qvui/controls/check_box.h"
#include "qvui/dialog/focus.h"
#include "qvui/testing/label_dialog.h"

namespace {

using platform::IntRect;
using platform::gfx::recording::SpriteDrawn;
using UI::Action;
using Events = std::vector<std::string>;

using ButtonTest = UI::testing::LabelDialogTest;

TEST_F(ButtonTest, LoadingFillsTheMissingButtonColoursIntoTheScriptsTable) {
  ASSERT_EQ(Run("ok = {name = 'Ok', onScreen = R(10, 10, 90, 30), renderStates = {normal = C(0xFF102030)},"
                " foregroundOverlay = {ovl = 'shine.png', source = R(0, 0, 8, 8)}, pressedOffset = P(2, 3)}\n"
                "bare = {name = 'Bare'}"),
            "");
  auto& ok = Add<UI::Button>("ok");
  // This table has no "overlay", yet element 0 exists: LoadCommon makes the face either way and
  // gives it the table's colours.
  const QVUIColorSet& colors = ok.Elements()[0]->imageColors;
  struct Expected {
    QVUI_CONTROL_STATE state;
    uint32_t color;
  };
  // The script names just the normal colour, so 0xFF102030 must survive while the other three come
  // from the button's defaults.
  for (const Expected& e : {Expected{QVUI_STATE_NORMAL, 0xFF102030}, Expected{QVUI_STATE_DISABLED, 0xC8808080},
                            Expected{QVUI_STATE_MOUSEOVER, 0xFFFFFFFF}, Expected{QVUI_STATE_PRESSED, 0xFF969696}})
    EXPECT_EQ(colors.GetByState(e.state), e.color) << e.state;
  // The script's own table now holds them, its own colour untouched.
  EXPECT_EQ(Eval("ok.renderStates.pressed.number == C(0xFF969696).number"), "true");
  EXPECT_EQ(Eval("ok.renderStates.normal.number == C(0xFF102030).number"), "true");
  // An ASSERT, because the next line indexes element 1 and must not run on a shorter list.
  ASSERT_EQ(ok.Elements().size(), 2u);
  EXPECT_EQ(ok.Elements()[1]->image, "shine.png");
  EXPECT_EQ(ok.PressedOffset(), (platform::IntPoint{2, 3}));

  // A table without "renderStates" gets one; a check box's is left alone.
  Add<UI::Button>("bare");
  EXPECT_EQ(Eval("bare.renderStates.normal.number == C(0xFFC8C8C8).number"), "true");
  ASSERT_EQ(Run("box = {name = 'Box'}"), "");
  auto& box = Add<UI::CheckBox>("box");
  // CheckBox derives from Button, but its Load does not call FillRenderStateDefaults. The script's
  // table therefore stays without the key and the box keeps plain white.
  EXPECT_EQ(Eval("box.renderStates"), "nil");
  EXPECT_EQ(box.Elements()[0]->imageColors.GetByState(QVUI_STATE_NORMAL), 0xFFFFFFFFu);
}

TEST_F(ButtonTest, AClickIsAPressAndAReleaseBothInsideTheButton) {
  // downTaken serves three checks: the return value of the press, the pressed state and the focus,
  // which must agree in these cases.
  struct Case {
    const char* name;
    bool doubleClick;
    platform::IntPoint down, up;
    bool downTaken, upTaken;
    Events events;
  };
  // The button lies at (10, 10) - (90, 30).
  const Case cases[] = {
      {"inside", false, {20, 20}, {80, 25}, true, true, {"buttonClicked Ok 1"}},
      {"a double click presses too", true, {20, 20}, {20, 20}, true, true, {"buttonClicked Ok 1"}},
      {"released outside: no click, the press ends", false, {20, 20}, {200, 200}, true, true, {}},
      // Down on the bare dialog, up over the button that was not pressed.
      {"pressed outside", false, {200, 200}, {20, 20}, false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The focus is cleared without naming a control, so it is held outside the button; clearing it
    // keeps one case from affecting the next.
    UI::QVFocus::ClearFocusStatic();
    auto& ok = Add<UI::Button>("{name = 'Ok', onScreen = R(10, 10, 90, 30)}");
    const bool down = c.doubleClick ? dialog.OnLButtonDblClk({c.down.x, c.down.y}, {}) : Down(c.down.x, c.down.y);
    EXPECT_EQ(down, c.downTaken);
    EXPECT_EQ(ok.Pressed(), c.downTaken);
    EXPECT_EQ(ok.HasFocus(), c.downTaken) << "a press asks for the focus";
    EXPECT_EQ(Up(c.up.x, c.up.y), c.upTaken);
    EXPECT_FALSE(ok.Pressed());
    // The text after the event name is what GetEventData gave: name_ and then id_, here "Ok" and
    // 1.
    EXPECT_EQ(TakeEvents(), c.events);
    // The dialog's references go first; clearing the list while the dialog still points at the
    // button would leave it with a stale pointer.
    dialog.RemoveControlRefs(&ok);
    controls.clear();
  }
}

TEST_F(ButtonTest, ADisabledOrHiddenButtonTakesNoPressAndKeysNever) {
  auto& ok = Add<UI::Button>("{name = 'Ok', onScreen = R(10, 10, 90, 30)}");
  for (const Action::Type off : {Action::Disable, Action::Hide}) {
    Send(ok, off, 0);
    // Called on the button directly, so the refusal comes from HandleMouse's own check and not
    // from the dialog's routing.
    EXPECT_FALSE(ok.HandleMouse(UI::Message::LButtonDown, 20, 20));
    EXPECT_FALSE(ok.Pressed());
    // Both actions are sent in both rounds, which undoes either state without a branch.
    Send(ok, Action::Enable, 0);
    Send(ok, Action::Show, 0);
  }
  Click(20, 20);
  EXPECT_EQ(TakeEvents(), Events{"buttonClicked Ok 1"});
  // The click above gave the button the focus, so these keys are refused even by a focused button.
  EXPECT_FALSE(dialog.OnKeyDown(13, 0));
  EXPECT_FALSE(dialog.OnKey(' ', 0));
}

TEST_F(ButtonTest, TextActionsReplaceOrAppendAndSetValueWritesAnInteger) {
  auto& ok = Add<UI::Button>("{name = 'Ok', onScreen = R(0, 0, 600, 30), overlay = {ovl = 'face.png', source = "
                             "R(0, 0, 64, 32)}}");
  struct Step {
    Action::Type type;
    double value;
    const char* text;
    const char* shown;
  };
  // The steps share one button and depend on their order: " door" is appended to the "Close" left
  // by the step before. Numbers are cut toward zero, so 12.9 gives "12" and -3.7 gives "-3", while
  // 1e20 is held at the largest 32-bit integer.
  const Step steps[] = {
      {Action::SetText, 0, "Open", "Open"},
      {Action::SetText, 1, "Close", "Close"},  // any value replaces
      {Action::AddText, 0, " door", "Close door"},
      {Action::SetValue, 12.9, "", "12"},
      {Action::SetValue, -3.7, "", "-3"},
      {Action::SetValue, 1e20, "", "2147483647"},
  };
  for (const Step& s : steps) {
    EXPECT_TRUE(Send(ok, s.type, s.value, s.text));
    EXPECT_EQ(ok.TextBlock()->Text(), s.shown);
  }
  EXPECT_TRUE(ok.GetVisible()) << "setValue is no label's show";

  // "setImage" changes the picture over the button, not its face.
  EXPECT_TRUE(Send(ok, Action::SetImage, UI::EncodeRect({0, 0, 8, 8}), "shine.png"));
  EXPECT_EQ(ok.Elements()[0]->image, "face.png");
  // The table has no "foregroundOverlay", but LoadOverlay appends an element regardless, so there
  // is an element 1 for the action to fill.
  EXPECT_EQ(ok.Elements()[1]->image, "shine.png");
  EXPECT_EQ(ok.Elements()[1]->source, (IntRect{0, 0, 8, 8}));
}

TEST_F(ButtonTest, APressedButtonDrawsMovedInItsPressedColour) {
  // The left alignment makes the text start at the button's left edge, so one expected x fits both
  // the pictures and the text.
  auto& ok = Add<UI::Button>("{name = 'Ok', onScreen = R(10, 10, 74, 42), pressedOffset = P(2, 3), overlay = "
                             "{ovl = 'face.png', source = R(0, 0, 64, 32)}, foregroundOverlay = {ovl = 'shine.png', "
                             "source = R(0, 0, 64, 32)}, font = {horzAlign = 'left'}}");
  Send(ok, Action::SetText, 0, "Go");
  struct Case {
    bool pressed;
    int32_t x, y;
    uint32_t face;
  };
  // The pressed case comes last because nothing releases the button. Its position is the corner
  // plus the offset: 10 + 2 = 12 and 10 + 3 = 13.
  for (const Case& c : {Case{false, 10, 10, 0xFFC8C8C8}, Case{true, 12, 13, 0xFF969696}}) {
    SCOPED_TRACE(c.pressed);
    if (c.pressed) Down(20, 20);
    const size_t before = device.CallsOf<SpriteDrawn>().size();
    fonts.drawn.clear();
    // The long elapsed time lets the fade reach its target, so the exact state colour can be
    // compared.
    Draw(ok, 10.0f);
    const auto drawn = device.CallsOf<SpriteDrawn>();
    ASSERT_EQ(drawn.size(), before + 2) << "the face and the picture over it";
    EXPECT_EQ(drawn[before].color, c.face);
    EXPECT_FLOAT_EQ(drawn[before].position.x, static_cast<float>(c.x));
    EXPECT_FLOAT_EQ(drawn[before].position.y, static_cast<float>(c.y));
    ASSERT_EQ(fonts.drawn.size(), 2u) << "the text, once with each element";
    for (const auto& line : fonts.drawn) {
      EXPECT_EQ(line.x, c.x);
      EXPECT_EQ(line.y, c.y);
    }
  }
}

TEST_F(ButtonTest, EachElementDrawsItsPictureThenTheTextSoThePictureOverTheButtonNeverHidesIt) {
  auto& ok = Add<UI::Button>("{name = 'Ok', onScreen = R(10, 10, 74, 42), overlay = {ovl = 'face.png', source = "
                             "R(0, 0, 64, 32)}, foregroundOverlay = {ovl = 'shine.png', source = R(0, 0, 64, 32)}, "
                             "fontStates = {normal = C(0xFF336699)}}");
  Send(ok, Action::SetText, 0, "Go");
  // For each picture drawn: how many text lines were drawn before it.
  std::vector<size_t> linesBeforePicture;
  // Runs ahead of a picture and notes how many text lines exist by then. The expected {0, 1} means
  // none before the face and one, the face's, before the picture over it.
  sprite.beforeDraw = [&] { linesBeforePicture.push_back(fonts.drawn.size()); };
  fonts.drawn.clear();
  Draw(ok, 10.0f);
  // The callback holds a reference to the local vector, so it must not outlive this test.
  sprite.beforeDraw = nullptr;
  EXPECT_EQ(linesBeforePicture, (std::vector<size_t>{0, 1})) << "face, its text, the picture over it, the text";
  ASSERT_EQ(fonts.drawn.size(), 2u);
  EXPECT_EQ(fonts.drawn[0].color, 0xFF336699u) << "the face's text colour";
  // "fontStates" colours the face alone, because LoadOverlay resets the colours of the element it
  // adds.
  EXPECT_EQ(fonts.drawn[1].color, 0xFFFFFFFFu) << "the picture's own text colour (white, as loaded)";
}

}  // namespace
