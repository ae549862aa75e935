/*
 * Implements script vectors as Lua tables that hold two to four numbers in entries 1 to 4.
 * Operators and methods read their operands into a plain Vector with Check, compute in doubles and
 * push the answer as a new table, so the operands stay as they were; NewIndex is the one function
 * here that changes an existing vector. Components beyond dims are kept at 0, which lets vectors
 * of different sizes be combined and compared without special cases. The global helper makes
 * vectors through New and origin.
 */
#include "scene/values/vector.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/values/matrix.h"

namespace Lua {

namespace {

// These are plain functions so that their addresses can be passed as op to ApplyComponentwise and
// ApplyScalar.
double Add(double a, double b) { return a + b; }
double Subtract(double a, double b) { return a - b; }
double Multiply(double a, double b) { return a * b; }
double Divide(double a, double b) { return a / b; }

// Turns an index counted from the top into one counted from the bottom, which stays right while
// values are pushed: with 3 values on the stack, -1 becomes 3. Pseudo-indices, at
// LUA_REGISTRYINDEX and below, are not stack positions and pass through.
int Absolute(lua_State* L, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The array entry a component name stands for; 0 for any other name.
int ComponentOfName(const std::string& name) {
  if (name == "x" || name == "r") return 1;
  if (name == "y" || name == "g") return 2;
  if (name == "z" || name == "b") return 3;
  if (name == "w" || name == "a") return 4;
  return 0;
}

// Only x, y and z count. A vector (1, 2, 2, 9) gives 1 + 4 + 4 = 9, so its length is 3 whatever
// its w.
double LengthSquared(const Vector& v) {
  double sum = v.x * v.x + v.y * v.y;
  if (v.dims != 2) sum += v.z * v.z;
  return sum;
}

// Stores the value on the stack top at entry i of the vector at index 1 and
// pops it. Entries missing below i become 0 first: a vector never has holes,
// so its length is always its number of components.
void StoreComponent(lua_State* L, int i) {
  // Setting w on a 2D vector starts with a length of 2, so entry 3 is set to 0 and then entry 4
  // gets the value: the vector becomes 4D. The raw writes keep this from calling "__newindex"
  // again.
  for (size_t missing = lua_objlen(L, 1) + 1; missing < static_cast<size_t>(i); ++missing) {
    lua_pushnumber(L, 0);
    lua_rawseti(L, 1, static_cast<int>(missing));
  }
  lua_rawseti(L, 1, i);
}

// Present entries never reach "__index": only names, absent numbers and
// method names do.
int Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    Vector::CheckMetatable(L, 1, Vector::kMetatable);
    // A number that gets here has no entry, so it reads as 0: v[3] of a 2D vector, and v[9] too.
    if (lua_type(L, 2) == LUA_TNUMBER) {
      lua_pushnumber(L, 0);
      return;
    }
    if (lua_type(L, 2) == LUA_TSTRING) {
      const std::string key = ToString(L, 2);
      if (int component = ComponentOfName(key)) {
        // Names are not raw keys of the table, so x or r arrives here even when entry 1 exists.
        // The raw read avoids a second trip through "__index".
        lua_rawgeti(L, 1, component);
        if (lua_isnil(L, -1)) {
          lua_pop(L, 1);
          lua_pushnumber(L, 0);
        }
        return;
      }
      if (key == "len" || key == "length") {
        lua_pushnumber(L, Vector::Length(Vector::Check(L, 1)));
        return;
      }
      if (key == "lenSq" || key == "lengthSq") {
        lua_pushnumber(L, LengthSquared(Vector::Check(L, 1)));
        return;
      }
    }
    // Method names such as Dot end up here, as do unknown names.
    results = StrictIndex(L);
  });
  return results;
}

