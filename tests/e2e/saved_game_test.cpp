// A saved game named on the command line, loaded by the sample game in its
// boot frame: one written here by the save/load manager, one the game wrote
// itself with the game state its scene script set; and the saves it must
// refuse.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "base/output_buffer.h"
#include "demo_saves.h"
#include "game_process.h"
#include "platform/os/files.h"
#include "save/load_save.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

class SavedGameOnCommandLine : public ::testing::Test {
 protected:
  // Writes the save `name` with two chunks into the player's folder, as the
  // sample game (title and "LoadSaveInit" of its boot script) writes them.
  void WriteSave(const std::string& name, const std::string& title) {
    fs::create_directories(userFolder);
    DemoSaves saves(userFolder, title);
    saves.flow.minuteOfDay = 600;
    saves.flow.day = 3;
    for (const char* key : {"Harbour", "Lamp"}) {
      auto chunk = std::make_unique<OutputBuffer>(key);
      *chunk << std::string("lit");
      saves.manager.GameStore().SetChunk(std::move(chunk), key);
    }
    ASSERT_TRUE(saves.manager.SaveGame(name, false)) << saves.manager.LastError();
  }

  // The game run with `argument` (none when empty) until it has stepped two frames or ended. After
  // the first frame the player clicks where s0 has its tower, which climbs to s1.
  std::unique_ptr<GameProcess> Start(const std::string& argument) {
    std::vector<std::string> arguments;
    if (!argument.empty()) arguments.push_back(argument);
    auto game = std::make_unique<GameProcess>(
        kDemo / "game", home.Path(),
        std::map<std::string, std::string>{{"QV_MAX_FRAMES", "2"}, {"QV_INPUT", "1 click 455 320"}}, arguments);
    EXPECT_TRUE(game->WaitForExit(kTimeout));
    return game;
  }

  TempFolder home{"qv_e2e_save"};
  const fs::path userFolder = home / "data" / kTitle;
  const fs::path log = userFolder / "Debug.LOG";
};

TEST_F(SavedGameOnCommandLine, IsLoadedInTheBootFrame) {
  WriteSave("Harbour Night", kTitle);
  // Only the file's name counts: the save is looked for in the player's folder, in any case.
  auto game = Start((home / "elsewhere" / "HARBOUR night.sav").string());
  EXPECT_TRUE(EndedCleanly(*game));

  ASSERT_TRUE(InOrder(ReadFile(log), {
                                          "Command line saved game name: HARBOUR night",
                                          "End BootGameEngine(), go to MAIN MinGameState...",
                                          "Attempting to load game 'HARBOUR night'",
                                          "Loaded game 'HARBOUR night': 2 chunks",
                                          "Quitting after 2 running frames",
                                          "ExitInstance(), good exit...",
                                      }));
}

TEST_F(SavedGameOnCommandLine, TheGamesOwnAutosaveLoadsOnTheNextStart) {
  // The first scenes start in the first running frame, which ends with the autosave.
  auto first = Start("");
  EXPECT_EQ(first->ExitCode(), 0);
  ASSERT_TRUE(fs::exists(userFolder / "Autosave.sav")) << ReadFile(log);
  const std::string saved = ReadFile(userFolder / "Autosave.sav");
  EXPECT_EQ(saved.substr(204896, 19), kTitle + std::string(1, '\0'));
  EXPECT_EQ(saved.substr(204968, 4), std::string("\1\0\0\0", 4)) << "marked as an autosave";

  auto second = Start("Autosave.sav");
  EXPECT_TRUE(EndedCleanly(*second));
  const std::string text = ReadFile(log);
  const size_t loaded = text.find("Loaded game 'Autosave'");
  ASSERT_NE(loaded, std::string::npos) << text;
  EXPECT_LT(text.find("End BootGameEngine(), go to MAIN MinGameState..."), loaded);
}

TEST_F(SavedGameOnCommandLine, ASaveWrittenByASceneScriptRestoresItsDataAndStreams) {
  // s1 saves "Lamp Room" with a chunk of script data on its first visit.
  auto first = Start("");
  EXPECT_EQ(first->ExitCode(), 0);
  ASSERT_TRUE(fs::exists(userFolder / "Lamp Room.sav")) << ReadFile(log);

  auto second = Start("Lamp Room.sav");
  EXPECT_TRUE(EndedCleanly(*second));
  const std::string text = ReadFile(log);
  const size_t loading = text.find("Attempting to load game 'Lamp Room'");
  ASSERT_NE(loading, std::string::npos) << text;
  const std::string afterLoad = text.substr(loading);
  // The saved streams start their saved scenes; s1 finds its data and does not save again.
  ASSERT_TRUE(InOrder(afterLoad, {
                                     "** LOADING SCENE ManagerMain_SC",
                                     "** LOADING SCENE s1",
                                     "s1 found the lamp room visited 1 time(s); ManagerStream runs "
                                     "ManagerMain_SC; loading Lamp Room",
                                     "Loaded game 'Lamp Room'",
                                 }))
      << "the whole log:\n" << text;
  EXPECT_EQ(afterLoad.find("** LOADING SCENE s0"), std::string::npos) << text;
  EXPECT_EQ(text.find("s1 saved Lamp Room"), std::string::npos) << text;
}

