/*
 * Checks the command-line functions, mostly with tables whose rows pair an input with the result
 * expected; a failing row prints its input.
 */
#include "shell/command_line.h"

#include <gtest/gtest.h>

namespace {

TEST(SavedGameNameFromArgument, FileNameWithoutFolderAndExtension) {
  // The backslash row expects the folder to be dropped as with '/', and only the last extension to
  // be cut. For "/x/.sav" the dot comes first, so nothing is left in front of it and the name is
  // empty.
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

namespace {

TEST(ReadCommandLineRequest, OptionsBeforeTheSaveFile) {
  // Rows with several arguments pin the order: an option after the save file still counts, the
  // first option met wins, and "--" ends the search.
  struct Case {
    std::vector<std::string> arguments;
    CommandLineRequest request;
    const char* unknown;
  } cases[] = {
      {{}, CommandLineRequest::Run, ""},
      {{"Lamp Room.sav"}, CommandLineRequest::Run, ""},
      {{"-"}, CommandLineRequest::Run, ""},  // a lone '-' is a file name
      {{"--help"}, CommandLineRequest::Help, ""},
      {{"-h"}, CommandLineRequest::Help, ""},
      {{"Lamp Room.sav", "--help"}, CommandLineRequest::Help, ""},
      {{"--frobnicate"}, CommandLineRequest::UnknownOption, "--frobnicate"},
      {{"-x", "--help"}, CommandLineRequest::UnknownOption, "-x"},
      {{"--", "--help"}, CommandLineRequest::Run, ""},  // after "--" nothing is an option
      {{"--", "-odd.sav"}, CommandLineRequest::Run, ""},
  };
  for (const Case& c : cases) {
    // Made anew for each row, because the function writes it only for an unknown option; a shared
    // string would carry "-x" into the rows after it.
    std::string unknown;
    EXPECT_EQ(ReadCommandLineRequest(c.arguments, unknown), c.request) << ::testing::PrintToString(c.arguments);
    EXPECT_EQ(unknown, c.unknown) << ::testing::PrintToString(c.arguments);
  }
}

TEST(ArgumentsAfterOptions, DropsOnlyTheFirstEndOfOptions) {
  EXPECT_EQ(ArgumentsAfterOptions({"--", "-odd.sav"}), std::vector<std::string>{"-odd.sav"});
  // The first "--" ends the options, the second survives as a file name.
  EXPECT_EQ(ArgumentsAfterOptions({"--", "--"}), std::vector<std::string>{"--"});
  EXPECT_EQ(ArgumentsAfterOptions({"A.sav"}), std::vector<std::string>{"A.sav"});
}

TEST(UsageLine, NamesTheProgramAndTheBaseNameRule) {
  const std::string line = UsageLine("/opt/games/lantern/game");
  // A match at position 0 shows that the program's folder was dropped.
  EXPECT_EQ(line.rfind("usage: game [SAVED-GAME-FILE]", 0), 0u) << line;
  EXPECT_NE(line.find("base name"), std::string::npos) << line;
  EXPECT_EQ(line.find('\n'), std::string::npos) << line;
}

}  // namespace
