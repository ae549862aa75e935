/*
 * Checks line breaking, alignment and clipping with the fixed-metrics font, where each expected
 * number can be worked out by hand. Measuring tests compare the returned rectangle. Drawing tests
 * read back the lines the font recorded in its system, since no glyph reaches a sink.
 */
#include "platform/text/font.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/text/fixed/fixed_font.h"

namespace platform::text {
namespace {

using fixed::FixedFontSystem;

// Height 16: every character is 8 wide.
struct Fixture {
  // Declared before font, which keeps a reference to it: members are built in this order and
  // destroyed in reverse.
  FixedFontSystem system;
  std::unique_ptr<Font> font = system.Open("Body", 16, 400, nullptr);
};

// Only fills Draw's sink parameter; the fixed font's DrawLine ignores it.
struct NullSink final : GlyphSink {
  bool DrawGlyph(const gfx::Texture&, const IntRect&, const Vec3&, gfx::Color) override { return true; }
};

TEST(FontTest, MeasuresLinesAsWideAsTheirWidestAndAsHighAsTheirCount) {
  struct Case {
    const char* name;
    std::string text;
    IntRect rect;
    uint32_t format;
    IntRect expected;
  };
  // Rectangles read left, top, right, bottom; Measure does not look at bottom, so it may be 0.
  // "aaa-bbb" in 40 fits one "b" after the hyphen, meets the edge at the second and goes back to
  // the hyphen: "aaa-" is 32 wide, and two lines are 32 high.
  const Case cases[] = {
      {"one line is its width and one cell", "abc", {10, 20, 200, 40}, 0, {10, 20, 34, 36}},
      {"a single line keeps its trailing space", "ab ", {0, 0, 100, 0}, kSingleLine, {0, 0, 24, 16}},
      {"a wrapped line drops its trailing space", "ab ", {0, 0, 100, 0}, kWordBreak, {0, 0, 16, 16}},
      {"empty text is an empty rectangle", "", {5, 6, 100, 100}, kWordBreak, {5, 6, 5, 6}},
      {"LF, CR and CR LF each start one line", "a\nbb\rc\r\nd", {0, 0, 100, 0}, 0, {0, 0, 16, 64}},
      {"a line end that closes the text adds no line", "ab\r\n", {0, 0, 100, 0}, 0, {0, 0, 16, 16}},
      {"single line ignores line ends", "a\nbb", {0, 0, 100, 0}, kSingleLine, {0, 0, 24, 16}},
      {"wraps before the word that crosses the edge", "aa bb cc", {0, 0, 48, 0}, kWordBreak, {0, 0, 40, 32}},
      {"wraps after a hyphen", "aaa-bbb", {0, 0, 40, 0}, kWordBreak, {0, 0, 32, 32}},
      {"a word wider than the line is cut", "abcdefghij", {0, 0, 32, 0}, kWordBreak, {0, 0, 32, 48}},
      {"a letter wider than the line still takes a line each", "ab", {0, 0, 4, 0}, kWordBreak, {0, 0, 8, 32}},
      {"without word break a long line stays whole", "aa bb cc", {0, 0, 48, 0}, 0, {0, 0, 64, 16}},
      {"single line wins over word break", "aa bb cc", {0, 0, 48, 0}, kWordBreak | kSingleLine, {0, 0, 64, 16}},
      {"right alignment keeps the right edge", "abc", {0, 0, 100, 0}, kAlignRight, {76, 0, 100, 16}},
      {"centring splits the room", "abc", {0, 0, 100, 0}, kAlignCenter, {38, 0, 62, 16}},
  };
  // Shared by the cases, because measuring records nothing in the system.
  Fixture f;
  for (const Case& c : cases) EXPECT_EQ(f.font->Measure(c.text, c.rect, c.format), c.expected) << c.name;
}

TEST(FontTest, DrawsEachLineWhereAlignmentPutsIt) {
  struct Drawn {
    std::string text;
    int32_t x, y;
  };
  struct Case {
    const char* name;
    std::string text;
    uint32_t format;
    std::vector<Drawn> expected;
  };
  // The rectangle is (10, 20) - (110, 100): 100 wide, 80 high.
  const Case cases[] = {
      {"left top", "ab\ncde", 0, {{"ab", 10, 20}, {"cde", 10, 36}}},
      {"right bottom", "ab\ncde", kAlignRight | kAlignBottom, {{"ab", 94, 68}, {"cde", 86, 84}}},
      {"centred both ways", "ab", kAlignCenter | kAlignVCenter, {{"ab", 52, 52}}},
      {"wrapped lines drop the spaces at the break", "aaaa bbbb cccc", kWordBreak,
       {{"aaaa bbbb", 10, 20}, {"cccc", 10, 36}}},
      {"empty lines are skipped but take their place", "a\n\nb", 0, {{"a", 10, 20}, {"b", 10, 52}}},
  };
  for (const Case& c : cases) {
    // A fresh system per case, so that drawn starts empty and index 0 is the case's first line.
    Fixture f;
    NullSink sink;
    // For "right bottom", two lines are 32 high, so y starts at 100 - 32 = 68, and "ab" at x = 110
    // - 16 = 94.
    ASSERT_TRUE(f.font->Draw(sink, c.text, {10, 20, 110, 100}, c.format, 0xFF112233)) << c.name;
    // Stops here on a mismatch, before the loop indexes past the end.
    ASSERT_EQ(f.system.drawn.size(), c.expected.size()) << c.name;
    for (size_t i = 0; i < c.expected.size(); ++i) {
      EXPECT_EQ(f.system.drawn[i].text, c.expected[i].text) << c.name;
      EXPECT_EQ(f.system.drawn[i].x, c.expected[i].x) << c.name << " line " << i;
      EXPECT_EQ(f.system.drawn[i].y, c.expected[i].y) << c.name << " line " << i;
      EXPECT_EQ(f.system.drawn[i].color, 0xFF112233u) << c.name;
    }
  }
}

TEST(FontTest, ClipsToTheRectangleUnlessToldNotTo) {
  Fixture f;
  NullSink sink;
  f.font->Draw(sink, "a", {0, 0, 10, 10}, 0, 0);
  f.font->Draw(sink, "a", {0, 0, 10, 10}, kNoClip, 0);
  ASSERT_EQ(f.system.drawn.size(), 2u);
  EXPECT_TRUE(f.system.drawn[0].clipped);
  EXPECT_FALSE(f.system.drawn[1].clipped);
}

TEST(FontTest, FitCountsTheCharactersThatFit) {
  Fixture f;
  struct Case {
    int32_t width;
    size_t expected;
  };
  // A character counts when it ends exactly at the width: 23 holds two of 8, and 24 holds three.
  for (const Case& c : {Case{0, 0}, Case{7, 0}, Case{8, 1}, Case{23, 2}, Case{24, 3}, Case{1000, 3}})
    EXPECT_EQ(f.font->Fit("abc", c.width), c.expected) << c.width;
}

}  // namespace
}  // namespace platform::text
