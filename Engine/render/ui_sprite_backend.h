/*
 * Lets the UI library draw through the program's sprite by passing its calls straight on, so
 * either side can continue a batch the other began. Coloured primitives bypass the sprite and go
 * to the device.
 */
#pragma once
// The UI library's sprite: the program's one sprite (D3D9Sprite), so that
// the library and the program share its begun state and blending mode, and
// the device's coloured primitives.

#include "qvui/render/sprite_backend.h"
#include "render/d3d9_sprite.h"

// Holds plain references, which cannot be pointed elsewhere: the device and the sprite must
// outlive it, and new ones need a new backend.
class UISpriteBackend final : public Render::SpriteBackend {
 public:
  UISpriteBackend(platform::gfx::Device& device, D3D9Sprite& sprite) : device_(device), sprite_(sprite) {}

  void Begin(platform::gfx::SpriteMode mode) override { sprite_.Begin(mode); }
  void End() override { sprite_.End(); }
  bool IsBegun() const override { return sprite_.IsBegun(); }
  platform::gfx::SpriteMode Mode() const override {
    // The sprite only knows whether it blends, so these two modes are all that can be reported.
    return sprite_.AlphaBlend() ? platform::gfx::SpriteMode::Alpha : platform::gfx::SpriteMode::Opaque;
  }
  void SetTransform(const platform::Matrix& transform) override { sprite_.SetTransform(transform); }
  const platform::Matrix& GetTransform() const override { return sprite_.GetTransform(); }
  bool Draw(const platform::gfx::Texture& texture, const platform::IntRect* source, const platform::Vec3& position,
            platform::gfx::Color color) override {
    return sprite_.Draw(texture, source, position, color);
  }
  bool DrawQuads(const platform::gfx::Texture& texture, std::span<const platform::gfx::SpriteQuad> quads,
                 platform::gfx::Color color) override {
    return sprite_.DrawQuads(texture, quads, color);
  }
  bool DrawPrimitives(platform::gfx::PrimitiveType type, std::span<const platform::gfx::ColoredVertex> vertices,
                      int32_t primitiveCount) override {
    // The device draws at once, so sprites still waiting in the batch would otherwise end up on
    // top of primitives drawn after them.
    sprite_.Flush();
    return device_.DrawPrimitives(type, vertices, primitiveCount);
  }
  platform::gfx::Device& GetDevice() override { return device_; }

 private:
  platform::gfx::Device& device_;
  D3D9Sprite& sprite_;
};
