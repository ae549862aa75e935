// The sample game's scenes and its UI scene, each run as a player starts it:
// a message sent from one scene reaches another scene's "ReceiveMessage",
// whose answer comes back, and no message of the demo is refused (a refusal
// is a warning); the UI scene builds its panel, and what the panels ask of
// the game while the mouse is over one (the tooltip flag, the panels'
// cursor) is there: no error about it reaches the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"

namespace {

TEST(DemoMessagesAndPanels, TheLogShowsWhatWasHeardAndBuiltAndNoErrors) {
  const struct {
    const char* what;
    const char* frames;
    const char* input;
    std::vector<std::string> inOrder;  // lines the log must show, in this order
    std::vector<std::string> absent;   // texts it must not
  } cases[] = {
      {"the scenes hear each other through the UI manager",
       "2",
       "1 click 455 320",
       {"UI_Main_SC ran on UIStream", "ManagerMain_SC heard 'a ship on the horizon' from s0",
        "s0: the keeper took the news", "ManagerMain_SC heard 'the lamp room' from s1", "s1: the keeper took the news"},
       // Every message answered: nothing for the error dialog on the way.
       {"Error: "}},
      {"the UI scene's bar is built and hovered",
       "4",
       "1 move 700 570",
       {"UI_Main_SC built the panel KeeperBar"},
       {"PreventTooltips_FL", "UI cursor to MENU", "Error calling Control onEvent"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home{"qv_e2e_log"};
    GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", c.frames}, {"QV_INPUT", c.input}});
    ASSERT_TRUE(game.WaitForExit(kTimeout));
    EXPECT_TRUE(EndedCleanly(game));
    const std::string log = DemoLog(home.Path());
    EXPECT_TRUE(InOrder(log, c.inOrder));
    for (const std::string& text : c.absent) EXPECT_EQ(log.find(text), std::string::npos) << text << "\nlog:\n" << log;
  }
}

}  // namespace
