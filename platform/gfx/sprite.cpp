/*
 * Remembers whether the sprite is begun and in which mode, so that the device hears only of real
 * changes, and refuses draws with false while it is not begun.
 */
#include "platform/gfx/sprite.h"

#include "platform/gfx/device.h"

namespace platform::gfx {

void Sprite::Begin(SpriteMode mode) {
  if (begun_) {
    if (mode == mode_) return;
    // mode_ still holds the old mode while the device ends it.
    device_.DoEndSprite();
  }
  begun_ = true;
  mode_ = mode;
  device_.DoBeginSprite(mode);
}

void Sprite::End() {
  if (!begun_) return;
  begun_ = false;
  device_.DoEndSprite();
}

bool Sprite::Draw(const Texture& texture, const IntRect* source, const Vec3& position, Color color) {
  if (!begun_) return false;
  return device_.DrawSprite(texture, source, position, color);
}

bool Sprite::DrawQuads(const Texture& texture, std::span<const SpriteQuad> quads, Color color) {
  if (!begun_) return false;
  return device_.DrawSprites(texture, quads, color);
}

}  // namespace platform::gfx
