#pragma once
// Single-precision vectors with the same bytes as the Direct3D vector types,
// so script userdata and vertex buffers can copy them whole.

#include <type_traits>

namespace platform {

struct Vec2 {
  float x = 0, y = 0;
};

struct Vec3 {
  float x = 0, y = 0, z = 0;
};

struct Vec4 {
  float x = 0, y = 0, z = 0, w = 0;
};

static_assert(sizeof(Vec2) == 8 && sizeof(Vec3) == 12 && sizeof(Vec4) == 16);
static_assert(std::is_standard_layout_v<Vec4> && std::is_trivially_copyable_v<Vec4>);

float Vec3Length(const Vec3& v);
float Vec3Dot(const Vec3& a, const Vec3& b);
Vec3 Vec3Cross(const Vec3& a, const Vec3& b);
// v scaled to length 1; a zero vector stays zero (never NaN).
Vec3 Vec3Normalize(const Vec3& v);

}  // namespace platform
