#pragma once
// Script points ("QV.Point"): a full userdata holding a platform::IntPoint.
// Library and program share this one definition, so a state's metatable is
// complete whichever side pushes the first point.
//   p.x, p.y (read and write, integers), p1 + p2, p1 - p2, -p, p * 2,
//   p1 == p2, tostring(p) -> "P(x, y)"

#include <lua.hpp>

#include "platform/os/point.h"

namespace Lua {

namespace Point {

inline constexpr const char* kMetatable = "QV.Point";

// A new "QV.Point" holding the point; one result.
int Push(lua_State* L, const platform::IntPoint& point);
int PushXY(lua_State* L, int32_t x, int32_t y);
// The point at index, which must be a "QV.Point" (the library's type error).
platform::IntPoint Check(lua_State* L, int index);
// The same check; the userdata's own storage, for changes in place.
platform::IntPoint* CheckUdata(lua_State* L, int index);
// Fills "QV.Point" the first time in a state; leaves it on the stack top.
void PushMetatable(lua_State* L);

}  // namespace Point

platform::IntPoint CheckPointValue(lua_State* L, int index);
// The stack top must be a "QV.Point"; copied into out and popped. True.
bool PopPoint(lua_State* L, platform::IntPoint& out);
// t[name] of the table at index: a userdata is popped into out by PopPoint
// (true); anything else is popped and out left as it was (false).
bool GetPointField(lua_State* L, const char* name, platform::IntPoint& out, int index);

}  // namespace Lua
