/*
 * Exercises the slider's mapping between values and pixels, its events, input, look and drawing
 * inside a test dialog. Make loads a slider from a Lua table, adds it to the dialog and drops the
 * events of the set-up, so the expected strings list only what the test itself causes. Slider
 * events read as event name, identifier, value and control name. Tests that build a slider per
 * case remove it from the dialog at the end of each turn, because all of them use identifier 3.
 */
#include "qvui/controls/slider.h"

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "qvui/dialog/focus.h"
#include "qvui/testing/value_control_fixture.h"

namespace {

using UI::Action;
using UI::ActionContext;
using UI::Slider;
using Events = std::vector<std::string>;
namespace vk = platform::vk;

class SliderTest : public UI::testing::DrawnValueControlTest {
 protected:
  // The dialog was given plain pointers, so they are withdrawn here, while the sliders still
  // exist: a destructor's body runs before the members are destroyed. Sliders that a test already
  // removed are passed again, so RemoveControlRefs has to accept a repeat.
  ~SliderTest() override {
    for (auto& s : sliders) dialog.RemoveControlRefs(s.get());
  }
  // A slider loaded from the table, added to the dialog as identifier 3.
  Slider& Make(const std::string& table) {
    // Held by pointer so that the references handed out stay valid when the vector grows.
    sliders.push_back(std::make_unique<Slider>(&dialog));
    Slider& s = *sliders.back();
    EXPECT_EQ(LoadInto(s, table), "");
    dialog.AddControl(&s, 3);
    dialog.InitControl(&s);
    TakeEvents();
    return s;
  }
  // The usual slider: track (100, 50)-(300, 70), 200 wide, range 0..100, a
  // handle 10 wide.
  Slider& Usual(int32_t initial = 0) {
    // The fill's source starts at 4 rather than 0, so a right edge worked out without fill.left
    // would show up as wrong.
    return Make("{name = 'Vol', onScreen = R(100, 50, 300, 70), min = 0, max = 100, initialValue = " +
                std::to_string(initial) +
                ", handleOverlay = {ovl = 'knob', source = R(0, 0, 10, 20)},"
                " fillOverlay = {ovl = 'fill', source = R(4, 0, 204, 20)}}");
  }
  bool Action(Slider& s, Action::Type type, double value) {
    // This method hides the alias of the same name, so the class is written UI::Action here.
    // Before a :: the lookup ignores functions, which is why Action::Type still works.
    return s.TakeAction(ActionContext(UI::Action(UI::Event::Default, type, s.GetName().c_str(), "t"), value));
  }

