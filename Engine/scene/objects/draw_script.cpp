/*
 * Carries out the script's Draw calls: shapes become coloured vertices for the renderer, and OVL
 * hands an overlay's picture to OverlayAR::RenderAt. Each call first asks Drawing whether the
 * renderer's sprite has begun, then checks its arguments, and only then draws or returns. Bad
 * arguments therefore raise an error even when nothing can be drawn, and new calls should keep
 * that order.
 */
#include "scene/objects/draw_script.h"

#include <array>
#include <cmath>
#include <numbers>
#include <vector>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_rect.h"
#include "render/d3d9.h"
#include "render/d3d9_sprite.h"
#include "scene/objects/overlay_ar.h"
#include "scene/values/matrix.h"

namespace Lua {

namespace {

using platform::gfx::ColoredVertex;
using platform::gfx::PrimitiveType;

// Script numbers are doubles; the braces would refuse to narrow them to float without the casts.
ColoredVertex Vertex(double x, double y, uint32_t color) {
  return {static_cast<float>(x), static_cast<float>(y), color};
}

// Colour argument `index`, or `fallback` when it is absent.
uint32_t OptionalColor(lua_State* L, int index, uint32_t fallback) {
  // An explicit nil counts as absent, so Draw:Rect(r, red, nil, blue) changes the bottom left
  // corner alone.
  return lua_isnoneornil(L, index) ? fallback : CheckColorValue(L, index);
}

}  // namespace

Draw::Draw(D3D9& renderer) : GlobalAPI("Draw"), renderer_(renderer) {}

void Draw::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(
      L, {{"__index", &StrictIndex}, {"Rect", &Rect}, {"Tri", &Tri}, {"Circle", &Circle}, {"Line", &Line}, {"OVL", &OVL}});
}

// A wrong first argument raises; a missing sprite, or one not begun, only logs. Callers must test
// the result for null before using it.
Draw* Draw::Drawing(lua_State* L, const char* function) {
  auto* self = CheckApiObject<Draw>(L, 1, kMetatable);
  const D3D9Sprite* sprite = self->renderer_.Sprite();
  if (sprite && sprite->IsBegun()) return self;
  WriteDebugLog(Format("Draw:%s was called while no frame is drawn; it draws only from a drawing hook", function));
  return nullptr;
}

int Draw::Rect(lua_State* L) {
  CatchExcept(L, [&] {
    Draw* self = Drawing(L, "Rect");
    // Before "::" the name Rect means the Lua rectangle type and not this method, because that
    // lookup ignores functions.
    const platform::IntRect r = Rect::Check(L, 2);
    const uint32_t c1 = CheckColorValue(L, 3);
    const uint32_t c2 = OptionalColor(L, 4, c1);
    const uint32_t c3 = OptionalColor(L, 5, c1);
    const uint32_t c4 = OptionalColor(L, 6, c1);
    if (!self) return;
    // The strip's two triangles share the edge from top right to bottom left. Listing the corners
    // around the outline instead would leave part of the rectangle uncovered.
    const std::array vertices{Vertex(r.left, r.top, c1), Vertex(r.right, r.top, c2), Vertex(r.left, r.bottom, c3),
                              Vertex(r.right, r.bottom, c4)};
    self->renderer_.DrawColoredPrimitives(PrimitiveType::TriangleStrip, vertices, 2);
  });
  return 0;
}

int Draw::Tri(lua_State* L) {
  CatchExcept(L, [&] {
    Draw* self = Drawing(L, "Tri");
    const XY p1 = CheckXY(L, 2, false);
    const XY p2 = CheckXY(L, 3, false);
    const XY p3 = CheckXY(L, 4, false);
    const uint32_t c1 = CheckColorValue(L, 5);
    const uint32_t c2 = OptionalColor(L, 6, c1);
    const uint32_t c3 = OptionalColor(L, 7, c1);
    if (!self) return;
    const std::array vertices{Vertex(p1.x, p1.y, c1), Vertex(p2.x, p2.y, c2), Vertex(p3.x, p3.y, c3)};
    self->renderer_.DrawColoredPrimitives(PrimitiveType::TriangleList, vertices, 1);
  });
  return 0;
}

