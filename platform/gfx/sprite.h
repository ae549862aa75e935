#pragma once
// The device's sprite: textured quads placed in target pixels through a 4x4
// row-vector transform and tinted by a colour. Draws reach the target in call
// order, interleaved correctly with the device's other drawing, so nothing
// needs flushing.

#include <span>

#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace platform::gfx {

class Device;
class Texture;

// One quad of Sprite::DrawQuads: a source rectangle of the texture and its
// top-left corner's position, as Sprite::Draw takes them.
struct SpriteQuad {
  IntRect source;
  Vec3 position;
};

class Sprite {
 public:
  Sprite(const Sprite&) = delete;
  Sprite& operator=(const Sprite&) = delete;

  // Starts drawing in `mode`. Already begun in the same mode: nothing
  // happens. Begun in the other mode: the sprite ends and begins again in the
  // new one.
  void Begin(SpriteMode mode);
  // Ends drawing; nothing happens when the sprite was not begun.
  void End();
  bool IsBegun() const { return begun_; }
  SpriteMode Mode() const { return mode_; }

  // Kept across Begin and End; the identity at first.
  void SetTransform(const Matrix& transform) { transform_ = transform; }
  const Matrix& Transform() const { return transform_; }

  // Draws `source` of the texture (the whole texture when null) as a quad
  // whose top-left corner is `position` before the transform: the corner
  // (x, y, z, 1) goes through the transform as a row vector and is divided by
  // w, giving target pixels. Under the identity a texel lands on exactly one
  // pixel. The texture's pixels are multiplied by `color` (0xFFFFFFFF leaves
  // them as they are), then written as the mode says; the device's texture
  // filter samples them. A source reaching outside the texture is cut to it.
  // False, drawing nothing, when the sprite is not begun, the texture is a
  // scratch texture, another device's, or the current render target, the
  // source is empty, or a corner lands at or behind w = 0.
  bool Draw(const Texture& texture, const IntRect* source, const Vec3& position, Color color);
  // Draws each quad as Draw would, in order, all of `texture` in `color`:
  // the same pixels as that many Draws, sent to the device together (many
  // small quads, as of a text's glyphs, cost far less so). False when any
  // quad was not drawn (the others are).
  bool DrawQuads(const Texture& texture, std::span<const SpriteQuad> quads, Color color);

 private:
  friend class Device;
  explicit Sprite(Device& device) : device_(device) {}

  Device& device_;
  bool begun_ = false;
  SpriteMode mode_ = SpriteMode::Opaque;
  Matrix transform_;
};

}  // namespace platform::gfx
