/*
 * Checks how marked-up text is broken into parts, measured and drawn, with a fixed-width font
 * system and a recording device standing in for real ones so that each rectangle can be worked out
 * by hand. A test builds a Fixture, takes a block from it, calls SetText or AddText to lay the
 * text out, then reads the parts and the height. The drawing tests go on to Render and look at
 * what fonts.drawn and the device recorded. Part rectangles are relative to the block and start at
 * its top; vertical alignment and the scroll offset come in when Render runs.
 */
#include "qvui/text/dx_font.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"

namespace {

using platform::IntRect;
using platform::gfx::recording::PrimitivesDrawn;
using platform::gfx::recording::RecordingDevice;

// Colours are ARGB with full alpha. kWrap is the word-wrap bit of a format and is combined with 4
// (vertical centre) or 8 (bottom) in the placement tests.
constexpr uint32_t kRed = 0xFFFF0000, kBlue = 0xFF0000FF, kWrap = 16;

// Font 1 is 16 high with letters 8 wide (bold 9); font 2 is 24 high, 12
// wide. Colour set 1 is red, 2 blue.
struct Fixture {
  // The order of these members matters: sprite is built on device and renderer on fonts, so both
  // must be constructed before, and destroyed after, what refers to them.
  platform::text::fixed::FixedFontSystem fonts;
  RecordingDevice device;
  UITesting::DeviceSpriteBackend sprite{device};
  DXRenderer renderer{fonts};

  Fixture() {
    renderer.AddFont(1, "Body", "Sans", 16, 400, true);
    renderer.AddFont(2, "Big", "Sans", 24, 400, false);
    renderer.AddColorSet(1, kRed, kRed, kRed, kRed);
    renderer.AddColorSet(2, kBlue, kBlue, kBlue, kBlue);
    // Fonts can still be registered after this call; the tests that use fonts 0 and 3 add them to
    // a finished fixture.
    renderer.OnCreateDevice(sprite, nullptr);
  }
  // A block in font 1 and colour set 1, `width` wide, wrapping.
  DXFont Block(int32_t width, int32_t format = kWrap) {
    DXFont font(renderer);
    // A line holds one pixel less than the box: a width of 41 leaves 40, room for five letters of
    // 8. The height of 200 does not limit the layout, since text that runs past it still becomes
    // parts. The block goes on using the fixture's renderer, so the Fixture must outlive it.
    font.SetFormat(1, 1, {0, 0, width, 200}, false, format);
    return font;
  }
};

struct ExpectedPart {
  std::string text;
  IntRect rect;
  bool bold = false;
  bool underline = false;
};

void ExpectParts(const DXFont& font, const std::vector<ExpectedPart>& expected) {
  // Stops this helper when the counts differ, so the loop below cannot index past the parts. It
  // returns from the helper alone; the calling test carries on with its next check.
  ASSERT_EQ(font.Parts().size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("part " + std::to_string(i));
    const DXFont::Part& part = font.Parts()[i];
    EXPECT_EQ(part.text, expected[i].text);
    EXPECT_EQ(part.rect, expected[i].rect);
    EXPECT_EQ(part.element.bold, expected[i].bold);
    EXPECT_EQ(part.underline, expected[i].underline);
  }
}

// A text set into a wrapping block of font 1, and what it lays out.
struct LayoutCase {
  const char* name;
  std::string text;
  int32_t width;
  bool complete;  // SetText's answer
  std::vector<ExpectedPart> parts;
  std::optional<int32_t> height;  // none: not checked
};

void ExpectLayouts(const std::vector<LayoutCase>& cases) {
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A new fixture for each case keeps fonts, colours and recorded calls from leaking into the
    // next one.
    Fixture f;
    DXFont font = f.Block(c.width);
    // A false answer does not mean an empty result: what was laid out before the bad tag stays, so
    // the parts and the height are compared in either case.
    EXPECT_EQ(font.SetText(c.text, true), c.complete);
    ExpectParts(font, c.parts);
    if (c.height) {
      EXPECT_EQ(font.GetHeight(), *c.height);
    }
  }
}

