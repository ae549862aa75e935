/*
 * Checks the vector functions against small results worked out by hand.
 */
#include "platform/math/vector.h"

#include <gtest/gtest.h>

#include "platform/math/test_expectations.h"

namespace {

using namespace platform;
using platform::testing::Vec3Near;

TEST(Vector, LengthDotAndCross) {
  EXPECT_FLOAT_EQ(Vec3Length({2, -3, 6}), 7.0f);
  // 4 - 10 + 18 = 12.
  EXPECT_FLOAT_EQ(Vec3Dot({1, 2, 3}, {4, -5, 6}), 12.0f);
  EXPECT_TRUE(Vec3Near(Vec3Cross({1, 0, 0}, {0, 1, 0}), {0, 0, 1}));
  // (2 * 6 - 3 * 5, 3 * 4 - 1 * 6, 1 * 5 - 2 * 4).
  EXPECT_TRUE(Vec3Near(Vec3Cross({1, 2, 3}, {4, 5, 6}), {-3, 6, -3}));
}

TEST(Vector, NormalizeScalesToUnitLength) {
  EXPECT_TRUE(Vec3Near(Vec3Normalize({0, -3, 4}), {0, -0.6f, 0.8f}));
}

// Tolerance 0: a tiny vector must become exactly zero, not a huge or NaN one.
TEST(Vector, NormalizeWithoutDirectionGivesZero) {
  for (const Vec3& v : {Vec3{0, 0, 0}, Vec3{1e-30f, 0, -1e-30f}})
    EXPECT_TRUE(Vec3Near(Vec3Normalize(v), {0, 0, 0}, 0.0f));
}

}  // namespace
