#pragma once
// The sprite every part of the program draws with, the UI library included:
// the device's sprite with the renderer's texture filter set whenever it
// really begins. A second Begin in the same mode does nothing, a Begin in the
// other mode ends and restarts it, an End without a Begin does nothing.

#include "platform/gfx/device.h"

struct DeviceSettings;

class D3D9Sprite {
 public:
  D3D9Sprite(platform::gfx::Device& device, const DeviceSettings& settings);
  D3D9Sprite(const D3D9Sprite&) = delete;
  D3D9Sprite& operator=(const D3D9Sprite&) = delete;

  void Begin(platform::gfx::SpriteMode mode);
  void End();
  bool IsBegun() const { return begun_; }
  bool AlphaBlend() const { return alphaBlend_; }

  void SetTransform(const platform::Matrix& transform) { sprite_.SetTransform(transform); }
  const platform::Matrix& GetTransform() const { return sprite_.Transform(); }
  // See platform::gfx::Sprite::Draw.
  bool Draw(const platform::gfx::Texture& texture, const platform::IntRect* source, const platform::Vec3& position,
            platform::gfx::Color color) {
    return sprite_.Draw(texture, source, position, color);
  }
  // See platform::gfx::Sprite::DrawQuads.
  bool DrawQuads(const platform::gfx::Texture& texture, std::span<const platform::gfx::SpriteQuad> quads,
                 platform::gfx::Color color) {
    return sprite_.DrawQuads(texture, quads, color);
  }
  // Draws reach the target at once: there is nothing queued to send.
  void Flush() {}

 private:
  platform::gfx::Device& device_;
  platform::gfx::Sprite& sprite_;
  const DeviceSettings& settings_;
  bool alphaBlend_ = false;
  bool begun_ = false;
};
