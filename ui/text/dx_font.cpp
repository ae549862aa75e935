#include "qvui/text/dx_font.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include "platform/math/vector_transform.h"
#include "platform/text/font.h"
#include "qvui/internal/int_range.h"
#include "qvui/render/renderer.h"
#include "qvui/render/sprite_glyphs.h"

using platform::IntRect;
using platform::Matrix;
using platform::gfx::SpriteMode;

namespace {

constexpr int32_t kNoBox = INT32_MAX / 2;
constexpr int32_t kVCenter = 4, kBottom = 8;

bool IsBreak(char c) { return c == ' ' || c == '\r' || c == '\n' || c == '-'; }

bool IsBlank(const std::string& text) {
  for (char c : text)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
  return true;
}

bool Inside(const IntRect& rect, const IntRect& clip) {
  return rect.left >= clip.left && rect.top >= clip.top && rect.right <= clip.right && rect.bottom <= clip.bottom;
}

// The height of the face a style draws with; 0 when it has none (an
// unknown font, or one whose faces could not be made).
int32_t FaceHeight(const DXResource& style) {
  const platform::text::Font* face = style.GetD3DXFont();
  return face ? face->Height() : 0;
}

// Lines stop moving down here: no text is that tall, and the sums stay
// inside an int.
constexpr int32_t kLowestLine = INT32_MAX / 4;

}  // namespace

// One pass of laying out, from a position of the text to its end.
class DXFont::Layout {
 public:
  Layout(DXFont& font, const DXResource& style, int32_t x, int32_t y, bool underline)
      : f_(font), style_(style), underline_(underline) {
    lineHeight_ = lineAdvance_ = FaceHeight(style_);
    m_ = {x, y, f_.lineWidth_, y + lineHeight_};
  }

