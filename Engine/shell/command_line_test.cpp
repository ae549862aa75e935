#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedGameNameFromArgument, FileNameWithoutFolderAndExtension) {
  struct Case {
    const char* argument;
    const char* name;
  } cases[] = {
      {"/x/My Save.sav", "My Save"},
      {"My Save.sav", "My Save"},
      {"C:\\Games\\Saves\\Night.one.sav", "Night.one"},
      {"/home/me/saves.d/Evening", ""},  // a dot in a folder's name is not an extension
      {"/x/NoDot", ""},
      {"/x/.sav", ""},
      {"/x/folder/", ""},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(SavedGameNameFromArgument(c.argument), c.name) << c.argument;
}

}  // namespace
