// The sample game's UI scene builds its panel, and what the panels ask of the
// game while the mouse is over one (the tooltip flag, the panels' cursor) is
// there: no error about it reaches the log.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "game_process.h"
#include "temp_folder.h"

namespace {

TEST(DemoPanels, TheUIScenesBarIsBuiltAndHoveredWithoutErrors) {
  TempFolder home{"qv_e2e_panels"};
  GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "4"}, {"QV_INPUT", "1 move 700 570"}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));
  const std::string log = DemoLog(home.Path());
  EXPECT_NE(log.find("UI_Main_SC built the panel KeeperBar"), std::string::npos) << log;
  for (const char* error : {"PreventTooltips_FL", "UI cursor to MENU", "Error calling Control onEvent"})
    EXPECT_EQ(log.find(error), std::string::npos) << error << "\nlog:\n" << log;
}

}  // namespace
