/*
 * Exercises the scroll bar's loading, layout, events and input, mostly on one standard bar whose
 * track is 160 pixels high. Make loads a bar, adds it to the shared dialog, gives it content and a
 * value, and drops the events so far, so a test sees just what it causes itself. Input then goes
 * through the dialog or straight to the bar, and the value, rectangles and events are compared.
 * Tests that make a bar per case must drop it from the dialog before the next, since all of them
 * have the same place and identifier.
 */
#include "qvui/controls/scroll_bar.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "qvui/dialog/focus.h"
#include "qvui/testing/fake_ui_clock.h"
#include "qvui/testing/value_control_fixture.h"

namespace {

using UI::Action;
using UI::ActionContext;
using UI::ScrollBar;
using Events = std::vector<std::string>;
namespace vk = platform::vk;

// The usual bar: (300, 0)-(320, 200), arrows 20 high, so its track is
// (300, 20)-(320, 180), 160 high.
std::string BarTable(int32_t pixelsToScroll) {
  // The handle's picture is 40 high, but the thumb is not: its length follows from page, content
  // and track.
  return "{name = 'Bar', onScreen = R(300, 0, 320, 200), pixelsToScroll = " + std::to_string(pixelsToScroll) +
         ","
         " upArrow = {overlay = {ovl = 'up', source = R(0, 0, 20, 20)}},"
    " downArrow = {overlay = {ovl = 'down', source = R(0, 0, 20, 20)}},"
    " handle = {overlay = {ovl = 'thumb', source = R(0, 0, 20, 40)}}}";
}
const std::string kBar = BarTable(100);

class ScrollBarTest : public UI::testing::ValueControlTest {
 protected:
  // The dialog holds plain pointers to the bars, so they are taken out before the vector destroys
  // them.
  ~ScrollBarTest() override {
    for (auto& b : bars) dialog.RemoveControlRefs(b.get());
  }
  // A bar loaded from the table, identifier 5, its content `content`
  // ("expand") and its value `value`; the events so far dropped.
  ScrollBar& Make(const std::string& table = BarTable(100), int32_t content = 500, int32_t value = 0) {
    // Each bar is allocated on its own, so the returned reference stays valid when the vector
    // grows.
    bars.push_back(std::make_unique<ScrollBar>(&dialog));
    ScrollBar& b = *bars.back();
    EXPECT_EQ(LoadInto(b, table), "");
    dialog.AddControl(&b, 5);
    dialog.InitControl(&b);
    // The content comes before the value, which would otherwise be clamped to the range left by
    // loading.
    Act(b, Action::Expand, content);
    b.SetValue(value, false);
    TakeEvents();
    return b;
  }
  bool Act(ScrollBar& b, Action::Type type, double value) {
    return b.TakeAction(ActionContext(Action(UI::Event::Default, type, "bar", "t"), value));
  }
  // The bar itself lives on in the vector until the test ends, when the destructor removes its
  // references once more.
  void Drop(ScrollBar& b) { dialog.RemoveControlRefs(&b); }

  std::vector<std::unique_ptr<ScrollBar>> bars;
};

TEST_F(ScrollBarTest, LoadingTakesNoFontsMakesMissingPartsAndReadsNoRange) {
  ASSERT_EQ(Run("t = {name = 'b', onScreen = R(0, 0, 20, 100), font = {name = 'UIFont', bold = true},"
                " upArrow = {overlay = {ovl = 'up', source = R(0, 0, 20, 10)}, font = {name = 'Big'}},"
                " min = 5, max = 9, initialValue = 7}"),
            "");
  ScrollBar bar(&dialog);
  // Loaded from a global table, so the script's own copy can be looked at afterwards.
  ASSERT_EQ(LoadInto(bar, "t"), "");
  const UI::testing::EvalCase cases[] = {
      {"t.font.name", ""},         {"t.font.bold", "true"},          {"t.upArrow.font.name", ""},
      {"t.downArrow.font.name", ""}, {"t.handle.font.name", ""},    {"t.upArrow.overlay.ovl", "up"},
  };
  // downArrow and handle are not in the table, so an empty name there shows that they and their
  // fonts were made.
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  ASSERT_EQ(bar.Elements().size(), 4u);
  EXPECT_EQ(bar.Elements()[1]->image, "up");
  EXPECT_EQ(bar.Elements()[3]->image, "");
  int32_t min = -1, max = -1;
  bar.GetRange(min, max);
  // The table's min, max and initialValue (5, 9 and 7) must have no effect.
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 100);
  EXPECT_EQ(bar.GetValue(), 0);
  EXPECT_EQ(bar.PageSize(), 100) << "no pixelsToScroll: the whole range";
  EXPECT_EQ(bar.UpRect(), (platform::IntRect{0, 0, 20, 10}));
  // Its picture has no height, so the rectangle's top meets its bottom at 100.
  EXPECT_EQ(bar.DownRect(), (platform::IntRect{0, 100, 20, 100})) << "a down arrow without a picture";

