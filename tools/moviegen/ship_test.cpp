#include "ship.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace {

using moviegen::kEndingHeight;
using moviegen::kEndingWidth;

uint32_t RgbAt(const std::vector<uint8_t>& bgra, int32_t x, int32_t y) {
  const uint8_t* p = &bgra[(size_t(y) * kEndingWidth + size_t(x)) * 4];
  return uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The points the game's tests read keep their colours: the lamp in the
// passage's first, middle and last frames (the beam, the rain and the ship
// pass by it), the top of the dawn's sky.
TEST(EndingPictures, TheLampBurnsThroughThePassageAndTheDawnSkyIsItsOwn) {
  std::vector<uint8_t> bgra(size_t(kEndingWidth) * kEndingHeight * 4);
  for (int32_t frame : {0, moviegen::kShipFrames / 2, moviegen::kShipFrames - 1}) {
    SCOPED_TRACE(frame);
    moviegen::DrawShip(frame, kEndingWidth, kEndingHeight, bgra.data());
    EXPECT_EQ(RgbAt(bgra, moviegen::kShipLampX, moviegen::kShipLampY), moviegen::kShipLampRgb);
  }
  moviegen::DrawDawn(0, kEndingWidth, kEndingHeight, bgra.data());
  const uint32_t sky = RgbAt(bgra, moviegen::kDawnSkyX, moviegen::kDawnSkyY);
  for (int shift : {0, 8, 16})
    EXPECT_LE(std::abs(int(sky >> shift & 0xFF) - int(moviegen::kDawnSkyTopRgb >> shift & 0xFF)), 2) << std::hex << sky;
}

// The movie writer asks for the sound track in pieces of its own choosing:
// any pieces give the same samples, and the track is heard (neither silent
// nor clipped all along).
TEST(EndingPictures, TheShipsSoundTrackIsTheSameInAnyPieces) {
  const int32_t total = moviegen::kShipFrames * moviegen::kShipSoundRate / 15;
  std::vector<int16_t> whole(static_cast<size_t>(total)), pieces(static_cast<size_t>(total));
  moviegen::ShipSound(0, total, whole.data());
  for (int32_t first = 0, size = 1; first < total; first += size, size = size * 3 % 4097 + 1)
    moviegen::ShipSound(first, std::min(size, total - first), pieces.data() + first);
  EXPECT_EQ(whole, pieces);
  const auto loudest = std::max_element(whole.begin(), whole.end(), [](int16_t a, int16_t b) { return std::abs(a) < std::abs(b); });
  EXPECT_GT(std::abs(*loudest), 3000);
  EXPECT_LT(std::abs(*loudest), 32767);
}

}  // namespace
