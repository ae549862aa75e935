/*
 * Checks quaternions against the half-angle formula and against the matrix functions, which serve
 * as the reference for direction and order of composition. One shared table of rotations is used
 * for the tests that go through matrices. Where a sign may legitimately flip, the comparison is
 * between rotations and not components. The remaining tests pin the layout, the fallbacks to
 * identity and the path of the interpolation.
 */
#include "platform/math/quaternion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>

#include "platform/math/test_expectations.h"
#include "platform/math/vector_transform.h"

namespace {

using namespace platform;
using platform::testing::MatrixNear;
using platform::testing::QuaternionNear;
using platform::testing::SameRotation;
using platform::testing::Vec3Near;

constexpr float kPi = std::numbers::pi_v<float>;

// Rotations with every sign of w and the half-turns (w = 0), where turning a
// matrix back into a quaternion takes its other branches.
const Quaternion kRotations[] = {
    QuaternionIdentity(),
    QuaternionRotationAxis({0, 0, 1}, 0.5f),
    QuaternionRotationAxis({1, 2, 3}, 2.5f),
    QuaternionRotationAxis({-1, 0.5f, 0.25f}, 4.0f),  // w < 0
    QuaternionRotationAxis({1, 0, 0}, kPi),
    QuaternionRotationAxis({0, 1, 0}, kPi),
    QuaternionRotationAxis({0, 0, 1}, kPi),
    QuaternionRotationAxis({1, 1, 1}, kPi),
};

TEST(Quaternion, StoresXYZWInThatOrder) {
  const Quaternion q{1, 2, 3, 4};
  float f[4];
  std::memcpy(f, &q, sizeof q);
  EXPECT_EQ(f[0], 1);
  EXPECT_EQ(f[1], 2);
  EXPECT_EQ(f[2], 3);
  EXPECT_EQ(f[3], 4);
  // A tolerance of 0 turns the comparison into an exact one.
  EXPECT_TRUE(QuaternionNear(Quaternion{}, {0, 0, 0, 1}, 0.0f));
}

// A rotation by a about the unit axis n is (sin(a/2) n, cos(a/2)).
TEST(Quaternion, RotationAxisIsHalfAngleSineAndCosine) {
  // 0.4 is half of the 0.8 passed below. The axis of length 7 must give the same sine as a unit
  // one.
  const float s = std::sin(0.4f), c = std::cos(0.4f);
  EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis({0, 0, 1}, 0.8f), {0, 0, s, c}));
  EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis({0, 7, 0}, 0.8f), {0, s, 0, c}));
  const float n = 1 / std::sqrt(14.0f);
  EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis({2, -4, 6}, 0.8f), {s * n, -2 * s * n, 3 * s * n, c}));
}

TEST(Quaternion, RotationAxisWithoutDirectionIsIdentity) {
  for (const Vec3& axis : {Vec3{0, 0, 0}, Vec3{0, 1e-30f, 0}})
    EXPECT_TRUE(QuaternionNear(QuaternionRotationAxis(axis, 1.0f), {0, 0, 0, 1}, 0.0f));
}

// The angle 4.0 is more than half a turn, so that quaternion has w = cos(2), about -0.42, and must
// still give the same matrix.
TEST(Quaternion, RotationMatchesTheMatrixRotationAboutTheSameAxis) {
  struct Case {
    Vec3 axis;
    float angle;
  } cases[] = {{{0, 0, 1}, 0.5f}, {{1, 0, 0}, -1.2f}, {{1, 2, 3}, 2.5f}, {{-4, 0.5f, 2}, 4.0f}};
  for (const Case& c : cases)
    EXPECT_TRUE(MatrixNear(MatrixRotationQuaternion(QuaternionRotationAxis(c.axis, c.angle)),
                           MatrixRotationAxis(c.axis, c.angle)));
}

