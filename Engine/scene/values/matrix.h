#pragma once
// Script matrices: a 64-byte userdata holding a 4 x 4 single-precision matrix
// in the Direct3D convention (row vectors, v x M), metatable "QV.Matrix".
// Script row m[i] is row i of the matrix, as a 4-D vector. The global "Matrix"
// (QV.MatrixHelper) makes them: New, Translation, Scaling, RotationAxis,
// RotationAngle, RotationQuaternion, LookAt, Orthographic, Perspective,
// Matrix.identity.

#include <lua.hpp>

#include "platform/math/matrix.h"
#include "qvui/lua/lua_api.h"
#include "scene/values/vector.h"

namespace Lua {

struct Matrix {
  static constexpr const char* kMetatable = "QV.Matrix";

  // A new userdata holding a copy of m; one result.
  static int Push(lua_State* L, const platform::Matrix& m);
  // A copy of the "QV.Matrix" at index (the script library's type error
  // otherwise).
  static platform::Matrix Check(lua_State* L, int index);
  // The same check, answering the userdata's own storage.
  static platform::Matrix* CheckUdata(lua_State* L, int index);

  enum class TransformKind { Coord, Normal };
  // "coord" or "normal" at index (argument error "Transform type must be
  // coord or normal" otherwise).
  static TransformKind CheckTransformKind(lua_State* L, int index);
  // (x, y, z) of v as floats through m: as a point (divided by w) or as a
  // direction (translation ignored); a 3-D vector.
  static Vector Transform(const Vector& v, TransformKind kind, const platform::Matrix& m);

  // Fills the "QV.Matrix" metatable the first time in a state; leaves it on
  // the stack top.
  static void PushMetatable(lua_State* L);
};

// The global "Matrix".
class MatrixHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.MatrixHelper";

  MatrixHelper();
  void PushMetatable(lua_State* L) override;
  static MatrixHelper* CheckSelf(lua_State* L);
};

}  // namespace Lua
