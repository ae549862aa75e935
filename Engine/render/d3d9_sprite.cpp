/*
 * Tracks whether the device's sprite is running and in which mode, so that repeated calls cost
 * nothing.
 */
#include "render/d3d9_sprite.h"

#include "render/d3d9.h"

using platform::gfx::SpriteMode;

D3D9Sprite::D3D9Sprite(platform::gfx::Device& device, const DeviceSettings& settings)
    : device_(device), sprite_(device.GetSprite()), settings_(settings) {}

void D3D9Sprite::Begin(SpriteMode mode) {
  const bool alpha = mode == SpriteMode::Alpha;
  if (begun_ && alpha == alphaBlend_) return;
  if (begun_) sprite_.End();
  begun_ = true;
  alphaBlend_ = alpha;
  sprite_.Begin(mode);
  // settings_ is a reference, so a changed filter applies from the next real begin.
  device_.SetTextureFilter(settings_.textureFilter);
}

void D3D9Sprite::End() {
  if (!begun_) return;
  begun_ = false;
  sprite_.End();
}
