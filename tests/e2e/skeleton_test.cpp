// A new game made by following docs/making-a-game.md: the two-scene skeleton
// in games/skeleton, which the guide quotes whole, packed with cifpack beside
// a copy of the program, boots headless and plays both scenes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

const fs::path kSkeleton = fs::path(QV_SOURCE_DIR) / "games" / "skeleton";
const fs::path kGuide = fs::path(QV_SOURCE_DIR) / "docs" / "making-a-game.md";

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
  EXPECT_GE(quoted, 12);
}

TEST(Skeleton, ANewGameMadeFromTheGuideBootsAndPlaysBothScenes) {
  TempFolder home{"qv_skeleton"};
  const fs::path game = home / "game";
  fs::create_directories(game / "Ciftree");
  // The program and its libraries, as a game ships them.
  for (const auto& entry : fs::directory_iterator(kDemo))
    if (entry.path().filename() == "game" || entry.path().extension() == ".so") fs::copy(entry.path(), game);
  fs::copy(kSkeleton / "Riru.lua", game);
  fs::copy(kSkeleton / "game.INI", game);
  // The one sound every game ships, as the guide says.
  fs::create_directories(game / "Sound");
  fs::copy(kDemo / "Sound" / "silence.bws", game / "Sound");
  {
    GameProcess pack(fs::path(QV_BINARY_DIR) / "tools" / "bin" / "cifpack", home.Path(), {},
                     {(kSkeleton / "ciftree").string(), (game / "Ciftree" / "CIFTREE.DAT").string()});
    ASSERT_TRUE(pack.WaitForExit(kTimeout));
    ASSERT_EQ(pack.ExitCode(), 0) << pack.Stderr();
  }

  // The first frame shows the hall; a click on its door opens the study.
  GameProcess run(game / "game", home.Path(), {{"QV_MAX_FRAMES", "3"}, {"QV_INPUT", "1 click 400 300"}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  const fs::path userFolder = home / "data" / "Skeleton House";
  const std::string log = ReadFile(userFolder / "Debug.LOG");
  ASSERT_TRUE(InOrder(log, {"** LOADING SCENE ManagerMain_SC", "ManagerMain_SC ran", "** LOADING SCENE s0", "s0 ran",
                            "Env_House ran on EnvStream", "s0: the door opens", "** LOADING SCENE s1",
                            "s1 ran: door open true, visits 1", "ExitInstance(), good exit..."}));
  for (const char* word : {"Error", "Warning", "Could not"}) EXPECT_EQ(log.find(word), std::string::npos) << log;
  EXPECT_TRUE(fs::exists(userFolder / "In the Study.sav"));
}

}  // namespace
