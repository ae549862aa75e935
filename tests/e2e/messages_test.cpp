// The sample game's scenes talk through the UI manager: a message sent from
// one scene reaches another scene's "ReceiveMessage", whose answer comes back,
// and no message of the demo is refused (a refusal is a warning).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_process.h"
#include "temp_folder.h"

namespace {

TEST(DemoMessages, ScenesHearEachOtherThroughTheUIManager) {
  TempFolder home{"qv_e2e_messages"};
  GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "2"}, {"QV_INPUT", "1 click 455 320"}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));
  const std::string log = DemoLog(home.Path());
  ASSERT_TRUE(InOrder(log, {
                               "UI_Main_SC ran on UIStream",
                               "ManagerMain_SC heard 'a ship on the horizon' from s0",
                               "s0: the keeper took the news",
                               "ManagerMain_SC heard 'the lamp room' from s1",
                               "s1: the keeper took the news",
                           }));
  // Every message answered: nothing for the error dialog on the way.
  EXPECT_EQ(log.find("Error: "), std::string::npos) << log;
}

}  // namespace
