/*
 * Checks that fixed sources reach the readers and that null brings the real clocks back. The
 * pointers are global, so the test resets them before it ends.
 */
#include "platform/os/clock.h"

#include <gtest/gtest.h>

namespace {

uint32_t FixedTick() { return 0xFFFFFFF0u; }
platform::WallTime FixedWall() { return {2024, 2, 29, 23, 59, 58, 125}; }

TEST(Clock, TestSourcesReplaceAndRestore) {
  platform::SetMonotonicSourceForTesting(&FixedTick);
  platform::SetWallSourceForTesting(&FixedWall);
  EXPECT_EQ(platform::MonotonicMilliseconds(), 0xFFFFFFF0u);
  EXPECT_EQ(platform::WallClockUtc().millisecond, 125);
  EXPECT_EQ(platform::WallClockSeconds(), 1709251198);
  platform::SetMonotonicSourceForTesting(nullptr);
  platform::SetWallSourceForTesting(nullptr);
  EXPECT_GT(platform::WallClockSeconds(), 1700000000);
  uint32_t a = platform::MonotonicMilliseconds();
  uint32_t b = platform::MonotonicMilliseconds();
  // The unsigned difference stays right even when the counter wraps between the two reads.
  EXPECT_LT(static_cast<uint32_t>(b - a), 1000u);
}

}  // namespace
