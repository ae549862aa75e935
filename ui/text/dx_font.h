#pragma once
// A block of laid-out text: a text with inline markup tags broken into
// parts (runs on one line in one style), placed by word wrapping inside a
// box, and drawn with the fonts of the resource cache.
//
// Tags: "<" + a letter (any case) + an optional argument + ">". The
// argument runs up to ">"; a space, CR, LF or "-" before it ends the tag
// with an empty argument and is laid out as text.
//   b        bold from here on
//   c<n>     text colours of colour set n (a missing set keeps the colours)
//   f<n>     font n; its height becomes the line height
//   j<c|r|l> alignment centre, right or left (the whole format is replaced)
//   n        new line
//   t        a tab character
//   u        underline on / off
//   e h i l o p r s w   ignored
// Any other letter, or a tag cut off by the end of the text, ends the layout
// there: the parts laid out so far stay and AddText answers false.
//
// A run is broken at its last space, CR, LF or "-" when it does not fit the
// line; a run that has none moves to a new line whole, and a word wider than
// a whole line is broken between letters.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/sprite.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "platform/text/font.h"
#include "qvui/render/color_set.h"
#include "qvui/render/dx_resource.h"
#include "qvui/text/text_align.h"

class DXResourceCache;
class DXRenderer;

class DXFont {
 public:
  struct Part {
    std::string text;  // as written, a trailing space included
    DXResource element;
    platform::IntRect rect;  // in box coordinates
    bool underline = false;
    int32_t startOffset = 0;  // of its first character in the whole text
  };

  explicit DXFont(DXResourceCache& cache);
  DXFont(DXResourceCache& cache, const std::string& text, bool markup);

  // The style the text starts with is a copy of `element`; the box is
  // (0, 0, width, height) of `rect`.
  void SetPart(const DXResource* element, const platform::IntRect& rect);
  // The style: the font, the colours of the colour set (kept when the set
  // does not exist), bold and format; the box is `rect` as given.
  void SetFormat(int32_t fontId, int32_t colorSet, const platform::IntRect& rect, bool bold, Text::Align format);

  bool SetText(const std::string& text, bool markup);
  // Appends and lays out; the last line continues. Tags are read whatever
  // `markup` says.
  bool AddText(const std::string& text, bool markup);
  void Clear();

  // The text's height, laid out again first when a font's height changed.
  int32_t GetHeight();
  // The widest part; 0 without parts.
  int32_t GetMaxWidth() const;
  void Fade(QVUI_CONTROL_STATE state, float elapsed, float rate);
  void Blend(QVUI_CONTROL_STATE state, float elapsed, float rate) { Fade(state, elapsed, rate); }

  // Draws the parts moved to `rect`'s top-left corner (the box when null),
  // up by `scroll`, and down as the vertical alignment says, through
  // `matrix`. Each part uses its own style when the text has style tags and
  // `useElement` is false, else `element` (the first part's when null).
  // Parts not wholly inside a non-empty `clip` are skipped; drawing stops
  // at the first of them at or below the clip's top. True when every part
  // was drawn.
  bool Render(DXRenderer& renderer, const platform::Matrix& matrix, const DXResource* element,
              const platform::IntRect* rect, const platform::IntRect* clip, int32_t scroll, bool useElement);

  // The colour of a state of a colour set; 0x0000FF00 for a missing set.
  static uint32_t GetFontColor(const DXResourceCache& cache, int32_t colorSet, QVUI_CONTROL_STATE state);
  // Draws one line at once in the font's (bold) face and the colour set's
  // normal colour; the drawn height, 0 when the font or set does not exist.
  static int32_t WriteToScreen(DXRenderer& renderer, const std::string& text, int32_t fontId, int32_t colorSet,
                               const platform::IntRect& rect, bool bold, Text::Align format);
  // The same with the font found by name (any case) and a colour.
  static int32_t WriteToScreen(DXRenderer& renderer, const std::string& text, const std::string& fontName,
                               uint32_t color, const platform::IntRect& rect, bool bold, Text::Align format);

  const std::string& Text() const { return text_; }
  const std::vector<Part>& Parts() const { return parts_; }
  bool HasStyleTags() const { return hasStyleTags_; }
  // Two vertices per underlined part, in box coordinates.
  const std::vector<platform::gfx::ColoredVertex>& UnderlineVertices() const { return underlines_; }

 private:
  class Layout;
  // A part's glyph quads as its face draws them: laid out once, drawn each
  // frame in the colour of the moment, while that face lives.
  struct PartGlyphs {
    const platform::text::Font* face = nullptr;
    std::weak_ptr<platform::text::Font> alive;
    bool usable = false;  // false: the face gives none, the part is drawn with Font::Draw
    std::vector<platform::text::Font::PlacedGlyph> quads;
  };
  // The quads of part `index` in `face` (of `style`), made when missing;
  // null when the face gives none.
  const std::vector<platform::text::Font::PlacedGlyph>* Glyphs(size_t index, const DXResource& style,
                                                               platform::text::Font& face);

  DXResourceCache& cache_;
  std::string text_;
  std::vector<Part> parts_;
  std::vector<PartGlyphs> glyphs_;                // by part, as far as drawn
  std::vector<platform::gfx::SpriteQuad> quads_;  // Render's, kept for the next frame's
  std::vector<platform::gfx::ColoredVertex> underlines_;
  DXResource baseElement_;
  platform::IntRect box_;
  int32_t lineWidth_ = -1;
  int32_t top_ = 0, bottom_ = 0;
  bool hasStyleTags_ = false;
};
