/*
 * Turns rectangles, sprites and primitive batches into the plain numbers a backend draws from.
 * BuildSpriteQuad takes texture coordinates from TexelEdge and positions from ToTargetPixels, and
 * its corners can then go to MapsTexelsOneToOne, which relies on their order.
 * BuildPrimitiveTriangles sizes its vertex copy with VerticesNeeded for triangles and builds a
 * quad per segment for lines. No state is kept between calls; results come back through return
 * values and out parameters.
 */
#include "platform/gfx/geometry.h"

#include <algorithm>
#include <cmath>

#include "platform/math/vector_transform.h"

namespace platform::gfx {

// Compares edges and never subtracts them, so extreme coordinates cannot overflow. Right and
// bottom are exclusive, hence they may equal the bounds.
bool RectInside(const IntRect& rect, Size bounds) {
  return rect.left >= 0 && rect.top >= 0 && rect.left < rect.right && rect.top < rect.bottom &&
         rect.right <= bounds.width && rect.bottom <= bounds.height;
}

IntRect IntersectRects(const IntRect& a, const IntRect& b) {
  IntRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
            std::min(a.bottom, b.bottom)};
  // Rectangles that only touch end here: spans 0..4 and 4..8 give left 4 and right 4. Without
  // this, disjoint inputs would return crossed edges and a negative width.
  if (r.left >= r.right || r.top >= r.bottom) return {};
  return r;
}

int64_t VerticesNeeded(PrimitiveType type, int64_t count) {
  switch (type) {
    case PrimitiveType::TriangleList: return 3 * count;
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: return count + 2;
    case PrimitiveType::LineList: return 2 * count;
    case PrimitiveType::LineStrip: return count + 1;
  }
  return 0;
}

// Leaves x and y untouched when w is refused, but has already written them when the quotient turns
// out not finite, so use them only after true.
bool ToTargetPixels(const Vec3& p, const Matrix& m, float& x, float& y) {
  // (p, 1) x m, summed in the order of Vec4Transform (the same floats), here
  // because every vertex of every batch comes this way.
  const auto& r = m.m;
  const Vec4 h{(p.x * r[0][0] + p.y * r[1][0]) + (p.z * r[2][0] + r[3][0]),
               (p.x * r[0][1] + p.y * r[1][1]) + (p.z * r[2][1] + r[3][1]), 0.0f,
               (p.x * r[0][3] + p.y * r[1][3]) + (p.z * r[2][3] + r[3][3])};
  // Below this w the point is at infinity or behind the viewer.
  constexpr float kSmallestW = 1e-6f;
  // Written as a negated comparison so that a NaN w is refused too.
  if (!(h.w > kSmallestW)) return false;
  x = h.x / h.w;
  y = h.y / h.w;
  return std::isfinite(x) && std::isfinite(y);
}

float TexelEdge(int32_t k, int32_t size) {
  // The product is checked in double, since a float product could round back up to k and hide the
  // shortfall. Each step moves u to the next float above.
  float u = static_cast<float>(k) / static_cast<float>(size);
  while (static_cast<double>(u) * size < k) u = std::nextafter(u, 2.0f);
  return u;
}

// Corners are filled one by one, so after false some may hold new values and others old ones.
bool BuildSpriteQuad(const IntRect& source, Size textureSize, const Vec3& position, const Matrix& transform,
                     std::array<QuadCorner, 4>& corners) {
  const float w = static_cast<float>(source.Width());
  const float h = static_cast<float>(source.Height());
  const float left = TexelEdge(source.left, textureSize.width);
  const float right = TexelEdge(source.right, textureSize.width);
  const float top = TexelEdge(source.top, textureSize.height);
  const float bottom = TexelEdge(source.bottom, textureSize.height);
  const Vec3 at[4] = {position,
                      {position.x + w, position.y, position.z},
                      {position.x + w, position.y + h, position.z},
                      {position.x, position.y + h, position.z}};
  const float u[4] = {left, right, right, left};
  const float v[4] = {top, top, bottom, bottom};
  for (int i = 0; i < 4; ++i) {
    if (!ToTargetPixels(at[i], transform, corners[i].x, corners[i].y)) return false;
    corners[i].u = u[i];
    corners[i].v = v[i];
  }
  return true;
}

