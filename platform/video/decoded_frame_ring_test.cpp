/*
 * Each stored frame gets its number as its first byte, so a lookup is checked for the right buffer
 * and not just for any buffer. The cases cover replacement order, reuse after Forget and the
 * smallest capacity. A kept number of -1 protects nothing here, since no test stores that frame.
 */
#include "platform/video/decoded_frame_ring.h"

#include <gtest/gtest.h>

namespace {

using platform::DecodedFrameRing;

void Fill(DecodedFrameRing& ring, int64_t number, int64_t keep) { ring.Store(number, keep)[0] = uint8_t(number); }

bool Holds(const DecodedFrameRing& ring, int64_t number) {
  const uint8_t* pixels = ring.Find(number);
  return pixels && pixels[0] == uint8_t(number);
}

TEST(DecodedFrameRing, ReplacesTheOldestFrameButNeverTheKeptOne) {
  DecodedFrameRing ring(2, 2, 3);
  for (int64_t n : {1, 2, 3}) Fill(ring, n, -1);
  Fill(ring, 4, 1);  // 1 is the oldest, but kept: 2 goes
  EXPECT_TRUE(Holds(ring, 1));
  EXPECT_EQ(ring.Find(2), nullptr);
  EXPECT_TRUE(Holds(ring, 3));
  EXPECT_TRUE(Holds(ring, 4));
  // Stamps 3 afresh, so the order from oldest is now 1, 4, 3.
  Fill(ring, 3, -1);  // stored again in its own place
  EXPECT_TRUE(Holds(ring, 1));
  EXPECT_TRUE(Holds(ring, 4));
  Fill(ring, 5, -1);  // now 1 is the oldest
  EXPECT_EQ(ring.Find(1), nullptr);
  EXPECT_TRUE(Holds(ring, 3) && Holds(ring, 4) && Holds(ring, 5));
}

TEST(DecodedFrameRing, ForgottenFrameFreesItsPlace) {
  DecodedFrameRing ring(1, 1, 2);
  Fill(ring, 7, -1);
  Fill(ring, 8, -1);
  // The stamp of 8 falls from 2 to 0, below the 1 that 7 has.
  ring.Forget(8);
  EXPECT_EQ(ring.Find(8), nullptr);
  Fill(ring, 9, -1);  // takes 8's place, not 7's
  EXPECT_TRUE(Holds(ring, 7));
  EXPECT_TRUE(Holds(ring, 9));
}

TEST(DecodedFrameRing, HoldsAtLeastTwoFrames) {
  DecodedFrameRing ring(1, 1, 0);
  EXPECT_EQ(ring.Capacity(), 2u);
  Fill(ring, 0, -1);
  Fill(ring, 1, 0);
  EXPECT_TRUE(Holds(ring, 0) && Holds(ring, 1));
}

}  // namespace
