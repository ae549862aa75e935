// The program's command line as a player types it: help, options it does not
// know, and save files that are no save.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

TEST(CommandLine, AnswersWithTheUsageLineOrTheSaveItCannotLoad) {
  TempFolder home{"qv_cli"};
  fs::create_directories(home / "Saves.d");
  const std::string usage =
      "usage: game [SAVED-GAME-FILE]  (the file's base name names a save in the player's saved-games folder: "
      "'any/folder/Lamp Room.sav' loads 'Lamp Room')\n";
  const std::string folder = (home / "Saves.d").string();
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    std::string stdoutText;  // when the game does not start
    std::string stderrStart;  // the whole of stderr from its start, one line or two
  } cases[] = {
      {{"--help"}, 0, usage, ""},
      {{"-h"}, 0, usage, ""},
      {{"--frobnicate"}, 2, "", "unknown option '--frobnicate'\n" + usage},
      {{"-x", "Lamp Room.sav"}, 2, "", "unknown option '-x'\n" + usage},
      // A folder is reported as a save that does not exist, even with a '.'
      // in its name; the line ends with where the game was (the first scene).
      {{folder}, 1, "",
       "Fatal error in CLoadSave::LoadGame: Saved game '" + folder + "' does not exist (it is a folder) (s0.0:MainStream)\n"},
      {{folder + "/"}, 1, "",
       "Fatal error in CLoadSave::LoadGame: Saved game '" + folder +
           "/' does not exist (it is a folder) (s0.0:MainStream)\n"},
      // After "--" a name that starts with '-' is a save file.
      {{"--", "-odd.sav"}, 1, "", "Fatal error in CLoadSave::LoadGame: Saved game '-odd' does not exist ("},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    fs::remove_all(home / "data");
    GameProcess run(kDemo / "game", home.Path(), {}, c.arguments);
    ASSERT_TRUE(run.WaitForExit(kTimeout));
    EXPECT_EQ(run.ExitCode(), c.exitCode);
    const std::string error = run.Stderr();
    EXPECT_EQ(error.rfind(c.stderrStart, 0), 0u) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), std::count(c.stderrStart.begin(), c.stderrStart.end(), '\n') +
                                                                (c.stderrStart.empty() || c.stderrStart.ends_with('\n') ? 0 : 1))
        << error;
    if (c.exitCode != 1) {
      EXPECT_EQ(run.Stdout(), c.stdoutText);
      EXPECT_FALSE(fs::exists(home / "data")) << "the game started";
    }
  }
}

// "x/Quick" is no save file (a save is named by its file, "Quick.sav"): the
// game starts anew, as it would without it, and says why nothing was loaded.
TEST(CommandLine, ANameWithoutExtensionStartsANewGameAndSaysWhy) {
  TempFolder home{"qv_cli_quick"};
  GameProcess run(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "2"}}, {"x/Quick"});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_EQ(run.ExitCode(), 0);
  EXPECT_EQ(run.Stderr(),
            "No saved game loaded: 'x/Quick' is not a saved game's file name (a save is named by its file, such as "
            "'My Save.sav'); starting a new game\n");
  EXPECT_TRUE(InOrder(DemoLog(home.Path()), {"is not a saved game's file name", "** LOADING SCENE s0"}));
}

}  // namespace