  std::vector<std::unique_ptr<Slider>> sliders;
};

TEST_F(SliderTest, ValuesAndPixelsMapBothWaysWithoutDividingByZero) {
  struct Case {
    const char* name;
    int32_t min, max, width;
    int32_t value, pixel;     // value -> pixel
    int32_t atPixel, backTo;  // pixel -> value
  };
  // Pixel 3 of 200 over 0..100 is 1.5 and rounds to 2. Over -10..0 on 20 pixels, pixel 9 is a
  // distance of 4.5, which rounds to 5 and gives -5. The empty range and the zero-width track
  // would each divide by zero without their early returns, and the whole int range would overflow
  // in 32-bit arithmetic.
  const Case cases[] = {
      {"middle", 0, 100, 200, 50, 100, 100, 50},
      {"ends", 0, 100, 200, 100, 200, 0, 0},
      {"half steps round up", 0, 100, 200, 1, 2, 3, 2},
      {"before the track clamps", 0, 100, 200, 0, 0, -30, 0},
      {"past the track clamps", 0, 100, 200, 100, 200, 500, 100},
      {"negative values round to the nearest", -100, 100, 200, -97, 3, 3, -97},
      {"negative half steps", -10, 0, 20, -5, 10, 9, -5},
      {"empty range", 5, 5, 200, 5, 0, 150, 5},
      {"zero-width track", 3, 10, 0, 7, 0, 7, 3},
      {"the whole int range", INT_MIN, INT_MAX, 100, 0, 50, 100, INT_MAX},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slider& s = Make("{name = 's', onScreen = R(0, 0, " + std::to_string(c.width) + ", 10), min = " +
                     std::to_string(c.min) + ", max = " + std::to_string(c.max) + "}");
    // Both calls work on their argument, so the slider's own value, the default 0 clamped into the
    // range, plays no part.
    EXPECT_EQ(s.ValueToPixel(c.value), c.pixel);
    EXPECT_EQ(s.PixelToValue(c.atPixel), c.backTo);
    dialog.RemoveControlRefs(&s);
  }
}

TEST_F(SliderTest, EveryPixelMapsBackToTheValueDrawnThereAcrossZero) {
  Slider& s = Make("{name = 's', onScreen = R(0, 0, 200, 10), min = -100, max = 100}");
  // The range is as long as the track, 200 each, so every value has a pixel of its own and the way
  // back must be exact: -3 lies at pixel 97, and 97 gives -3. On a shorter track values would
  // share pixels and this could not hold.
  for (int32_t v = -100; v <= 100; ++v) EXPECT_EQ(s.PixelToValue(s.ValueToPixel(v)), v) << v;
}

TEST_F(SliderTest, LoadingSwapsAnInvertedRangeAndClampsTheInitialValueWhichSetValueMinusOneRestores) {
  // The limits are swapped to 0..10 first, and only then is 50 clamped to 10.
  Slider& s = Make("{name = 's', onScreen = R(0, 0, 100, 10), min = 10, max = 0, initialValue = 50}");
  int32_t min = -1, max = -1;
  s.GetRange(min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 10);
  EXPECT_EQ(s.GetValue(), 10);
  EXPECT_EQ(s.GetInitialValue(), 10);
  EXPECT_EQ(s.Elements().size(), 3u) << "track, handle and fill, given or not";

  struct Step {
    double value;
    int32_t expected;
  };
  // 3.9 is truncated to 3, -1 brings back the initial 10, -7 is an ordinary value that clamps to
  // 0, and 1e12, far beyond int32_t, ends at the maximum.
  const Step steps[] = {{3.9, 3}, {-1, 10}, {-7, 0}, {1e12, 10}, {-1, 10}};
  for (const Step& step : steps) {
    EXPECT_TRUE(Action(s, Action::SetValue, step.value));
    EXPECT_EQ(s.GetValue(), step.expected) << step.value;
  }
  EXPECT_TRUE(TakeEvents().empty()) << "neither loading nor scripts' setValue report";
  EXPECT_FALSE(Action(s, Action::Expand, 5)) << "not a slider's action";
  // Hide is not handled by the slider itself but passed on to Control.
  EXPECT_TRUE(Action(s, Action::Hide, 0));
  EXPECT_FALSE(s.GetVisible());
}

TEST_F(SliderTest, OnlyAChangedValueSetByTheUserIsReported) {
  Slider& s = Usual(40);
  s.SetValue(40, true);
  // The value does change here, but not by the user, so nothing is recorded.
  s.SetValue(41, false);
  EXPECT_TRUE(TakeEvents().empty());
  // 500 clamps to 100 and is reported; the next call asks for the value already held, which leaves
  // a single event.
  s.SetValue(500, true);
  s.SetValue(100, true);
  EXPECT_EQ(TakeEvents(), Events{"sliderValueChanged 3 100 Vol"});
}

TEST_F(SliderTest, TheHandleSitsCentredOnTheValueAndTheFillShowsUpToIt) {
  struct Case {
    int32_t value;
    platform::IntRect handle;
    int32_t fillRight;
  };
  // With the value's pixel at 0, 100 or 200, the handle's left is 100 - 5 plus that pixel. The
  // fill's right is 4 plus the handle's left minus 100: -1, 99 and 199. The -1 lies left of the
  // source's start, a case in which Render draws no fill.
  const Case cases[] = {
      {0, {95, 50, 105, 70}, -1},
      {50, {195, 50, 205, 70}, 99},
      {100, {295, 50, 305, 70}, 199},
  };
  Slider& s = Usual();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    s.SetValue(c.value, false);
    EXPECT_EQ(s.HandleRect(), c.handle);
    EXPECT_EQ(s.Elements()[2]->source, (platform::IntRect{4, 0, c.fillRight, 20}));
    // The handle stands out of the track at the ends, and still takes the mouse.
    EXPECT_TRUE(s.ContainsPoint(c.handle.left, 60));
  }
  // At value 100 the handle reaches 305 and the track 300, so 306 is outside both.
  EXPECT_FALSE(s.ContainsPoint(306, 60));
}

TEST_F(SliderTest, APressOnTheTrackJumpsAndDragsUntilTheReleaseWhichIsReported) {
  Slider& s = Usual(10);
  // The offset is 200 - 100 = 100 of 200 pixels, hence 50. The handle covers 115 to 125 at value
  // 10, so this press does not touch it.
  Down(200, 60);  // the track's middle, away from the handle at 20
  EXPECT_EQ(s.GetValue(), 50);
  EXPECT_TRUE(s.IsDragging());
  EXPECT_TRUE(host.captured);
  EXPECT_EQ(UI::QVFocus::GetFocusedControl(), &s);
  EXPECT_EQ(TakeEvents(), Events{"sliderValueChanged 3 50 Vol"});

  // Offset 150 of 200 gives 75, and the y of 10, above the slider, has no effect. The next move's
  // offset of 800 clamps to the end.
  Move(250, 10);  // off the slider: the drag follows along the axis
  EXPECT_EQ(s.GetValue(), 75);
  Move(900, 10);
  EXPECT_EQ(s.GetValue(), 100);
  // The release does not set the value: x = -50 would map to 0, yet 100 stays and is what the
  // event reports.
  Up(-50, 400);  // released outside the dialog: it still reaches the slider
  EXPECT_FALSE(s.IsDragging());
  EXPECT_FALSE(host.captured);
  EXPECT_EQ(TakeEvents(), (Events{"sliderValueChanged 3 75 Vol", "sliderValueChanged 3 100 Vol",
                                  "sliderReleased 3 100 Vol"}));
  Move(150, 60);
  EXPECT_EQ(s.GetValue(), 100) << "no drag after the release";
}

