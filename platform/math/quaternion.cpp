/*
 * Builds, combines and converts quaternions through GLM, with the bridge reordering the components
 * on the way in and out. Cases that would divide by zero or infinity are settled here before any
 * result is formed.
 */
#include "platform/math/quaternion.h"

#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "platform/math/glm_bridge.h"

namespace platform {

using glm_bridge::FromGlm;
using glm_bridge::ToGlm;

Quaternion QuaternionIdentity() { return Quaternion{}; }

Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b) {
  // GLM's product b * a applies a first, as the row-vector matrices do.
  return FromGlm(ToGlm(b) * ToGlm(a));
}

Quaternion QuaternionConjugate(const Quaternion& q) { return {-q.x, -q.y, -q.z, q.w}; }

float QuaternionLength(const Quaternion& q) { return glm::length(ToGlm(q)); }

Quaternion QuaternionNormalize(const Quaternion& q) {
  const float length = QuaternionLength(q);
  // Besides NaN and infinite components, this catches finite ones whose squares overflow: 1e20
  // squared does not fit in a float.
  if (length == 0.0f || !std::isfinite(length)) return Quaternion{};
  return {q.x / length, q.y / length, q.z / length, q.w / length};
}

// Both ends should have unit length, since GLM takes the angle between them from their dot
// product.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t) {
  return FromGlm(glm::slerp(ToGlm(a), ToGlm(b), t));
}

Quaternion QuaternionRotationAxis(const Vec3& axis, float angle) {
  // glm::angleAxis expects a unit axis; a zero one has no direction at all.
  const Vec3 unit = Vec3Normalize(axis);
  if (unit.x == 0.0f && unit.y == 0.0f && unit.z == 0.0f) return Quaternion{};
  return FromGlm(glm::angleAxis(angle, ToGlm(unit)));
}

// Narrowing to mat3 drops the translation row and the fourth column.
Quaternion QuaternionRotationMatrix(const Matrix& m) { return FromGlm(glm::quat_cast(glm::mat3(ToGlm(m)))); }

Matrix MatrixRotationQuaternion(const Quaternion& q) { return FromGlm(glm::mat4_cast(ToGlm(q))); }

}  // namespace platform
