#pragma once
// The arithmetic the device and its backends share: rectangles against
// textures, sprite quads, primitives turned into triangles.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace platform::gfx {

// Non-empty and wholly inside (0, 0, bounds).
bool RectInside(const IntRect& rect, Size bounds);
// The common part of two rectangles; empty (width or height 0) when none.
IntRect IntersectRects(const IntRect& a, const IntRect& b);

// How many vertices `count` primitives of a type take (64-bit: no overflow).
int64_t VerticesNeeded(PrimitiveType type, int64_t count);

// (p, 1) x m divided by w. False when w is not above zero or the result is
// not finite.
bool ToTargetPixels(const Vec3& p, const Matrix& m, float& x, float& y);

// The texture coordinate of the edge before texel k of `size`: k / size,
// raised by the rounding error where the float falls short, so that
// coordinate x size never truncates to k - 1.
float TexelEdge(int32_t k, int32_t size);

// One corner of a quad in target pixels with its texture coordinates.
struct QuadCorner {
  float x = 0, y = 0, u = 0, v = 0;
};
// The corners of a sprite draw in fan order: top-left, top-right,
// bottom-right, bottom-left of `source` placed at `position`. False when a
// corner lands at or behind w = 0.
bool BuildSpriteQuad(const IntRect& source, Size textureSize, const Vec3& position, const Matrix& transform,
                     std::array<QuadCorner, 4>& corners);

// Whether a sprite quad puts each texel of `source` on exactly one pixel: not
// scaled, not turned, its corners on whole pixels. Such a draw samples the
// same with the nearest texel as with a linear filter.
bool MapsTexelsOneToOne(const std::array<QuadCorner, 4>& corners, const IntRect& source);

// The triangle list that draws `count` primitives (lines as one-pixel-wide
// quads, see Device::DrawPrimitives). `vertices` holds at least
// VerticesNeeded(type, count). Quads come as fans (0, 1, 2), (0, 2, 3).
void BuildPrimitiveTriangles(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t count,
                             std::vector<ColoredVertex>& outVertices, std::vector<int32_t>& outIndices);

}  // namespace platform::gfx
