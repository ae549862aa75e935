/*
 * Checks the matrix functions against the Direct3D layout and the row-vector order. Expected
 * values come from hand-written floats, from a product summed in the test itself, or from points
 * sent through Vec3TransformCoord. Two dense constant matrices serve the product, transpose and
 * inverse tests, so that a swapped index or operand is not hidden by zeros or symmetry. The tests
 * change only their own local copies and can run in any order.
 */
#include "platform/math/matrix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/test_expectations.h"
#include "platform/math/vector_transform.h"

namespace {

using namespace platform;
using platform::testing::CopyFloats;
using platform::testing::MatrixNear;
using platform::testing::Vec3Near;

constexpr float kPi = std::numbers::pi_v<float>;

// Arbitrary invertible matrices with no special structure.
const Matrix kGeneralA{{{2, -1, 0.5f, 0}, {1, 3, -2, 0.25f}, {0, 4, 1, -1}, {5, -3, 2, 1}}};
const Matrix kGeneralB{{{1, 2, 0, -1}, {0, 1, 3, 2}, {-2, 0.5f, 1, 0}, {3, 1, -1, 2}}};

// Reads the floats through CopyFloats rather than m[r][c], so the memory order is tested along
// with the values.
TEST(Matrix, DefaultIsIdentity) {
  const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  for (const Matrix& m : {Matrix{}, MatrixIdentity()}) {
    float f[16];
    CopyFloats(m, f);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(f[i], expected[i]) << i;
  }
}

// Float i is row i / 4, column i % 4. The place of -s tells the row-vector form from its
// transpose: RotationZ has +s at float 1 and -s at float 4. At 0.7 radians the sine (0.644) and
// cosine (0.765) differ, so exchanging them fails too.
TEST(Matrix, BuildersPlaceTheirValuesAtTheDirect3DFloats) {
  const float a = 0.7f, c = std::cos(a), s = std::sin(a);
  struct Case {
    const char* name;
    Matrix m;
    float expected[16];
  } cases[] = {
      {"RotationX", MatrixRotationX(a), {1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1}},
      {"RotationY", MatrixRotationY(a), {c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1}},
      {"RotationZ", MatrixRotationZ(a), {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
      {"Translation", MatrixTranslation(3, -4, 5), {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, -4, 5, 1}},
      {"Scaling", MatrixScaling(2, -3, 0.5f), {2, 0, 0, 0, 0, -3, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 1}},
  };
  for (const Case& k : cases) {
    float f[16];
    CopyFloats(k.m, f);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(f[i], k.expected[i], 1e-6f) << k.name << " float " << i;
  }
}

// The tolerance is needed because kPi / 2 is rounded to a float, whose cosine is about -4e-8 and
// not 0.
TEST(Matrix, RotationZTurnsXTowardsY) {
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({1, 0, 0}, MatrixRotationZ(kPi / 2)), {0, 1, 0}));
}

TEST(Matrix, MultiplyAppliesTheFirstOperandFirst) {
  const Matrix move = MatrixTranslation(1, 0, 0);
  const Matrix turn = MatrixRotationZ(kPi / 2);
  // Moved to (1, 0, 0), then turned to (0, 1, 0); the other way round the
  // turn leaves the origin where it is and the move takes it to (1, 0, 0).
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({0, 0, 0}, MatrixMultiply(move, turn)), {0, 1, 0}));
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({0, 0, 0}, MatrixMultiply(turn, move)), {1, 0, 0}));

  // These matrices also produce a w other than 1: p through kGeneralA has w = -0.5 - 3 + 1 = -2.5.
  // Dividing by it between the two steps scales the whole row vector, and the last divide cancels
  // that scale, so both routes meet at the same point.
  const Vec3 p{0.5f, -2, 3};
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord(p, MatrixMultiply(kGeneralA, kGeneralB)),
                       Vec3TransformCoord(Vec3TransformCoord(p, kGeneralA), kGeneralB), 1e-4f));
}

TEST(Matrix, MultiplyIsTheRowByColumnProduct) {
  Matrix expected;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) {
      // Summed in double so that the expected value adds little rounding of its own. Element
      // [0][0] is 2 * 1 - 1 * 0 + 0.5 * -2 + 0 * 3 = 1.
      double sum = 0;
      for (int k = 0; k < 4; ++k) sum += double(kGeneralA.m[r][k]) * kGeneralB.m[k][c];
      expected.m[r][c] = float(sum);
    }
  EXPECT_TRUE(MatrixNear(MatrixMultiply(kGeneralA, kGeneralB), expected));
}

// Exact equality holds because a transpose moves floats without arithmetic.
TEST(Matrix, TransposeSwapsRowsAndColumns) {
  const Matrix t = MatrixTranspose(kGeneralA);
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(t.m[r][c], kGeneralA.m[c][r]) << r << "," << c;
}

