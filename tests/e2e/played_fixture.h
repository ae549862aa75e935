#pragma once
// What every test of a game played in this process sets up: a fresh home
// for the player (HOME and XDG_DATA_HOME), the played clock as the engine's
// from 100 s on, and the game started and run with the player's part linked
// to its scene stack. A test says only what it plays and checks.
//
//   class DemoThing : public played::GameTest {};
//   TEST_F(DemoThing, Plays) {
//     CEngineApp app;
//     ASSERT_TRUE(StartGame(app));
//     played::Steps play({...});
//     EXPECT_EQ(Play(app, play, 600), 0);
//     ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
//     EXPECT_NE(Log().find("..."), std::string::npos);
//   }

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "game_process.h"
#include "platform/os/clock.h"
#include "played_game.h"
#include "qvui/handlers/event_handler.h"
#include "scene/stack.h"
#include "scoped_variable.h"
#include "shell/engine_app.h"
#include "state/cursor.h"
#include "state/engine_flags.h"
#include "state/player.h"
#include "temp_folder.h"

namespace played {

// The played clock as the engine's monotonic source while this lives,
// starting at 100 s; the engine's own clock again afterwards, whatever
// ended the test.
class ClockInUse {
 public:
  ClockInUse() {
    platform::SetMonotonicSourceForTesting(&Clock::Now);
    Clock::now = 100000;
  }
  ~ClockInUse() { platform::SetMonotonicSourceForTesting(nullptr); }
  ClockInUse(const ClockInUse&) = delete;
  ClockInUse& operator=(const ClockInUse&) = delete;
};

// Starts the game at `folder` (the sample game by default) as a player
// starts it, with `arguments` on its command line.
[[nodiscard]] inline bool StartGame(CEngineApp& app, const std::vector<std::string>& arguments = {},
                                    const std::filesystem::path& folder = kDemo) {
  app.settings.program = {folder.string(), "game"};
  return app.InitInstance(arguments);
}

// Runs a started game with `player` drawn once a frame from its scene stack,
// until the game ends or `frames` running frames have passed; the game's
// exit code. The game's objects are gone once it returns.
inline int Play(CEngineApp& app, UI::EventHandler& player, int frames) {
  UI::EventHandler::CreateLink(app.stack.get(), &player);  // between the viewport's roots
  app.QuitAfterRunningFrames(uint32_t(frames));
  return app.Run();
}

// Holds while the game's main stream shows `scene` ("s0", ...).
inline std::function<bool()> InMain(CEngineApp& app, const char* scene) {
  return [&app, scene] { return app.stack->GetSceneName(Stack::kMainStream) == scene; };
}

// Holds once the game's flag `flag` is set.
inline std::function<bool()> Flag(CEngineApp& app, const char* flag) {
  return [&app, flag] { return app.flags->GetFlag(flag); };
}

// Holds while `player` plays in the main stream's `scene`.
inline std::function<bool()> Playing(CEngineApp& app, const char* player, const char* scene) {
  return [&app, player, scene] { return app.players->CurrentName() == player && InMain(app, scene)(); };
}

// Holds while the cursor carries `item`.
inline std::function<bool()> Holding(CEngineApp& app, const char* item) {
  return [&app, item] { return app.cursor->ItemCursor().name == item; };
}

// A player's journal: each entry with its page, oldest first.
using Entries = std::vector<std::pair<std::string, std::string>>;  // entry, page

inline Entries EntriesOf(const Player& player) {
  Entries entries;
  for (const Player::JournalEntry& entry : player.Entries()) entries.emplace_back(entry.entry, entry.page);
  return entries;
}

// A player's tasks, each ticked or not.
inline std::map<std::string, bool> TasksDone(const Player& player) {
  std::map<std::string, bool> done;
  for (const Player::Task& task : player.Tasks()) done[task.name] = task.done;
  return done;
}

// A test's home and clock: each test has a folder of its own, so that the
// game's settings, saves and log of one never reach another.
class GameTest : public ::testing::Test {
 protected:
  // The game's debug log as it stands.
  std::string Log() const { return ReadFile(userFolder / "Debug.LOG"); }

  TempFolder home{"qv_played"};
  ScopedVariable homeVariable{"HOME", home.Path().string()};
  ScopedVariable dataVariable{"XDG_DATA_HOME", (home / "data").string()};
  // Where the game keeps the player's settings, saves, screenshots and log.
  const std::filesystem::path userFolder = home / "data" / kTitle;
  ClockInUse clock;
};

}  // namespace played