int Draw::Line(lua_State* L) {
  CatchExcept(L, [&] {
    Draw* self = Drawing(L, "Line");
    const XY p1 = CheckXY(L, 2, false);
    const XY p2 = CheckXY(L, 3, false);
    const uint32_t color = CheckColorValue(L, 4);
    if (!self) return;
    const std::array vertices{Vertex(p1.x, p1.y, color), Vertex(p2.x, p2.y, color)};
    self->renderer_.DrawColoredPrimitives(PrimitiveType::LineList, vertices, 1);
  });
  return 0;
}

int Draw::Circle(lua_State* L) {
  CatchExcept(L, [&] {
    Draw* self = Drawing(L, "Circle");
    const char* notCircle = "Parameter is not a circle (table with center and radius fields)";
    if (!lua_istable(L, 2)) luaL_argerror(L, 2, notCircle);
    lua_getfield(L, 2, "radius");
    // The exact type is tested because lua_isnumber would also accept a string such as "10".
    if (lua_type(L, -1) != LUA_TNUMBER) luaL_argerror(L, 2, notCircle);
    const double radius = lua_tonumber(L, -1);
    lua_getfield(L, 2, "center");
    if (lua_isnil(L, -1)) luaL_argerror(L, 2, notCircle);
    const XY center = CheckXY(L, lua_gettop(L), false);
    // When no colour was passed, index 3 holds the radius pushed above. A number is no colour, so
    // the check still raises.
    const uint32_t color = CheckColorValue(L, 3);
    if (!self) return;
    // Nineteen joined segments need twenty points. Point 0 lies at angle 0, so a centre of (100,
    // 100) and a radius of 10 start the strip at (110, 100).
    std::array<ColoredVertex, kCircleSegments + 1> vertices;
    for (int i = 0; i <= kCircleSegments; ++i) {
      // The last point is the first again, exactly.
      const double angle = i == kCircleSegments ? 0.0 : i * 2.0 * std::numbers::pi / kCircleSegments;
      vertices[static_cast<size_t>(i)] =
          Vertex(center.x + radius * std::cos(angle), center.y + radius * std::sin(angle), color);
    }
    self->renderer_.DrawColoredPrimitives(PrimitiveType::LineStrip, vertices, kCircleSegments);
  });
  return 0;
}

int Draw::OVL(lua_State* L) {
  CatchExcept(L, [&] {
    Draw* self = Drawing(L, "OVL");
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_getfield(L, 2, "ar");
    if (lua_isnil(L, -1)) luaL_argerror(L, 2, "Reference to existing overlay AR must be provided (ar field is nil)");
    const OverlayAR& overlay = *OverlayAR::Check(L, lua_gettop(L));
    // The overlay's handle can leave the stack, as the table at index 2 still refers to it.
    lua_pop(L, 1);

    // Starts as the overlay's own value and is replaced only if the field is given; onScreen and
    // modColor work the same way.
    platform::IntRect source = overlay.Source();
    GetRectField(L, "source", source, 2);
    CheckDrawnRect(L, source, "source");
    platform::IntRect dest = overlay.OnScreen();
    // An overlay whose onScreen is a table has no single rectangle to fall back on, so the call
    // must bring one.
    if (!GetRectField(L, "onScreen", dest, 2) && overlay.OnScreenIsTable())
      RaiseError(L, "Draw:OVL needs an onScreen Rect for an overlay whose onScreen is a table");
    CheckDrawnRect(L, dest, "onScreen");
    // This already includes the parents' transforms. A given matrix has to be multiplied by them:
    // a translation by (1, 2) under a scene moved by (7, 9) ends at (8, 11).
    platform::Matrix transform = overlay.GetTransform();
    lua_getfield(L, 2, "transform");
    if (!lua_isnil(L, -1))
      transform = platform::MatrixMultiply(Matrix::Check(L, lua_gettop(L)), overlay.GetParentTransform());
    lua_pop(L, 1);
    uint32_t color = overlay.ModColor();
    GetColorField(L, "modColor", color, 2);
    if (!self) return;
    // Source and dest must have the same size; a difference is a fatal error in the surface and
    // not a script error.
    OverlayAR::RenderAt(overlay, source, dest, transform, color);
  });
  return 0;
}

}  // namespace Lua
