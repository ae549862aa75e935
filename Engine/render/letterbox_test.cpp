#include "render/letterbox.h"

#include <gtest/gtest.h>

#include "base/design_size.h"
#include "base/errors.h"
#include "platform/math/vector_transform.h"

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

// The design space's corners and centre land on the game rectangle's, for a
// window the design size, larger ones, letterboxed ones and an odd size.
TEST(Letterbox, DesignSpaceMapsOntoTheGameRect) {
  const platform::IntRect games[] = {
      {0, 0, 800, 600},        // the design size: the identity
      {0, 0, 1600, 1200},      // twice as large
      {240, 0, 1680, 1080},    // bars left and right
      {0, 32, 1280, 992},      // bars above and below
      {107, 0, 1173, 800},     // a truncated width
      {10, 20, 410, 320},      // offset and half size
  };
  const float w = static_cast<float>(kDesignSize.width), h = static_cast<float>(kDesignSize.height);
  for (const platform::IntRect& game : games) {
    SCOPED_TRACE(FormatRect(game));
    const platform::Matrix transform = DesignSpaceTransform(game);
    struct Point {
      platform::Vec2 design, screen;
    } points[] = {
        {{0, 0}, {float(game.left), float(game.top)}},
        {{w, h}, {float(game.right), float(game.bottom)}},
        {{w, 0}, {float(game.right), float(game.top)}},
        {{w / 2, h / 2}, {(game.left + game.right) / 2.0f, (game.top + game.bottom) / 2.0f}},
    };
    for (const Point& p : points) {
      const platform::Vec2 at = platform::Vec2TransformCoord(p.design, transform);
      EXPECT_NEAR(at.x, p.screen.x, 1e-3f) << p.design.x << "," << p.design.y;
      EXPECT_NEAR(at.y, p.screen.y, 1e-3f) << p.design.x << "," << p.design.y;
    }
  }
}

}  // namespace
