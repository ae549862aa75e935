#include "save/thumbnail.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "save/captured_image.h"

namespace {

CapturedImage Solid(int32_t w, int32_t h, uint8_t b, uint8_t g, uint8_t r) {
  CapturedImage image{w, h, {}};
  for (int64_t i = 0; i < int64_t(w) * h; ++i) image.pixels.insert(image.pixels.end(), {b, g, r, 0x7F});
  return image;
}

TEST(Thumbnail, FitsTheViewportInSinglePrecision) {
  struct Case {
    int32_t w, h, fitW, fitH;
  } cases[] = {
      {800, 600, 256, 192}, {800, 480, 256, 153}, {1024, 768, 256, 192}, {600, 800, 192, 256},
      {256, 256, 256, 256}, {128, 64, 256, 128},  {1, 1, 256, 256},      {10000, 10, 256, 0},
      {0, 600, 0, 0},       {800, -1, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t w, h;
    Thumbnail::FitSize(c.w, c.h, w, h);
    EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
    EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
  }
}

TEST(Thumbnail, RowsGoBottomUpWithoutPadding) {
  // Top half red, bottom half blue; 800 x 480 becomes 256 x 153.
  CapturedImage capture = Solid(800, 480, 0, 0, 255);
  for (size_t i = size_t(800) * 240 * 4; i < capture.pixels.size(); i += 4) {
    capture.pixels[i] = 255;
    capture.pixels[i + 2] = 0;
  }
  const Thumbnail t = Thumbnail::FromCapture(capture);
  ASSERT_EQ(t.width, 256);
  ASSERT_EQ(t.height, 153);
  ASSERT_EQ(t.pixels.size(), Thumbnail::kAreaBytes);
  EXPECT_EQ(t.ImageBytes(), 256u * 153 * 3);
  const size_t row = 256 * 3;
  // The first stored row is the bottom of the picture (blue), the last used one the top (red).
  EXPECT_EQ(t.pixels[0], 255);
  EXPECT_EQ(t.pixels[2], 0);
  EXPECT_EQ(t.pixels[row - 3], 255);
  EXPECT_EQ(t.pixels[152 * row], 0);
  EXPECT_EQ(t.pixels[152 * row + 2], 255);
  EXPECT_EQ(t.pixels[152 * row + row - 1], 255);
  for (size_t i = t.ImageBytes(); i < t.pixels.size(); ++i) ASSERT_EQ(t.pixels[i], 0) << "unused area at " << i;
}

TEST(Thumbnail, AveragesAndEnlarges) {
  // 512 x 2 of alternating black and white columns averages to grey.
  CapturedImage stripes = Solid(512, 2, 0, 0, 0);
  for (size_t i = 0; i < stripes.pixels.size(); i += 8)
    for (int c = 0; c < 3; ++c) stripes.pixels[i + c] = 255;
  const Thumbnail grey = Thumbnail::FromCapture(stripes);
  ASSERT_EQ(grey.width, 256);
  ASSERT_EQ(grey.height, 1);
  EXPECT_EQ(grey.pixels[0], 128);
  EXPECT_EQ(grey.pixels[255 * 3 + 1], 128);

  // A small viewport is enlarged: every thumbnail pixel is a source pixel.
  const Thumbnail big = Thumbnail::FromCapture(Solid(2, 2, 10, 20, 30));
  ASSERT_EQ(big.width, 256);
  ASSERT_EQ(big.height, 256);
  EXPECT_EQ(big.pixels[Thumbnail::kAreaBytes - 3], 10);
  EXPECT_EQ(big.pixels[Thumbnail::kAreaBytes - 1], 30);
}

TEST(Thumbnail, MalformedCapturesGiveNoPicture) {
  CapturedImage shortPixels = Solid(4, 4, 1, 2, 3);
  shortPixels.pixels.pop_back();
  for (const CapturedImage& bad : {shortPixels, CapturedImage{}, CapturedImage{-4, -4, {}}}) {
    const Thumbnail t = Thumbnail::FromCapture(bad);
    EXPECT_EQ(t.width, 0);
    EXPECT_EQ(t.height, 0);
    EXPECT_EQ(t.pixels.size(), Thumbnail::kAreaBytes);
  }
}

}  // namespace

namespace {

TEST(Thumbnail, ShownTopDownAndOpaque) {
  // Top row red, bottom row blue, 256 x 153 as the demo's saves have it.
  CapturedImage capture = Solid(256, 153, 255, 0, 0);
  for (int i = 0; i < 256 * 4; i += 4) {
    capture.pixels[i] = 0;
    capture.pixels[i + 2] = 255;
  }
  const CapturedImage shown = Thumbnail::FromCapture(capture).ToImage();
  ASSERT_TRUE(shown.IsWhole());
  ASSERT_EQ(shown.width, 256);
  ASSERT_EQ(shown.height, 153);
  const uint8_t* top = shown.pixels.data();
  const uint8_t* bottom = shown.pixels.data() + size_t(152) * 256 * 4;
  EXPECT_EQ((std::vector<uint8_t>(top, top + 4)), (std::vector<uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ((std::vector<uint8_t>(bottom, bottom + 4)), (std::vector<uint8_t>{255, 0, 0, 255}));

  // A header's size that the area cannot hold shows nothing.
  for (auto [w, h] : {std::pair{0, 153}, {257, 10}, {10, 257}, {-1, 5}}) {
    Thumbnail damaged;
    damaged.width = w;
    damaged.height = h;
    EXPECT_FALSE(damaged.ToImage().IsWhole()) << w << "x" << h;
  }
}

}  // namespace
