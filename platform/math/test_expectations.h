/*
 * Each comparison returns a gtest AssertionResult, so EXPECT_TRUE around it prints the actual and
 * expected values on failure. Components are compared one by one with an absolute tolerance, and a
 * NaN on either side fails.
 */
#pragma once
// Comparisons with a tolerance for the maths tests.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::testing {

// Absolute, so it suits values near 1. Around 100, neighbouring floats are already about 7.6e-6
// apart, leaving room for one step; tests with larger intermediate values pass their own
// tolerance.
constexpr float kTolerance = 1e-5f;

// The 16 floats in memory order, as script userdata sees them.
inline void CopyFloats(const Matrix& m, float out[16]) { std::memcpy(out, &m, sizeof(Matrix)); }

// Reports the first differing element only. The test is written as !(difference <= tolerance)
// because a NaN difference makes every comparison false; with > it would pass unnoticed.
inline ::testing::AssertionResult MatrixNear(const Matrix& actual, const Matrix& expected,
                                             float tolerance = kTolerance) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance))
        return ::testing::AssertionFailure() << "m[" << r << "][" << c << "] is " << actual.m[r][c] << ", expected "
                                             << expected.m[r][c];
  return ::testing::AssertionSuccess();
}

inline ::testing::AssertionResult Vec3Near(const Vec3& actual, const Vec3& expected, float tolerance = kTolerance) {
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << "), expected ("
                                       << expected.x << ", " << expected.y << ", " << expected.z << ")";
}

// With a tolerance of 0, -0.0 and +0.0 still count as equal.
inline ::testing::AssertionResult QuaternionNear(const Quaternion& actual, const Quaternion& expected,
                                                 float tolerance = kTolerance) {
  if (std::fabs(actual.x - expected.x) <= tolerance && std::fabs(actual.y - expected.y) <= tolerance &&
      std::fabs(actual.z - expected.z) <= tolerance && std::fabs(actual.w - expected.w) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
                                       << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z
                                       << ", " << expected.w << ")";
}

// q and -q are the same rotation.
inline ::testing::AssertionResult SameRotation(const Quaternion& actual, const Quaternion& expected,
                                               float tolerance = kTolerance) {
  // All four signs must flip together. If both attempts fail, the message comes from the second
  // one, so the expected values it prints are negated.
  if (QuaternionNear(actual, expected, tolerance)) return ::testing::AssertionSuccess();
  return QuaternionNear(actual, {-expected.x, -expected.y, -expected.z, -expected.w}, tolerance);
}

}  // namespace platform::testing
