#pragma once
// What the recording device keeps of each call that reached the backend.
// Texture and target numbers are Texture::Id(); 0 names the back buffer.

#include <cstdint>
#include <variant>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace platform::gfx::recording {

struct TextureCreated {
  uint32_t texture = 0;
  Size size;
  Pool pool = Pool::Managed;
  bool renderTarget = false;
};

struct TextureDestroyed {
  uint32_t texture = 0;
};

// An upload or an unlock.
struct TextureUploaded {
  uint32_t texture = 0;
  IntRect rect;
};

struct TargetSet {
  uint32_t target = 0;
};

struct Cleared {
  uint32_t target = 0;
  Color color = 0;
  // What was filled: the whole target, or the clip rectangle.
  IntRect area;
};

// The sprite really began or ended (what Sprite::Begin and End pass on).
struct SpriteBegun {
  SpriteMode mode = SpriteMode::Opaque;
};

struct SpriteEnded {};

struct SpriteDrawn {
  uint32_t target = 0;
  uint32_t texture = 0;
  IntRect source;  // cut to the texture
  Vec3 position;   // moved by what was cut off
  Matrix transform;
  Color color = 0;
  Filter filter = Filter::Point;
  SpriteMode mode = SpriteMode::Opaque;
  bool writesAlpha = true;
};

struct PrimitivesDrawn {
  uint32_t target = 0;
  PrimitiveType type = PrimitiveType::TriangleList;
  int32_t primitiveCount = 0;
  std::vector<ColoredVertex> vertices;  // those the primitives use
};

struct TrianglesDrawn {
  uint32_t target = 0;
  uint32_t texture = 0;  // 0: untextured
  std::vector<TexturedVertex> vertices;
  int32_t baseVertex = 0;
  std::vector<uint16_t> indices;
  Matrix transform;
  Filter filter = Filter::Point;
};

struct RectStretched {
  uint32_t target = 0;
  uint32_t texture = 0;
  IntRect sourceRect;
  IntRect destRect;
  Filter filter = Filter::Point;
};

struct Presented {
  bool verticalSync = false;
};

struct DeviceReset {
  Size backBuffer;
};

using RecordedCall = std::variant<TextureCreated, TextureDestroyed, TextureUploaded, TargetSet, Cleared, SpriteBegun,
                                  SpriteEnded, SpriteDrawn, PrimitivesDrawn, TrianglesDrawn, RectStretched, Presented,
                                  DeviceReset>;

}  // namespace platform::gfx::recording