  // False when a tag stopped the layout.
  bool Run(size_t from) {
    const std::string& text = f_.text_;
    bool complete = true;
    size_t i = from;
    while (i < text.size()) {
      if (text[i] != '<') {
        i = Append(text[i], i, i + 1);
        continue;
      }
      // The letter and argument are read only up to the end of the text.
      size_t end = i + 2;
      while (end < text.size() && text[end] != '>' && !IsBreak(text[end])) ++end;
      if (end >= text.size()) {
        complete = false;
        break;
      }
      const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(text[i + 1])));
      const bool closed = text[end] == '>';
      const std::string argument = closed ? text.substr(i + 2, end - i - 2) : std::string();
      const size_t next = closed ? end + 1 : end;
      if (!Tag(letter, argument, i, next, i)) {
        complete = false;
        break;
      }
    }
    Flush(last_);
    f_.top_ = 0;
    f_.bottom_ = m_.top + lineAdvance_;
    return complete;
  }

 private:
  // Handles a tag; `i` becomes the position to go on from. False for a
  // letter that is no tag.
  bool Tag(char letter, const std::string& argument, size_t at, size_t next, size_t& i) {
    i = next;
    switch (letter) {
      case 'b':
        Flush(last_);
        style_.bold = true;
        f_.hasStyleTags_ = true;
        return true;
      case 'c':
        Flush(last_);
        // A colour set that does not exist keeps the colours.
        if (const QVUIColorSet* set = f_.cache_.GetColorSet(std::atoi(argument.c_str()))) style_.fontColors = *set;
        f_.hasStyleTags_ = true;
        return true;
      case 'f':
        Flush(last_);
        style_.font = std::atoi(argument.c_str());
        lineHeight_ = FaceHeight(style_);
        if (lineHeight_ > lineAdvance_) {
          lineAdvance_ = lineHeight_;
          m_.bottom = m_.top + lineHeight_;
        }
        f_.hasStyleTags_ = true;
        return true;
      case 'j': {
        Flush(last_);
        const char how =
            argument.empty() ? 0 : static_cast<char>(std::tolower(static_cast<unsigned char>(argument[0])));
        style_.format = how == 'c' ? 1 : how == 'r' ? 2 : 0;
        f_.hasStyleTags_ = true;
        return true;
      }
      case 'n':
        Flush(last_);
        NewLine(true);
        return true;
      case 't':
        i = Append('\t', at, next);
        return true;
      case 'u':
        Flush(last_);
        underline_ = !underline_;
        return true;
      case 'e':
      case 'h':
      case 'i':
      case 'l':
      case 'o':
      case 'p':
      case 'r':
      case 's':
      case 'w':
        return true;
      default:
        Flush(last_);
        return false;
    }
  }

  // Adds character `c` (read at `here`) to the pending run; the position to
  // go on from. A run that no longer fits its line is cut at its last break
  // and the rest starts a new line; without a break the run moves to a new
  // line whole, and at the start of a line a word too wide for it is cut
  // before the letter that does not fit.
  size_t Append(char c, size_t here, size_t next) {
    if (pending_.empty()) {
      pendingStart_ = here;
      last_ = {m_.left, m_.top, m_.left, m_.top};
    }
    const IntRect before = last_;
    pending_ += c;
    last_ = MeasureAppended(c);
    if (last_.Height() > lineHeight_) {
      if (break_.valid) {
        const Break at = break_;
        pending_.resize(at.pendingLength);
        Flush(at.rect);
        NewLine(false);
        return at.position;
      }
      if (m_.left > 0) {
        ClearPending();
        NewLine(false);
        return pendingStart_;
      }
      if (pending_.size() > 1) {
        pending_.pop_back();
        Flush(before);
        NewLine(false);
        return here;
      }
    }
    if (IsBreak(c)) break_ = {true, next, last_, pending_.size()};
    return next;
  }

  // The pending run measured after `c` was added to it. While the run holds
  // no line end and fits what is left of the line (or the style is single
  // line) its rectangle follows from its width; only a run that may break
  // is measured whole, so a long run costs linear time.
  IntRect MeasureAppended(char c) {
    using namespace platform::text;
    Font* font = style_.GetD3DXFont();
    if (!font) return {m_.left, m_.top, m_.left, m_.top};
    const int32_t advance = font->Advance(static_cast<unsigned char>(c));
    pendingWidth_ = std::min(pendingWidth_ + advance, platform::text::Font::kWidest);
    trailingSpaces_ = c == ' ' ? trailingSpaces_ + advance : 0;
    if (c == '\r' || c == '\n') lineEndPending_ = true;
    const uint32_t format = kWordBreak | static_cast<uint32_t>(int32_t{style_.format});
    const bool singleLine = (format & kSingleLine) != 0;
    const int32_t room = m_.right - m_.left;
    if (!singleLine && (lineEndPending_ || pendingWidth_ > room)) return font->Measure(pending_, m_, format);
    const int32_t width = singleLine ? pendingWidth_ : pendingWidth_ - trailingSpaces_;
    int32_t left = m_.left;
    if (format & kAlignRight)
      left = m_.right - width;
    else if (format & kAlignCenter)
      left = m_.left + (room - width) / 2;
    return {left, m_.top, left + width, m_.top + font->Height()};
  }

  void ClearPending() {
    pending_.clear();
    pendingWidth_ = trailingSpaces_ = 0;
    lineEndPending_ = false;
  }

  // Emits the pending run as a part (unless it is only white space) with
  // `rect`; the next run starts after it.
  void Flush(const IntRect& rect) {
    if (pending_.empty()) return;
    if (!IsBlank(pending_))
      f_.parts_.push_back({pending_, style_, rect, underline_, static_cast<int32_t>(pendingStart_)});
    m_.left = std::min(rect.right + (pending_.back() == ' ' ? FaceHeight(style_) / 4 : 0), kLowestLine);
    ClearPending();
    break_.valid = false;
  }

  void NewLine(bool fromTag) {
    m_.left = 0;
    m_.top = std::min(m_.top + lineAdvance_, kLowestLine);
    m_.bottom = m_.top + lineHeight_;
    if (fromTag) lineAdvance_ = lineHeight_;
    break_.valid = false;
  }

  struct Break {
    bool valid = false;
    size_t position = 0;  // of the character after it
    IntRect rect;         // the run measured up to it
    size_t pendingLength = 0;
  };

  DXFont& f_;
  DXResource style_;
  bool underline_;
  int32_t lineHeight_ = 0, lineAdvance_ = 0;
  IntRect m_;
  std::string pending_;
  int32_t pendingWidth_ = 0;    // the sum of its advances
  int32_t trailingSpaces_ = 0;  // the advances of the spaces that end it
  bool lineEndPending_ = false;
  size_t pendingStart_ = 0;
  IntRect last_;
  Break break_;
};

DXFont::DXFont(DXResourceCache& cache) : cache_(cache), baseElement_(&cache), box_{0, 0, kNoBox, kNoBox} {
  lineWidth_ = kNoBox - 1;
}

DXFont::DXFont(DXResourceCache& cache, const std::string& text, bool markup) : DXFont(cache) { SetText(text, markup); }

