/*
 * Tests a label through a dialog: how text changes alter its height, how actions show, hide or
 * repaint it, how the mouse passes it by, and how its text is drawn. Most checks send an action
 * and then read the label's state. Steps within a table build on one another, so their order
 * matters.
 */
#include "qvui/controls/static.h"

#include <gtest/gtest.h>

#include <string>

#include "qvui/actions/rect_packing.h"
#include "qvui/testing/label_dialog.h"

namespace {

using platform::IntRect;
using UI::Action;

using StaticTest = UI::testing::LabelDialogTest;

TEST_F(StaticTest, SetTextReplacesOrAppendsByValueAndAutoHeightFollowsTheText) {
  // 100 wide: twelve letters to a line. Height 0: the text's height.
  auto& label =
      Add<UI::Static>("{name = 'Caption', onScreen = R(10, 20, 110, 20), font = {wrap = true, horzAlign = 'left'}}");
  ASSERT_TRUE(label.AutoHeight());
  struct Step {
    Action::Type type;
    double value;
    const char* text;
    const char* shown;
    int32_t height;
  };
  // A line is 16 high. "Lamp room of the keeper" breaks after "Lamp room of", which fills the
  // twelve letters, and so takes two lines, 32. The empty append must leave text and height alone,
  // while the empty replacement brings the height to 0.
  const Step steps[] = {
      {Action::SetText, 0, "Lamp", "Lamp", 16},
      {Action::SetText, 1, " room", "Lamp room", 16},
      {Action::AddText, 0, " of the keeper", "Lamp room of the keeper", 32},
      {Action::AddText, 0, "", "Lamp room of the keeper", 32},
      {Action::SetText, 0, "Gallery", "Gallery", 16},
      {Action::SetText, 0, "", "", 0},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.shown);
    EXPECT_TRUE(Send(label, s.type, s.value, s.text));
    EXPECT_EQ(label.TextBlock()->Text(), s.shown);
    EXPECT_EQ(label.GetSize(), std::make_pair(100, s.height));
    // The bottom edge has to move with the text while the top stays at 20.
    EXPECT_EQ(label.BoundingRect(), (IntRect{10, 20, 110, 20 + s.height}));
  }

  // A label given a height keeps it whatever its text.
  auto& fixed = Add<UI::Static>("{name = 'Fixed', onScreen = R(0, 0, 40, 50)}");
  // At 40 wide the text wraps, but the height of 50 from the table is kept.
  Send(fixed, Action::SetText, 0, "a text of three lines");
  EXPECT_FALSE(fixed.AutoHeight());
  EXPECT_EQ(fixed.GetSize(), std::make_pair(40, 50));
  EXPECT_EQ(fixed.BoundingRect(), (IntRect{0, 0, 40, 50}));
}

TEST_F(StaticTest, SetValueShowsOrHidesAndSetImageChangesElementZero) {
  auto& label = Add<UI::Static>("{name = 'Sign', onScreen = R(0, 0, 50, 20), overlay = {ovl = 'sign.png', source = "
                                "R(0, 0, 50, 20)}}");
  const struct {
    double value;
    bool visible;
  } shows[] = {{0, false}, {2, true}, {0, false}, {-0.5, true}};
  // The -0.5 shows that the value is compared with 0 as it is; truncated to an integer it would
  // hide the label.
  for (const auto& s : shows) {
    EXPECT_TRUE(Send(label, Action::SetValue, s.value));
    EXPECT_EQ(label.GetVisible(), s.visible) << s.value;
  }

  // The source rectangle travels packed inside the action's numeric value, the image name in its
  // text.
  EXPECT_TRUE(Send(label, Action::SetImage, UI::EncodeRect({0, 20, 64, 44}), "lit.png"));
  EXPECT_EQ(label.Elements()[0]->image, "lit.png");
  EXPECT_EQ(label.GetSourceRect(), (IntRect{0, 20, 64, 44}));
  // No packed rectangle: the source stays.
  EXPECT_TRUE(Send(label, Action::SetImage, -1, "dark.png"));
  EXPECT_EQ(label.Elements()[0]->image, "dark.png");
  EXPECT_EQ(label.GetSourceRect(), (IntRect{0, 20, 64, 44}));

  // The common actions still reach it; others are not its own.
  EXPECT_TRUE(Send(label, Action::Disable, 0));
  EXPECT_FALSE(label.GetEnabled());
  EXPECT_FALSE(Send(label, Action::Expand, 0));
}

TEST_F(StaticTest, ALabelIsNeverHotAndAClickOnItIsAClickOnTheBareDialog) {
  Add<UI::Static>("{name = 'Caption', onScreen = R(10, 10, 200, 40)}");
  EXPECT_FALSE(Move(50, 20));
  EXPECT_EQ(dialog.Hot(), nullptr);
  Click(50, 20);
  // The event carries no control's name, although the click fell inside the label.
  EXPECT_EQ(TakeEvents(), std::vector<std::string>{"buttonClicked"});
}

TEST_F(StaticTest, ALabelDrawsItsTextAtItsCornerInTheColourOfItsState) {
  auto& label = Add<UI::Static>("{name = 'Caption', onScreen = R(30, 40, 230, 0), font = {horzAlign = 'left'}, "
                                "fontStates = {normal = C(0xFF00FF00)}}");
  Send(label, Action::SetText, 0, "Lamp");
  struct Case {
    bool enabled;
    uint32_t color;
  };
  // The table gives only the normal colour, so the one expected for the disabled label is a
  // default.
  for (const Case c : {Case{true, 0xFF00FF00}, Case{false, 0xC8808080}}) {
    // Emptied each turn so that entry 0 belongs to the current case.
    fonts.drawn.clear();
    label.SetEnabled(c.enabled);
    // Long enough for the fade to arrive.
    label.Render({}, 10.0f);
    ASSERT_EQ(fonts.drawn.size(), 1u);
    EXPECT_EQ(fonts.drawn[0].text, "Lamp");
    EXPECT_EQ(fonts.drawn[0].x, 30);
    EXPECT_EQ(fonts.drawn[0].y, 40);
    EXPECT_EQ(fonts.drawn[0].color, c.color) << c.enabled;
  }
}

}  // namespace
