/*
 * Extends each vector to four components and multiplies it by the bridged matrix. The added w
 * decides the meaning: 1 brings in the translation row, 0 leaves it out. The 2D forms reuse the 3D
 * ones with z = 0.
 */
#include "platform/math/vector_transform.h"

#include "platform/math/glm_bridge.h"

namespace platform {

using glm_bridge::FromGlm;
using glm_bridge::ToGlm;

namespace {

// (x, y, z) from p, divided by p.w unless that is zero.
Vec3 Project(const glm::vec4& p) {
  // Only an exact zero skips the divide.
  if (p.w == 0.0f) return {p.x, p.y, p.z};
  return {p.x / p.w, p.y / p.w, p.z / p.w};
}

}  // namespace

Vec2 Vec2TransformCoord(const Vec2& v, const Matrix& m) {
  const Vec3 r = Vec3TransformCoord({v.x, v.y, 0.0f}, m);
  return {r.x, r.y};
}

Vec2 Vec2TransformNormal(const Vec2& v, const Matrix& m) {
  const Vec3 r = Vec3TransformNormal({v.x, v.y, 0.0f}, m);
  return {r.x, r.y};
}

Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m) {
  // The matrix stands on the left because its GLM columns are our rows, which makes this v x M.
  return Project(ToGlm(m) * glm::vec4(v.x, v.y, v.z, 1.0f));
}

Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m) {
  const glm::vec4 p = ToGlm(m) * glm::vec4(v.x, v.y, v.z, 0.0f);
  return {p.x, p.y, p.z};
}

Vec4 Vec4Transform(const Vec4& v, const Matrix& m) { return FromGlm(ToGlm(m) * ToGlm(v)); }

}  // namespace platform