void DXFont::SetPart(const DXResource* element, const IntRect& rect) {
  baseElement_ = element ? *element : DXResource(&cache_);
  box_ = {0, 0, rect.Width(), rect.Height()};
  lineWidth_ = rect.Width() - 1;
}

void DXFont::SetFormat(int32_t fontId, int32_t colorSet, const IntRect& rect, bool bold, Text::Align format) {
  baseElement_.font = fontId;
  baseElement_.SetFontColorSet(colorSet);
  baseElement_.bold = bold;
  baseElement_.format = format;
  box_ = rect;
  lineWidth_ = rect.Width() - 1;
}

bool DXFont::SetText(const std::string& text, bool markup) {
  Clear();
  return AddText(text, markup);
}

void DXFont::Clear() {
  parts_.clear();
  glyphs_.clear();
  underlines_.clear();
  text_.clear();
  hasStyleTags_ = false;
  top_ = bottom_ = 0;
}

bool DXFont::AddText(const std::string& text, bool) {
  if (text.empty()) return true;
  const size_t appended = text_.size();
  text_ += text;
  bool complete;
  if (!parts_.empty()) {
    // The last part is laid out again with what follows it.
    Part last = std::move(parts_.back());
    parts_.pop_back();
    glyphs_.resize(std::min(glyphs_.size(), parts_.size()));
    Layout layout(*this, last.element, last.rect.left, last.rect.top, last.underline);
    complete = layout.Run(static_cast<size_t>(last.startOffset));
  } else {
    Layout layout(*this, baseElement_, 0, 0, false);
    complete = layout.Run(appended);
  }
  underlines_.clear();
  for (const Part& part : parts_) {
    if (!part.underline) continue;
    const uint32_t color = part.element.fontColors.GetCurrent().ToArgb();
    const auto y = static_cast<float>(part.rect.bottom - 1);
    underlines_.push_back({static_cast<float>(part.rect.left), y, color});
    underlines_.push_back({static_cast<float>(part.rect.right), y, color});
  }
  return complete;
}

int32_t DXFont::GetHeight() {
  for (const Part& part : parts_) {
    const int32_t height = FaceHeight(part.element);
    if (height != 0 && height != part.rect.Height()) {
      const std::string text = text_;
      SetText(text, true);
      break;
    }
  }
  return bottom_ - top_;
}

int32_t DXFont::GetMaxWidth() const {
  int32_t widest = 0;
  for (const Part& part : parts_) widest = std::max(widest, part.rect.Width());
  return widest;
}

void DXFont::Fade(QVUI_CONTROL_STATE state, float elapsed, float rate) {
  for (Part& part : parts_) part.element.fontColors.Fade(state, elapsed, rate);
}

bool DXFont::Render(DXRenderer& renderer, const Matrix& matrix, const DXResource* element, const IntRect* rect,
                    const IntRect* clip, int32_t scroll, bool useElement) {
  if (parts_.empty()) return true;
  Render::SpriteBackend* sprite = renderer.Sprite();
  if (!sprite) return false;
  const IntRect area = rect ? *rect : box_;
  const DXResource& placing = useElement && element ? *element : parts_.front().element;
  const int32_t height = GetHeight();
  // Wide sums: a far rectangle must not overflow.
  const int64_t room = int64_t{area.bottom} - area.top - height;
  int64_t dx = area.left, dy = int64_t{area.top} - scroll;
  if (int32_t{placing.format} & kVCenter)
    dy += room / 2;
  else if (int32_t{placing.format} & kBottom)
    dy += room;

  Render::SpriteModeKeeper keeper(*sprite);
  sprite->Begin(SpriteMode::Alpha);
  sprite->SetTransform(matrix);
  Render::SpriteGlyphs glyphs(*sprite);
  const bool clipping = clip && clip->Width() > 0 && clip->Height() > 0;
  std::vector<platform::gfx::ColoredVertex> lines;
  bool drawn = true;
  // Glyph quads wait in quads_ while they share an atlas and a colour, and
  // go out together (a text's quads, a few thousand, cost far less so).
  const platform::gfx::Texture* runAtlas = nullptr;
  uint32_t runColor = 0;
  quads_.clear();
  const auto sendQuads = [&] {
    if (!quads_.empty()) drawn = sprite->DrawQuads(*runAtlas, quads_, runColor) && drawn;
    quads_.clear();
  };
  for (const Part& part : parts_) {
    const DXResource& style = hasStyleTags_ && !useElement ? part.element : element ? *element : parts_.front().element;
    const IntRect placed = UI::internal::MovedRect(part.rect, dx, dy);
    if (clipping && !Inside(placed, *clip)) {
      if (placed.top >= clip->top) break;
      continue;
    }
    const uint32_t color = style.fontColors.GetCurrent().ToArgb();
    // The part's rectangle is already placed: its text starts at its left.
    if (platform::text::Font* font = style.GetD3DXFont()) {
      const size_t index = static_cast<size_t>(&part - parts_.data());
      if (const auto* quads = Glyphs(index, style, *font)) {
        for (const platform::text::Font::PlacedGlyph& quad : *quads) {
          if (quad.atlas != runAtlas || color != runColor) {
            sendQuads();
            runAtlas = quad.atlas;
            runColor = color;
          }
          quads_.push_back(
              {quad.source, {static_cast<float>(placed.left + quad.x), static_cast<float>(placed.top + quad.y), 0}});
        }
      } else {
        sendQuads();
        drawn = font->Draw(glyphs, part.text, placed, platform::text::kNoClip | platform::text::kSingleLine, color) &&
                drawn;
      }
    }
    if (part.underline) {
      const auto y = static_cast<float>(placed.bottom - 1);
      for (float x : {static_cast<float>(placed.left), static_cast<float>(placed.right)}) {
        const platform::Vec2 p = platform::Vec2TransformCoord({x, y}, matrix);
        lines.push_back({p.x, p.y, color});
      }
    }
  }
  sendQuads();
  if (!lines.empty())
    drawn =
        sprite->DrawPrimitives(platform::gfx::PrimitiveType::LineList, lines, static_cast<int32_t>(lines.size() / 2)) &&
        drawn;
  return drawn;
}

