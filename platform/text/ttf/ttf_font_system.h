#pragma once
// Fonts over SDL_ttf, found by family name through fontconfig. Each font
// renders a glyph once, on its first draw, into an atlas texture of its
// device (pages of one texture each, added as they fill) and draws text as
// one sprite quad per glyph from there, so text drawn again costs no glyph
// rendering. Font files added here are known to this font system only.

#include <memory>
#include <string>

#include "platform/text/font.h"

namespace platform::text::ttf {

class TtfFontSystem final : public FontSystem {
 public:
  TtfFontSystem();
  ~TtfFontSystem() override;

  // The face fontconfig matches best for the family and weight (another
  // family when the one asked for is not installed), sized so that its
  // ascent + descent is `height` (1 to 512). A weight of 600 and above takes the
  // family's bold face, emboldened by SDL_ttf when the family has none.
  std::unique_ptr<Font> Open(const std::string& family, int32_t height, int32_t weight, gfx::Device* device) override;
  bool AddFontFile(const std::string& path) override;

  struct Library;

 private:
  std::shared_ptr<Library> library_;
};

}  // namespace platform::text::ttf
