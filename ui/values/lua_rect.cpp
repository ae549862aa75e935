/*
 * Implements script rectangles as userdata that hold four integer edges. Script access enters
 * through the handlers in the unnamed namespace, which check argument 1 and do their work inside
 * CatchExcept; apart from field writes, they compute on a copy and push new values. Push creates
 * the userdata and attaches the metatable that PushMetatable fills once per state. Vectors and
 * matrices come through the process-wide g_geometry, so SetGeometry must run before scripts use
 * "centerV" or "Transform". The functions at the end serve C++ callers that read, limit or store
 * rectangles.
 */
#include "qvui/values/lua_rect.h"

#include <algorithm>
#include <cfloat>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "platform/math/vector_transform.h"
#include "qvui/internal/value_fields.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/int32_wrap.h"
#include "qvui/values/lua_point.h"

namespace Lua {

namespace {

using platform::IntRect;

// Shared by every Lua state in the process. Both pointers are null until SetGeometry, so each is
// tested before it is called.
Rect::Geometry g_geometry;

// Wraps at 32 bits, unlike IntRect's own Width(), which stops at the ends of the range: edges
// -2000000000 and 2000000000 give -294967296 here.
int32_t Width(const IntRect& r) { return WrapSub(r.right, r.left); }
int32_t Height(const IntRect& r) { return WrapSub(r.bottom, r.top); }

// Opposite edges move by the same wrapped amount, so the wrapped width and height stay the same
// even when an edge passes the end of the int32 range.
IntRect Moved(const IntRect& r, int32_t dx, int32_t dy) {
  return IntRect{WrapAdd(r.left, dx), WrapAdd(r.top, dy), WrapAdd(r.right, dx), WrapAdd(r.bottom, dy)};
}

// Integer "x" and "y" fields of a Point, a Vector or a table; false when the
// value has no such fields or they are not numbers.
bool ReadIntegerXY(lua_State* L, int index, int32_t& x, int32_t& y) {
  const int type = lua_type(L, index);
  // Other types are turned away before any field is looked up, so a number or string argument gets
  // the caller's own message.
  if (type != LUA_TTABLE && type != LUA_TUSERDATA) return false;
  double fx = 0, fy = 0;
  const bool hasX = GetNumberField(L, "x", fx, index);
  const bool hasY = GetNumberField(L, "y", fy, index);
  // The outputs are written only when both fields are numbers; a table with x alone leaves them
  // untouched.
  if (!hasX || !hasY) return false;
  x = NumberToInt(fx);
  y = NumberToInt(fy);
  return true;
}

int PushVector(lua_State* L, double x, double y, double z, int dims) {
  if (!g_geometry.pushVector) RaiseError(L, "Rectangles cannot make vectors in this program");
  return g_geometry.pushVector(L, x, y, z, dims);
}

// A corner setter: the rectangle keeps its width and height and the named
// corner goes to the position. Sums are formed in double and each edge is
// truncated on its own, as scripts expect.
IntRect PlacedAt(lua_State* L, bool right, bool bottom) {
  const IntRect r = Rect::Check(L, 1);
  const XY at = CheckXY(L, 2, true);
  // Both sums use the old size, so with R(0, 0, 10, 10) and the right bottom corner sent to (2.5,
  // 2.5), the edges -7.5 and 2.5 become -7 and 2, and the width shrinks to 9.
  const double w = Width(r), h = Height(r);
  const double x0 = right ? at.x - w : at.x, x1 = right ? at.x : at.x + w;
  const double y0 = bottom ? at.y - h : at.y, y1 = bottom ? at.y : at.y + h;
  return IntRect{NumberToInt(x0), NumberToInt(y0), NumberToInt(x1), NumberToInt(y1)};
}

int Index(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    // The type is tested first because lua_tostring would turn a number key into a string in its
    // stack slot. Keys that are not strings become "", match no name below and reach StrictIndex
    // unchanged.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    // "center" halves with integer division, so a width of 5 adds 2 and a width of -5 adds -2.
    // Keys not named here, method names such as "Offset" among them, go to StrictIndex, which
    // raises an error for unknown ones.
    if (is("left")) results = PushInteger(L, r.left);
    else if (is("right")) results = PushInteger(L, r.right);
    else if (is("top")) results = PushInteger(L, r.top);
    else if (is("bottom")) results = PushInteger(L, r.bottom);
    else if (is("width")) results = PushInteger(L, Width(r));
    else if (is("height")) results = PushInteger(L, Height(r));
    else if (is("center")) results = Point::PushXY(L, WrapAdd(r.left, Width(r) / 2), WrapAdd(r.top, Height(r) / 2));
    else if (is("centerV")) {
      // Keeps the half that "center" drops: R(0, 0, 5, 5) gives 2.5, 2.5.
      const platform::Vec2 c = Rect::Center(r);
      results = PushVector(L, c.x, c.y, 0, 2);
    } else if (is("size")) results = Point::PushXY(L, Width(r), Height(r));
    else if (is("leftTop")) results = Point::PushXY(L, r.left, r.top);
    else if (is("rightTop")) results = Point::PushXY(L, r.right, r.top);
    else if (is("leftBottom")) results = Point::PushXY(L, r.left, r.bottom);
    else if (is("rightBottom")) results = Point::PushXY(L, r.right, r.bottom);
    else results = StrictIndex(L);
  });
  return results;
}

