#pragma once
// 4x4 single-precision matrices in the Direct3D convention: row-major, row
// vectors (a point transforms as v x M), translation in m[3][0..2] (floats
// 12-14). The 64 bytes are those of a Direct3D matrix, so script userdata can
// copy them whole.

#include <type_traits>

#include "platform/math/vector.h"

namespace platform {

struct Matrix {
  // Identity unless given.
  float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
};

static_assert(sizeof(Matrix) == 64);
static_assert(std::is_standard_layout_v<Matrix> && std::is_trivially_copyable_v<Matrix>);

Matrix MatrixIdentity();

// a then b: transforming by the result equals transforming by a, then by b.
Matrix MatrixMultiply(const Matrix& a, const Matrix& b);
Matrix MatrixTranspose(const Matrix& m);
float MatrixDeterminant(const Matrix& m);
// The inverse of m. A singular matrix (or one whose inverse does not fit in
// floats) has none: the answer is then the identity and *ok is false.
Matrix MatrixInverse(const Matrix& m, bool* ok = nullptr);

// True when the 64 bytes are identical (so -0.0 differs from +0.0), which is
// how the engine tells whether a transform changed.
bool MatrixBytesEqual(const Matrix& a, const Matrix& b);

Matrix MatrixTranslation(float x, float y, float z);
Matrix MatrixScaling(float x, float y, float z);
// Rotations by angle radians in the Direct3D sense: RotationZ(a) takes
// (1, 0, 0) to (cos a, sin a, 0).
Matrix MatrixRotationX(float angle);
Matrix MatrixRotationY(float angle);
Matrix MatrixRotationZ(float angle);
// The axis need not be unit length; a zero axis gives the identity.
Matrix MatrixRotationAxis(const Vec3& axis, float angle);

}  // namespace platform