// Lua calls this only for keys the table does not hold: every component name, and numbers past the
// end. A plain v[1] = value on an existing entry bypasses these checks, which is why FromTable
// checks the type of each entry again.
int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    Vector::CheckMetatable(L, 1, Vector::kMetatable);
    luaL_argcheck(L, lua_type(L, 3) == LUA_TNUMBER, 3, "Expected value to be a number");
    int component = 0;
    if (lua_type(L, 2) == LUA_TNUMBER) {
      const lua_Number key = lua_tonumber(L, 2);
      // Comparing before the cast keeps fractions out: 1.5 equals none of the four and is refused,
      // where a cast alone would make it 1.
      if (key == 1 || key == 2 || key == 3 || key == 4) component = static_cast<int>(key);
      luaL_argcheck(L, component != 0, 2, "numeric key must be 1, 2, 3 or 4");
    } else if (lua_type(L, 2) == LUA_TSTRING) {
      component = ComponentOfName(ToString(L, 2));
      if (component == 0) RaiseError(L, "Vector does not have field " + ToString(L, 2));
    } else {
      luaL_argerror(L, 2, "key must be a string or a number");
    }
    lua_pushvalue(L, 3);
    StoreComponent(L, component);
  });
  return 0;
}

int AddVectors(lua_State* L) {
  CatchExcept(L, [&] { Vector::Push(L, Vector::ApplyComponentwise(Add, Vector::Check(L, 1), Vector::Check(L, 2))); });
  return 1;
}

int SubtractVectors(lua_State* L) {
  CatchExcept(L,
              [&] { Vector::Push(L, Vector::ApplyComponentwise(Subtract, Vector::Check(L, 1), Vector::Check(L, 2))); });
  return 1;
}

// A number on either side scales the vector; two vectors multiply component by component, so this
// is not the dot product. The test is on the exact type, so a numeric string is not taken as a
// scale and fails the vector check.
int MultiplyVectors(lua_State* L) {
  CatchExcept(L, [&] {
    if (lua_type(L, 1) == LUA_TNUMBER) Vector::Push(L, Vector::Scale(Vector::Check(L, 2), lua_tonumber(L, 1)));
    else if (lua_type(L, 2) == LUA_TNUMBER) Vector::Push(L, Vector::Scale(Vector::Check(L, 1), lua_tonumber(L, 2)));
    else Vector::Push(L, Vector::ApplyComponentwise(Multiply, Vector::Check(L, 1), Vector::Check(L, 2)));
  });
  return 1;
}

int DivideVectors(lua_State* L) {
  CatchExcept(L, [&] {
    // Lua calls "__div" for a number on the left as well, as in 2 / v, so that case is refused
    // before argument 1 is read as a vector.
    if (lua_isnumber(L, 1)) RaiseError(L, "Cannot divide a scalar by a vector");
    const Vector a = Vector::Check(L, 1);
    if (lua_type(L, 2) == LUA_TNUMBER) Vector::Push(L, Vector::ApplyScalar(Divide, a, lua_tonumber(L, 2)));
    else Vector::Push(L, Vector::ApplyComponentwise(Divide, a, Vector::Check(L, 2)));
  });
  return 1;
}

int NegateVector(lua_State* L) {
  CatchExcept(L, [&] { Vector::Push(L, Vector::Negate(Vector::Check(L, 1))); });
  return 1;
}

int EqualVectors(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector a = Vector::Check(L, 1);
    const Vector b = Vector::Check(L, 2);
    // The sizes must match too: (1, 2) and (1, 2, 0) differ. For equal sizes all four components
    // can be compared, as the unused ones are 0 on both sides.
    PushBool(L, a.dims == b.dims && a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
  });
  return 1;
}

int DotProduct(lua_State* L) {
  CatchExcept(L, [&] { lua_pushnumber(L, Vector::Dot(Vector::Check(L, 1), Vector::Check(L, 2))); });
  return 1;
}

int Cross(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector a = Vector::Check(L, 1);
    const Vector b = Vector::Check(L, 2);
    // The error names argument 1 even when the second vector is the one that is not 3D.
    luaL_argcheck(L, a.dims == 3 && b.dims == 3, 1, "Both vectors must be 3D");
    Vector::Push(L, Vector::Make3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x));
  });
  return 1;
}

int Normalize(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector v = Vector::Check(L, 1);
    // A zero vector has no direction; it stays zero rather than becoming NaN.
    const double length = Vector::Length(v);
    const double scale = length == 0 ? 0 : 1 / length;
    // (3, 4) has length 5 and scale 0.2, which gives (0.6, 0.8). A 4D vector takes the second
    // branch and comes back with three components.
    if (v.dims == 2) Vector::Push(L, Vector::Make2(v.x * scale, v.y * scale));
    else Vector::Push(L, Vector::Make3(v.x * scale, v.y * scale, v.z * scale));
  });
  return 1;
}