// Widths follow from the letters. In "Hello <b>world" the trailing space stays in the text but not
// in the rectangle, so the first part is 5 * 8 = 40 wide; the bold part starts 16 / 4 = 4 further
// on, at 44, and ends at 44 + 5 * 9 = 89. A leading space does count: " cd" is 3 * 8 = 24 wide. A
// line feed is kept in the text of its part and adds no width.
TEST(DXFontTest, LaysOutMarkupIntoParts) {
  // Wrapping example: a width of 49 leaves 48, "aa bb cc" would need 64, so the line breaks after
  // "aa bb " and "cc dd" moves to y 16. When font 2 appears on a line, the next line starts 24
  // lower instead of 16, and it is 24 high itself because the font stays selected across the line
  // break.
  ExpectLayouts({
      {"bold after a space starts a quarter height on",
       "Hello <b>world", 200, true, {{"Hello ", {0, 0, 40, 16}}, {"world", {44, 0, 89, 16}, true}}, 16},
      {"n starts a line", "a<n>b", 200, true, {{"a", {0, 0, 8, 16}}, {"b", {0, 16, 8, 32}}}, 32},
      {"tags in any case", "a<N>b<B>c", 200, true,
       {{"a", {0, 0, 8, 16}}, {"b", {0, 16, 8, 32}}, {"c", {8, 16, 17, 32}, true}}, 32},
      {"u underlines up to the next u", "<u>ab<u> cd", 200, true,
       {{"ab", {0, 0, 16, 16}, false, true}, {" cd", {16, 0, 40, 16}}}, 16},
      {"an unknown letter stops the layout", "ab<x>cd", 200, false, {{"ab", {0, 0, 16, 16}}}, 16},
      {"ignored letters are skipped with their argument", "a<e12>b<w>c", 200, true, {{"abc", {0, 0, 24, 16}}}, 16},
      {"t adds a tab to the run", "a<t>b", 200, true, {{"a\tb", {0, 0, 24, 16}}}, 16},
      {"wraps at the last space", "aa bb cc dd", 49, true,
       {{"aa bb ", {0, 0, 40, 16}}, {"cc dd", {0, 16, 40, 32}}}, 32},
      {"wraps after a hyphen", "aaa-bbbb", 41, true, {{"aaa-", {0, 0, 32, 16}}, {"bbbb", {0, 16, 32, 32}}}, 32},
      {"wraps at a line feed", "ab\ncd", 200, true, {{"ab\n", {0, 0, 16, 16}}, {"cd", {0, 16, 16, 32}}}, 32},
      {"white space alone makes no part", "a<b>   <n>b", 200, true,
       {{"a", {0, 0, 8, 16}}, {"b", {0, 16, 9, 32}, true}}, 32},
      {"a taller font grows the line", "a<f2>b<n>c", 200, true,
       {{"a", {0, 0, 8, 16}}, {"b", {8, 0, 20, 24}}, {"c", {0, 24, 12, 48}}}, 48},
      {"j r aligns right and drops the wrap bit", "<jr>ab cd", 41, true, {{"ab cd", {0, 0, 40, 16}}}, 16},
      {"j c centres", "<jc>ab", 41, true, {{"ab", {12, 0, 28, 16}}}, 16},
  });
}

