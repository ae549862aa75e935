/*
 * Checks which matrix rows and which divide each transform uses, with matrices small enough to
 * follow by hand.
 */
#include "platform/math/vector_transform.h"

#include <gtest/gtest.h>

#include "platform/math/test_expectations.h"

namespace {

using namespace platform;
using platform::testing::Vec3Near;

// w' = z: the fourth column takes the z row, as a projection does.
Matrix WFromZ() {
  // Starts from the identity, so x, y and z pass through unchanged.
  Matrix m;
  m.m[2][3] = 1;
  m.m[3][3] = 0;
  return m;
}

TEST(VectorTransform, CoordDividesByW) {
  // w becomes 2, the point's z, so every component is halved.
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({2, 4, 2}, WFromZ()), {1, 2, 1}));
  Matrix halve;
  halve.m[3][3] = 2;
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({2, 4, 6}, halve), {1, 2, 3}));
}

TEST(VectorTransform, CoordAtInfinityIsReturnedUndivided) {
  // z = 0 gives w = 0.
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({3, 4, 0}, WFromZ()), {3, 4, 0}, 0.0f));
}

TEST(VectorTransform, CoordAppliesTranslation) {
  // Scaled, then moved: x is 1 * 2 + 10 = 12. Moving first would give (1 + 10) * 2 = 22.
  const Matrix m = MatrixMultiply(MatrixScaling(2, 3, 4), MatrixTranslation(10, 20, 30));
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({1, 1, 1}, m), {12, 23, 34}));
}

TEST(VectorTransform, NormalIgnoresTranslationAndW) {
  Matrix m = MatrixMultiply(MatrixScaling(2, 3, 4), MatrixTranslation(10, 20, 30));
  m.m[0][3] = 5;  // would change w, which a normal never uses
  EXPECT_TRUE(Vec3Near(Vec3TransformNormal({1, 1, 1}, m), {2, 3, 4}));
}

TEST(VectorTransform, TwoDimensionalFormsTakeZAsZero) {
  Matrix m = MatrixTranslation(10, 20, 30);
  m.m[2][0] = 100;  // the z row: no effect with z = 0
  m.m[3][3] = 2;
  // x is (2 + 10) / 2 and y is (4 + 20) / 2, so the 2D form divides by w as well.
  const Vec2 coord = Vec2TransformCoord({2, 4}, m);
  EXPECT_FLOAT_EQ(coord.x, 6);
  EXPECT_FLOAT_EQ(coord.y, 12);
  // Neither the translation nor the 2 in m[3][3] has an effect here.
  const Vec2 normal = Vec2TransformNormal({2, 4}, m);
  EXPECT_FLOAT_EQ(normal.x, 2);
  EXPECT_FLOAT_EQ(normal.y, 4);
}

TEST(VectorTransform, Vec4IsTheRowVectorProduct) {
  const Matrix m{{{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 16}}};
  // Treating the vector as a column would give x = 1 - 3 + 2 * 4 = 6 instead.
  const Vec4 r = Vec4Transform({1, 0, -1, 2}, m);
  // Row 0 - row 2 + 2 * row 3.
  EXPECT_FLOAT_EQ(r.x, 18);
  EXPECT_FLOAT_EQ(r.y, 20);
  EXPECT_FLOAT_EQ(r.z, 22);
  EXPECT_FLOAT_EQ(r.w, 24);
}

}  // namespace