int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    // A reference into the userdata, so the change shows through every script variable that holds
    // this rectangle. A value that fails CheckInteger raises before anything is stored.
    IntRect& r = *Rect::CheckUdata(L, 1);
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    auto is = [key](const char* name) { return std::strcmp(key, name) == 0; };
    // Writing an edge leaves the opposite edge in place and so changes the size. Writing a size
    // moves right or bottom: width = 7 on edges 10 and 20 sets right to 17. Derived fields such as
    // "center" can only be read and end in the error.
    if (is("left")) r.left = CheckInteger(L, 3);
    else if (is("right")) r.right = CheckInteger(L, 3);
    else if (is("top")) r.top = CheckInteger(L, 3);
    else if (is("bottom")) r.bottom = CheckInteger(L, 3);
    else if (is("width")) r.right = WrapAdd(r.left, CheckInteger(L, 3));
    else if (is("height")) r.bottom = WrapAdd(r.top, CheckInteger(L, 3));
    else values::RaiseNotAField(L, Rect::kMetatable, 2);
  });
  return 0;
}

int Equal(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] { results = PushBool(L, Rect::Check(L, 1) == Rect::Check(L, 2)); });
  return results;
}

int ToText(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    // Six int32 values take at most 11 characters each, which with the punctuation and the
    // terminator makes 76 bytes.
    char text[128];
    std::snprintf(text, sizeof text, "(%d,%d,%d,%d) - %dx%d", r.left, r.top, r.right, r.bottom, Width(r), Height(r));
    results = PushString(L, text);
  });
  return results;
}

int Contains(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    int32_t x = 0, y = 0;
    // Coordinates are truncated before the test, so x = 9.9 counts as 9 and lies inside a
    // rectangle whose right edge is 10.
    if (!ReadIntegerXY(L, 2, x, y))
      RaiseError(L, "Single parameter must be a Point, a Vector or a table with x and y fields");
    results = PushBool(L, Rect::ContainsPoint(r, x, y));
  });
  return results;
}

int Offset(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    int32_t dx = 0, dy = 0;
    // The count includes the rectangle itself, so 2 means one argument, which must carry x and y.
    // With any other count two numbers are read, and arguments after them are ignored.
    if (lua_gettop(L) == 2) {
      if (!ReadIntegerXY(L, 2, dx, dy))
        RaiseError(L, "Single parameter must be a Point or a table with x and y fields");
    } else {
      dx = CheckInteger(L, 2);
      dy = CheckInteger(L, 3);
    }
    results = Rect::Push(L, Moved(r, dx, dy));
  });
  return results;
}

