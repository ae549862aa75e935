/*
 * Builds view matrices by hand from cross products and takes the projections from GLM, converted
 * by FromGlm.
 */
#include "platform/math/camera.h"

#include <glm/ext/matrix_clip_space.hpp>

#include "platform/math/glm_bridge.h"

namespace platform {

using glm_bridge::FromGlm;

Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up) {
  // Written out rather than GLM's lookAtRH, whose normalise gives NaN for
  // degenerate input.
  const Vec3 zAxis = Vec3Normalize({eye.x - at.x, eye.y - at.y, eye.z - at.z});
  const Vec3 xAxis = Vec3Normalize(Vec3Cross(up, zAxis));
  // Needs no normalising: zAxis and xAxis are perpendicular unit vectors, or one is zero and so is
  // the product.
  const Vec3 yAxis = Vec3Cross(zAxis, xAxis);
  Matrix m;
  const Vec3 axes[3] = {xAxis, yAxis, zAxis};
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = axes[c].x;
    m.m[1][c] = axes[c].y;
    m.m[2][c] = axes[c].z;
    // Moves the eye to the origin, measured along the new axes.
    m.m[3][c] = -Vec3Dot(axes[c], eye);
  }
  return m;
}

Matrix MatrixOrthoLH(float w, float h, float zn, float zf) {
  return FromGlm(glm::orthoLH_ZO(-w / 2, w / 2, -h / 2, h / 2, zn, zf));
}

Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf) {
  return FromGlm(glm::perspectiveLH_ZO(fovy, aspect, zn, zf));
}

}  // namespace platform
