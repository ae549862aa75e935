/*
 * Length, dot and cross product go to GLM through the bridge; normalising divides here, after
 * checking for zero length.
 */
#include "platform/math/vector.h"

#include <glm/geometric.hpp>

#include "platform/math/glm_bridge.h"

namespace platform {

using glm_bridge::FromGlm;
using glm_bridge::ToGlm;

float Vec3Length(const Vec3& v) { return glm::length(ToGlm(v)); }

float Vec3Dot(const Vec3& a, const Vec3& b) { return glm::dot(ToGlm(a), ToGlm(b)); }

Vec3 Vec3Cross(const Vec3& a, const Vec3& b) { return FromGlm(glm::cross(ToGlm(a), ToGlm(b))); }

Vec3 Vec3Normalize(const Vec3& v) {
  const float length = Vec3Length(v);
  // Also taken for tiny vectors whose squared components underflow to 0.
  if (length == 0.0f) return {};
  return {v.x / length, v.y / length, v.z / length};
}

}  // namespace platform
