/*
 * Builds the script global that makes points. PushMetatable fills its metatable once per Lua
 * state; after that, Index answers Point.origin and New answers Point:New, and both check the
 * helper in argument 1 before they read anything else. Each point is pushed as a new value by the
 * UI library's Point.
 */
#include "scene/values/point_script.h"

#include <cstring>
#include <string>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_point.h"

namespace Lua {

namespace {

void CheckSelf(lua_State* L) { CheckUdata(L, 1, PointHelper::kMetatable); }

}  // namespace

PointHelper::PointHelper() : GlobalAPI("Point") {}

void PointHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"New", &New}});
}

int PointHelper::Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    const bool origin = lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "origin") == 0;
    if (origin) results = Point::PushXY(L, 0, 0);
    else results = StrictIndex(L);
  });
  return results;
}

int PointHelper::New(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    CheckSelf(L);
    // The helper itself is argument 1, so Point:New(3, 4) has 3 values on the stack and a count of
    // 2.
    const int count = lua_gettop(L) - 1;
    if (count == 2) {
      const int32_t x = CheckInteger(L, 2), y = CheckInteger(L, 3);
      results = Point::PushXY(L, x, y);
    } else if (count == 1) {
      const XY xy = CheckXY(L, 2, false);
      results = Point::PushXY(L, NumberToInt(xy.x), NumberToInt(xy.y));
    } else {
      RaiseError(L, "Points can only be made from 2 numbers or a vector or point, " + std::to_string(count) +
                        " parameters.");
    }
  });
  return results;
}

}  // namespace Lua
