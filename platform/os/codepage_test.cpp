#include "platform/os/codepage.h"

#include <gtest/gtest.h>

namespace {

TEST(Codepage, RoundTripsEveryMappedByte) {
  std::string all;
  for (int c = 1; c < 256; ++c) all += static_cast<char>(c);
  EXPECT_EQ(platform::Utf8ToCp1252(platform::Cp1252ToUtf8(all)), all);
}

TEST(Codepage, KnownCharacters) {
  struct Case {
    std::string cp1252;
    std::string utf8;
  } cases[] = {
      {"\x80", "\xE2\x82\xAC"},          // euro sign
      {"\x93quoted\x94", "\xE2\x80\x9Cquoted\xE2\x80\x9D"},
      {"caf\xE9", "caf\xC3\xA9"},
      {"\x9F", "\xC5\xB8"},              // Y with diaeresis
  };
  for (const Case& c : cases) {
    EXPECT_EQ(platform::Cp1252ToUtf8(c.cp1252), c.utf8);
    EXPECT_EQ(platform::Utf8ToCp1252(c.utf8), c.cp1252);
  }
  EXPECT_EQ(platform::Cp1252ToUtf16("\x80" "A"), std::u16string(u"\u20ACA"));
}

TEST(Codepage, UnmappableAndMalformedInputIsDropped) {
  EXPECT_EQ(platform::Utf8ToCp1252("a\xE4\xB8\xAD" "b"), "ab");   // a CJK character
  EXPECT_EQ(platform::Utf8ToCp1252("a\xF0\x9F\x98\x80" "b"), "ab");  // an emoji
  EXPECT_EQ(platform::Utf8ToCp1252("a\xC3"), "a");                  // cut sequence
  EXPECT_EQ(platform::Utf8ToCp1252("a\xC3" "b"), "ab");             // bad continuation
  EXPECT_EQ(platform::Utf8ToCp1252("\xFF\xFE"), "");
}

// What a terminal would act on (escape sequences, bell, backspace, the C1
// controls that unassigned bytes become) is written out; printable text of
// code page 1252 stays.
TEST(Codepage, PrintableTextEscapesControlBytes) {
  struct Case {
    std::string text;
    std::string keep;
    std::string printable;
  } cases[] = {
      {"\x1B]0;owned\x07\x1B[2J", "", "\\x1B]0;owned\\x07\\x1B[2J"},
      {"a\rb\nc\td\x7F", "", "a\\x0Db\\x0Ac\\x09d\\x7F"},
      {"a\r\nb\x08", "\r\n", "a\r\nb\\x08"},
      {std::string("nul\0here", 8), "", "nul\\x00here"},
      {"\x81\x8D\x8F\x90\x9D", "", "\\x81\\x8D\\x8F\\x90\\x9D"},
      {"caf\xE9 \x80 \x93q\x94 \x9B \xFF", "", "caf\xE9 \x80 \x93q\x94 \x9B \xFF"},
  };
  for (const Case& c : cases) EXPECT_EQ(platform::PrintableText(c.text, c.keep), c.printable) << c.printable;
}

}  // namespace
