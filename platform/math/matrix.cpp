#include "platform/math/matrix.h"

#include <cmath>
#include <cstring>
#include <glm/ext/matrix_double4x4.hpp>
#include <glm/ext/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "platform/math/glm_bridge.h"

namespace platform {

using glm_bridge::FromGlm;
using glm_bridge::ToGlm;

Matrix MatrixIdentity() { return Matrix{}; }

Matrix MatrixMultiply(const Matrix& a, const Matrix& b) {
  // Row vectors: v x (a x b) is GLM's (B * A) * v.
  return FromGlm(ToGlm(b) * ToGlm(a));
}

Matrix MatrixTranspose(const Matrix& m) { return FromGlm(glm::transpose(ToGlm(m))); }

float MatrixDeterminant(const Matrix& m) { return glm::determinant(ToGlm(m)); }

Matrix MatrixInverse(const Matrix& m, bool* ok) {
  // Double precision keeps nearly singular matrices accurate; the answer
  // must still fit in floats.
  const glm::dmat4 d(ToGlm(m));
  const double determinant = glm::determinant(d);
  Matrix inverse;
  bool invertible = determinant != 0.0 && std::isfinite(determinant);
  if (invertible) {
    inverse = FromGlm(glm::mat4(glm::inverse(d)));
    for (const auto& row : inverse.m)
      for (float f : row) invertible = invertible && std::isfinite(f);
  }
  if (ok) *ok = invertible;
  return invertible ? inverse : Matrix{};
}

bool MatrixBytesEqual(const Matrix& a, const Matrix& b) { return std::memcmp(&a, &b, sizeof(Matrix)) == 0; }

Matrix MatrixTranslation(float x, float y, float z) {
  return FromGlm(glm::translate(glm::mat4(1.0f), glm::vec3(x, y, z)));
}

Matrix MatrixScaling(float x, float y, float z) { return FromGlm(glm::scale(glm::mat4(1.0f), glm::vec3(x, y, z))); }

Matrix MatrixRotationX(float angle) { return MatrixRotationAxis({1, 0, 0}, angle); }
Matrix MatrixRotationY(float angle) { return MatrixRotationAxis({0, 1, 0}, angle); }
Matrix MatrixRotationZ(float angle) { return MatrixRotationAxis({0, 0, 1}, angle); }

Matrix MatrixRotationAxis(const Vec3& axis, float angle) {
  // A zero axis (or one too short to normalise) has no direction; GLM would
  // answer NaN.
  const Vec3 unit = Vec3Normalize(axis);
  if (unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f) return Matrix{};
  return FromGlm(glm::rotate(glm::mat4(1.0f), angle, ToGlm(unit)));
}

}  // namespace platform