int Lerp(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector a = Vector::Check(L, 1);
    const Vector b = Vector::Check(L, 2);
    Vector::Push(L, Vector::LerpValues(luaL_checknumber(L, 3), a, b));
  });
  return 1;
}

int Reflect(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector v = Vector::Check(L, 1);
    const Vector n = Vector::Check(L, 2);
    // This is v - 2 (v . n) n, a mirror image only if n has length 1, which is not checked. For v
    // = (1, -1) and n = (0, 1) the dot product is -1, n is scaled to (0, -2), and the result is
    // (1, 1).
    Vector::Push(L, Vector::ApplyComponentwise(Subtract, v, Vector::Scale(n, 2 * Vector::Dot(v, n))));
  });
  return 1;
}

int Transform(lua_State* L) {
  CatchExcept(L, [&] {
    const Vector v = Vector::Check(L, 1);
    const Matrix::TransformKind kind = Matrix::CheckTransformKind(L, 2);
    Vector::Push(L, Matrix::Transform(v, kind, Matrix::Check(L, 3)));
  });
  return 1;
}

int HelperIndex(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    VectorHelper::CheckSelf(L);
    // Each read makes a new table, so a script that changes the origin it got does not change the
    // next one.
    if (lua_type(L, 2) == LUA_TSTRING && ToString(L, 2) == "origin") Vector::Push(L, Vector::Make3(0, 0, 0));
    else results = StrictIndex(L);
  });
  return results;
}

int New(lua_State* L) {
  CatchExcept(L, [&] {
    VectorHelper::CheckSelf(L);
    const int count = lua_gettop(L) - 1;
    if (count == 1) {
      // Vectors are told apart first because CheckXY yields just x and y: without this branch,
      // copying a 3D or 4D vector would lose its other components.
      if (Vector::HasMetatable(L, 2, Vector::kMetatable)) {
        Vector::Push(L, Vector::Check(L, 2));
      } else {
        const XY xy = CheckXY(L, 2, false);
        Vector::Push(L, Vector::Make2(xy.x, xy.y));
      }
    } else if (count == 2) {
      Vector::Push(L, Vector::Make2(luaL_checknumber(L, 2), luaL_checknumber(L, 3)));
    } else if (count == 3) {
      Vector::Push(L, Vector::Make3(luaL_checknumber(L, 2), luaL_checknumber(L, 3), luaL_checknumber(L, 4)));
    } else if (count == 4) {
      Vector::Push(L, Vector::Make4(luaL_checknumber(L, 2), luaL_checknumber(L, 3), luaL_checknumber(L, 4),
                                    luaL_checknumber(L, 5)));
    } else {
      RaiseError(L, "Only 2D, 3D and 4D vectors are supported");
    }
  });
  return 1;
}

}  // namespace

Vector Vector::Make2(double x, double y) { return Vector{x, y, 0, 0, 2}; }
Vector Vector::Make3(double x, double y, double z) { return Vector{x, y, z, 0, 3}; }
Vector Vector::Make4(double x, double y, double z, double w) { return Vector{x, y, z, w, 4}; }

// dims is clamped so that the loop stays within the four components and the table has at least two
// entries.
int Vector::Push(lua_State* L, const Vector& v) {
  const double components[4] = {v.x, v.y, v.z, v.w};
  const int dims = std::clamp(v.dims, 2, 4);
  lua_createtable(L, dims, 0);
  for (int i = 0; i < dims; ++i) {
    lua_pushnumber(L, components[i]);
    lua_rawseti(L, -2, i + 1);
  }
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

Vector Vector::Check(lua_State* L, int index) {
  // FromTable writes only the components it finds, so the zeros set here are what the unused ones
  // keep.
  Vector v = Make3(0, 0, 0);
  FromTable(L, index, v);
  return v;
}

void Vector::FromTable(lua_State* L, int index, Vector& v) {
  index = Absolute(L, index);
  CheckMetatable(L, index, kMetatable);
  // Entries are read raw: "__index" would answer 0 for a missing one.
  v.dims = static_cast<int>(std::min<size_t>(lua_objlen(L, index), 4));
  double* components[4] = {&v.x, &v.y, &v.z, &v.w};
  // At least two entries are read, so a table with one or none raises an error instead of passing
  // as a short vector. Entries past the fourth are ignored.
  for (int i = 1; i <= std::max(v.dims, 2); ++i) {
    lua_rawgeti(L, index, i);
    if (lua_type(L, -1) != LUA_TNUMBER) RaiseError(L, Format("Vector expects a number set to the numeric key %d", i));
    *components[i - 1] = lua_tonumber(L, -1);
    lua_pop(L, 1);
  }
}

platform::Vec3 Vector::Check3D(lua_State* L, int index, const char* message) {
  const Vector v = Check(L, index);
  // The size must be exactly 3; a 4D vector is refused, not cut down. The doubles are then
  // narrowed to float.
  luaL_argcheck(L, v.dims == 3, index, message);
  return {static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z)};
}

