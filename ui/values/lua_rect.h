#pragma once
// Script rectangles ("QV.Rect"): a full userdata holding a platform::IntRect,
// right and bottom exclusive, never normalised. Library and program share
// this one definition, so a state's metatable is complete whichever side
// pushes the first rectangle.
//   r.left .. r.bottom, r.width, r.height (read and write, integers);
//   r.center, r.size, r.leftTop, r.rightTop, r.leftBottom, r.rightBottom
//   (Points), r.centerV (Vector); r:Contains(p), r:Offset(dx, dy | p),
//   r:Expand(n), r:Intersect(s), r:Transform(m), r:CenterSet(x, y | p) and
//   the corner setters; r1 == r2; tostring(r).

#include <lua.hpp>

#include <string>

#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace Lua {

namespace Rect {

inline constexpr const char* kMetatable = "QV.Rect";

// A new "QV.Rect" holding the rectangle; one result.
int Push(lua_State* L, const platform::IntRect& rect);
int PushLTRB(lua_State* L, int32_t left, int32_t top, int32_t right, int32_t bottom);
// The rectangle at index, which must be a "QV.Rect" (the library's type error).
platform::IntRect Check(lua_State* L, int index);
// The same check; the userdata's own storage, for changes in place.
platform::IntRect* CheckUdata(lua_State* L, int index);
// left + width * 0.5, top + height * 0.5, in single precision.
platform::Vec2 Center(const platform::IntRect& rect);
// Fills "QV.Rect" the first time in a state; leaves it on the stack top.
void PushMetatable(lua_State* L);

// Win32's PtInRect and IntersectRect: right and bottom exclusive; rectangles
// that are empty or do not overlap give false and (0, 0, 0, 0).
bool ContainsPoint(const platform::IntRect& rect, int32_t x, int32_t y);
bool Intersect(const platform::IntRect& a, const platform::IntRect& b, platform::IntRect& out);

// The program's vector and matrix types, which "centerV" and "Transform"
// hand out and take. The program installs them at start-up, before any
// state exists; without them those two raise a script error.
struct Geometry {
  // Pushes a script vector of `dims` (2 or 3) components; one result.
  int (*pushVector)(lua_State* L, double x, double y, double z, int dims) = nullptr;
  // The "QV.Matrix" at index (the library's type error otherwise).
  platform::Matrix (*checkMatrix)(lua_State* L, int index) = nullptr;
};
void SetGeometry(const Geometry& geometry);

}  // namespace Rect

platform::IntRect CheckRectValue(lua_State* L, int index);

// The reach of a rectangle that a script gives to be drawn, emitted or
// placed: every edge, the width and the height lie between -kDrawnRectLimit
// and kDrawnRectLimit, so that the sums and sizes that drawing forms stay
// well inside 32 bits. Scripts may hold larger rectangles for arithmetic.
inline constexpr int32_t kDrawnRectLimit = 1000000;
bool IsDrawnRectInReach(const platform::IntRect& rect);
// The error that names `field` when `rect` is beyond that reach; empty when
// it is within.
std::string DrawnRectError(const platform::IntRect& rect, const std::string& field);
// That error, as a script error.
void CheckDrawnRect(lua_State* L, const platform::IntRect& rect, const std::string& field);
// CheckRectValue, then CheckDrawnRect.
platform::IntRect CheckDrawnRectValue(lua_State* L, int index, const std::string& field);
// The stack top must be a "QV.Rect"; copied into out and popped. True.
bool PopRect(lua_State* L, platform::IntRect& out);
// t[name] of the table at index: a userdata is popped into out by PopRect
// (true); anything else is popped and out left as it was (false).
bool GetRectField(lua_State* L, const char* name, platform::IntRect& out, int index);
// t[i] = a new rectangle, on the table at the stack top.
void SetIndexRect(lua_State* L, int i, const platform::IntRect& rect);

}  // namespace Lua
