/*
 * Tests the conversions on their own first, then SdlClipboard without and with SDL's video
 * subsystem. The SDL tests depend on process-wide state: one skips itself if video is already up,
 * the other starts video and shuts it down again.
 */
#include "platform/os/clipboard.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>

namespace {

using platform::ClipboardTextFromCp1252;
using platform::Cp1252FromClipboardText;

TEST(ClipboardTextTest, EveryByteButZeroSurvivesTheRoundTrip) {
  std::string all;
  // Zero is left out because it would end the text. The counter is an int, since an unsigned char
  // could never reach 256.
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  const std::string utf8 = ClipboardTextFromCp1252(all);
  EXPECT_EQ(Cp1252FromClipboardText(utf8), all);
  // The 0x80-0x9F block is not Latin-1: 0x80 is the euro sign, 0x9F Y with
  // diaeresis, and the five unassigned bytes stand for themselves.
  EXPECT_NE(utf8.find("\xE2\x82\xAC"), std::string::npos);
  EXPECT_EQ(ClipboardTextFromCp1252("\x80\x8A\x93\x9F"), "\xE2\x82\xAC\xC5\xA0\xE2\x80\x9C\xC5\xB8");
  // The unassigned byte 0x81 becomes U+0081, which UTF-8 writes as C2 81.
  EXPECT_EQ(ClipboardTextFromCp1252("\x81\x9D"), "\xC2\x81\xC2\x9D");
}

TEST(ClipboardTextTest, DesktopTextIsConvertedWithQuestionMarksForWhatHasNoForm) {
  // Some literals are split before the letter b because it is a hex digit and would otherwise be
  // read as part of the escape.
  struct Case {
    const char* name;
    std::string utf8;
    std::string cp1252;
  } cases[] = {
      {"accents and quotes", "caf\xC3\xA9 \xE2\x80\x9Cok\xE2\x80\x9D", "caf\xE9 \x93ok\x94"},
      {"euro, dagger, trade mark", "\xE2\x82\xAC\xE2\x80\xA0\xE2\x84\xA2", "\x80\x86\x99"},
      {"a CJK character", "a\xE4\xB8\xAD" "b", "a?b"},
      {"an emoji", "\xF0\x9F\x98\x80!", "?!"},
      {"Greek", "\xCE\xB1\xCE\xB2", "??"},
      {"a cut sequence is dropped, not guessed", "ab\xE2\x82", "ab"},
      {"a stray continuation byte is dropped", "a\x80" "b", "ab"},
  };
  // A character without a form gives one '?' however many bytes it takes: the four-byte emoji
  // gives a single one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Cp1252FromClipboardText(c.utf8), c.cp1252);
  }
}

TEST(ClipboardTextTest, TheDesktopsTextEndsAtAZeroByte) {
  // The explicit length 5 keeps the zero byte and what follows in the string; without it the
  // constructor would stop at "ab" itself.
  EXPECT_EQ(ClipboardTextFromCp1252(std::string("ab\0cd", 5)), "ab");
}

TEST(SdlClipboardTest, WithoutVideoTheClipboardCannotBeHad) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video is up in this process";
  platform::SdlClipboard clipboard;
  EXPECT_FALSE(clipboard.SetText("x"));
  EXPECT_FALSE(clipboard.GetText().has_value());
}

TEST(SdlClipboardTest, TextGoesToTheDesktopAsUtf8AndComesBackAs1252) {
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  platform::SdlClipboard clipboard;
  ASSERT_TRUE(clipboard.SetText("\x80 caf\xE9 \x93\x9F\x94"));
  // Read directly from SDL, because a round trip through SdlClipboard alone would not show which
  // encoding was stored.
  char* raw = SDL_GetClipboardText();
  EXPECT_STREQ(raw, "\xE2\x82\xAC caf\xC3\xA9 \xE2\x80\x9C\xC5\xB8\xE2\x80\x9D");
  SDL_free(raw);
  EXPECT_EQ(clipboard.GetText(), std::optional<std::string>("\x80 caf\xE9 \x93\x9F\x94"));

  // Another program's text.
  ASSERT_EQ(SDL_SetClipboardText("\xE6\x97\xA5 \xC3\xBC"), 0);
  // The first character has no form in code page 1252; the second is the single byte 0xFC.
  EXPECT_EQ(clipboard.GetText(), std::optional<std::string>("? \xFC"));
  // An empty clipboard holds no text.
  ASSERT_EQ(SDL_SetClipboardText(""), 0);
  EXPECT_FALSE(clipboard.GetText().has_value());
  // Balances the SDL_InitSubSystem call above.
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace
