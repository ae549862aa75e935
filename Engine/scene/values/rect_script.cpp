/*
 * Builds the script global that makes rectangles. Its constructor hands the UI library's Rect two
 * hooks, one that makes this program's vectors and one that reads its matrices. The script
 * functions then check the helper in argument 1, read integers or a rectangle, and push a new
 * Rect.
 */
#include "scene/values/rect_script.h"

#include <cstring>
#include <string>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/int32_wrap.h"
#include "qvui/values/lua_rect.h"
#include "scene/values/matrix.h"
#include "scene/values/vector.h"

namespace Lua {

namespace {

// With dims of 2 the z is dropped; any other count gives a 3D vector.
int PushVectorForRect(lua_State* L, double x, double y, double z, int dims) {
  return Vector::Push(L, dims == 2 ? Vector::Make2(x, y) : Vector::Make3(x, y, z));
}

void CheckSelf(lua_State* L) { CheckUdata(L, 1, RectHelper::kMetatable); }

// Arguments 2 to 5 as left, top, right and bottom, checked in that order.
int PushFourIntegers(lua_State* L) {
  // Reading into variables fixes the order of the checks. As arguments of one call they could run
  // in any order, and a different bad argument might be reported.
  const int32_t left = CheckInteger(L, 2), top = CheckInteger(L, 3);
  const int32_t right = CheckInteger(L, 4), bottom = CheckInteger(L, 5);
  return Rect::PushLTRB(L, left, top, right, bottom);
}

}  // namespace

RectHelper::RectHelper() : GlobalAPI("Rect") {
  Rect::Geometry geometry;
  geometry.pushVector = &PushVectorForRect;
  geometry.checkMatrix = &Matrix::Check;
  Rect::SetGeometry(geometry);
}

void RectHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"New", &New}, {"LTRB", &LTRB}, {"LTWH", &LTWH}});
}

int RectHelper::Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    const bool empty = lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "empty") == 0;
    if (empty) results = Rect::PushLTRB(L, 0, 0, 0, 0);
    else results = StrictIndex(L);
  });
  return results;
}

int RectHelper::New(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    const int count = lua_gettop(L) - 1;
    if (count == 4) results = PushFourIntegers(L);
    else if (count == 1) results = Rect::Push(L, Rect::Check(L, 2));
    else
      RaiseError(L, "Rectangles can only be made from 4 numbers or 1 rectangle, not " + std::to_string(count) +
                        " parameters.");
  });
  return results;
}

int RectHelper::LTRB(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    results = PushFourIntegers(L);
  });
  return results;
}

int RectHelper::LTWH(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    const int32_t left = CheckInteger(L, 2), top = CheckInteger(L, 3);
    const int32_t width = CheckInteger(L, 4), height = CheckInteger(L, 5);
    // WrapAdd keeps an overflow defined: 2147483647 + 1 gives -2147483648. A negative size is
    // kept, so left 5 and width -2 give right 3.
    results = Rect::PushLTRB(L, left, top, WrapAdd(left, width), WrapAdd(top, height));
  });
  return results;
}

}  // namespace Lua
