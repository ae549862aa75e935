#pragma once
// The UI library's sprite over a device's own sprite, for tests (with the
// recording device: what was drawn is in its calls).

#include <functional>

#include "platform/gfx/device.h"
#include "qvui/render/sprite_backend.h"

namespace UITesting {

class DeviceSpriteBackend final : public Render::SpriteBackend {
 public:
  explicit DeviceSpriteBackend(platform::gfx::Device& device) : device_(device) {}

  void Begin(platform::gfx::SpriteMode mode) override { device_.GetSprite().Begin(mode); }
  void End() override { device_.GetSprite().End(); }
  bool IsBegun() const override { return device_.GetSprite().IsBegun(); }
  platform::gfx::SpriteMode Mode() const override { return device_.GetSprite().Mode(); }
  void SetTransform(const platform::Matrix& transform) override { device_.GetSprite().SetTransform(transform); }
  const platform::Matrix& GetTransform() const override { return device_.GetSprite().Transform(); }
  bool Draw(const platform::gfx::Texture& texture, const platform::IntRect* source, const platform::Vec3& position,
            platform::gfx::Color color) override {
    if (beforeDraw) beforeDraw();
    return device_.GetSprite().Draw(texture, source, position, color);
  }
  bool DrawQuads(const platform::gfx::Texture& texture, std::span<const platform::gfx::SpriteQuad> quads,
                 platform::gfx::Color color) override {
    if (beforeDraw) beforeDraw();
    return device_.GetSprite().DrawQuads(texture, quads, color);
  }
  bool DrawPrimitives(platform::gfx::PrimitiveType type, std::span<const platform::gfx::ColoredVertex> vertices,
                      int32_t primitiveCount) override {
    return device_.DrawPrimitives(type, vertices, primitiveCount);
  }
  platform::gfx::Device& GetDevice() override { return device_; }

  // Called before each picture is drawn: a test notes what came before it
  // (the text lines drawn so far, say).
  std::function<void()> beforeDraw;

 private:
  platform::gfx::Device& device_;
};

}  // namespace UITesting
