// The smallest whole game, games/skeleton, which docs/making-a-game.md quotes
// whole: built by the same rules as the sample game into build/skeleton,
// played through (a key picked up, held and used on a door, a save and a
// load through the dialogs, the way out through the exit question), and
// packed by hand as the guide shows for a maker without CMake.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSkeleton = fs::path(QV_SOURCE_DIR) / "games" / "skeleton";
const fs::path kSkeletonBuilt = fs::path(QV_BINARY_DIR) / "skeleton";
const fs::path kGuide = fs::path(QV_SOURCE_DIR) / "docs" / "making-a-game.md";
const fs::path kTools = fs::path(QV_BINARY_DIR) / "tools" / "bin";

TEST(Skeleton, TheGuideQuotesEveryTextFileOfTheSkeleton) {
  const std::string guide = ReadFile(kGuide);
  ASSERT_FALSE(guide.empty());
  int quoted = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kSkeleton)) {
    const std::string extension = entry.path().extension().string();
    if (extension != ".lua" && extension != ".INI") continue;
    SCOPED_TRACE(entry.path().string());
    EXPECT_NE(guide.find(ReadFile(entry.path())), std::string::npos) << "the guide does not show this file as it is";
    ++quoted;
  }
  EXPECT_GE(quoted, 17);
}

// Where the skeleton's UI and scene put things, in viewport points.
constexpr const char* kKey = "516 406";           // the key by the door (s0)
constexpr const char* kBackpackFirst = "28 508";  // the first button of "InvDialog"
constexpr const char* kDoor = "400 260";          // the door (s0)
constexpr const char* kStudyBack = "400 460";     // the study's lower edge, back to the hall (s1)
constexpr const char* kMenuSave = "696 506";
constexpr const char* kMenuLoad = "696 542";
constexpr const char* kMenuQuit = "696 578";
constexpr const char* kSaveQueryNo = "400 270";   // "SaveQueryDialog"'s No: load without saving first
constexpr const char* kSaveOk = "458 390";        // "SaveDialog"'s OK
constexpr const char* kLoadFirstRow = "260 128";  // the first save of "LoadList"
constexpr const char* kLoadOk = "458 390";        // "LoadDialog"'s OK
constexpr const char* kExitYes = "290 270";       // "ExitQueryDialog"'s Yes
constexpr const char* kOpenNotes = "384 514";     // "JournalBar"'s buttons (UI_Journal)
constexpr const char* kOpenTasks = "520 514";
constexpr const char* kFirstTask = "300 132";     // the first check box of "TasklistDialog"
constexpr const char* kTasksClose = "266 372";

std::string Click(int frame, const char* at) { return std::to_string(frame) + " click " + at + "; "; }