TEST(Matrix, DeterminantOfKnownMatrices) {
  EXPECT_FLOAT_EQ(MatrixDeterminant(MatrixScaling(2, 3, 4)), 24.0f);
  // A rotation keeps volume and handedness, so its determinant is 1 whatever the axis and angle.
  EXPECT_NEAR(MatrixDeterminant(MatrixRotationAxis({1, 2, 3}, 1.1f)), 1.0f, 1e-5f);
  // Swapping two rows of the identity flips the sign.
  const Matrix swapped{{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  EXPECT_FLOAT_EQ(MatrixDeterminant(swapped), -1.0f);
}

// The 1e-6 scaling has a determinant of about 1e-18 but a plain inverse of 1e6 on the diagonal. It
// would fail if MatrixInverse compared the determinant with a small threshold instead of with
// zero.
TEST(Matrix, InverseUndoesTheMatrix) {
  const Matrix cases[] = {
      MatrixTranslation(3, -4, 5),
      MatrixMultiply(MatrixMultiply(MatrixScaling(2, 0.5f, 4), MatrixRotationAxis({1, 1, 0}, 0.9f)),
                     MatrixTranslation(-7, 2, 1)),
      kGeneralA,
      kGeneralB,
      // Nearly singular, yet its inverse fits in floats.
      MatrixScaling(1e-6f, 1e-6f, 1e-6f),
  };
  for (const Matrix& m : cases) {
    // Starts at the opposite of the expected answer, so a call that never writes it is caught.
    bool ok = false;
    const Matrix inverse = MatrixInverse(m, &ok);
    EXPECT_TRUE(ok);
    // Both orders are checked, since an inverse must work from either side.
    EXPECT_TRUE(MatrixNear(MatrixMultiply(inverse, m), Matrix{}, 1e-4f));
    EXPECT_TRUE(MatrixNear(MatrixMultiply(m, inverse), Matrix{}, 1e-4f));
  }
}

// The first three cases have a zero determinant and the fourth a NaN one. The last passes the
// determinant check in double and is caught only when the finished floats are found to be
// infinite.
TEST(Matrix, SingularInverseAnswersIdentityAndReportsFailure) {
  Matrix zero;
  for (auto& row : zero.m)
    for (float& f : row) f = 0;
  Matrix repeatedRow = kGeneralA;
  for (int c = 0; c < 4; ++c) repeatedRow.m[2][c] = repeatedRow.m[1][c];
  Matrix notANumber = kGeneralA;
  notANumber.m[1][2] = std::nanf("");
  const Matrix cases[] = {
      zero,
      MatrixScaling(1, 0, 1),
      repeatedRow,
      notANumber,
      // Invertible in principle, but 1 / 1e-39 is beyond the float range.
      MatrixScaling(1e-39f, 1, 1),
  };
  for (const Matrix& m : cases) {
    bool ok = true;
    const Matrix inverse = MatrixInverse(m, &ok);
    EXPECT_FALSE(ok);
    // A byte comparison also rules out a partly filled inverse or a stray -0.0.
    EXPECT_TRUE(MatrixBytesEqual(inverse, Matrix{}));
  }
  EXPECT_TRUE(MatrixBytesEqual(MatrixInverse(zero), Matrix{}));  // ok is optional
}

// The two zeros compare equal with ==, so only a comparison of bytes sees the sign bit.
TEST(Matrix, BytesEqualTellsNegativeZeroApart) {
  Matrix negativeZero;
  negativeZero.m[3][0] = -0.0f;
  EXPECT_TRUE(MatrixBytesEqual(MatrixTranslation(0, 0, 0), Matrix{}));
  EXPECT_FALSE(MatrixBytesEqual(negativeZero, Matrix{}));
  EXPECT_FALSE(MatrixBytesEqual(kGeneralA, kGeneralB));
}

TEST(Matrix, RotationAxisNormalisesTheAxis) {
  EXPECT_TRUE(MatrixNear(MatrixRotationAxis({0, 0, 5}, 0.6f), MatrixRotationZ(0.6f)));
  // Turning about the reversed axis is the same as turning the other way, hence the negated angle.
  EXPECT_TRUE(MatrixNear(MatrixRotationAxis({-3, 0, 0}, 0.6f), MatrixRotationX(-0.6f)));
  // (2, -4, 6) has length sqrt(56) = 2 * sqrt(14), so its unit axis is (1, -2, 3) / sqrt(14).
  const float n = 1 / std::sqrt(14.0f);
  EXPECT_TRUE(MatrixNear(MatrixRotationAxis({2, -4, 6}, 1.3f), MatrixRotationAxis({n, -2 * n, 3 * n}, 1.3f)));
}

// 1e-30 squared is below the float range and becomes 0, so the second axis also has length 0.
TEST(Matrix, RotationAxisWithoutDirectionIsIdentity) {
  for (const Vec3& axis : {Vec3{0, 0, 0}, Vec3{1e-30f, 0, 0}})
    EXPECT_TRUE(MatrixBytesEqual(MatrixRotationAxis(axis, 1.0f), Matrix{}));
}

}  // namespace