int Expand(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    const int32_t n = CheckInteger(L, 2);
    // A negative n shrinks and may invert the result: R(0, 0, 10, 10) with -6 becomes (6, 6, 4,
    // 4).
    results = Rect::PushLTRB(L, WrapSub(r.left, n), WrapSub(r.top, n), WrapAdd(r.right, n), WrapAdd(r.bottom, n));
  });
  return results;
}

int IntersectMethod(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    IntRect overlap;
    const bool overlaps = Rect::Intersect(Rect::Check(L, 1), Rect::Check(L, 2), overlap);
    // Scripts receive the results in push order: first the flag, then the rectangle, which is all
    // zero when the flag is false.
    PushBool(L, overlaps);
    Rect::Push(L, overlap);
    results = 2;
  });
  return results;
}

int Transform(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    if (!g_geometry.checkMatrix) RaiseError(L, "Rectangles cannot be transformed in this program");
    const platform::Matrix m = g_geometry.checkMatrix(L, 2);
    const float xs[2] = {static_cast<float>(r.left), static_cast<float>(r.right)};
    const float ys[2] = {static_cast<float>(r.top), static_cast<float>(r.bottom)};
    // These extremes make the first corner replace both bounds. All four corners are needed
    // because a rotation or a negative scale can make any of them the outermost.
    platform::Vec2 low{FLT_MAX, FLT_MAX}, high{-FLT_MAX, -FLT_MAX};
    for (float y : ys) {
      for (float x : xs) {
        const platform::Vec3 corner = platform::Vec3TransformCoord(platform::Vec3{x, y, 0}, m);
        low = {std::min(low.x, corner.x), std::min(low.y, corner.y)};
        high = {std::max(high.x, corner.x), std::max(high.y, corner.y)};
      }
    }
    PushVector(L, low.x, low.y, 0, 3);
    PushVector(L, high.x, high.y, 0, 3);
    results = 2;
  });
  return results;
}

int CenterSet(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] {
    const IntRect r = Rect::Check(L, 1);
    const XY at = CheckXY(L, 2, true);
    const platform::Vec2 c = Rect::Center(r);
    // The shift is truncated once and applied to both edges, so the size is kept, unlike in the
    // corner setters. From centre 5, a target of 0.9 gives -4.1 and moves the rectangle by -4.
    results = Rect::Push(L, Moved(r, NumberToInt(at.x - c.x), NumberToInt(at.y - c.y)));
  });
  return results;
}

// The corner is chosen by template arguments because Lua takes a plain function pointer: each of
// the four setters is its own instance.
template <bool kRight, bool kBottom>
int CornerSet(lua_State* L) {
  int results = 0;
  CatchExcept(L, [&] { results = Rect::Push(L, PlacedAt(L, kRight, kBottom)); });
  return results;
}

}  // namespace

namespace Rect {

void PushMetatable(lua_State* L) {
  // On both paths the metatable is left on the stack, where Push expects it. Since __index is a
  // function, the methods stored below are reached through Index and StrictIndex.
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"__eq", &Equal},
                        {"__tostring", &ToText},
                        {"Contains", &Contains},
                        {"Offset", &Offset},
                        {"Expand", &Expand},
                        {"Intersect", &IntersectMethod},
                        {"Transform", &Transform},
                        {"CenterSet", &CenterSet},
                        {"LeftTopSet", &CornerSet<false, false>},
                        {"RightTopSet", &CornerSet<true, false>},
                        {"LeftBottomSet", &CornerSet<false, true>},
                        {"RightBottomSet", &CornerSet<true, true>},
                        {"Print", &ToText}});
}

