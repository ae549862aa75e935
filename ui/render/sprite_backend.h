#pragma once
// What the UI library draws with. The library never holds a sprite or a
// device of its own: the program implements this interface over the one
// sprite it draws everything with, so that a single object tracks whether
// the sprite has begun and in which blending mode, and the library's begin
// and end calls reach that object (the library's core draws only through its
// backend).
//
// In place of a capture of every device state around a panel's drawing,
// the library's drawing touches only the state this interface holds: the
// sprite's begun flag, blending mode and transform. DXRenderer::BeginDialog
// remembers the mode it found and EndDialog restores it; coloured primitives
// are always alpha-blended by the device and leave no state behind.

#include <cstdint>
#include <span>

#include "platform/gfx/sprite.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace platform::gfx {
class Device;
class Texture;
}  // namespace platform::gfx

namespace Render {

class SpriteBackend {
 public:
  virtual ~SpriteBackend() = default;

  // Begins in `mode`: nothing when already begun in it, an end and a new
  // begin when begun in the other.
  virtual void Begin(platform::gfx::SpriteMode mode) = 0;
  // Nothing when not begun.
  virtual void End() = 0;
  virtual bool IsBegun() const = 0;
  virtual platform::gfx::SpriteMode Mode() const = 0;

  virtual void SetTransform(const platform::Matrix& transform) = 0;
  virtual const platform::Matrix& GetTransform() const = 0;
  // As platform::gfx::Sprite::Draw.
  virtual bool Draw(const platform::gfx::Texture& texture, const platform::IntRect* source,
                    const platform::Vec3& position, platform::gfx::Color color) = 0;
  // As platform::gfx::Sprite::DrawQuads.
  virtual bool DrawQuads(const platform::gfx::Texture& texture, std::span<const platform::gfx::SpriteQuad> quads,
                         platform::gfx::Color color) = 0;
  // As platform::gfx::Device::DrawPrimitives: target pixels, alpha-blended.
  virtual bool DrawPrimitives(platform::gfx::PrimitiveType type, std::span<const platform::gfx::ColoredVertex> vertices,
                              int32_t primitiveCount) = 0;
  // The device the fonts make their glyph textures on.
  virtual platform::gfx::Device& GetDevice() = 0;
};

}  // namespace Render
