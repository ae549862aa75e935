// The players as the application connects them, in the built sample game:
// the starting player's tree, UI and inventory after the boot, the debug
// key's re-activation, a switch to the second player, "Cursor.currentInv =
// nil" and the diagnostics overlay's name.

#include <gtest/gtest.h>

#include <filesystem>

#include "lua_script.h"
#include "scoped_variable.h"
#include "script/script_state.h"
#include "shell/app_frame_source.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

TEST(AppPlayers, TheSampleGamesPlayersAreConnected) {
  TempFolder home{"qv_players"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());

  CEngineApp app;
  app.settings.program = {(fs::path(QV_BINARY_DIR) / "demo").string(), "game"};
  ASSERT_TRUE(app.InitInstance({}));
  bool checked = false;
  app.ObserveRunningFrames([&](uint32_t frame) {
    if (frame != 1) return;
    checked = true;
    PlayerManager& players = *app.players;
    EXPECT_EQ(players.CurrentName(), "Keeper");
    EXPECT_EQ(app.uiManager->PlayerDataName(), "KEEPER");
    ASSERT_NE(app.stack->GetUIStream(), nullptr);
    EXPECT_EQ(app.stack->GetUIStream()->GetIncludeTree(), "KEEPER");
    EXPECT_EQ(Lua::State::GetConfig().playerDataName, "KEEPER");
    EXPECT_EQ(AppFrameSource(app).Diagnostics().playerName, "Keeper");
    EXPECT_EQ(app.autotext->Lookup("TASK_LIGHT_LAMP").value_or(""), "Light the lamp") << "the keeper's texts";

    // The key in hand; the script's "Cursor.currentInv = nil" puts it back.
    Inventory& keeper = players.GetPlayer("Keeper").GetInventory();
    const int before = keeper.GetBackpackSize();  // what a new game gives the keeper
    ASSERT_TRUE(keeper.AddItemToInventory("Key", true));
    EXPECT_EQ(app.cursor->ItemCursor().name, "KEY");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Test_SC"));
    ASSERT_EQ(RunLua(state.L, "Cursor.currentInv = nil"), "");
    EXPECT_EQ(app.cursor->ItemCursor().name, "");
    EXPECT_EQ(keeper.GetBackpackSize(), before + 1);
    EXPECT_GE(keeper.GetItemIndex("KEY"), 0);

    // The debug key makes the keeper current again; a switch makes the gull current.
    app.RefreshCurrentPlayer();
    EXPECT_EQ(players.CurrentName(), "Keeper");
    EXPECT_TRUE(keeper.IsActive());
    ASSERT_TRUE(players.SetCurrentPlayer("gull", true, true));
    EXPECT_EQ(app.uiManager->PlayerDataName(), "GULL");
    EXPECT_EQ(app.stack->GetUIStream()->GetIncludeTree(), "GULL");
    EXPECT_FALSE(keeper.IsActive());
    EXPECT_TRUE(players.GetPlayer("Gull").GetInventory().IsActive());
    EXPECT_EQ(AppFrameSource(app).Diagnostics().playerName, "Gull");
  });
  app.QuitAfterRunningFrames(2);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_TRUE(checked);
}

}  // namespace
