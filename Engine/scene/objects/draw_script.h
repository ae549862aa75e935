#pragma once
// The global "Draw": scripts draw shapes and an overlay's picture at once,
// into the current target, from a drawing hook (a call at any other time is
// ignored with a line in the debug log).
//
//   Draw:Rect(Rect:New(10, 10, 60, 40), red[, topRight, bottomLeft, bottomRight])
//   Draw:Tri(p1, p2, p3, c1[, c2, c3])
//   Draw:Line(Point:New(0, 0), Point:New(100, 50), white)
//   Draw:Circle({ center = Point:New(100, 100), radius = 10 }, white)
//   Draw:OVL{ ar = lamp[, source = r, onScreen = r, transform = m, modColor = c] }
//
// Points are screen coordinates: no transform of the scene applies to the
// shapes. Colours blend by their alpha. OVL draws the overlay's picture with
// each placement value that is not given taken from the overlay; a given
// transform replaces only the overlay's own, under its parents'.

#include <lua.hpp>

#include "qvui/lua/lua_api.h"

class D3D9;

namespace Lua {

class Draw : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Draw";
  // The outline of a circle: segments through points at equal angles.
  static constexpr int kCircleSegments = 19;

  explicit Draw(D3D9& renderer);
  void PushMetatable(lua_State* L) override;

 private:
  static int Rect(lua_State* L);
  static int Tri(lua_State* L);
  static int Circle(lua_State* L);
  static int Line(lua_State* L);
  static int OVL(lua_State* L);

  // The Draw of argument 1 when drawing may happen now; null (with a log
  // line) when no frame is being drawn.
  static Draw* Drawing(lua_State* L, const char* function);

  D3D9& renderer_;
};

}  // namespace Lua
