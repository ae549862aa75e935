#pragma once
// Vectors through matrices as row vectors: v x M.

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform {

// (x, y, 0, 1) x m, divided by the resulting w.
Vec2 Vec2TransformCoord(const Vec2& v, const Matrix& m);
// (x, y, 0, 0) x m: direction only, translation ignored.
Vec2 Vec2TransformNormal(const Vec2& v, const Matrix& m);
// (x, y, z, 1) x m, divided by the resulting w. A point that lands on w = 0
// (at infinity) is returned undivided rather than as infinities.
Vec3 Vec3TransformCoord(const Vec3& v, const Matrix& m);
// (x, y, z, 0) x m: direction only, translation ignored.
Vec3 Vec3TransformNormal(const Vec3& v, const Matrix& m);
// (x, y, z, w) x m, no divide.
Vec4 Vec4Transform(const Vec4& v, const Matrix& m);

}  // namespace platform
