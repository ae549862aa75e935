/*
 * Checks the colour set's starting colours, its fade and its packing into bytes. The fade cases
 * start from opaque black and move toward red, so the red channel reads directly as the fraction
 * covered.
 */
#include "qvui/render/color_set.h"

#include <gtest/gtest.h>

namespace {

TEST(QVUIColorSetTest, ABuiltSetIsOneColourButForGreyDisabledAndClearHidden) {
  const QVUIColorSet set(0xFF336699);
  for (QVUI_CONTROL_STATE state : {QVUI_STATE_NORMAL, QVUI_STATE_FOCUS, QVUI_STATE_MOUSEOVER, QVUI_STATE_PRESSED})
    EXPECT_EQ(set.GetByState(state), 0xFF336699u) << state;
  EXPECT_EQ(set.GetByState(QVUI_STATE_DISABLED), 0xC8808080u);
  EXPECT_EQ(set.GetByState(QVUI_STATE_HIDDEN), 0u);
  EXPECT_EQ(set.GetCurrent().ToArgb(), 0xFF336699u);
}

TEST(QVUIColorSetTest, FadesByOneMinusRateToTheThirtyTimesElapsedPower) {
  struct Case {
    const char* name;
    float elapsed, rate;
    float expectedRed;  // from 0 toward 1
  };
  // Two frames at rate 0.7 leave 0.7 * 0.7 = 0.49 of the distance, hence 0.51 covered.
  const Case cases[] = {
      {"no time, no move", 0.0f, 0.7f, 0.0f},
      {"one frame at 30 per second moves 30%", 1.0f / 30, 0.7f, 0.3f},
      {"two frames' time moves 51%", 2.0f / 30, 0.7f, 0.51f},
      {"rate 0 jumps", 0.001f, 0.0f, 1.0f},
      {"rate 0 and no time stays", 0.0f, 0.0f, 0.0f},
      {"rate 1 never moves", 5.0f, 1.0f, 0.0f},
  };
  for (const Case& c : cases) {
    QVUIColorSet set(0xFF000000);
    set.SetByState(QVUI_STATE_PRESSED, 0xFFFF0000);
    set.Fade(QVUI_STATE_PRESSED, c.elapsed, c.rate);
    EXPECT_NEAR(set.GetCurrent().r, c.expectedRed, 1e-5) << c.name;
    // Alpha is full in both colours, so the fade must leave it alone.
    EXPECT_NEAR(set.GetCurrent().a, 1.0f, 1e-5) << c.name;
    EXPECT_NEAR(set.GetCurrent().g, 0.0f, 1e-6) << c.name;
  }
}

TEST(QVUIColorSetTest, FadingToHiddenEndsTransparentBlack) {
  QVUIColorSet set(0xFFFFFFFF);
  // After 300 frames the share left is 0.7^300, far below the half byte value that would still
  // round up to 1.
  for (int frame = 0; frame < 300; ++frame) set.Fade(QVUI_STATE_HIDDEN, 1.0f / 30, 0.7f);
  EXPECT_EQ(set.GetCurrent().ToArgb(), 0u);
}

TEST(QVUIColorSetTest, ConvertsChannelsToBytesRoundingAndClamping) {
  struct Case {
    UI::ColorValue value;
    uint32_t expected;
  };
  // 0.5 becomes 127.5 + 0.5 = 128, or 0x80, and 0.6 / 255 becomes 1.1, cut to 1.
  const Case cases[] = {
      {{0.5f, 0.0f, 1.0f, 1.0f}, 0xFF8000FF},
      {{-0.2f, 1.7f, 0.001f, 0.0f}, 0x0000FF00},
      {{0.998f, 0.002f, 0.6f / 255, 1.0f}, 0xFFFE0101},
  };
  for (const Case& c : cases) EXPECT_EQ(c.value.ToArgb(), c.expected) << std::hex << c.expected;
  EXPECT_EQ(UI::ColorValue::FromArgb(0x80FF0000).ToArgb(), 0x80FF0000u);
}

}  // namespace