  const UI::testing::ErrorCase errors[] = {
      {"{name = 'b', upArrow = 3}", "upArrow field must be a table"},
      {"{name = 'b', handle = {overlay = 'x'}}", "overlay field must be a table with 'ovl' and 'source' fields"},
      {"{onScreen = R(0, 0, 1, 1)}", "Every control must have a name"},
  };
  for (const auto& e : errors) {
    ScrollBar bad(&dialog);
    EXPECT_EQ(LoadInto(bad, e.code), e.fragment) << e.code;
  }
}

TEST_F(ScrollBarTest, TheContentSizeSetsTheRangeAndTheThumbShowsTheVisibleShare) {
  struct Case {
    const char* name;
    int32_t page, content;
    int32_t max;
    platform::IntRect thumbAtStart;
    bool canScroll;
    int32_t afterPress;  // on the track's end, or the thumb when it fills it
  };
  const Case cases[] = {
      {"five pages: a fifth of the track", 100, 500, 400, {300, 20, 320, 52}, true, 400},
      {"ten pages", 100, 1000, 900, {300, 20, 320, 36}, true, 900},
      {"a thousand pages: at least 8 pixels", 100, 100000, 99900, {300, 20, 320, 28}, true, 99900},
      {"exactly one page: nothing to scroll", 50, 50, 0, {}, false, 0},
      {"less than a page", 100, 40, 0, {}, false, 0},
      {"content equal to the minimum", -10, 0, 10, {300, 20, 320, 180}, true, 0},
  };
  // The thumb is 160 * page / content: 32 for five pages and 16 for ten, while a thousand pages
  // would give 0.16 and get the least length, 8. In the last case the content is 0, so the thumb
  // fills the track although the range is not empty.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollBar& b = Make(BarTable(c.page), c.content);
    int32_t min = -1, max = -1;
    b.GetRange(min, max);
    EXPECT_EQ(min, 0);
    EXPECT_EQ(max, c.max);
    EXPECT_EQ(b.ContentSize(), c.content);
    EXPECT_EQ(b.HandleRect(), c.thumbAtStart);
    EXPECT_EQ(b.CanScroll(), c.canScroll);
    // A press at the track's end jumps there, without dividing by zero.
    EXPECT_TRUE(b.HandleMouse(UI::Message::LButtonDown, 310, 179));
    // With five pages, (179 - 16 - 20) / 128 is just above 1, so the result is held to the
    // maximum. A filled track gives the minimum instead.
    EXPECT_EQ(b.GetValue(), c.afterPress);
    Drop(b);
  }
}

TEST_F(ScrollBarTest, TheThumbTravelsTheTrackWithTheValue) {
  ScrollBar& b = Make();
  EXPECT_EQ(b.ThumbLength() * 5, 160);
  struct Case {
    int32_t value;
    int32_t top;
  };
  // The thumb is 32 long and has 160 - 32 = 128 pixels to travel: value 200 of 400 puts its top at
  // 20 + 64 = 84, and 400 at 20 + 128 = 148.
  for (const Case& c : {Case{0, 20}, Case{200, 84}, Case{400, 148}}) {
    b.SetValue(c.value, false);
    EXPECT_EQ(b.HandleRect(), (platform::IntRect{300, c.top, 320, c.top + 32})) << c.value;
  }
}

TEST_F(ScrollBarTest, EverySetValueIsReportedAndScrollByMovesBack) {
  struct Step {
    const char* name;
    Action::Type type;
    double value;
    bool taken;
    int32_t expected;
    Events events;
  };
  // The steps build on each other: 200 less -30 is 230, and 50.9 is cut to 50, which leaves 180.
  // The expand to 0 leaves a range of just 0, and the event is sent though the value was 0
  // already.
  const Step steps[] = {
      {"setValue", Action::SetValue, 200.7, true, 200, {"scrollBarValueChanged 5 200"}},
      {"the same value is still reported", Action::SetValue, 200, true, 200, {"scrollBarValueChanged 5 200"}},
      {"scroll by a negative amount moves on", ScrollBar::kScrollBy, -30, true, 230, {"scrollBarValueChanged 5 230"}},
      {"scroll by moves back", ScrollBar::kScrollBy, 50.9, true, 180, {"scrollBarValueChanged 5 180"}},
      {"scroll by clamps", ScrollBar::kScrollBy, 1000, true, 0, {"scrollBarValueChanged 5 0"}},
      {"expand clamps the value into the new range", Action::Expand, 0, true, 0, {"scrollBarValueChanged 5 0"}},
      {"not a scroll bar's action", Action::AddText, 3, false, 0, {}},
  };
  ScrollBar& b = Make();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(Act(b, s.type, s.value), s.taken);
    EXPECT_EQ(b.GetValue(), s.expected);
    EXPECT_EQ(TakeEvents(), s.events);
  }
  b.SetValue(0, false);
  EXPECT_EQ(TakeEvents(), Events{"scrollBarValueChanged 5 0"}) << "whatever the cause";
}