TEST_F(SliderTest, APressOnTheHandleDragsWithoutJumping) {
  Slider& s = Usual(50);
  // Offset 102 would map to 51, so an unchanged 50 shows that the press did not jump.
  Down(202, 60);  // on the handle, 2 right of the value's pixel
  EXPECT_TRUE(s.IsDragging());
  EXPECT_EQ(s.GetValue(), 50);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SliderTest, PressesOffTheSliderAndInAHiddenOrDisabledSliderAreNotTaken) {
  struct Case {
    const char* name;
    bool visible, enabled;
    platform::IntPoint press;
  };
  // The first press lies below the bottom edge at 70. The other two are on the track and would
  // start a drag if the slider were shown and enabled.
  const Case cases[] = {
      {"below the track", true, true, {200, 75}},
      {"hidden", false, true, {200, 60}},
      {"disabled", true, false, {200, 60}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slider& s = Usual(10);
    s.SetVisible(c.visible);
    s.SetEnabled(c.enabled);
    // Called on the slider directly, so the refusal is its own and not the dialog's.
    EXPECT_FALSE(s.HandleMouse(UI::Message::LButtonDown, c.press.x, c.press.y));
    EXPECT_FALSE(s.IsDragging());
    EXPECT_EQ(s.GetValue(), 10);
    EXPECT_FALSE(host.captured);
    dialog.RemoveControlRefs(&s);
  }
}

TEST_F(SliderTest, LosingTheFocusEndsADrag) {
  Slider& s = Usual();
  Down(200, 60);
  ASSERT_TRUE(s.IsDragging());
  dialog.ClearFocus();
  EXPECT_FALSE(s.IsDragging());
  EXPECT_FALSE(host.captured);
  // Drops the change to 50 that the press caused, so the check below sees only what follows the
  // loss of focus.
  TakeEvents();
  // In a live drag this would give 75.
  Move(250, 60);
  EXPECT_EQ(s.GetValue(), 50);
  EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(SliderTest, KeysStepOrJumpAndEachPressIsReportedAsARelease) {
  struct Case {
    uint32_t key;
    int32_t start, expected;
    Events events;
  };
  // At either end the arrow leaves the value alone, so the change event is missing but the release
  // is still sent. Page Up and a letter are not slider keys and produce nothing.
  const Case cases[] = {
      {vk::kHome, 40, 0, {"sliderValueChanged 3 0 Vol", "sliderReleased 3 0 Vol"}},
      {vk::kEnd, 40, 100, {"sliderValueChanged 3 100 Vol", "sliderReleased 3 100 Vol"}},
      {vk::kLeft, 40, 39, {"sliderValueChanged 3 39 Vol", "sliderReleased 3 39 Vol"}},
      {vk::kDown, 40, 39, {"sliderValueChanged 3 39 Vol", "sliderReleased 3 39 Vol"}},
      {vk::kRight, 40, 41, {"sliderValueChanged 3 41 Vol", "sliderReleased 3 41 Vol"}},
      {vk::kUp, 40, 41, {"sliderValueChanged 3 41 Vol", "sliderReleased 3 41 Vol"}},
      {vk::kLeft, 0, 0, {"sliderReleased 3 0 Vol"}},
      {vk::kUp, 100, 100, {"sliderReleased 3 100 Vol"}},
      {vk::kPrior, 40, 40, {}},
      {'A', 40, 40, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Slider& s = Usual(c.start);
    ASSERT_TRUE(dialog.RequestFocus(&s));
    const bool taken = dialog.OnKeyDown(c.key, 0);
    // Each key the slider takes sends at least a release, so an empty list means the key was
    // refused.
    EXPECT_EQ(taken, !c.events.empty());
    EXPECT_EQ(s.GetValue(), c.expected);
    EXPECT_EQ(TakeEvents(), c.events);
    // Only KeyDown is handled, so letting go of the key adds no second release.
    EXPECT_FALSE(dialog.OnKeyUp(c.key, 0));
    dialog.RemoveControlRefs(&s);
  }
}

TEST_F(SliderTest, AnUndrawnSliderCarriesAnyValueInItsRange) {
  // A panel's height carrier: never loaded, never in the map.
  Slider carrier(&dialog);
  // Without Load the limits are still 0..100, so the range has to be widened before larger or
  // negative values can be held.
  carrier.SetRange(-100000, 100000);
  carrier.SetValue(1234, false);
  EXPECT_EQ(carrier.GetValue(), 1234);
  carrier.SetValue(-7, false);
  EXPECT_EQ(carrier.GetValue(), -7);
  carrier.SetValue(200000, false);
  EXPECT_EQ(carrier.GetValue(), 100000);
  EXPECT_TRUE(TakeEvents().empty());
  carrier.Render(world, 0.1f);  // nothing to draw, and no crash
  // GetEventData answers false for this event type, and the record shows neither a value nor a
  // name.
  EXPECT_TRUE(dialog.SendEvent(UI::Event::DialogLayoutChanged, &carrier, true));
  EXPECT_EQ(TakeEvents(), Events{"other 0"});
}

TEST_F(SliderTest, ItsLookFollowsHiddenDisabledDraggedHotAndFocusedInThatOrder) {
  struct Case {
    const char* name;
    bool hidden, disabled, dragged, hot, focused;
    int32_t state;
  };
  // Several rows set more than one condition, so they test the precedence and not just each state:
  // hot beats focused, dragged beats both, and disabled or hidden beats hot.
  const Case cases[] = {
      {"normal", false, false, false, false, false, QVUI_STATE_NORMAL},
      {"focused", false, false, false, false, true, QVUI_STATE_FOCUS},
      {"hot and focused", false, false, false, true, true, QVUI_STATE_MOUSEOVER},
      {"dragged under the mouse", false, false, true, true, true, QVUI_STATE_PRESSED},
      {"disabled", false, true, false, true, false, QVUI_STATE_DISABLED},
      {"hidden", true, false, false, true, false, QVUI_STATE_HIDDEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Slider& s = Usual(50);
    if (c.focused) dialog.RequestFocus(&s);
    // At value 50 the handle covers 195 to 205, so this starts a drag without changing the value.
    if (c.dragged) Down(200, 60);
    if (c.hot) s.OnMouseEnter();
    if (c.disabled) s.SetEnabled(false);
    if (c.hidden) s.SetVisible(false);
    EXPECT_EQ(SettledState(s, world), c.state);
    dialog.RemoveControlRefs(&s);
  }
}

TEST_F(SliderTest, TheTrackThenTheFillUpToTheHandleThenTheHandleAreDrawn) {
  struct Case {
    int32_t value;
    std::vector<platform::IntRect> sources;
    std::vector<float> lefts;
  };
  // The fill's source ends where the handle begins: 195 - 100 = 95 and 295 - 100 = 195. At value 0
  // the handle's left is 95, not past the track's 100, so only two sprites are expected.
  const Case cases[] = {
      {50, {{0, 0, 200, 20}, {0, 0, 95, 20}, {0, 0, 10, 20}}, {100, 100, 195}},
      {100, {{0, 0, 200, 20}, {0, 0, 195, 20}, {0, 0, 10, 20}}, {100, 100, 295}},
      {0, {{0, 0, 200, 20}, {0, 0, 10, 20}}, {100, 95}},  // the handle overhangs the start: no fill
  };
  loader.sizes = {{"track", {200, 20}}, {"knob", {10, 20}}, {"fill", {200, 20}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Slider& s = Make("{name = 'Vol', onScreen = R(100, 50, 300, 70), initialValue = " + std::to_string(c.value) +
                     ", overlay = {ovl = 'track', source = R(0, 0, 200, 20)},"
                     " handleOverlay = {ovl = 'knob', source = R(0, 0, 10, 20)},"
                     " fillOverlay = {ovl = 'fill', source = R(0, 0, 200, 20)}}");
    // Calls left from the previous turn would upset the count and the indexes below.
    device.ClearCalls();
    renderer.BeginDialog(0, {}, {0, 0, 400, 300}, 0);
    s.Render(world, 0.1f);
    renderer.EndDialog();
    const auto drawn = device.CallsOf<platform::gfx::recording::SpriteDrawn>();
    ASSERT_EQ(drawn.size(), c.sources.size());
    // Compared index by index, so the order is tested too: the handle must come last to lie over
    // the fill.
    for (size_t i = 0; i < drawn.size(); ++i) {
      EXPECT_EQ(drawn[i].source, c.sources[i]) << i;
      // The position is multiplied by the transform's horizontal scale to get the left edge on
      // screen.
      EXPECT_FLOAT_EQ(drawn[i].position.x * drawn[i].transform.m[0][0], c.lefts[i]) << i;
    }
    dialog.RemoveControlRefs(&s);
  }
}

}  // namespace
