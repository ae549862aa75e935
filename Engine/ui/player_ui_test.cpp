// The inventory's buttons and the player's receivers through the engine UI
// manager, with the panel "InvDialog" a test panel whose creation function
// records what it is asked to make.
#include "ui/player_ui.h"

#include <gtest/gtest.h>

#include "inventory_fixture.h"
#include "platform/text/fixed/fixed_font.h"
#include "qvui/testing/test_panel.h"
#include "save/load_save.h"

namespace {

using UI::testing::TestPanel;

class PlayerUI : public InventoryFixture {
 protected:
  // The inventory member is built on `host` before this body runs, so the wired callbacks are
  // written back into that same `host` object at the end instead of into a new one.
  PlayerUI() {
    auto made = std::make_unique<TestPanel>("InvDialog", &log);
    made->script = script.L;
    panel = static_cast<TestPanel*>(&manager.AddPanel(std::move(made), nullptr));
    // The script's createObject appends "NAME:kind " for each call and answers true, so two
    // buttons read as "MAP:InvButton LANTERN:InvButton ".
    EXPECT_EQ(RunLua(script.L, "made = '' "
                               "function createObject(name, kind, text) made = made .. name .. ':' .. kind .. ' ' "
                               "  return true end"),
              "");
    PlayerHost playerHost;
    playerHost.inventory = host;
    ConnectPlayerUI(playerHost, manager);
    host = playerHost.inventory;
    onStreamEnded = [this](const std::string& stream) { inventory.OnEndStream(stream); };
  }
  std::string Made() { return EvalLua(script.L, "made"); }
  bool ToInv(UI::Action::Type type, const char* text) {
    return manager.TakeAction(
        UI::ActionContext(UI::Action(UI::Event::ButtonClicked, type, Inventory::kReceiverName, "MAP"), 1.0, text));
  }

  // The log, the script state and the save manager are declared before the manager and so outlive
  // it: its panels point to the first two, and it holds the third as a receiver.
  std::vector<std::string> log;
  ScopedLuaState script{Lua::State::CreateAndInit(false, "UI_Main_SC")};
  CLoadSave saves{LoadSaveHost{}};
  UIManager manager{&saves, UIManagerHost{}, EngineUIHost{}, UITextureLoader::SurfaceSource{},
                    std::make_unique<platform::text::fixed::FixedFontSystem>()};
  TestPanel* panel = nullptr;
  Inventory inventory{host};
};

TEST_F(PlayerUI, TheActiveInventoryMakesItsButtonsInTheInventoryPanel) {
  EXPECT_FALSE(ToInv(UI::Action::Show, "Map")) << "no inventory is active yet";
  inventory.Activate();
  ASSERT_TRUE(manager.IsRegistered("Engine_Inv"));
  EXPECT_TRUE(ToInv(UI::Action::Show, "Map"));
  EXPECT_TRUE(ToInv(UI::Action::Show, "Lantern"));
  EXPECT_EQ(Made(), "MAP:InvButton LANTERN:InvButton ");
  EXPECT_EQ(std::count(log.begin(), log.end(), "front InvDialog"), 2) << "new buttons go first";
  EXPECT_EQ(Backpack(inventory), (std::vector<std::string>{"LANTERN", "MAP"}));

  // The script function only notes what it was asked for, so the control is put in by hand for
  // Hide to destroy. The lower-case text must still find "MAP".
  panel->controls.push_back({"MAP"});
  EXPECT_TRUE(ToInv(UI::Action::Hide, "map"));
  EXPECT_TRUE(panel->controls.empty()) << "the button left the panel";
  EXPECT_FALSE(inventory.HasItem("Map"));

  // Another inventory takes the receiver over.
  Inventory other{host};
  // Activation goes through setHandler, which replaces the holder of the name, so the next Show
  // reaches only this inventory.
  other.Activate();
  EXPECT_TRUE(ToInv(UI::Action::Show, "Map"));
  EXPECT_TRUE(other.HasItem("Map"));
  EXPECT_FALSE(inventory.HasItem("Map"));
}

}  // namespace