// Compares floats exactly, with no tolerance: a corner off by one rounding step already counts as
// not one to one. Checking all four corners also rules out mirroring and turning.
bool MapsTexelsOneToOne(const std::array<QuadCorner, 4>& corners, const IntRect& source) {
  const float x = corners[0].x, y = corners[0].y;
  if (x != std::floor(x) || y != std::floor(y)) return false;
  const float right = x + static_cast<float>(source.Width()), bottom = y + static_cast<float>(source.Height());
  return corners[1].x == right && corners[1].y == y && corners[2].x == right && corners[2].y == bottom &&
         corners[3].x == x && corners[3].y == bottom;
}

namespace {

void AddTriangle(std::vector<int32_t>& indices, int32_t a, int32_t b, int32_t c) {
  indices.push_back(a);
  indices.push_back(b);
  indices.push_back(c);
}

// A segment from the pixel at `from` to (not including) the pixel at `to`:
// through the pixel centres, one pixel wide, starting half a pixel early.
void AddLine(const ColoredVertex& from, const ColoredVertex& to, std::vector<ColoredVertex>& vertices,
             std::vector<int32_t>& indices) {
  const float dx = to.x - from.x, dy = to.y - from.y;
  const float length = std::sqrt(dx * dx + dy * dy);
  // Skips zero-length and NaN segments, which have no direction to divide by, and infinite ones.
  // Nothing is appended for them, so a batch may yield fewer than six indices per line.
  if (!(length > 0) || !std::isfinite(length)) return;
  const float ux = 0.5f * dx / length, uy = 0.5f * dy / length;  // half a pixel along
  const float nx = -uy, ny = ux;                                  // half a pixel across
  // From (2, 3) to (6, 3), ux is 0.5 and ny is 0.5: the quad spans x 2 to 6 and y 3 to 4, covering
  // pixels 2 to 5 of row 3.
  const float sx = from.x + 0.5f - ux, sy = from.y + 0.5f - uy;
  const float ex = to.x + 0.5f - ux, ey = to.y + 0.5f - uy;
  // Indices count from the quad's own first vertex, because earlier segments already sit in the
  // same list.
  const auto first = static_cast<int32_t>(vertices.size());
  vertices.push_back({sx + nx, sy + ny, from.color});
  vertices.push_back({ex + nx, ey + ny, to.color});
  vertices.push_back({ex - nx, ey - ny, to.color});
  vertices.push_back({sx - nx, sy - ny, from.color});
  AddTriangle(indices, first, first + 1, first + 2);
  AddTriangle(indices, first, first + 2, first + 3);
}

}  // namespace

// The outputs are replaced, not appended to, and are cleared before the input is read, so
// `vertices` must not view outVertices.
void BuildPrimitiveTriangles(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t count,
                             std::vector<ColoredVertex>& outVertices, std::vector<int32_t>& outIndices) {
  outVertices.clear();
  outIndices.clear();
  if (count <= 0) return;
  switch (type) {
    case PrimitiveType::TriangleList:
    case PrimitiveType::TriangleStrip:
    case PrimitiveType::TriangleFan: {
      const auto used = static_cast<size_t>(VerticesNeeded(type, count));
      outVertices.assign(vertices.begin(), vertices.begin() + static_cast<std::ptrdiff_t>(used));
      // Vertices keep their numbers and only the indices differ by type. Odd strip triangles swap
      // their first two indices, as in (2, 1, 3) for i = 1, to keep the same winding as the even
      // ones.
      for (int32_t i = 0; i < count; ++i) {
        if (type == PrimitiveType::TriangleList)
          AddTriangle(outIndices, 3 * i, 3 * i + 1, 3 * i + 2);
        else if (type == PrimitiveType::TriangleFan)
          AddTriangle(outIndices, 0, i + 1, i + 2);
        else if (i % 2 == 0)
          AddTriangle(outIndices, i, i + 1, i + 2);
        else
          AddTriangle(outIndices, i + 1, i, i + 2);
      }
      return;
    }
    case PrimitiveType::LineList:
      for (int32_t i = 0; i < count; ++i) AddLine(vertices[2 * i], vertices[2 * i + 1], outVertices, outIndices);
      return;
    case PrimitiveType::LineStrip:
      // Neighbouring segments share an input point but get separate quads; the shared pixel is
      // left to the segment that starts there.
      for (int32_t i = 0; i < count; ++i) AddLine(vertices[i], vertices[i + 1], outVertices, outIndices);
      return;
  }
}

}  // namespace platform::gfx
