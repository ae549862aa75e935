/*
 * Tests ResizePicture on small pictures with results worked out by hand: edges that fall between
 * pixels, fractional coverage, alpha weighting and refused input.
 */
#include "platform/image/resize.h"

#include <gtest/gtest.h>

namespace platform::image {
namespace {

// Leaves hasAlpha false whatever alpha `color` has; a test that needs the flag sets it.
Picture Filled(int32_t w, int32_t h, uint32_t color) {
  Picture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(static_cast<size_t>(w) * h, color);
  return p;
}

TEST(ResizeTest, ThumbnailOfAScreenKeepsItsQuarters) {
  // 800 x 600 in four coloured quarters, down to 256 x 192 (x 0.32).
  Picture screen = Filled(800, 600, 0);
  for (int32_t y = 0; y < 600; ++y)
    for (int32_t x = 0; x < 800; ++x)
      screen.pixels[static_cast<size_t>(y) * 800 + x] = x < 400 ? (y < 300 ? 0xFFFF0000 : 0xFF00FF00)
                                                                : (y < 300 ? 0xFF0000FF : 0xFFFFFFFF);
  const Picture thumb = ResizePicture(screen, 256, 192);
  ASSERT_EQ(thumb.width, 256);
  ASSERT_EQ(thumb.height, 192);
  ASSERT_EQ(thumb.pixels.size(), 256u * 192u);
  auto at = [&](int x, int y) { return thumb.pixels[static_cast<size_t>(y) * 256 + x]; };
  EXPECT_EQ(at(0, 0), 0xFFFF0000u);
  // One new pixel spans 800 / 256 = 3.125 old ones. Pixel 127 covers 396.875 to 400 and pixel 128
  // starts at 400, so no colours mix at the border; row 95 likewise ends at 300.
  EXPECT_EQ(at(127, 95), 0xFFFF0000u);
  EXPECT_EQ(at(128, 0), 0xFF0000FFu);
  EXPECT_EQ(at(0, 96), 0xFF00FF00u);
  EXPECT_EQ(at(255, 191), 0xFFFFFFFFu);
}

TEST(ResizeTest, AveragesByCoveredArea) {
  // Three columns 0, 90, 180 of grey into two: each takes 1.5 columns.
  Picture p = Filled(3, 1, 0);
  const uint32_t greys[3] = {0, 90, 180};
  for (int x = 0; x < 3; ++x) p.pixels[x] = 0xFF000000u | greys[x] << 16 | greys[x] << 8 | greys[x];
  const Picture half = ResizePicture(p, 2, 1);
  EXPECT_EQ(half.pixels[0], 0xFF1E1E1Eu);  // (0 + 0.5 * 90) / 1.5 = 30
  EXPECT_EQ(half.pixels[1], 0xFF969696u);  // (0.5 * 90 + 180) / 1.5 = 150
}

TEST(ResizeTest, TransparentPixelsLendNoColour) {
  Picture p = Filled(2, 1, 0);
  p.hasAlpha = true;
  p.pixels = {0xFFFF0000, 0x0000FF00};
  const Picture one = ResizePicture(p, 1, 1);
  EXPECT_TRUE(one.hasAlpha);
  // Alpha is (255 + 0) / 2 = 127.5, rounded to 0x80. Red is divided by that same alpha and stays
  // 0xFF, where a plain average would give half red and half green.
  EXPECT_EQ(one.pixels.at(0), 0x80FF0000u);
}

TEST(ResizeTest, RefusesBadSizesAndSources) {
  const Picture p = Filled(4, 4, 0xFFFFFFFF);
  EXPECT_TRUE(ResizePicture(p, 0, 4).IsEmpty());
  EXPECT_TRUE(ResizePicture(p, 4, kMaxPictureSide + 1).IsEmpty());
  EXPECT_TRUE(ResizePicture(Picture{}, 4, 4).IsEmpty());
  Picture inconsistent = p;
  // Declares 16 pixels but holds 3. The 2 x 2 target is allowed, so only the source check can
  // refuse it.
  inconsistent.pixels.resize(3);
  EXPECT_TRUE(ResizePicture(inconsistent, 2, 2).IsEmpty());
}

}  // namespace
}  // namespace platform::image
