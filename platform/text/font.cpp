/*
 * Breaks text into lines and places them in a rectangle, relying on a concrete font for character
 * advances and for drawing one line. Measure and Draw both go through BreakLines, so the same
 * text, width and format give the same lines in both. The lines are views into the caller's text
 * and are used up before the call returns. Fit walks the advances itself and knows nothing of
 * wrapping.
 */
#include "platform/text/font.h"

#include <algorithm>

namespace platform::text {

namespace {

bool IsLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

Font::~Font() = default;
FontSystem::~FontSystem() = default;

int32_t Font::LineWidth(std::string_view text) const {
  // Summed in 64 bits so that a very long text reaches the cap instead of overflowing.
  int64_t width = 0;
  for (char c : text) width += Advance(static_cast<unsigned char>(c));
  return static_cast<int32_t>(std::min<int64_t>(width, kWidest));
}

std::vector<Font::Line> Font::BreakLines(std::string_view text, int32_t width, uint32_t format) const {
  std::vector<Line> lines;
  const bool wrap = (format & kWordBreak) && !(format & kSingleLine);
  auto emit = [&](std::string_view line) {
    if (wrap)
      while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    lines.push_back({line, LineWidth(line)});
  };
  // One paragraph per CR, LF or CR LF (unless single line).
  size_t start = 0;
  // A line end that closes the text starts no further line.
  while (start < text.size()) {
    size_t end = start;
    if (format & kSingleLine) {
      end = text.size();
    } else {
      while (end < text.size() && !IsLineEnd(text[end])) ++end;
    }
    std::string_view paragraph = text.substr(start, end - start);
    if (!wrap) {
      emit(paragraph);
    } else {
      // Greedy: a line takes words while they fit; spaces may hang past the
      // edge; a word wider than the line is cut between letters.
      size_t lineStart = 0;
      while (true) {
        int32_t used = 0;
        size_t lastBreak = std::string_view::npos;  // index after a space or "-"
        size_t i = lineStart;
        for (; i < paragraph.size(); ++i) {
          const char c = paragraph[i];
          const int32_t advance = Advance(static_cast<unsigned char>(c));
          // Spaces never force a break, so they hang past the edge. The test on i gives each line
          // at least one character; without it a width below one letter would loop forever.
          if (c != ' ' && used + advance > width && i > lineStart) break;
          used += advance;
          if (c == ' ' || c == '-') lastBreak = i + 1;
        }
        if (i >= paragraph.size()) {
          emit(paragraph.substr(lineStart));
          break;
        }
        // At 8 pixels a letter, "aa bb cc" in 48 stops at the first "c"; the cut goes back to
        // index 6, leaving "aa bb" once trimmed.
        const size_t cut = lastBreak != std::string_view::npos && lastBreak > lineStart ? lastBreak : i;
        emit(paragraph.substr(lineStart, cut - lineStart));
        lineStart = cut;
        while (lineStart < paragraph.size() && paragraph[lineStart] == ' ') ++lineStart;
        if (lineStart >= paragraph.size()) break;
      }
    }
    if (end >= text.size()) break;
    start = end + 1;
    // CR LF is taken as one line end, while LF CR gives two.
    if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
  }
  return lines;
}

IntRect Font::Measure(std::string_view text, const IntRect& rect, uint32_t format) const {
  // Without this, right alignment would put the empty rectangle at the right edge.
  if (text.empty()) return {rect.left, rect.top, rect.left, rect.top};
  const std::vector<Line> lines = BreakLines(text, rect.Width(), format);
  int32_t widest = 0;
  for (const Line& line : lines) widest = std::max(widest, line.width);
  int32_t left = rect.left;
  if (format & kAlignRight)
    left = rect.right - widest;
  else if (format & kAlignCenter)
    left = rect.left + (rect.Width() - widest) / 2;
  return {left, rect.top, left + widest, rect.top + Height() * static_cast<int32_t>(lines.size())};
}

bool Font::Draw(GlyphSink& sink, std::string_view text, const IntRect& rect, uint32_t format, gfx::Color color) {
  if (text.empty()) return true;
  const std::vector<Line> lines = BreakLines(text, rect.Width(), format);
  const int32_t total = Height() * static_cast<int32_t>(lines.size());
  int32_t y = rect.top;
  // Bottom wins when both vertical bits are set; a block taller than the rectangle then starts
  // above its top.
  if (format & kAlignBottom)
    y = rect.bottom - total;
  else if (format & kAlignVCenter)
    y = rect.top + (rect.Height() - total) / 2;
  const IntRect* clip = (format & kNoClip) ? nullptr : &rect;
  bool drawn = true;
  for (const Line& line : lines) {
    int32_t x = rect.left;
    if (format & kAlignRight)
      x = rect.right - line.width;
    else if (format & kAlignCenter)
      x = rect.left + (rect.Width() - line.width) / 2;
    // DrawLine stands before && so that one failed line does not keep the later ones from being
    // drawn.
    if (!line.text.empty()) drawn = DrawLine(sink, line.text, x, y, color, clip) && drawn;
    y += Height();
  }
  return drawn;
}

bool Font::LineGlyphs(std::string_view, std::vector<PlacedGlyph>&) { return false; }

size_t Font::Fit(std::string_view text, int32_t width) const {
  int32_t used = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    used += Advance(static_cast<unsigned char>(text[i]));
    if (used > width) return i;
  }
  return text.size();
}

}  // namespace platform::text
