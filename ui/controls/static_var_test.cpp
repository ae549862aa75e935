/*
 * Checks how the label prints its number, which texts it asks for on loading, and how ordinary
 * label texts mix with the number. The labels are built from table text through the fixture, and
 * the engine's answers are played by hand with Send. What is compared is either the text block the
 * label ends up with or the requests it has stored.
 */
#include "qvui/controls/static_var.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "qvui/testing/label_dialog.h"

namespace {

using UI::Action;
namespace Event = UI::Event;

using StaticVarTest = UI::testing::LabelDialogTest;

// The width counts the sign and the point, and the zeros go after the sign: -2.5 in six places
// with two decimals is -02.50. Zeros do not pad "nan", nor a number that is padded on the right.
TEST_F(StaticVarTest, ShowsTheNumberWithItsWidthAndDecimalsBetweenItsTexts) {
  struct Case {
    const char* name;
    const char* pre;
    const char* post;
    int preDecimal, postDecimal;
    double value;
    std::string shown;
  };
  const Case cases[] = {
      {"five wide, one decimal", "", "", 5, 1, 3.14159, "003.1"},
      {"no width, no decimals", "", "", 0, 0, 3.14159, "3"},
      {"between texts", "Oil: ", " flasks", 3, 0, 42, "Oil: 042 flasks"},
      {"negative", "", "", 6, 2, -2.5, "-02.50"},
      {"a negative width pads on the right", "", "|", -4, 0, 7, "7   |"},
      {"a huge width is held at 64", "", "", 1000000000, 0, 7, std::string(63, '0') + "7"},
      {"huge decimals are held at 32", "", "", 0, 2000000000, 0.5, "0.5" + std::string(31, '0')},
      {"not a number", "", "", 0, 0, std::nan(""), "nan"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto& label = Add<UI::StaticVar>("{name = 'Oil', onScreen = R(0, 0, 700, 0), preDecimal = " +
                                     std::to_string(c.preDecimal) + ", postDecimal = " + std::to_string(c.postDecimal) +
                                     ", font = {horzAlign = 'left'}}");
    // Each of the three actions rebuilds the text, so only the state after the last one is
    // compared.
    EXPECT_TRUE(Send(label, Action::SetText, 1, c.pre));
    EXPECT_TRUE(Send(label, Action::SetText, 2, c.post));
    EXPECT_TRUE(Send(label, Action::SetValue, c.value));
    EXPECT_EQ(label.TextBlock()->Text(), c.shown);
    EXPECT_TRUE(label.GetVisible()) << "setValue sets the number, not the visibility";
  }
}

TEST_F(StaticVarTest, LoadingAsksForBothTextsAfterTheCommonOne) {
  auto& label =
      Add<UI::StaticVar>("{name = 'Oil', text = 'OIL_TITLE', preText = 'OIL_PRE', postText = 'OIL_POST'}");
  const struct {
    double value;
    const char* key;
  } expected[] = {{0, "OIL_TITLE"}, {1, "OIL_PRE"}, {2, "OIL_POST"}};
  // Stops the test here on a wrong count, because the loop below reads three entries by position.
  ASSERT_EQ(label.StoredActions().size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    const UI::ActionContext& request = label.StoredActions()[i];
    EXPECT_EQ(request.GetCause(), Event::LoadObject);
    EXPECT_EQ(request.GetType(), Action::GetText);
    EXPECT_STREQ(request.GetVictim(), "Engine_Autotext");
    EXPECT_STREQ(request.GetSender(), "Oil");
    // The value is the only thing that lets HandleAction tell the answers apart, so it has to
    // match the key it was sent with.
    EXPECT_EQ(request.GetValue(), expected[i].value);
    EXPECT_EQ(request.GetText(), expected[i].key);
  }
  // Without the keys it asks for nothing.
  EXPECT_TRUE(Add<UI::StaticVar>("{name = 'Bare'}").StoredActions().empty());
}

TEST_F(StaticVarTest, OtherTextValuesActAsOnALabelUntilTheNumberChanges) {
  auto& label = Add<UI::StaticVar>("{name = 'Oil', onScreen = R(0, 0, 700, 0), font = {horzAlign = 'left'}}");
  Send(label, Action::SetText, 0, "Title");
  EXPECT_EQ(label.TextBlock()->Text(), "Title");
  Send(label, Action::SetText, 3, " more");
  EXPECT_EQ(label.TextBlock()->Text(), "Title more");
  // The number's text is built from preText, value and postText alone. Both texts are empty here,
  // so "12" replaces "Title more" instead of being added to it.
  Send(label, Action::SetValue, 12);
  EXPECT_EQ(label.TextBlock()->Text(), "12");
}

}  // namespace