TEST_F(ScrollBarTest, AHeldArrowRepeatsAfterADelayThenSteadilyWhileTheMouseStaysOnIt) {
  UI::testing::FakeUiClock clock;
  ScrollBar& b = Make(kBar, 500, 10);
  struct Step {
    const char* name;
    uint32_t advance;
    std::optional<platform::IntPoint> moveTo;
    int32_t expected;
  };
  // Times are milliseconds since the step before. 320 is short of the first delay of 330, and 20
  // more pass it; from then on more than 50 must pass since the last step. The three frames off
  // the arrow add up to 420 without touching the timer, so the return steps with no further wait.
  const Step steps[] = {
      {"not yet", 320, {}, 11},
      {"after the first delay", 20, {}, 12},
      {"not again at once", 40, {}, 12},
      {"then every 50 ms", 20, {}, 13},
      {"one step a frame", 60, {}, 14},
      {"a frame without time passing", 0, {}, 14},
      {"off the arrow the repeat pauses", 60, platform::IntPoint{310, 100}, 14},
      {"still paused", 300, {}, 14},
      {"on the other arrow it does not step", 60, platform::IntPoint{310, 5}, 14},
      {"back on the arrow it goes on", 0, platform::IntPoint{310, 190}, 15},
  };
  // Repeat takes the mouse from the dialog's last point, so the mouse is put on the arrow before
  // the press.
  dialog.OnMouseMove({310, 190}, world);
  Down(310, 190);
  EXPECT_EQ(b.GetValue(), 11) << "one step on the press";
  EXPECT_EQ(UI::QVFocus::GetFocusedControl(), &b);
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    clock.Advance(s.advance);
    // Moved before the frame is rendered, because the repeat runs inside Render.
    if (s.moveTo) Move(s.moveTo->x, s.moveTo->y);
    b.Render(world, 0.016f);
    EXPECT_EQ(b.GetValue(), s.expected);
  }
  // Drops the events of the steps, so that the next check sees those of the release alone.
  TakeEvents();
  Up(310, 190);
  EXPECT_EQ(TakeEvents(), Events{"scrollBarValueChanged 5 15"});
  EXPECT_FALSE(b.IsArrowHeld());
  EXPECT_EQ(UI::QVFocus::GetFocusedControl(), nullptr) << "the release gives up the focus";
  clock.Advance(1000);
  b.Render(world, 0.016f);
  EXPECT_EQ(b.GetValue(), 15);

  // The up arrow steps the other way.
  Move(310, 5);
  Down(310, 5);
  clock.Advance(340);
  b.Render(world, 0.016f);
  // The press goes from 15 to 14 and one repeat to 13. The release ended the earlier repeat, so
  // the first delay applies again and 340 ms is enough.
  EXPECT_EQ(b.GetValue(), 13);
  EXPECT_TRUE(b.IsRepeating());
}

TEST_F(ScrollBarTest, TheThumbDragsAlongTheTrackFromItsCentre) {
  ScrollBar& b = Make();
  Down(310, 30);  // on the thumb at the top: no jump
  EXPECT_TRUE(b.IsDragging());
  EXPECT_EQ(b.GetValue(), 0);
  struct Step {
    int32_t y, expected;
  };
  // (y - thumb / 2 - up arrow) / (track - thumb) of the range.
  for (const Step& s : {Step{100, 200}, Step{-40, 0}, Step{52, 50}, Step{900, 400}}) {
    Move(310, s.y);
    EXPECT_EQ(b.GetValue(), s.expected) << s.y;
  }
  TakeEvents();
  Up(310, 900);
  EXPECT_FALSE(b.IsDragging());
  // No arrow was held, so the release adds no value event.
  EXPECT_EQ(TakeEvents(), Events{"sliderReleased 5"});
}

