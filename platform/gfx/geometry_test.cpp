/*
 * Checks the geometry helpers against results worked out by hand, without a device. The sprite
 * tests chain the functions as a draw would: BuildSpriteQuad makes the corners and
 * MapsTexelsOneToOne judges them. The primitive tests reuse their output vectors between calls, so
 * they also show that old contents are replaced.
 */
#include "platform/gfx/geometry.h"

#include <gtest/gtest.h>

#include <vector>

namespace platform::gfx {
namespace {

TEST(GeometryTest, TexelEdgesNeverTruncateToThePreviousTexel) {
  // k / size in float falls short of k after multiplying back for some sizes
  // (3 / 37 * 37 = 2.9999998), which moves a copied picture by a texel.
  for (int32_t size = 1; size <= 600; ++size)
    for (int32_t k = 0; k <= size; ++k) {
      const float u = TexelEdge(k, size);
      // Multiplies in float, where TexelEdge checks itself in double, so the edge has to hold in
      // the coarser arithmetic as well.
      ASSERT_EQ(static_cast<int32_t>(u * static_cast<float>(size)), k) << k << " / " << size;
      // Bounds the correction from above: raising the coordinate too far would pass the truncation
      // check but shift the sample.
      ASSERT_LT(static_cast<double>(u) * size, k + 1e-3) << k << " / " << size;
    }
}

TEST(GeometryTest, TargetPixelsDivideByW) {
  // Points are row vectors, so the translation lies in the last row: x is (2 + 10) / 2 = 6 and y
  // is (4 + 20) / 2 = 12.
  Matrix m = MatrixTranslation(10, 20, 0);
  m.m[3][3] = 2;  // w = 2 for every point
  float x = 0, y = 0;
  ASSERT_TRUE(ToTargetPixels({2, 4, 0}, m, x, y));
  EXPECT_FLOAT_EQ(x, 6);
  EXPECT_FLOAT_EQ(y, 12);
  m.m[3][3] = 0;
  EXPECT_FALSE(ToTargetPixels({2, 4, 0}, m, x, y)) << "w = 0";
  m.m[3][3] = -1;
  EXPECT_FALSE(ToTargetPixels({2, 4, 0}, m, x, y)) << "behind";
}

TEST(GeometryTest, SpriteQuadPlacesTheSourceAtThePosition) {
  std::array<QuadCorner, 4> c;
  // The source is 4 by 4 texels of an 8 by 16 texture, so u runs from 2/8 to 6/8 and v from 4/16
  // to 8/16. The scaling applies to the placed position, not just to the size.
  ASSERT_TRUE(BuildSpriteQuad({2, 4, 6, 8}, {8, 16}, {10, 20, 0}, MatrixScaling(2, 3, 1), c));
  EXPECT_FLOAT_EQ(c[0].x, 20);
  EXPECT_FLOAT_EQ(c[0].y, 60);
  EXPECT_FLOAT_EQ(c[2].x, 28);  // (10 + 4) * 2
  EXPECT_FLOAT_EQ(c[2].y, 72);  // (20 + 4) * 3
  EXPECT_FLOAT_EQ(c[0].u, 0.25f);
  EXPECT_FLOAT_EQ(c[2].u, 0.75f);
  EXPECT_FLOAT_EQ(c[0].v, 0.25f);
  EXPECT_FLOAT_EQ(c[2].v, 0.5f);
}

TEST(GeometryTest, OnlyUnscaledUnturnedQuadsOnWholePixelsMapTexelsOneToOne) {
  const Matrix turned = MatrixRotationZ(0.5f);
  struct Case {
    const char* name;
    Vec3 position;
    Matrix transform;
    bool oneToOne;
  } cases[] = {
      {"at its own size", {10, 20, 0}, Matrix{}, true},
      {"moved by whole pixels", {0, 0, 0}, MatrixTranslation(240, 3, 0), true},
      {"half a pixel off", {10.5f, 20, 0}, Matrix{}, false},
      {"moved by a fraction", {0, 0, 0}, MatrixTranslation(0, 0.25f, 0), false},
      {"enlarged", {10, 20, 0}, MatrixScaling(1.8f, 1.8f, 1), false},
      {"stretched one way", {10, 20, 0}, MatrixScaling(1, 2, 1), false},
      {"mirrored", {10, 20, 0}, MatrixScaling(-1, 1, 1), false},
      {"turned", {10, 20, 0}, turned, false},
  };
  for (const Case& c : cases) {
    std::array<QuadCorner, 4> corners;
    // The source is 32 by 16. Mirroring, for instance, keeps the first corner on a whole pixel at
    // x = -10, but puts the right edge at -42 where 22 is expected. Stretching puts the bottom at
    // 72 instead of 56.
    ASSERT_TRUE(BuildSpriteQuad({2, 4, 34, 20}, {64, 64}, c.position, c.transform, corners)) << c.name;
    EXPECT_EQ(MapsTexelsOneToOne(corners, {2, 4, 34, 20}), c.oneToOne) << c.name;
  }
}

struct VertexCountCase {
  PrimitiveType type;
  int64_t count;
  int64_t vertices;
};

TEST(GeometryTest, VerticesNeededPerType) {
  // The last case has a count beyond 32 bits signed, so arithmetic narrowed to int32_t would fail
  // it.
  const VertexCountCase cases[] = {{PrimitiveType::TriangleList, 2, 6}, {PrimitiveType::TriangleStrip, 2, 4},
                                   {PrimitiveType::TriangleFan, 3, 5},  {PrimitiveType::LineList, 3, 6},
                                   {PrimitiveType::LineStrip, 4, 5},    {PrimitiveType::TriangleList, 1LL << 31, 3LL << 31}};
  for (const auto& c : cases) EXPECT_EQ(VerticesNeeded(c.type, c.count), c.vertices);
}

TEST(GeometryTest, StripsAndFansBecomeTriangleLists) {
  // Three strip or fan triangles use 3 + 2 = 5 vertices. Their values don't matter, as only the
  // count and the indices are checked.
  const ColoredVertex v[5] = {};
  std::vector<ColoredVertex> outVertices;
  std::vector<int32_t> indices;
  BuildPrimitiveTriangles(PrimitiveType::TriangleStrip, v, 3, outVertices, indices);
  EXPECT_EQ(outVertices.size(), 5u);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 2, 1, 3, 2, 3, 4}));
  BuildPrimitiveTriangles(PrimitiveType::TriangleFan, v, 3, outVertices, indices);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
}

