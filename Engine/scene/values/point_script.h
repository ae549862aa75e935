#pragma once
// The global "Point" (QV.PointHelper), which makes script points:
//   Point:New(x, y), Point:New(v) (anything with number fields x and y: a
//   Point, a Vector or a table; truncated toward zero), Point.origin
// The point type itself is the UI library's (lua_point.h).

#include <lua.hpp>

#include "qvui/lua/lua_api.h"

namespace Lua {

class PointHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.PointHelper";

  PointHelper();
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int New(lua_State* L);
};

}  // namespace Lua
