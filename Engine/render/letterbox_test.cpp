#include "render/letterbox.h"

#include <gtest/gtest.h>

namespace {

TEST(Letterbox, GameRectIsTheLargestCentred4To3Area) {
  struct Case {
    int32_t width, height;
    platform::IntRect game;
  } cases[] = {
      {1920, 1080, {240, 0, 1680, 1080}},  // wide: bars left and right
      {1280, 1024, {0, 32, 1280, 992}},    // tall: bars above and below
      {1024, 768, {0, 0, 1024, 768}},      // exactly 4:3
      {800, 600, {0, 0, 800, 600}},
      {1280, 800, {107, 0, 1173, 800}},    // 1066.67 wide, truncated
      {2560, 1080, {560, 0, 2000, 1080}},
      {1366, 768, {171, 0, 1195, 768}},
      {0, 0, {}},                          // minimised
      {1024, 0, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LetterboxGameRect(c.width, c.height), c.game) << c.width << "x" << c.height;
}

}  // namespace
