#pragma once
// View and projection matrices in the Direct3D convention (row vectors,
// depth 0..1 after the divide by w).

#include "platform/math/matrix.h"
#include "platform/math/vector.h"

namespace platform {

// A right-handed view from eye towards at. When eye equals at, or up is
// parallel to the view direction, the degenerate axes are zero (never NaN).
Matrix MatrixLookAtRH(const Vec3& eye, const Vec3& at, const Vec3& up);
// A left-handed orthographic projection of a w x h view volume centred on the
// axis, depth zn..zf mapped to 0..1.
Matrix MatrixOrthoLH(float w, float h, float zn, float zf);
// A left-handed perspective projection; fovy is the vertical field of view in
// radians, aspect is width / height, depth zn..zf mapped to 0..1.
Matrix MatrixPerspectiveFovLH(float fovy, float aspect, float zn, float zf);

}  // namespace platform