const std::vector<platform::text::Font::PlacedGlyph>* DXFont::Glyphs(size_t index, const DXResource& style,
                                                                     platform::text::Font& face) {
  if (glyphs_.size() < parts_.size()) glyphs_.resize(parts_.size());
  PartGlyphs& kept = glyphs_[index];
  // A face gone and another made at its address is not the same face.
  if (kept.face != &face || kept.alive.expired()) {
    kept.face = &face;
    const FontEntry* entry = style.Cache() ? style.Cache()->GetFont(style.font) : nullptr;
    kept.alive = entry ? (style.bold ? entry->bold : entry->regular) : nullptr;
    kept.quads.clear();
    kept.usable = face.LineGlyphs(parts_[index].text, kept.quads);
  }
  return kept.usable ? &kept.quads : nullptr;
}

uint32_t DXFont::GetFontColor(const DXResourceCache& cache, int32_t colorSet, QVUI_CONTROL_STATE state) {
  const QVUIColorSet* set = cache.GetColorSet(colorSet);
  return set ? set->GetByState(state) : 0x0000FF00;
}

namespace {

int32_t WriteLine(DXRenderer& renderer, platform::text::Font* font, const std::string& text, uint32_t color,
                  const IntRect& rect, Text::Align format) {
  Render::SpriteBackend* sprite = renderer.Sprite();
  if (!sprite || !font) return 0;
  const uint32_t flags = static_cast<uint32_t>(int32_t{format}) | platform::text::kSingleLine;
  {
    Render::SpriteModeKeeper keeper(*sprite);
    sprite->Begin(SpriteMode::Alpha);
    Render::SpriteGlyphs glyphs(*sprite);
    font->Draw(glyphs, text, rect, flags, color);
  }
  return font->Measure(text, rect, flags).Height();
}

}  // namespace

int32_t DXFont::WriteToScreen(DXRenderer& renderer, const std::string& text, int32_t fontId, int32_t colorSet,
                              const IntRect& rect, bool bold, Text::Align format) {
  const FontEntry* entry = renderer.GetFont(fontId);
  const QVUIColorSet* set = renderer.GetColorSet(colorSet);
  if (!entry || !set) return 0;
  return WriteLine(renderer, (bold ? entry->bold : entry->regular).get(), text, set->GetByState(QVUI_STATE_NORMAL),
                   rect, format);
}

int32_t DXFont::WriteToScreen(DXRenderer& renderer, const std::string& text, const std::string& fontName,
                              uint32_t color, const IntRect& rect, bool bold, Text::Align format) {
  const FontEntry* entry = renderer.FindFontByName(fontName);
  if (!entry) return 0;
  return WriteLine(renderer, (bold ? entry->bold : entry->regular).get(), text, color, rect, format);
}
