#pragma once
// Private to platform/math: conversions between our types and GLM's.
// A row-vector matrix and the GLM matrix of the same transform hold the same
// floats in the same order: our row r is GLM's column r.

#include <glm/ext/matrix_float4x4.hpp>
#include <glm/ext/quaternion_float.hpp>
#include <glm/ext/vector_float3.hpp>
#include <glm/ext/vector_float4.hpp>

#include "platform/math/matrix.h"
#include "platform/math/quaternion.h"
#include "platform/math/vector.h"

namespace platform::glm_bridge {

inline glm::mat4 ToGlm(const Matrix& m) {
  glm::mat4 g;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) g[r][c] = m.m[r][c];
  return g;
}

inline Matrix FromGlm(const glm::mat4& g) {
  Matrix m;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) m.m[r][c] = g[r][c];
  return m;
}

inline glm::vec3 ToGlm(const Vec3& v) { return {v.x, v.y, v.z}; }
inline Vec3 FromGlm(const glm::vec3& v) { return {v.x, v.y, v.z}; }
inline glm::vec4 ToGlm(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }
inline Vec4 FromGlm(const glm::vec4& v) { return {v.x, v.y, v.z, v.w}; }

// GLM's quaternion constructor takes w first.
inline glm::quat ToGlm(const Quaternion& q) { return glm::quat(q.w, q.x, q.y, q.z); }
inline Quaternion FromGlm(const glm::quat& q) { return {q.x, q.y, q.z, q.w}; }

}  // namespace platform::glm_bridge
