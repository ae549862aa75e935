/*
 * Gives scripts an integer point type: a userdata holding an IntPoint, with metamethods for its
 * fields, comparison, arithmetic and text. Arithmetic reads its operands as copies and pushes a
 * new point, so just a field write changes an existing one. Results wrap at 32 bits. The functions
 * after the metamethods create points, check them and read them from the stack or from tables for
 * C++ code.
 */
#include "qvui/values/lua_point.h"

#include <cstring>
#include <new>
#include <string>

#include "qvui/internal/value_fields.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/int32_wrap.h"

namespace Lua {

namespace {

using platform::IntPoint;

// An operand of "__mul": a point, or a number n standing for (n, n).
IntPoint PointOrNumber(lua_State* L, int index) {
  // P(2, 3) * 4 becomes (2, 3) * (4, 4) = (8, 12). The test is on the type, so a string such as
  // "4" goes to Check and raises an error.
  if (lua_type(L, index) == LUA_TNUMBER) {
    const int32_t n = ToInteger(L, index);
    return IntPoint{n, n};
  }
  return Point::Check(L, index);
}

int Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntPoint& p = *Point::CheckUdata(L, 1);
    // A key that is not a string becomes "", which matches neither field and so ends in
    // StrictIndex. Unlike the channels of a colour, "X" is not accepted for "x".
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "x") == 0) results = PushInteger(L, p.x);
    else if (std::strcmp(key, "y") == 0) results = PushInteger(L, p.y);
    else results = StrictIndex(L);
  });
  return results;
}

int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    IntPoint& p = *Point::CheckUdata(L, 1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    // The value is checked before it is stored, so a wrong type leaves the point unchanged.
    if (std::strcmp(key, "x") == 0) p.x = CheckInteger(L, 3);
    else if (std::strcmp(key, "y") == 0) p.y = CheckInteger(L, 3);
    else values::RaiseNotAField(L, Point::kMetatable, 2);
  });
  return 0;
}

int Equal(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] { results = PushBool(L, Point::Check(L, 1) == Point::Check(L, 2)); });
  return results;
}

int Add(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    // Both operands must be points; a plain number is accepted by multiplication alone.
    const IntPoint a = Point::Check(L, 1), b = Point::Check(L, 2);
    results = Point::PushXY(L, WrapAdd(a.x, b.x), WrapAdd(a.y, b.y));
  });
  return results;
}

int Multiply(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntPoint a = PointOrNumber(L, 1), b = PointOrNumber(L, 2);
    // Multiplies field by field and is not a dot product. 65536 * 65536 is 2^32 and wraps to 0.
    results = Point::PushXY(L, WrapMul(a.x, b.x), WrapMul(a.y, b.y));
  });
  return results;
}

int Subtract(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntPoint a = Point::Check(L, 1), b = Point::Check(L, 2);
    results = Point::PushXY(L, WrapSub(a.x, b.x), WrapSub(a.y, b.y));
  });
  return results;
}

int Negate(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    // Lua calls a unary minus with the operand given twice, so the first is enough. The lowest
    // 32-bit value has no positive counterpart and wraps to itself.
    const IntPoint p = Point::Check(L, 1);
    results = Point::PushXY(L, WrapNeg(p.x), WrapNeg(p.y));
  });
  return results;
}

int ToText(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntPoint p = Point::Check(L, 1);
    results = PushString(L, "P(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")");
  });
  return results;
}

}  // namespace

namespace Point {

void PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"__eq", &Equal},
                        {"__add", &Add},
                        {"__mul", &Multiply},
                        {"__sub", &Subtract},
                        {"__unm", &Negate},
                        {"__tostring", &ToText}});
}

int Push(lua_State* L, const IntPoint& point) {
  // Constructs the copy inside Lua's memory. The userdata stays on the stack while the metatable
  // is fetched, so it cannot be collected meanwhile.
  new (lua_newuserdata(L, sizeof(IntPoint))) IntPoint(point);
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

int PushXY(lua_State* L, int32_t x, int32_t y) { return Push(L, IntPoint{x, y}); }

IntPoint Check(lua_State* L, int index) { return *CheckUdata(L, index); }

IntPoint* CheckUdata(lua_State* L, int index) {
  return static_cast<IntPoint*>(luaL_checkudata(L, values::AbsoluteIndex(L, index), kMetatable));
}

}  // namespace Point

IntPoint CheckPointValue(lua_State* L, int index) { return Point::Check(L, index); }

bool PopPoint(lua_State* L, IntPoint& out) {
  // Checked before the pop: on a type error, out has not been assigned.
  out = Point::Check(L, -1);
  lua_pop(L, 1);
  return true;
}

bool GetPointField(lua_State* L, const char* name, IntPoint& out, int index) {
  lua_getfield(L, index, name);
  // Any userdata is taken to be a point, so one of another type raises an error. A missing field
  // gives false and leaves out alone.
  if (lua_type(L, -1) == LUA_TUSERDATA) return PopPoint(L, out);
  lua_pop(L, 1);
  return false;
}

}  // namespace Lua