TEST(GeometryTest, LinesBecomeOnePixelQuadsEndingBeforeTheirLastPixel) {
  const ColoredVertex v[2] = {{2, 3, 0xFFFF0000}, {6, 3, 0xFF00FF00}};
  std::vector<ColoredVertex> quad;
  std::vector<int32_t> indices;
  BuildPrimitiveTriangles(PrimitiveType::LineList, v, 1, quad, indices);
  ASSERT_EQ(quad.size(), 4u);
  // The bounds start inverted so that the first vertex replaces them all. Comparing extents leaves
  // the order of the quad's corners free.
  float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
  for (const auto& c : quad) {
    left = std::min(left, c.x);
    right = std::max(right, c.x);
    top = std::min(top, c.y);
    bottom = std::max(bottom, c.y);
  }
  EXPECT_FLOAT_EQ(left, 2);
  EXPECT_FLOAT_EQ(right, 6);
  EXPECT_FLOAT_EQ(top, 3);
  EXPECT_FLOAT_EQ(bottom, 4);
  EXPECT_EQ(indices, (std::vector<int32_t>{0, 1, 2, 0, 2, 3}));

  // The vectors still hold the previous quad, so empty indices also prove that the call cleared
  // them.
  const ColoredVertex same[2] = {{2, 3}, {2, 3}};
  BuildPrimitiveTriangles(PrimitiveType::LineList, same, 1, quad, indices);
  EXPECT_TRUE(indices.empty()) << "a zero-length line draws nothing";
}

}  // namespace
}  // namespace platform::gfx