bool Vector::HasMetatable(lua_State* L, int index, const char* name) {
  return lua_getmetatable(L, index) && IsMetatable(L, name);
}

void Vector::CheckMetatable(lua_State* L, int index, const char* name) {
  // Made absolute so that the error message shows the real stack position.
  index = Absolute(L, index);
  // Formatted here: the script library's formatter does not know %i.
  if (!HasMetatable(L, index, name)) RaiseError(L, Format("Value at %i does not have metatable %s", index, name));
}

// The result has the larger size, and the shorter vector supplies zeros: (1, 2) + (1, 1, 5) is (2,
// 3, 5). Components beyond the result's size are not passed to op, so a division there cannot turn
// 0 / 0 into NaN.
Vector Vector::ApplyComponentwise(double (*op)(double, double), const Vector& a, const Vector& b) {
  Vector result{0, 0, 0, 0, std::max(a.dims, b.dims)};
  result.x = op(a.x, b.x);
  result.y = op(a.y, b.y);
  if (result.dims >= 3) result.z = op(a.z, b.z);
  if (result.dims >= 4) result.w = op(a.w, b.w);
  return result;
}

Vector Vector::ApplyScalar(double (*op)(double, double), const Vector& v, double s) {
  // Components beyond dims stay 0 (0 / 0 would not).
  Vector result{0, 0, 0, 0, v.dims};
  result.x = op(v.x, s);
  result.y = op(v.y, s);
  if (v.dims >= 3) result.z = op(v.z, s);
  if (v.dims >= 4) result.w = op(v.w, s);
  return result;
}

Vector Vector::Scale(const Vector& v, double s) { return ApplyScalar(Multiply, v, s); }

Vector Vector::Negate(const Vector& v) { return ApplyScalar(Multiply, v, -1); }

double Vector::Length(const Vector& v) { return std::sqrt(LengthSquared(v)); }

// The smaller size decides: (1, 2) with (3, 4, 5) gives 3 + 8 = 11. Unlike the length, two 4D
// vectors do include w.
double Vector::Dot(const Vector& a, const Vector& b) {
  double sum = a.x * b.x + a.y * b.y;
  if (a.dims == 2 || b.dims == 2) return sum;
  sum += a.z * b.z;
  if (a.dims == 3 || b.dims == 3) return sum;
  return sum + a.w * b.w;
}

Vector Vector::LerpValues(double t, const Vector& a, const Vector& b) {
  // t is held to 0 to 1, so the result stays between a and b. From (0, 0) to (10, 20), 0.25 gives
  // (2.5, 5) and 2 gives (10, 20).
  t = t < 0 ? 0 : (t > 1 ? 1 : t);
  const Vector difference = ApplyComponentwise(Subtract, b, a);
  return ApplyComponentwise(Add, a, Scale(difference, t));
}

// The metatable is filled only when NewMetatable has just made it, so later pushes in the same
// state reuse it.
void Vector::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"__add", &AddVectors},
                        {"__sub", &SubtractVectors},
                        {"__mul", &MultiplyVectors},
                        {"__div", &DivideVectors},
                        {"__unm", &NegateVector},
                        {"__eq", &EqualVectors},
                        {"Dot", &DotProduct},
                        {"Cross", &Cross},
                        {"Norm", &Normalize},
                        {"Normalize", &Normalize},
                        {"Lerp", &Lerp},
                        {"Reflect", &Reflect},
                        {"Transform", &Transform}});
}

VectorHelper::VectorHelper() : GlobalAPI("Vector") {}

void VectorHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &HelperIndex}, {"New", &New}});
}

VectorHelper* VectorHelper::CheckSelf(lua_State* L) { return CheckApiObject<VectorHelper>(L, 1, kMetatable); }

}  // namespace Lua
