/*
 * Checks the link filter against a table of accepted and refused texts, then that OpenLink itself
 * returns false for two refused ones.
 */
#include "platform/os/open_link.h"

#include <gtest/gtest.h>

namespace {

TEST(OpenLink, OnlyTextsThatCannotBeReadAsOptionsOrCarryControlsAreOpened) {
  struct Case {
    const char* text;
    bool openable;
  } cases[] = {
      {"https://example.org/lantern", true},
      {"mailto:keeper@example.org", true},
      {"docs/Read Me.txt", true},
      {"caf\xE9.html", true},  // code page 1252, converted when opened
      {"", false},
      {"--help", false},
      {"-x https://example.org", false},
      {"https://example.org/\nrm", false},
      {"tab\there", false},
      {"del\x7F", false},
  };
  // The byte 0xE9 passes because the filter compares unsigned values, while 0x7F lies above 0x20
  // and needs its own check.
  for (const Case& c : cases) EXPECT_EQ(platform::IsOpenableLink(c.text), c.openable) << c.text;
  // Refused texts never reach the desktop.
  EXPECT_FALSE(platform::OpenLink("--version"));
  EXPECT_FALSE(platform::OpenLink(""));
}

}  // namespace