TEST(Skeleton, PlayedThrough) {
  TempFolder home{"qv_skeleton_played"};
  std::string input;
  int frame = 1;
  for (const char* at : {kDoor, kKey, kBackpackFirst, kDoor, kDoor, kMenuSave, kSaveOk, kStudyBack, kMenuLoad,
                         kSaveQueryNo, kLoadFirstRow, kLoadOk, kMenuQuit, kExitYes}) {
    input += Click(frame, at);
    frame += 4;
  }
  GameProcess run(kSkeletonBuilt / "game", home.Path(), {{"QV_MAX_FRAMES", "200"}, {"QV_INPUT", input}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  const fs::path userFolder = home / "data" / "Skeleton House";
  const std::string log = ReadFile(userFolder / "Debug.LOG");
  EXPECT_TRUE(InOrder(log, {"UI_Main_SC ran", "s0 ran", "Env_House ran on EnvStream",
                            "s0: the door is locked", "s0: the key is taken", "s0: the key opens the door",
                            "** LOADING SCENE s1", "s1 ran: door open true, visits 1",
                            "** LOADING SCENE s0", "s0 ran",
                            "** LOADING SCENE s1", "s1 ran: door open true, visits 2",
                            "ExitInstance(), good exit..."}));
  for (const char* word : {"Error", "Warning", "Could not"}) EXPECT_EQ(log.find(word), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(userFolder / "My House.sav"));
}

// The journal and the task list: the locked door gives a note and a task,
// whose function the manager scene keeps; ticked too early, the function
// says no. With the door open the game is saved; nothing having changed
// since, the load dialog opens without asking to save first, and the
// autosave (written as the hall started again) is loaded. The loaded game
// runs the manager again, which gives the task its function back: the tick
// asks it and stays. The notes are made again with the UI, and the page
// shows as the journal opens.
TEST(Skeleton, TheJournalAndTheTaskOutliveASaveAndALoad) {
  TempFolder home{"qv_skeleton_journal"};
  std::string input;
  int frame = 1;
  for (const char* at : {kDoor, kOpenTasks, kFirstTask, kTasksClose, kKey, kBackpackFirst, kDoor, kDoor, kStudyBack,
                         kMenuSave, kSaveOk, kMenuLoad, kLoadFirstRow, kLoadOk, kOpenTasks, kFirstTask, kOpenNotes,
                         kMenuQuit, kSaveQueryNo}) {
    input += Click(frame, at);
    frame += 4;
  }
  GameProcess run(kSkeletonBuilt / "game", home.Path(), {{"QV_MAX_FRAMES", "200"}, {"QV_INPUT", input}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  const std::string log = ReadFile(home / "data" / "Skeleton House" / "Debug.LOG");
  EXPECT_TRUE(InOrder(log, {"ManagerMain_SC ran", "journal entry NOTE_DOOR_LOCKED", "s0: the door is locked",
                            "asked whether the door is open: false", "journal entry NOTE_KEY", "s0: the key is taken",
                            "s0: the key opens the door", "s1 ran", "s0 ran", "Attempting to save game 'My House'",
                            "Attempting to load game 'Autosave'", "journal entry NOTE_DOOR_LOCKED",
                            "journal entry NOTE_KEY", "ManagerMain_SC ran for the saved game Autosave",
                            "asked whether the door is open: true", "the notes page is shown",
                            "ExitInstance(), good exit..."}))
      << log;
  for (const char* word : {"Error", "Warning", "Could not"}) EXPECT_EQ(log.find(word), std::string::npos) << log;
}

// A maker without CMake packs the game by hand, as the guide shows.
TEST(Skeleton, PackedByHandAsTheGuideShowsItBoots) {
  TempFolder home{"qv_skeleton"};
  const fs::path game = home / "game";
  fs::create_directories(game / "Ciftree");
  fs::create_directories(game / "Sound");
  for (const auto& entry : fs::directory_iterator(kDemo))
    if (entry.path().filename() == "game" || entry.path().extension() == ".so") fs::copy(entry.path(), game);
  fs::copy(kSkeleton / "Riru.lua", game);
  fs::copy(kSkeleton / "game.INI", game);
  std::vector<std::vector<std::string>> steps = {
      {"cifpack", (kSkeleton / "ciftree").string(), (game / "Ciftree" / "CIFTREE.DAT").string()},
      {"cifpack", (kSkeleton / "players" / "HERO").string(), (game / "HERO.DAT").string()}};
  for (const auto& entry : fs::directory_iterator(kSkeleton / "sounds"))
    steps.push_back({"bws", entry.path().string(), (game / "Sound" / (entry.path().stem().string() + ".bws")).string()});
  for (const auto& step : steps) {
    GameProcess tool(kTools / step[0], home.Path(), {}, {step.begin() + 1, step.end()});
    ASSERT_TRUE(tool.WaitForExit(kTimeout));
    ASSERT_EQ(tool.ExitCode(), 0) << step[0] << ": " << tool.Stderr();
  }

  GameProcess run(game / "game", home.Path(), {{"QV_MAX_FRAMES", "3"}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  const std::string log = ReadFile(home / "data" / "Skeleton House" / "Debug.LOG");
  EXPECT_TRUE(InOrder(log, {"UI_Main_SC ran", "s0 ran", "ExitInstance(), good exit..."}));
}

// The packer's help is asked for, not a mistake: it goes to stdout with 0.
TEST(Skeleton, CifpackHelpExitsWithZero) {
  TempFolder home{"qv_cifpack_help"};
  struct Case {
    std::vector<std::string> arguments;
    int exitCode;
    bool usageOnStdout;
  };
  for (const Case& c : std::vector<Case>{{{"--help"}, 0, true}, {{"-h"}, 0, true}, {{}, 2, false}, {{"--nope"}, 2, false}}) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : c.arguments[0]);
    GameProcess tool(kTools / "cifpack", home.Path(), {}, c.arguments);
    ASSERT_TRUE(tool.WaitForExit(kTimeout));
    EXPECT_EQ(tool.ExitCode(), c.exitCode);
    EXPECT_EQ(tool.Stdout().find("usage: cifpack") != std::string::npos, c.usageOnStdout);
    EXPECT_EQ(tool.Stderr().find("usage: cifpack") != std::string::npos, !c.usageOnStdout);
  }
}

}  // namespace