TEST_F(SavedGameOnCommandLine, ASaveThatCannotBeLoadedEndsTheStart) {
  WriteSave("Other Game", "Another Title");
  WriteSave("Cut Short", kTitle);
  std::string bytes;
  ASSERT_TRUE(platform::ReadWholeFile((userFolder / "Cut Short.sav").string(), bytes));
  ASSERT_TRUE(platform::ReplaceFileAtomically((userFolder / "Cut Short.sav").string(), bytes.substr(0, bytes.size() - 3)));

  struct Case {
    const char* argument;
    const char* fragment;
  } cases[] = {
      {"Other Game.sav", "Saved game is corrupted"},
      {"Cut Short.sav", "Saved game is corrupted"},
      {"Never Saved.sav", "Saved game 'Never Saved' does not exist"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.argument);
    auto game = Start(c.argument);
    EXPECT_NE(game->ExitCode(), 0);
    const std::string error = game->Stderr();
    EXPECT_EQ(error.rfind("Fatal error in CLoadSave::LoadGame: ", 0), 0u) << error;
    EXPECT_NE(error.find(c.fragment), std::string::npos) << error;
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
  }
}

TEST_F(SavedGameOnCommandLine, TheGameStateASceneScriptSetIsSavedAndComesBack) {
  // Climbing the tower meets the keeper (a flag); the new game gave the keeper the purse's coins (a
  // variable); s1's first visit counts a night (a variable) and names the keeper (a string), then saves
  // "Lamp Room".
  auto first = Start("");
  EXPECT_EQ(first->ExitCode(), 0);
  const char* const state = "s1 sees LAMP_LIT_FL false, NIGHTS_VT 1, keeper Ada";
  ASSERT_NE(ReadFile(log).find(state), std::string::npos) << ReadFile(log);

  DemoSaves saves(userFolder);
  CLoadSave& manager = saves.manager;
  const auto bytes = [&saves](const char* key) { return saves.Chunk(key).value_or("none"); };
  using namespace std::string_literals;
  const std::string flagsSet = "\1\0\0\0\x11\0\0\0MET_THE_KEEPER_FL"s;
  // The frame that started s1 ends with the autosave.
  ASSERT_TRUE(manager.LoadGame("Autosave")) << manager.LastError();
  EXPECT_EQ(bytes("EngineFlags"), flagsSet);
  ASSERT_TRUE(manager.LoadGame("Lamp Room")) << manager.LastError();
  // Only the flags that are set; every variable and string, in name order.
  EXPECT_EQ(bytes("EngineFlags"), flagsSet);
  EXPECT_EQ(bytes("VarTable"), "\3\0\0\0\x08\0\0\0COINS_VT\0\0\0\0\0\0\x08\x40"
                               "\x09\0\0\0NIGHTS_VT\0\0\0\0\0\0\xF0\x3F\6\0\0\0OIL_VT\0\0\0\0\0\0\0\0"s);
  EXPECT_EQ(bytes("StrTable"), "\1\0\0\0\x0E\0\0\0KEEPER_NAME_ST\3\0\0\0Ada"s);
  // The keeper plays, has one task not yet ticked (the lamp's, given on the
  // gallery) and two entries on a page of the log (the gallery's and the
  // lamp room's), and carries the purse and the map the new game gave, the
  // newest first; the gull has nothing yet.
  EXPECT_EQ(bytes("PlayerChar"), "\6\0\0\0Keeper"s);
  EXPECT_EQ(bytes("Keeper_PlayerData"), "\1\0\0\0\x0F\0\0\0TASK_LIGHT_LAMP\0"
                                        "\2\0\0\0\x0F\0\0\0ENTRY_LAMP_DARK\x08\0\0\0PAGE_LOG"
                                        "\x0F\0\0\0ENTRY_LAMP_ROOM\x08\0\0\0PAGE_LOG"
                                        "\2\0\0\0\0\0\0\0"
                                        "\3\0\0\0MAP\1\0\0\0\0\0\5\0\0\0COINS\1\0\0\0\0\0"s);
  EXPECT_EQ(bytes("Gull_PlayerData"), std::string(16, '\0'));

  // The next start loads it: s1 reads the state back from the save alone.
  auto second = Start("Lamp Room.sav");
  EXPECT_TRUE(EndedCleanly(*second));
  const std::string text = ReadFile(log);
  const size_t loading = text.find("Attempting to load game 'Lamp Room'");
  ASSERT_NE(loading, std::string::npos) << text;
  EXPECT_NE(text.find(state, loading), std::string::npos) << text;
  EXPECT_NE(text.find("s1: Keeper carries the map: true, the gull: false", loading), std::string::npos) << text;
}

}  // namespace
