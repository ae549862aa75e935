#pragma once
// Glyph quads of the fonts, drawn through the UI library's sprite.

#include "platform/text/font.h"
#include "qvui/render/sprite_backend.h"

namespace Render {

class SpriteGlyphs final : public platform::text::GlyphSink {
 public:
  explicit SpriteGlyphs(SpriteBackend& sprite) : sprite_(sprite) {}
  bool DrawGlyph(const platform::gfx::Texture& atlas, const platform::IntRect& source, const platform::Vec3& position,
                 platform::gfx::Color color) override {
    return sprite_.Draw(atlas, &source, position, color);
  }

 private:
  SpriteBackend& sprite_;
};

// Remembers whether the sprite had begun and in which mode, and restores
// that when it goes.
class SpriteModeKeeper {
 public:
  explicit SpriteModeKeeper(SpriteBackend& sprite) : sprite_(sprite), begun_(sprite.IsBegun()), mode_(sprite.Mode()) {}
  ~SpriteModeKeeper() {
    if (begun_)
      sprite_.Begin(mode_);
    else
      sprite_.End();
  }
  SpriteModeKeeper(const SpriteModeKeeper&) = delete;
  SpriteModeKeeper& operator=(const SpriteModeKeeper&) = delete;

 private:
  SpriteBackend& sprite_;
  bool begun_;
  platform::gfx::SpriteMode mode_;
};

}  // namespace Render
