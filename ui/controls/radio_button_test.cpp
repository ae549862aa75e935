/*
 * Drives radio buttons through a test dialog and compares their checked flags and the events sent.
 * The first test runs its clicks in sequence on the same three buttons, so each step starts from
 * the state the one before it left. The last one loads faulty tables and compares the whole error
 * message, also for check boxes and plain buttons.
 */
#include "qvui/controls/radio_button.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qvui/controls/button.h"
#include "qvui/testing/label_dialog.h"

namespace {

using UI::Action;
using Events = std::vector<std::string>;

using RadioButtonTest = UI::testing::LabelDialogTest;

TEST_F(RadioButtonTest, CheckingOneUnchecksItsGroupQuietlyAndReportsItsIndex) {
  // Groups a, b, a (written in another case) in identifier order, one
  // above the other, 20 high.
  auto& a1 = Add<UI::RadioButton>("{name = 'a1', groupName = 'a', onScreen = R(0, 0, 100, 20)}");
  // The index expected below counts over all three buttons, not within a group: a2 is the second
  // of its group but reports 2, and b1, alone in its group, reports 1.
  auto& b1 = Add<UI::RadioButton>("{name = 'b1', groupName = 'b', onScreen = R(0, 20, 100, 40)}");
  auto& a2 = Add<UI::RadioButton>("{name = 'a2', groupName = 'A', onScreen = R(0, 40, 100, 60)}");
  struct Step {
    int32_t y;  // clicked
    Events events;
    bool a1, b1, a2;
  };
  const Step steps[] = {
      {50, {"radioButtonChanged a2 2"}, false, false, true},
      {30, {"radioButtonChanged b1 1"}, false, true, true},
      {10, {"radioButtonChanged a1 0"}, true, true, false},
      // Clicking the checked one again reports it again.
      {10, {"radioButtonChanged a1 0"}, true, true, false},
  };
  // x = 50 lies inside all of the buttons, so y alone picks the one clicked.
  for (const Step& s : steps) {
    SCOPED_TRACE(s.y);
    Click(50, s.y);
    EXPECT_EQ(TakeEvents(), s.events);
    EXPECT_EQ(a1.GetChecked(), s.a1);
    EXPECT_EQ(b1.GetChecked(), s.b1);
    EXPECT_EQ(a2.GetChecked(), s.a2);
  }
  // "setValue" checks, and clears the group, without events.
  EXPECT_TRUE(Send(a2, Action::SetValue, 1));
  // The steps left a1 and b1 checked, so a1 must go off here while b1, in the other group, stays
  // on.
  EXPECT_TRUE(a2.GetChecked());
  EXPECT_FALSE(a1.GetChecked());
  EXPECT_TRUE(b1.GetChecked());
  EXPECT_TRUE(TakeEvents().empty());
  EXPECT_EQ(a2.GetDefaultEvent(), UI::Event::RadioButtonChanged);
}

TEST_F(RadioButtonTest, NoInitialCheckForRadioButtons) {
  // The key asks for a check, and the button must still start unchecked.
  auto& radio = Add<UI::RadioButton>("{name = 'r', groupName = 'g', initiallyChecked = true}");
  EXPECT_FALSE(radio.GetChecked());
}

TEST_F(RadioButtonTest, TablesThatLackWhatTheKindNeedsAreRefusedWithTheirMessages) {
  // A number as groupName counts as missing, although Lua itself can convert numbers to strings.
  const UI::testing::ErrorCase cases[] = {
      {"{name = 'r'}", "Radio button must have a groupName field"},
      {"{name = 'r', groupName = 3}", "Radio button must have a groupName field"},
      {"{groupName = 'g'}", "Every control must have a name"},
      {"{name = 'r', groupName = 'g', radioOverlay = 'dot.png'}",
       "radioOverlay field must be a table with 'ovl' and 'source' fields"},
  };
  for (const auto& c : cases) EXPECT_EQ(LoadError<UI::RadioButton>(c.code), c.fragment) << c.code;
  EXPECT_EQ(LoadError<UI::CheckBox>("{name = 'c', checkOverlay = {ovl = 'x.png'}}"),
            "checkOverlay field must be a table with 'ovl' and 'source' fields");
  // Each image of a kind is one drawing must be able to use.
  EXPECT_EQ(LoadError<UI::CheckBox>("{name = 'c', checkOverlay = {ovl = 'x.png', source = R(0, 0, 10, 1500000)}}"),
            "checkOverlay.source (0,0,10,1500000): edges, width and height must lie between -1000000 and 1000000");
  // The width here would be 4000000000, more than a signed 32-bit integer holds.
  EXPECT_EQ(LoadError<UI::RadioButton>("{name = 'r', groupName = 'g', radioOverlay = {ovl = 'x.png', "
                                       "source = R(-2000000000, 0, 2000000000, 10)}}"),
            "radioOverlay.source (-2000000000,0,2000000000,10): edges, width and height must lie between -1000000 "
            "and 1000000");
  EXPECT_EQ(LoadError<UI::Button>("{name = 'b', foregroundOverlay = {source = R(0, 0, 1, 1)}}"),
            "foregroundOverlay field must be a table with 'ovl' and 'source' fields");
  EXPECT_EQ(LoadError<UI::Button>("{name = 'b', initialState = 'asleep'}"),
            "Panel's initialState must be \"normal\", \"disabled\" or \"hidden\"");
}

}  // namespace