// The tag's value takes the place of all the bits, not just the horizontal ones: 16 | 4 becomes 2
// for "r". The positions are 40 - 16 = 24 for right and (40 - 16) / 2 = 12 for centre. The
// untagged case keeps the vertical centre bit and still has its top at 0, because the layout does
// not apply it.
TEST(DXFontTest, AJTagReplacesTheWholeFormatSoAShortLineIsPlacedHorizontallyOnly) {
  struct Case {
    const char* name;
    std::string text;
    int32_t format;
    IntRect rect;
  };
  // The block centres vertically and wraps; "ab" is 16 of the 40 wide line.
  const Case cases[] = {
      {"no tag: the block's own format", "ab", kWrap | 4, {0, 0, 16, 16}},
      {"r: right, no vertical alignment, no wrap", "<jr>ab", 2, {24, 0, 40, 16}},
      {"c: centred", "<jC>ab", 1, {12, 0, 28, 16}},
      {"any other word: left", "<jx>ab", 0, {0, 0, 16, 16}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    DXFont font = f.Block(41, kWrap | 4);
    EXPECT_TRUE(font.SetText(c.text, true));
    ASSERT_EQ(font.Parts().size(), 1u);
    EXPECT_EQ(int32_t{font.Parts()[0].element.format}, c.format);
    EXPECT_EQ(font.Parts()[0].rect, c.rect);
  }
}

// Each case must end with a definite result. A tag that is never closed makes SetText answer false
// and keeps the text before it. Long words are cut by width: five regular letters fit in 40, but
// just four bold ones, as 4 * 9 = 36 and 5 * 9 = 45. A line takes at least one letter even when
// none fits, which is what lets a box of width 1 finish.
TEST(DXFontTest, EndsOnEveryMalformedOrOversizedInput) {
  ExpectLayouts({
      {"a final <", "ab<", 200, false, {{"ab", {0, 0, 16, 16}}}, 16},
      {"a tag without >", "ab<c12", 200, false, {{"ab", {0, 0, 16, 16}}}, 16},
      {"a lone <", "<", 200, false, {}, std::nullopt},
      {"a word longer than the line is cut", "abcdefghijkl", 41, true,
       {{"abcde", {0, 0, 40, 16}}, {"fghij", {0, 16, 40, 32}}, {"kl", {0, 32, 16, 48}}}, 48},
      {"a long word after a space starts its own line", "ab abcdefgh", 41, true,
       {{"ab ", {0, 0, 16, 16}}, {"abcde", {0, 16, 40, 32}}, {"fgh", {0, 32, 24, 48}}}, 48},
      {"a run that does not fit after a tag moves down whole", "ab <b>cdefg", 41, true,
       {{"ab ", {0, 0, 16, 16}}, {"cdef", {0, 16, 36, 32}, true}, {"g", {0, 32, 9, 48}, true}}, 48},
      {"a box narrower than a letter takes a letter a line", "abc", 1, true,
       {{"a", {0, 0, 8, 16}}, {"b", {0, 16, 8, 32}}, {"c", {0, 32, 8, 48}}}, 48},
  });
}

// A set number that is not registered, missing or negative leaves the current colour alone,
// whether that is the block's red or the blue of an earlier tag. Such a tag is still consumed, so
// the text stays one part, and it still counts as a style tag.
TEST(DXFontTest, ColourTagsTakeAnExistingSetAndKeepTheColoursOtherwise) {
  struct Case {
    const char* text;
    uint32_t expected;
  };
  const Case cases[] = {{"<c2>ab", kBlue}, {"<c9>ab", kRed}, {"<c>ab", kRed}, {"<c2><c-1>ab", kBlue}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Fixture f;
    DXFont font = f.Block(200);
    EXPECT_TRUE(font.SetText(c.text, true));
    ASSERT_EQ(font.Parts().size(), 1u);
    EXPECT_EQ(font.Parts()[0].element.fontColors.GetCurrent().ToArgb(), c.expected);
    EXPECT_TRUE(font.HasStyleTags());
  }
}

TEST(DXFontTest, ASpaceAfterTheTagLetterEndsTheTagWithAnEmptyArgument) {
  Fixture f;
  // The empty argument selects font 0, so that number has to exist here for the result to be told
  // apart from the block's font 1. What follows the tag letter, the closing bracket included,
  // becomes plain text.
  f.renderer.AddFont(0, "Zero", "Sans", 10, 400, false);
  DXFont font = f.Block(200);
  EXPECT_TRUE(font.SetText("<f 2>x", true));
  ASSERT_EQ(font.Parts().size(), 1u);
  EXPECT_EQ(font.Parts()[0].text, " 2>x");
  EXPECT_EQ(font.Parts()[0].element.font, 0);
}

// The word "bb" arrives in two halves and must come out as one, in one part, before the break is
// chosen. All of "aa bb cc" needs 64 and the line has 48, so it breaks after the second space.
// Appending an empty string succeeds and changes nothing.
TEST(DXFontTest, AppendedTextContinuesTheLastLine) {
  Fixture f;
  DXFont font = f.Block(49);
  EXPECT_TRUE(font.SetText("aa b", true));
  EXPECT_TRUE(font.AddText("b cc", true));
  EXPECT_TRUE(font.AddText("", true));
  ExpectParts(font, {{"aa bb ", {0, 0, 40, 16}}, {"cc", {0, 16, 16, 32}}});
  EXPECT_EQ(font.Text(), "aa bb cc");
  EXPECT_EQ(font.GetMaxWidth(), 40);
  font.Clear();
  EXPECT_EQ(font.GetHeight(), 0);
  EXPECT_EQ(font.GetMaxWidth(), 0);
}

TEST(DXFontTest, LaysOutAgainWhenTheFontSizeChanges) {
  Fixture f;
  DXFont font = f.Block(200);
  font.SetText("ab<n>cd", true);
  EXPECT_EQ(font.GetHeight(), 32);
  // Scaling by 1.5 turns the height of 16 into 24 and the letter width of 8 into 12. The block was
  // laid out before this call and must notice the change by itself: two lines give 48, and "cd"
  // becomes 24 wide.
  f.renderer.SetFontSize(1.5f, "");
  EXPECT_EQ(font.GetHeight(), 48);
  EXPECT_EQ(font.Parts()[1].rect, (IntRect{0, 24, 24, 48}));
}

TEST(DXFontTest, RendersPartsInTheirOwnStyleOrTheGivenOne) {
  struct Case {
    const char* name;
    bool withElement, useElement;
    std::vector<uint32_t> colors;
  };
  const Case cases[] = {
      {"own styles", true, false, {kRed, kBlue}},
      {"the given element", true, true, {0xFF00FF00, 0xFF00FF00}},
      {"no element: own styles", false, false, {kRed, kBlue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    DXFont font = f.Block(200);
    font.SetText("ab <c2>cd", true);
    DXResource green(&f.renderer);
    green.font = 1;
    green.fontColors = QVUIColorSet(0xFF00FF00);
    // Starting in a mode chosen by the test makes it possible to see below that Render restores
    // it.
    f.sprite.Begin(platform::gfx::SpriteMode::Opaque);
    const IntRect at{100, 50, 300, 250};
    // The scroll offset of 10 is taken off the top of the box: 50 - 10 = 40. The second part
    // starts at 100 + 16 + 4 = 120, where the 4 is the gap left by the space before the tag.
    EXPECT_TRUE(font.Render(f.renderer, {}, c.withElement ? &green : nullptr, &at, nullptr, 10, c.useElement));
    ASSERT_EQ(f.fonts.drawn.size(), 2u);
    EXPECT_EQ(f.fonts.drawn[0].x, 100);
    EXPECT_EQ(f.fonts.drawn[0].y, 40);
    EXPECT_EQ(f.fonts.drawn[1].x, 120);
    for (size_t i = 0; i < 2; ++i) EXPECT_EQ(f.fonts.drawn[i].color, c.colors[i]) << "part " << i;
    // The sprite is back in the mode it was in.
    EXPECT_EQ(f.sprite.Mode(), platform::gfx::SpriteMode::Opaque);
  }
}

// Lines are 16 high, so the third one covers 32 to 48 and reaches past the clip's bottom at 40; a
// part that overlaps the clip in this way is left out, not drawn cut. An all-zero clip counts as
// no clip at all, so the four lines are drawn.
TEST(DXFontTest, SkipsPartsOutsideTheClipAndStopsBelowIt) {
  Fixture f;
  DXFont font = f.Block(200);
  font.SetText("a<n>b<n>c<n>d", true);  // lines at 0, 16, 32, 48
  const IntRect at{0, 0, 200, 200};
  const IntRect clip{0, 16, 200, 40};  // holds line 1 only
  EXPECT_TRUE(font.Render(f.renderer, {}, nullptr, &at, &clip, 0, false));
  ASSERT_EQ(f.fonts.drawn.size(), 1u);
  EXPECT_EQ(f.fonts.drawn[0].text, "b");
  const IntRect empty{};
  f.fonts.drawn.clear();
  EXPECT_TRUE(font.Render(f.renderer, {}, nullptr, &at, &empty, 0, false));
  EXPECT_EQ(f.fonts.drawn.size(), 4u);
}

// Two lines are 32 high in a box of 116, which gives a top of (116 - 32) / 2 = 42 when centred and
// 116 - 32 = 84 at the bottom. Underlining stays on across the line break, so both parts have a
// line of two vertices, and the four vertices go out in a single draw call.
TEST(DXFontTest, PlacesTheTextVerticallyAndUnderlinesInOneLineList) {
  struct Case {
    int32_t format;
    int32_t top;
  };
  const Case cases[] = {{kWrap, 0}, {kWrap | 4, 42}, {kWrap | 8, 84}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    Fixture f;
    DXFont font = f.Block(200, c.format);
    font.SetText("<u>ab<n>cd", true);
    const IntRect at{0, 0, 200, 116};
    EXPECT_TRUE(font.Render(f.renderer, platform::MatrixTranslation(5, 0, 0), nullptr, &at, nullptr, 0, false));
    ASSERT_EQ(f.fonts.drawn.size(), 2u);
    EXPECT_EQ(f.fonts.drawn[0].y, c.top);
    const auto lines = f.device.CallsOf<PrimitivesDrawn>();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].type, platform::gfx::PrimitiveType::LineList);
    ASSERT_EQ(lines[0].vertices.size(), 4u);
    EXPECT_EQ(lines[0].vertices[0].x, 5.0f);  // through the matrix
    EXPECT_EQ(lines[0].vertices[1].x, 21.0f);
    // The underline lies on the last pixel row of its part: the second line ends at 32, so its row
    // is 31 below the top of the text.
    EXPECT_EQ(lines[0].vertices[3].y, static_cast<float>(c.top + 31));
    EXPECT_EQ(lines[0].vertices[0].color, kRed);
  }
}

// The element's vertical bits replace those of the block when useElement is set, and are ignored
// otherwise even though the element is passed. Line spacing stays 16 in either case; just the
// starting top moves.
TEST(DXFontTest, AGivenElementPlacesTheTextByItsOwnVerticalAlignment) {
  struct Case {
    const char* name;
    int32_t elementFormat;
    bool useElement;
    int32_t top;
  };
  // A top-aligned block of two lines (32 high) in a box 116 high.
  const Case cases[] = {
      {"the element's bottom", kWrap | 8, true, 84},
      {"the element's centre", kWrap | 4, true, 42},
      {"the element's top", kWrap, true, 0},
      {"not used: the text's own top", kWrap | 8, false, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    DXFont font = f.Block(200);
    font.SetText("ab<n>cd", true);
    DXResource element(&f.renderer);
    element.font = 1;
    element.format = c.elementFormat;
    const IntRect at{0, 0, 200, 116};
    EXPECT_TRUE(font.Render(f.renderer, {}, &element, &at, nullptr, 0, c.useElement));
    ASSERT_EQ(f.fonts.drawn.size(), 2u);
    EXPECT_EQ(f.fonts.drawn[0].y, c.top);
    EXPECT_EQ(f.fonts.drawn[1].y, c.top + 16);
  }
}

// The return value is the height written, so 0 tells the caller that nothing was drawn. A
// successful call must also leave the sprite ended, as it was before.
TEST(DXFontTest, WritesOneLineAtOnceOrNothingForUnknownFontsAndSets) {
  struct Case {
    const char* name;
    int32_t font, colorSet;
    bool bold;
    int32_t expectedHeight;
  };
  const Case cases[] = {
      {"regular", 1, 2, false, 16}, {"bold", 2, 1, true, 24}, {"no font", 7, 1, false, 0}, {"no set", 1, 7, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    EXPECT_EQ(DXFont::WriteToScreen(f.renderer, "Fps 30", c.font, c.colorSet, {6, 6, 606, 56}, c.bold, 0),
              c.expectedHeight);
    if (c.expectedHeight == 0) {
      EXPECT_TRUE(f.fonts.drawn.empty());
      continue;
    }
    ASSERT_EQ(f.fonts.drawn.size(), 1u);
    EXPECT_EQ(f.fonts.drawn[0].weight, c.bold ? 700 : 400);
    EXPECT_EQ(f.fonts.drawn[0].color, c.colorSet == 1 ? kRed : kBlue);
    EXPECT_FALSE(f.sprite.IsBegun());
  }
}

// A font named by its name, case aside (an unknown name writes nothing), and
// the colour of a set by its number.
TEST(DXFontTest, WritesByFontNameAndReadsASetsColour) {
  Fixture f;
  const struct {
    const char* name;
    int32_t height;
  } byName[] = {{"BIG", 24}, {"None", 0}};
  for (const auto& c : byName) {
    EXPECT_EQ(DXFont::WriteToScreen(f.renderer, "x", c.name, 0xFF123456, {0, 0, 100, 100}, false, 0), c.height)
        << c.name;
  }
  const struct {
    int32_t set;
    uint32_t color;
  } colors[] = {{2, kBlue}, {5, 0x0000FF00u}};
  for (const auto& c : colors) EXPECT_EQ(DXFont::GetFontColor(f.renderer, c.set, QVUI_STATE_NORMAL), c.color) << c.set;
}

TEST(DXFontTest, HostileMarkupEndsWithPartsInsideTheTextAndTheLine) {
  // Texts made of the characters that steer the layout, in every box width
  // from narrower than a letter to a few words.
  const std::string alphabet = "<<>>bcfjntux ---\r\nab9 ";
  // A fixed seed gives the same texts on each run, so a failure can be repeated. The generator
  // relies on unsigned arithmetic wrapping, and the upper 16 bits are used as the random value.
  uint32_t seed = 12345;
  auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const size_t length = next() % 40;
    for (size_t i = 0; i < length; ++i) text += alphabet[next() % alphabet.size()];
    const int32_t width = static_cast<int32_t>(next() % 60);
    Fixture f;
    DXFont font = f.Block(width);
    // The answer is ignored because many of these texts are malformed and may rightly give false.
    // Appending the same text again lets a tag left open at the end of the first copy meet the
    // start of the second.
    font.SetText(text, true);
    font.AddText(text, true);
    for (const DXFont::Part& part : font.Parts()) {
      EXPECT_FALSE(part.text.empty()) << text;
      EXPECT_GE(part.startOffset, 0) << text;
      // The offset must point at a character of the combined text, so it has to be below the size
      // and not merely equal to it.
      EXPECT_LT(static_cast<size_t>(part.startOffset), font.Text().size()) << text;
      // Only a single letter may stick out of a line narrower than itself.
      if (part.text.size() > 1 && width > 12) {
        EXPECT_LE(part.rect.right, width) << text << " in " << width;
      }
    }
    EXPECT_GE(font.GetHeight(), 0) << text;
  }
}

// Measuring again from the start for each letter would add up to about 200,000 * 200,000 / 2 = 20
// billion letter widths. No time is asserted; such a layout would show up as a test that does not
// finish. The wrapped case has lines of 200, or 25 letters, which makes 8,000 parts.
TEST(DXFontTest, LongRunsLayOutInLinearTime) {
  // 200,000 letters: measuring the whole run again for each letter would
  // take hours.
  const std::string word(200000, 'a');
  struct Case {
    const char* name;
    int32_t format;
    size_t parts;
  };
  const Case cases[] = {{"single line", 32, 1}, {"wrapped", kWrap, 200000 / 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fixture f;
    DXFont font = f.Block(201, c.format);
    EXPECT_TRUE(font.SetText(word, true));
    EXPECT_EQ(font.Parts().size(), c.parts);
  }
}

// INT32_MAX as the declared height would overflow line positions if it were ever added up. Instead
// "cd" stays at y 16 despite the two line breaks before it, since the empty line between them is
// in font 3 and adds 0. Going back to font 1 on that line gives it a height of 16 again, so "gh"
// starts at 32.
TEST(DXFontTest, AFontWithoutFacesTakesNoRoomWhateverItsDeclaredHeight) {
  Fixture f;
  f.fonts.missingFamilies = {"Gone"};
  f.renderer.AddFont(3, "Huge", "Gone", INT32_MAX, 400, false);
  DXFont font = f.Block(200);
  EXPECT_TRUE(font.SetText("<f3>ab<n><n>cd<f1>ef<n>gh", true));
  ASSERT_EQ(font.Parts().size(), 4u);
  // The first line keeps the advance of the font the block starts with; the
  // lines in the faceless font take none.
  EXPECT_EQ(font.Parts()[0].rect, (IntRect{0, 0, 0, 0}));
  EXPECT_EQ(font.Parts()[1].rect, (IntRect{0, 16, 0, 16}));
  EXPECT_EQ(font.Parts()[2].rect, (IntRect{0, 16, 16, 32}));
  EXPECT_EQ(font.Parts()[3].rect, (IntRect{0, 32, 16, 48}));
  EXPECT_EQ(font.GetHeight(), 48);
  // Measuring the height lays nothing out again (that would bring the
  // faded colours back).
  font.Fade(QVUI_STATE_HIDDEN, 1.0f, 0.0f);
  EXPECT_EQ(font.GetHeight(), 48);
  EXPECT_EQ(font.Parts()[0].element.fontColors.GetCurrent().ToArgb(), 0u);
}

}  // namespace
