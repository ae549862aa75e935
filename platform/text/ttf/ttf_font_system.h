#pragma once
// Fonts over SDL_ttf, found by family name through fontconfig. Each font
// renders a glyph once, on its first draw, into an atlas texture of its
// device (pages of one texture each, added as they fill) and draws text as
// one sprite quad per glyph from there, so text drawn again costs no glyph
// rendering. Font files added here are known to this font system only.

#include <memory>
#include <string>
#include <vector>

#include "platform/text/font.h"

namespace platform::text::ttf {

class TtfFontSystem final : public FontSystem {
 public:
  TtfFontSystem();
  ~TtfFontSystem() override;

  bool AddFontFile(const std::string& path) override;

  // The files of the faces Open tries for the family and weight, best first.
  std::vector<std::string> FaceFiles(const std::string& family, int32_t weight);

  // The face in the font file at `path` (its first), sized and styled as
  // Open sizes the faces it finds. Null with `error` set when the file holds
  // no face SDL_ttf can open.
  std::unique_ptr<Font> OpenFile(const std::string& path, int32_t height, int32_t weight, gfx::Device* device,
                                 std::string& error);

  struct Library;
  struct FaceFile;

 protected:
  // The face fontconfig matches best for the family and weight (another
  // family when the one asked for is not installed), sized so that its
  // ascent + descent is `height` (1 to 512). A weight of 600 and above takes the
  // family's bold face, emboldened by SDL_ttf when the family has none. A
  // face whose file cannot be opened is passed over for the next one
  // fontconfig offers, a few at most.
  std::unique_ptr<Font> OpenFont(const std::string& family, int32_t height, int32_t weight, gfx::Device* device,
                                 std::vector<FaceFailure>* failures) override;

 private:
  std::unique_ptr<Font> OpenFace(const FaceFile& face, int32_t height, int32_t weight, gfx::Device* device,
                                 std::string& error);

  std::shared_ptr<Library> library_;
};

}  // namespace platform::text::ttf
