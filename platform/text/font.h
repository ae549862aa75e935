#pragma once
// Fonts: measuring and drawing code-page-1252 text in a rectangle with the
// alignment and wrapping flags below. A font's height is its cell height
// (ascent + descent): one line of text is exactly that high. Backends:
// text/ttf (SDL_ttf faces found through fontconfig, glyphs drawn from an atlas
// texture as sprite quads) and text/fixed (fixed metrics, for tests).

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/math/vector.h"
#include "platform/os/rect.h"

namespace platform::gfx {
class Device;
class Texture;
}  // namespace platform::gfx

namespace platform::text {

// Format flags, with the values of the text-format bits the engine's scripts
// and files carry. Horizontal and vertical alignment are 0 (left, top) unless
// one of their bits is set.
enum Format : uint32_t {
  kAlignCenter = 0x1,
  kAlignRight = 0x2,
  kAlignVCenter = 0x4,
  kAlignBottom = 0x8,
  // Lines break before a word that would cross the rectangle's right edge;
  // a word wider than the rectangle is broken between letters.
  kWordBreak = 0x10,
  // CR and LF are drawn as nothing instead of starting a new line; no word
  // break.
  kSingleLine = 0x20,
  // Drawing is not cut to the rectangle.
  kNoClip = 0x100,
};

// Where glyph quads go: `source` of the atlas texture, its top-left corner at
// `position` before the receiver's transform, tinted by `color`.
class GlyphSink {
 public:
  virtual bool DrawGlyph(const gfx::Texture& atlas, const IntRect& source, const Vec3& position, gfx::Color color) = 0;

 protected:
  ~GlyphSink() = default;
};

class Font {
 public:
  virtual ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // The cell height: every line is this high.
  int32_t Height() const { return height_; }
  // How far the pen moves for one character (CR and LF: 0).
  virtual int32_t Advance(unsigned char c) const = 0;
  // The width of `text` drawn as one line: the sum of its advances, at most
  // kWidest.
  int32_t LineWidth(std::string_view text) const;
  static constexpr int32_t kWidest = INT32_MAX / 4;

  // The rectangle `text` takes when drawn in `rect` with `format`: as wide as
  // its widest line and as high as its lines, placed as the horizontal
  // alignment says (its top is rect's top). One line answers exactly its
  // width and Height(). With kWordBreak the spaces that end a line are not
  // counted in its width. Empty text answers an empty rectangle at rect's
  // top-left corner.
  IntRect Measure(std::string_view text, const IntRect& rect, uint32_t format) const;
  // Draws `text` in `rect` as Measure places it, the block of lines moved
  // down by the vertical alignment, cut to `rect` unless kNoClip. False when
  // a glyph could not be drawn (no device, a full device).
  bool Draw(GlyphSink& sink, std::string_view text, const IntRect& rect, uint32_t format, gfx::Color color);

  // How many leading characters of `text` fit in `width` as one line.
  size_t Fit(std::string_view text, int32_t width) const;

  // One glyph quad of a line: `source` of the atlas, its top-left corner
  // `x` pixels right of where the line starts and `y` below the line's top.
  struct PlacedGlyph {
    const gfx::Texture* atlas;
    IntRect source;
    int32_t x;
    int32_t y;
  };
  // For a caller that draws the same line again and again, changing at most
  // its colour: appends the quads that drawing `line` as one line, unclipped,
  // sends to a sink (new glyphs go into the atlas first), valid as long as
  // the font lives. False, appending nothing, when the font gives no quads
  // this way (the caller draws with Draw) or a glyph could not be put in its
  // atlas (Draw then draws the others and answers false).
  virtual bool LineGlyphs(std::string_view line, std::vector<PlacedGlyph>& out);

 protected:
  explicit Font(int32_t height) : height_(height) {}

  // Draws one line with the top-left corner of its cell at (x, y), glyphs cut
  // to `clip` when given.
  virtual bool DrawLine(GlyphSink& sink, std::string_view line, int32_t x, int32_t y, gfx::Color color,
                        const IntRect* clip) = 0;

 private:
  struct Line {
    std::string_view text;
    int32_t width;
  };
  std::vector<Line> BreakLines(std::string_view text, int32_t width, uint32_t format) const;

  int32_t height_;
};

// A face a font system found for a family but could not open (a damaged or
// vanished file), passed over for the next best one.
struct FaceFailure {
  std::string face;  // the face's own name
  std::string file;
  std::string reason;
};

// Opens fonts by family name.
class FontSystem {
 public:
  virtual ~FontSystem();

  // The face of `family` `height` pixels high (cell height) in `weight` (400
  // normal, 700 bold; 600 and above is bold). Glyphs are drawn with textures
  // of `device`; without one the font measures but does not draw. A face
  // that cannot be opened is passed over for the next best one, and added to
  // `failures` when given. Null when no face can be had.
  std::unique_ptr<Font> Open(const std::string& family, int32_t height, int32_t weight, gfx::Device* device,
                             std::vector<FaceFailure>* failures = nullptr) {
    return OpenFont(family, height, weight, device, failures);
  }
  // Makes the faces of a font file known to this font system only. False
  // when the file holds no face.
  virtual bool AddFontFile(const std::string& path) = 0;

 protected:
  // Open's work; `failures` may be null.
  virtual std::unique_ptr<Font> OpenFont(const std::string& family, int32_t height, int32_t weight,
                                         gfx::Device* device, std::vector<FaceFailure>* failures) = 0;
};

}  // namespace platform::text
