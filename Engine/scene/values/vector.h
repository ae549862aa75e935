#pragma once
// Script vectors: 2 to 4 numbers in a plain table whose array entries hold
// the components, with the metatable "QV.Vector". Plain table functions see
// the numbers; a new table is made for every vector pushed. The global
// "Vector" (QV.VectorHelper) makes them:
//   Vector:New(x, y[, z[, w]]), Vector:New(v) (a vector, or anything with
//   number fields x and y), Vector.origin
// Scripts read x/r, y/g, z/b, w/a, len/length, lenSq/lengthSq; use + - * /,
// unary minus and ==; and call Dot, Cross, Norm/Normalize, Lerp, Reflect and
// Transform("coord" | "normal", matrix).

#include <lua.hpp>

#include "platform/math/vector.h"
#include "qvui/lua/lua_api.h"

namespace Lua {

struct Vector {
  // Components beyond dims are 0.
  double x = 0, y = 0, z = 0, w = 0;
  int dims = 3;  // 2 to 4

  static constexpr const char* kMetatable = "QV.Vector";

  static Vector Make2(double x, double y);
  static Vector Make3(double x, double y, double z);
  static Vector Make4(double x, double y, double z, double w);

  // A new table {x, y[, z[, w]]} carrying "QV.Vector" (dims taken into
  // 2 .. 4); one result.
  static int Push(lua_State* L, const Vector& v);
  // The vector at index: a zero 3-D vector filled by FromTable.
  static Vector Check(lua_State* L, int index);
  // The value at index must carry "QV.Vector"; dims is its length (at most
  // 4) and entries 1 .. dims must be numbers (script errors otherwise).
  static void FromTable(lua_State* L, int index, Vector& v);
  // The vector at index, which must be 3-D (the argument error `message`
  // otherwise), in single precision.
  static platform::Vec3 Check3D(lua_State* L, int index, const char* message);
  // Whether the value at index carries the metatable `name`.
  static bool HasMetatable(lua_State* L, int index, const char* name);
  // The script error "Value at <index> does not have metatable <name>"
  // unless it does.
  static void CheckMetatable(lua_State* L, int index, const char* name);

  // dims = max of both; missing components count as 0.
  static Vector ApplyComponentwise(double (*op)(double, double), const Vector& a, const Vector& b);
  // op(component, s) for every component; dims kept.
  static Vector ApplyScalar(double (*op)(double, double), const Vector& v, double s);
  static Vector Scale(const Vector& v, double s);
  static Vector Negate(const Vector& v);
  // Over x and y for a 2-D vector, else over x, y and z (w never counts).
  static double Length(const Vector& v);
  // Over x, y when either is 2-D; x, y, z when either is 3-D; else all four.
  static double Dot(const Vector& a, const Vector& b);
  // a + t (b - a) with t limited to [0, 1]; dims = max of both.
  static Vector LerpValues(double t, const Vector& a, const Vector& b);

  // Fills the "QV.Vector" metatable the first time in a state; leaves it on
  // the stack top.
  static void PushMetatable(lua_State* L);
};

// The global "Vector".
class VectorHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.VectorHelper";

  VectorHelper();
  void PushMetatable(lua_State* L) override;
  // Argument 1 must be the helper (the script library's type error otherwise).
  static VectorHelper* CheckSelf(lua_State* L);
};

}  // namespace Lua
