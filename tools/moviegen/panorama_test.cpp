/*
 * Draws views into memory and reads them back with ReadPanoramaView, to show that the sky's hue
 * identifies each view, that other pictures match none, and that the sampled rows hold only sky.
 */
#include "panorama.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int32_t kViews = 8, kWidth = 800, kHeight = 600;

// Starts as all zeros, which the black frame below relies on.
struct Picture {
  std::vector<uint8_t> bgra = std::vector<uint8_t>(size_t(kWidth) * kHeight * 4);
  uint32_t At(int32_t x, int32_t y) const {
    const uint8_t* p = &bgra[(size_t(y) * kWidth + size_t(x)) * 4];
    // Packs the stored B, G, R, A bytes into the 0xAARRGGBB value the reader expects.
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  int32_t View() const {
    return moviegen::ReadPanoramaView(kViews, kWidth, kHeight, [this](int32_t x, int32_t y) { return At(x, y); });
  }
};

Picture View(int32_t view) {
  Picture picture;
  moviegen::DrawPanoramaView(view, kViews, kWidth, kHeight, picture.bgra.data());
  return picture;
}

TEST(PanoramaView, EachViewReadsBackFromItsSky) {
  for (int32_t view = 0; view < kViews; ++view) EXPECT_EQ(View(view).View(), view);
}

TEST(PanoramaView, WhatIsNoViewReadsAsNone) {
  const Picture first = View(0), second = View(1);
  // `covered` gets full red in its top left 100 x 60 pixels. That takes in the first sample point,
  // (50, 30), and leaves seven votes for view 3.
  Picture blend, black, grey, covered = View(3);
  for (size_t i = 0; i < blend.bgra.size(); ++i) {
    // The sum is an int, so it cannot overflow a byte. Hues 20 and 65 blend to about 42, beyond
    // the tolerance of 15 from either.
    blend.bgra[i] = uint8_t((first.bgra[i] + second.bgra[i]) / 2);
    grey.bgra[i] = 0x80;
  }
  // Something drawn over one point of the sky (the cursor) is outvoted.
  for (int32_t y = 0; y < 60; ++y)
    for (int32_t x = 0; x < 100; ++x) covered.bgra[(size_t(y) * kWidth + size_t(x)) * 4 + 2] = 0xFF;
  struct Case {
    const char* what;
    const Picture& picture;
    int32_t view;
  } cases[] = {
      {"two views halfway", blend, -1},
      {"a black frame", black, -1},
      {"a grey frame", grey, -1},
      {"a view with one point covered", covered, 3},
  };
  for (const Case& c : cases) EXPECT_EQ(c.picture.View(), c.view) << c.what;
}

TEST(PanoramaView, TheTopOfEveryViewIsSkyWithoutMarks) {
  // Nothing but the sky's gradient: no pixel differs much from the one beside
  // it or the one below it.
  for (int32_t view = 0; view < kViews; ++view) {
    const Picture picture = View(view);
    // Stops a row early so that the row below is still open sky. The gradient changes a channel by
    // about 106 levels over 372 rows, well within the limit of 2 a step.
    for (int32_t y = 0; y + 1 < int32_t(kHeight * moviegen::kOpenSkyShare); ++y)
      for (int32_t x = 0; x + 1 < kWidth; ++x)
        for (uint32_t next : {picture.At(x + 1, y), picture.At(x, y + 1)})
          for (int shift : {0, 8, 16})
            ASSERT_LE(std::abs(int(picture.At(x, y) >> shift & 0xFF) - int(next >> shift & 0xFF)), 2)
                << "view " << view << " at " << x << ", " << y;
  }
}

}  // namespace