TEST_F(ScrollBarTest, KeysMoveByPagesAndStepsTowardTheStartOrTheEnd) {
  struct Case {
    uint32_t key;
    int32_t start, expected;
  };
  // The page is 100 and the range 0 to 400: Page Up from 30 and Page Down from 350 stop at the
  // ends. Home, End, Left and Right are left to the slider.
  const Case cases[] = {
      {vk::kPrior, 250, 150}, {vk::kPrior, 30, 0},  {vk::kNext, 250, 350}, {vk::kNext, 350, 400},
      {vk::kUp, 250, 249},    {vk::kDown, 250, 251}, {vk::kHome, 250, 0},  {vk::kEnd, 250, 400},
      {vk::kLeft, 250, 249},  {vk::kRight, 250, 251},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    ScrollBar& b = Make(kBar, 500, c.start);
    // The dialog is given the key, not the bar, so the bar needs the focus first.
    ASSERT_TRUE(dialog.RequestFocus(&b));
    EXPECT_TRUE(dialog.OnKeyDown(c.key, 0));
    EXPECT_EQ(b.GetValue(), c.expected);
    EXPECT_EQ(TakeEvents(), (Events{"scrollBarValueChanged 5 " + std::to_string(c.expected), "sliderReleased 5"}));
    Drop(b);
  }
  ScrollBar& b = Make();
  ASSERT_TRUE(dialog.RequestFocus(&b));
  EXPECT_FALSE(dialog.OnKeyDown('A', 0));
  EXPECT_FALSE(dialog.OnKeyUp(vk::kNext, 0));
}

TEST_F(ScrollBarTest, TheWheelStepsOnlyWhenThereIsSomethingToScroll) {
  struct Case {
    const char* name;
    int32_t content, start, delta;
    bool taken;
    int32_t expected;
  };
  // With content 60 and page 100 the range is just 0, so the bar must refuse the wheel.
  const Case cases[] = {
      {"a notch forward", 500, 10, -1, true, 9},
      {"three back", 500, 10, 3, true, 13},
      {"clamped", 500, 399, 5, true, 400},
      {"less than a page: nothing to scroll", 60, 0, 1, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollBar& b = Make(kBar, c.content, c.start);
    EXPECT_EQ(dialog.OnMouseScroll({310, 100}, world, c.delta), c.taken);
    EXPECT_EQ(b.GetValue(), c.expected);
    Drop(b);
  }
}

TEST_F(ScrollBarTest, ShowingAnItemScrollsTheLeastThatMakesItVisible) {
  struct Case {
    int32_t index, expected;
  };
  // Rows 6 to 10 visible of 20.
  const Case cases[] = {{3, 3}, {6, 6}, {10, 6}, {11, 7}, {19, 15}, {25, 15}, {-4, 0}};
  // Row 11 needs 11 - 5 + 1 = 7. Row 25 would need 21 and stops at the maximum, 20 - 5 = 15; row
  // -4 stops at 0.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    ScrollBar& b = Make(kBar, 20, 0);
    // Must come before the value: with the loaded page of 100 the range is just 0, and 6 would be
    // clamped away.
    b.SetPageSize(5);
    b.SetValue(6, false);
    b.ShowItem(c.index);
    EXPECT_EQ(b.GetValue(), c.expected);
    Drop(b);
  }
}

TEST_F(ScrollBarTest, ItsLookShowsWhetherThereIsAnythingToScroll) {
  struct Case {
    const char* name;
    int32_t content;
    bool hot, focused, hidden, dialogDisabled;
    int32_t state;
  };
  // Several rows set more than one condition to fix which wins: nothing to scroll beats both mouse
  // and focus, the mouse beats the focus, and hidden beats the mouse.
  const Case cases[] = {
      {"something to scroll", 500, false, false, false, false, QVUI_STATE_NORMAL},
      {"nothing to scroll", 60, true, true, false, false, QVUI_STATE_DISABLED},
      {"hot", 500, true, true, false, false, QVUI_STATE_MOUSEOVER},
      {"focused", 500, false, true, false, false, QVUI_STATE_FOCUS},
      {"hidden", 500, true, false, true, false, QVUI_STATE_HIDDEN},
      {"in a disabled dialog", 500, true, false, false, true, QVUI_STATE_DISABLED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScrollBar& b = Make(kBar, c.content);
    if (c.focused) dialog.RequestFocus(&b);
    if (c.hot) b.OnMouseEnter();
    if (c.hidden) b.SetVisible(false);
    dialog.SetEnabled(!c.dialogDisabled);
    EXPECT_EQ(SettledState(b, world), c.state);
    // The dialog is shared by all cases, so it is enabled again before the next.
    dialog.SetEnabled(true);
    Drop(b);
  }
}

}  // namespace