// Comparing matrices makes the sign of the product irrelevant, since q and -q give the same
// matrix.
TEST(Quaternion, MultiplyComposesLikeMatrices) {
  for (const Quaternion& a : kRotations)
    for (const Quaternion& b : kRotations)
      EXPECT_TRUE(MatrixNear(MatrixRotationQuaternion(QuaternionMultiply(a, b)),
                             MatrixMultiply(MatrixRotationQuaternion(a), MatrixRotationQuaternion(b))));
  // A quarter turn about z, then about x: x goes to y, then y to z.
  const Quaternion turns = QuaternionMultiply(QuaternionRotationAxis({0, 0, 1}, kPi / 2),
                                              QuaternionRotationAxis({1, 0, 0}, kPi / 2));
  // In the other order x would stay put under the turn about x and then go to y, ending at (0, 1,
  // 0).
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({1, 0, 0}, MatrixRotationQuaternion(turns)), {0, 0, 1}));
}

// The matrix does not record the sign of q, so the recovered quaternion may be its negative.
TEST(Quaternion, RotationMatrixRecoversTheQuaternion) {
  for (const Quaternion& q : kRotations)
    EXPECT_TRUE(SameRotation(QuaternionRotationMatrix(MatrixRotationQuaternion(q)), q));
}

TEST(Quaternion, ConjugateAndLength) {
  EXPECT_TRUE(QuaternionNear(QuaternionConjugate({1, -2, 3, 4}), {-1, 2, -3, 4}, 0.0f));
  // sqrt(1 + 4 + 4 + 16) = 5, so w counts towards the length.
  EXPECT_FLOAT_EQ(QuaternionLength({1, 2, 2, 4}), 5.0f);
}

TEST(Quaternion, NormalizeScalesToUnitLength) {
  // The length is 5. The negative w stays negative: normalising does not switch to the other
  // quaternion of the same rotation.
  EXPECT_TRUE(QuaternionNear(QuaternionNormalize({0, 0, 3, -4}), {0, 0, 0.6f, -0.8f}));
}

// Dividing by these lengths would give 0 / 0 or infinity / infinity, both NaN.
TEST(Quaternion, NormalizeWithoutLengthIsIdentity) {
  const float inf = std::numeric_limits<float>::infinity();
  for (const Quaternion& q : {Quaternion{0, 0, 0, 0}, Quaternion{inf, 0, 0, 1}})
    EXPECT_TRUE(QuaternionNear(QuaternionNormalize(q), {0, 0, 0, 1}, 0.0f));
}

TEST(Quaternion, SlerpEndpointsAndMidpoint) {
  const Quaternion a = QuaternionIdentity();
  const Quaternion b = QuaternionRotationAxis({0, 0, 1}, kPi / 2);
  EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 0), a));
  EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 1), b));
  // Halfway along a quarter turn is an eighth of a turn about the same axis.
  EXPECT_TRUE(QuaternionNear(QuaternionSlerp(a, b, 0.5f), QuaternionRotationAxis({0, 0, 1}, kPi / 4)));
  const Quaternion c = QuaternionRotationAxis({1, 2, 3}, 0.3f);
  const Quaternion d = QuaternionRotationAxis({-2, 0, 1}, 2.0f);
  // A quarter of the way from c is three quarters of the way from d, so swapping the ends and
  // using 1 - t must agree.
  EXPECT_TRUE(SameRotation(QuaternionSlerp(c, d, 0.25f), QuaternionSlerp(d, c, 0.75f)));
}

TEST(Quaternion, SlerpTakesTheShorterArc) {
  // -b is the same rotation as b; the way from the identity to it is still
  // the quarter turn, not the long way round.
  const Quaternion b = QuaternionRotationAxis({0, 0, 1}, kPi / 2);
  // Its dot product with the identity is -cos(pi / 4), about -0.71. Without a sign flip the
  // midpoint would be a turn of -135 degrees instead of 45.
  const Quaternion minusB{-b.x, -b.y, -b.z, -b.w};
  EXPECT_TRUE(SameRotation(QuaternionSlerp(QuaternionIdentity(), minusB, 0.5f),
                           QuaternionRotationAxis({0, 0, 1}, kPi / 4)));
}

}  // namespace
