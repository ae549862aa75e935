/*
 * Checks the check box's events, actions, geometry and first drawing through the same kind of test
 * dialog as the button's. Clicks and actions go in, and event strings, rectangles and recorded
 * sprites are compared. Tests that loop over cases build a fresh control per case and detach it
 * from the dialog before destroying it.
 */
#include "qvui/controls/check_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvui/testing/label_dialog.h"

namespace {

using platform::IntRect;
using platform::gfx::recording::SpriteDrawn;
using UI::Action;
using Events = std::vector<std::string>;

using CheckBoxTest = UI::testing::LabelDialogTest;

TEST_F(CheckBoxTest, AClickFlipsTheStateAndReportsItBeforeTheClick) {
  auto& lamp = Add<UI::CheckBox>("{name = 'Lamp', onScreen = R(10, 10, 200, 30)}");
  Click(20, 20);
  EXPECT_TRUE(lamp.GetChecked());
  // The second event carries no name or number, because CheckBox::GetEventData answers for the two
  // state events and refuses "buttonClicked".
  EXPECT_EQ(TakeEvents(), (Events{"checkboxChecked Lamp 1", "buttonClicked"}));
  Click(20, 20);
  EXPECT_FALSE(lamp.GetChecked());
  EXPECT_EQ(TakeEvents(), (Events{"checkboxUnchecked Lamp 0", "buttonClicked"}));
  EXPECT_EQ(lamp.GetDefaultEvent(), UI::Event::Default);
}

TEST_F(CheckBoxTest, SetValueAndTheInitialStateCheckWithoutEvents) {
  auto& lamp = Add<UI::CheckBox>("{name = 'Lamp', initiallyChecked = true}");
  EXPECT_TRUE(lamp.GetChecked());
  const struct {
    double value;
    bool checked;
  } steps[] = {{0, false}, {1, true}, {-2, true}, {0, false}, {0.5, true}};
  // Whatever differs from 0 checks the box, hence -2 and 0.5; converting 0.5 to an integer first
  // would lose it. The 0 before it makes that last step a real change.
  for (const auto& s : steps) {
    EXPECT_TRUE(Send(lamp, Action::SetValue, s.value));
    EXPECT_EQ(lamp.GetChecked(), s.checked) << s.value;
  }
  // SetChecked does send an event for these steps, but with byUser false, so it is not heard.
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_TRUE(lamp.GetVisible());
  // A check box's actions stop at "setText" and "setValue".
  EXPECT_FALSE(Send(lamp, Action::AddText, 0, "more"));
  EXPECT_FALSE(Send(lamp, Action::SetImage, 0, "mark.png"));
  EXPECT_TRUE(Send(lamp, Action::SetText, 1, "Lamp lit"));
  EXPECT_EQ(lamp.TextBlock()->Text(), "Lamp lit");
}

TEST_F(CheckBoxTest, TheBoxSitsAtTheLeftAndTheTextAfterOneAndAQuarterBoxWidths) {
  struct Case {
    const char* name;
    const char* font;  // with a known font the box sits a quarter font height down
    IntRect onScreen, source;
    IntRect box, text;
  };
  // In the first case the text starts at 10 + 16 * 1.25 = 30 and the box 4 below the top, at 24.
  // In the last, (10 - 30) / 2 = -10 puts the box at 20 - 10 = 10.
  const Case cases[] = {
      {"with a font", "UIFont", {10, 20, 210, 40}, {0, 0, 16, 16}, {10, 24, 26, 40}, {30, 20, 210, 40}},
      {"without one it is centred", "NoSuchFont", {10, 20, 210, 50}, {0, 0, 20, 20}, {10, 25, 30, 45},
       {35, 20, 210, 50}},
      // A box taller than the control sticks out of it, and takes clicks there.
      {"taller than the control", "NoSuchFont", {10, 20, 210, 30}, {0, 0, 20, 30}, {10, 10, 30, 40},
       {35, 20, 210, 30}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = [](const IntRect& x) {
      return "R(" + std::to_string(x.left) + ", " + std::to_string(x.top) + ", " + std::to_string(x.right) + ", " +
             std::to_string(x.bottom) + ")";
    };
    auto& box = Add<UI::CheckBox>("{name = 'Lamp', onScreen = " + r(c.onScreen) + ", overlay = {ovl = 'box.png', "
                                  "source = " + r(c.source) + "}, font = {name = '" + c.font + "'}}");
    EXPECT_EQ(box.BoxRect(), c.box);
    EXPECT_EQ(box.TextRect(), c.text);
    // For the tall box this corner, (10, 10), lies above the control's own top of 20, so just the
    // box rectangle can accept it.
    EXPECT_TRUE(box.ContainsPoint(c.box.left, c.box.top));
    EXPECT_TRUE(box.ContainsPoint(c.text.right - 1, c.text.bottom - 1));
    EXPECT_FALSE(box.ContainsPoint(c.text.right, c.text.top));
    Send(box, Action::SetText, 0, "Lamp");
    // SetText computes the rectangle anew and must arrive at what UpdateRects gave.
    EXPECT_EQ(box.TextRect(), c.text);
    dialog.RemoveControlRefs(&box);
    controls.clear();
  }
}

TEST_F(CheckBoxTest, TheMarkStartsInItsStateAndTheTextIsDrawnBesideTheBox) {
  struct Case {
    bool checked;
    uint32_t mark;
  };
  for (const Case& c : {Case{false, 0x00000000}, Case{true, 0xFFFFFFFF}}) {
    SCOPED_TRACE(c.checked);
    auto& box = Add<UI::CheckBox>(std::string("{name = 'Lamp', onScreen = R(10, 20, 210, 52), initiallyChecked = ") +
                                  (c.checked ? "true" : "false") +
                                  ", overlay = {ovl = 'box.png', source = R(0, 0, 64, 32)}, checkOverlay = {ovl = "
                                  "'mark.png', source = R(0, 0, 64, 32)}, font = {name = 'NoSuchFont'}}");
    Send(box, Action::SetText, 0, "Lamp");
    const size_t before = device.CallsOf<SpriteDrawn>().size();
    // No time passes: what is drawn is where each colour starts.
    Draw(box, 0.0f);
    const auto drawn = device.CallsOf<SpriteDrawn>();
    // Two sprites even when unchecked: the mark is drawn fully transparent instead of being
    // skipped.
    ASSERT_EQ(drawn.size(), before + 2);
    EXPECT_FLOAT_EQ(drawn[before].position.x, 10.0f);
    EXPECT_EQ(drawn[before + 1].color, c.mark);
    // The picture is as high as the control, 32, so centring adds nothing and the mark stays at
    // 20.
    EXPECT_FLOAT_EQ(drawn[before + 1].position.y, 20.0f);
    dialog.RemoveControlRefs(&box);
    controls.clear();
  }
}

}  // namespace
