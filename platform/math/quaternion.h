#pragma once
// Single-precision quaternions in the Direct3D convention: x, y, z, w (the
// same 16 bytes), composing in the order the matrices do.

#include <type_traits>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform {

struct Quaternion {
  // The identity rotation unless given.
  float x = 0, y = 0, z = 0, w = 1;
};

static_assert(sizeof(Quaternion) == 16);
static_assert(std::is_standard_layout_v<Quaternion> && std::is_trivially_copyable_v<Quaternion>);

Quaternion QuaternionIdentity();

// a then b, like MatrixMultiply: the rotation of the result is that of a
// followed by that of b.
Quaternion QuaternionMultiply(const Quaternion& a, const Quaternion& b);
// (-x, -y, -z, w).
Quaternion QuaternionConjugate(const Quaternion& q);
float QuaternionLength(const Quaternion& q);
// q scaled to length 1; a zero (or non-finite) length gives the identity.
Quaternion QuaternionNormalize(const Quaternion& q);
// Spherical interpolation from a (t = 0) to b (t = 1) along the shorter arc.
Quaternion QuaternionSlerp(const Quaternion& a, const Quaternion& b, float t);

// The axis need not be unit length; a zero axis gives the identity.
Quaternion QuaternionRotationAxis(const Vec3& axis, float angle);
// The rotation held in the upper 3x3 of m (which should be a pure rotation).
// q and -q are the same rotation; either may be returned.
Quaternion QuaternionRotationMatrix(const Matrix& m);
// The rotation matrix of q (used as it is; a unit q gives a pure rotation).
Matrix MatrixRotationQuaternion(const Quaternion& q);

}  // namespace platform
