#include "platform/math/camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "platform/math/test_expectations.h"
#include "platform/math/vector_transform.h"

namespace {

using namespace platform;
using platform::testing::MatrixNear;
using platform::testing::Vec3Near;

// Expected matrices follow the published formulas:
//   zaxis = normal(eye - at), xaxis = normal(cross(up, zaxis)), yaxis = cross(zaxis, xaxis)
//   rows: (x.x y.x z.x 0) (x.y y.y z.y 0) (x.z y.z z.z 0) (-x.eye -y.eye -z.eye 1)
TEST(Camera, LookAtRHFollowsTheFormula) {
  struct Case {
    Vec3 eye, at, up;
    Matrix expected;
  } cases[] = {
      // z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0).
      {{0, 0, 5}, {0, 0, 0}, {0, 1, 0}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, -5, 1}}}},
      // z = (1, 0, 0), x = normal((0, 2, 0)) = (0, 1, 0), y = (0, 0, 1); the up
      // vector need not be unit length.
      {{3, 0, 0}, {0, 0, 0}, {0, 0, 2}, {{{0, 0, 1, 0}, {1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, -3, 1}}}},
      // z = (0, 0, 1), x = (1, 0, 0), y = (0, 1, 0), eye off the origin:
      // translation (-1, -2, -(3 + 4)).
      {{1, 2, 7}, {1, 2, 3}, {0, 1, 0}, {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {-1, -2, -7, 1}}}},
  };
  for (const Case& c : cases) EXPECT_TRUE(MatrixNear(MatrixLookAtRH(c.eye, c.at, c.up), c.expected));
}

TEST(Camera, LookAtRHPutsTheTargetOnTheNegativeZAxis) {
  const Matrix view = MatrixLookAtRH({4, -2, 6}, {1, 1, 1}, {0, 1, 0});
  const float distance = std::sqrt(9.0f + 9.0f + 25.0f);
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({1, 1, 1}, view), {0, 0, -distance}, 1e-4f));
  EXPECT_TRUE(Vec3Near(Vec3TransformCoord({4, -2, 6}, view), {0, 0, 0}, 1e-4f));
}

TEST(Camera, LookAtRHWithoutDirectionStaysFinite) {
  // Eye on the target; up along the view direction.
  const Matrix degenerate[] = {MatrixLookAtRH({1, 1, 1}, {1, 1, 1}, {0, 1, 0}),
                               MatrixLookAtRH({0, 5, 0}, {0, 0, 0}, {0, 1, 0})};
  for (const Matrix& m : degenerate)
    for (const auto& row : m.m)
      for (float f : row) EXPECT_TRUE(std::isfinite(f));
}

// 2/w, 2/h, 1/(zf-zn) on the diagonal, zn/(zn-zf) at [3][2].
TEST(Camera, OrthoLHFollowsTheFormula) {
  const Matrix expected{{{2.0f / 800, 0, 0, 0}, {0, 2.0f / 600, 0, 0}, {0, 0, 0.1f, 0}, {0, 0, -0.1f, 1}}};
  EXPECT_TRUE(MatrixNear(MatrixOrthoLH(800, 600, 1, 11), expected, 1e-7f));
}

// yScale = cot(fovy/2), xScale = yScale/aspect, zf/(zf-zn) at [2][2], 1 at
// [2][3], -zn*zf/(zf-zn) at [3][2], 0 at [3][3].
TEST(Camera, PerspectiveFovLHFollowsTheFormula) {
  const float pi = std::numbers::pi_v<float>;
  const Matrix wide{{{0.5f, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1.5f, 1}, {0, 0, -1.5f, 0}}};
  EXPECT_TRUE(MatrixNear(MatrixPerspectiveFovLH(pi / 2, 2, 1, 3), wide));
  // fovy = 60 degrees: cot(30) = sqrt(3).
  const float y = std::sqrt(3.0f);
  const Matrix narrow{{{y / (4.0f / 3), 0, 0, 0}, {0, y, 0, 0}, {0, 0, 100.0f / 99.9f, 1}, {0, 0, -10.0f / 99.9f, 0}}};
  EXPECT_TRUE(MatrixNear(MatrixPerspectiveFovLH(pi / 3, 4.0f / 3, 0.1f, 100), narrow));
}

TEST(Camera, ProjectionsMapNearAndFarToDepthZeroAndOne) {
  const Matrix projections[] = {MatrixOrthoLH(8, 6, 2, 50), MatrixPerspectiveFovLH(0.8f, 1.5f, 2, 50)};
  for (const Matrix& p : projections) {
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 2}, p).z, 0.0f, 1e-6f);
    EXPECT_NEAR(Vec3TransformCoord({0, 0, 50}, p).z, 1.0f, 1e-6f);
  }
}

}  // namespace
