#pragma once
// The small value types of the drawing device.

#include <cstdint>
#include <type_traits>

namespace platform::gfx {

// 32-bit colour 0xAARRGGBB. Pixels of textures and read-backs hold the same
// values (in memory: blue, green, red, alpha on a little-endian machine).
using Color = uint32_t;

constexpr uint32_t ColorAlpha(Color c) { return c >> 24; }
constexpr uint32_t ColorRed(Color c) { return (c >> 16) & 0xFF; }
constexpr uint32_t ColorGreen(Color c) { return (c >> 8) & 0xFF; }
constexpr uint32_t ColorBlue(Color c) { return c & 0xFF; }

struct Size {
  int32_t width = 0, height = 0;
  bool operator==(const Size&) const = default;
};

// Where a texture lives.
enum class Pool {
  // Drawable; its pixels survive a device reset.
  Managed,
  // Drawable; a device reset drops its pixels (they read as 0 afterwards).
  Default,
  // Memory only: readable and writable, never drawn.
  Scratch,
};

enum class Filter { Point, Linear };

// The sprite's blending: Opaque writes the texture's colours as they are,
// Alpha blends them over the target by their alpha. In both modes the sprite
// writes red, green and blue only: the target's alpha stays as it was.
enum class SpriteMode { Opaque, Alpha };

enum class PrimitiveType { TriangleList, TriangleStrip, TriangleFan, LineList, LineStrip };

// A vertex of untextured primitives, in pixels of the current target.
struct ColoredVertex {
  float x = 0, y = 0;
  Color color = 0xFFFFFFFF;
};

// A vertex of indexed textured triangles: 24 bytes, position, colour and
// texture coordinates in the order of a Direct3D XYZ|DIFFUSE|TEX1 vertex.
struct TexturedVertex {
  float x = 0, y = 0, z = 0;
  Color color = 0xFFFFFFFF;
  float u = 0, v = 0;
};

static_assert(sizeof(TexturedVertex) == 24 && std::is_trivially_copyable_v<TexturedVertex>);

}  // namespace platform::gfx