int Push(lua_State* L, const IntRect& rect) {
  // Lua owns this memory and no __gc is registered, so the stored type must not need a destructor.
  new (lua_newuserdata(L, sizeof(IntRect))) IntRect(rect);
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

int PushLTRB(lua_State* L, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Push(L, IntRect{left, top, right, bottom});
}

IntRect Check(lua_State* L, int index) { return *CheckUdata(L, index); }

IntRect* CheckUdata(lua_State* L, int index) {
  // The pointer is good only while the userdata stays reachable from Lua; a caller that pops it
  // must copy the value first.
  return static_cast<IntRect*>(luaL_checkudata(L, values::AbsoluteIndex(L, index), kMetatable));
}

platform::Vec2 Center(const IntRect& rect) {
  // The sum is formed in double and narrowed to float once, at the end.
  return platform::Vec2{static_cast<float>(rect.left + Width(rect) * 0.5),
                        static_cast<float>(rect.top + Height(rect) * 0.5)};
}

bool ContainsPoint(const IntRect& rect, int32_t x, int32_t y) {
  // An inverted or empty rectangle contains no point, as no x can be at least left and also below
  // right.
  return rect.left <= x && x < rect.right && rect.top <= y && y < rect.bottom;
}

bool Intersect(const IntRect& a, const IntRect& b, IntRect& out) {
  const IntRect overlap{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                        std::min(a.bottom, b.bottom)};
  // Touching edges count as empty: right 10 against left 10 gives an overlap from 10 to 10.
  const bool empty = a.left >= a.right || a.top >= a.bottom || b.left >= b.right || b.top >= b.bottom ||
                     overlap.left >= overlap.right || overlap.top >= overlap.bottom;
  out = empty ? IntRect{} : overlap;
  return !empty;
}

void SetGeometry(const Geometry& geometry) { g_geometry = geometry; }

}  // namespace Rect

IntRect CheckRectValue(lua_State* L, int index) { return Rect::Check(L, index); }

bool IsDrawnRectInReach(const IntRect& rect) {
  auto within = [](int64_t value) { return value >= -kDrawnRectLimit && value <= kDrawnRectLimit; };
  // Edges within the limit can still be too far apart: -1 and 1000000 pass, but their width of
  // 1000001 does not. Inverted rectangles pass when their negative sizes are within the limit.
  return within(rect.left) && within(rect.top) && within(rect.right) && within(rect.bottom) &&
         within(int64_t{rect.right} - rect.left) && within(int64_t{rect.bottom} - rect.top);
}

std::string DrawnRectError(const IntRect& rect, const std::string& field) {
  if (IsDrawnRectInReach(rect)) return {};
  char text[160];
  std::snprintf(text, sizeof text, " (%d,%d,%d,%d): edges, width and height must lie between %d and %d", rect.left,
                rect.top, rect.right, rect.bottom, -kDrawnRectLimit, kDrawnRectLimit);
  // The field name is joined outside the fixed buffer, so its length does not matter.
  return field + text;
}

void CheckDrawnRect(lua_State* L, const IntRect& rect, const std::string& field) {
  if (std::string error = DrawnRectError(rect, field); !error.empty()) RaiseError(L, error);
}

IntRect CheckDrawnRectValue(lua_State* L, int index, const std::string& field) {
  const IntRect rect = Rect::Check(L, index);
  CheckDrawnRect(L, rect, field);
  return rect;
}

bool PopRect(lua_State* L, IntRect& out) {
  // If the check raises, neither out nor the stack top has been changed.
  out = Rect::Check(L, -1);
  lua_pop(L, 1);
  return true;
}

bool GetRectField(lua_State* L, const char* name, IntRect& out, int index) {
  lua_getfield(L, index, name);
  // Userdata of another type does not give false: PopRect raises the type error for it.
  if (lua_type(L, -1) == LUA_TUSERDATA) return PopRect(L, out);
  lua_pop(L, 1);
  return false;
}

void SetIndexRect(lua_State* L, int i, const IntRect& rect) {
  // With key and value pushed, the table sits at -3; lua_settable then pops both and leaves the
  // table on top.
  lua_pushinteger(L, i);
  Rect::Push(L, rect);
  lua_settable(L, -3);
}

}  // namespace Lua
