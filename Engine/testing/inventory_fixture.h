#pragma once
// Inventories over a scene stack of fake scene contexts, a cursor that holds
// one item name, and a UI that writes what it is asked into `ui`:
//   "create LANTERN InvButton InvDialog front"   a button made first in its panel
//   "destroy InvDialog LANTERN"
//   "12 Engine_Index Coins 0 'COINS_VT'"         an action: type victim sender value 'text'
//   "Engine_Inv <- receiver"                      a receiver registered
// The items, declared through "InventoryInit" as a boot script does:
//   Lantern  held in hand, sets LAMP_FL when added
//   Letter, Note  viewable in the scenes "letter" and "note"
//   Coins    an index item watching COINS_VT, scene "purse"
//   Map      runs the scene "map"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/engine_clock.h"
#include "fake_scene_context.h"
#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/clock.h"
#include "scene/stack.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/engine_flags.h"
#include "state/inventory.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"

class InventoryFixture : public ::testing::Test {
 protected:
  static constexpr const char* kItems = R"(
    InventoryInit:Create{ ovl = "Items",
      Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false, pickupFlag = "LAMP_FL" },
      Letter = { srcRect = Rect:New(8, 0, 16, 8), isViewable = true, popUpScene = "letter" },
      Note = { srcRect = Rect:New(16, 0, 24, 8), isViewable = true, popUpScene = "note" },
      Coins = { srcRect = Rect:New(0, 8, 8, 16), isViewable = false, tableIndex = "COINS_VT", popUpScene = "purse" },
      Map = { srcRect = Rect:New(8, 8, 16, 16), isViewable = false, popUpScene = "map" },
    }
  )";

  InventoryFixture() {
    platform::SetMonotonicSourceForTesting(&Now);
    StartEngineTimer();
    flags.Load({"LAMP_FL"});
    DeclareItems(kItems);
    host.takeAction = [this](const UI::ActionContext& action) {
      ui.push_back(Format("%d %s %s %g '%s'", int(action.GetType()), action.GetVictim(), action.GetSender(), action.GetValue(),
                          action.GetText().c_str()));
      return true;
    };
    host.createObject = [this](const std::string& name, const std::string& kind, const std::string& panel,
                               bool front) {
      ui.push_back("create " + name + " " + kind + " " + panel + (front ? " front" : " back"));
      return true;
    };
    host.destroyObjectOnPanel = [this](const std::string& panel, const std::string& name) {
      ui.push_back("destroy " + panel + " " + name);
      return true;
    };
    host.setHandler = [this](const std::string& name, UI::CanTakeAction* receiver) {
      receivers[name] = receiver;
      ui.push_back(name + " <- receiver");
    };
    host.cursorItem = [this] { return held; };
    host.clearCursorItem = [this] { return !std::exchange(held, std::string()).empty(); };
    host.setCursorItem = [this](const std::string& item) {
      if (refuseCursor) return false;
      held = item;
      return true;
    };
    host.setFlag = [this](const std::string& name, bool value) { flags.SetFlag(name, value); };
    host.stack = stack.get();
  }
  ~InventoryFixture() override {
    stack.reset();
    platform::SetMonotonicSourceForTesting(nullptr);
  }

  void DeclareItems(const std::string& code) {
    Lua::InventoryInit init("Inventory_SC", flags);
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Inventory_SC"));
    ASSERT_EQ(RunLua(state.L, code), "");
    Inventory::BuildItemInfo(init);
  }

  // The UI lines so far; the record starts anew.
  std::vector<std::string> TakeUI() { return std::exchange(ui, {}); }
  std::vector<std::string> Backpack(const Inventory& inventory) const {
    return {inventory.Backpack().begin(), inventory.Backpack().end()};
  }
  bool StreamLive(const std::string& name) const { return stack->FindStream(name) != nullptr; }

  static uint32_t Now() { return 1000; }

  FatalTrap trap;
  Lua::RectHelper rectHelper;
  Lua::Inventory inventoryObject;
  EngineFlags flags{nullptr};
  std::vector<std::string> ui;
  std::map<std::string, UI::CanTakeAction*> receivers;
  std::string held;
  bool refuseCursor = false;
  // Where the stack's stream ends go (the current player's inventory).
  std::function<void(const std::string& stream)> onStreamEnded;
  FakeContextFactory* factory = nullptr;
  std::unique_ptr<Stack> stack = [this] {
    auto made = std::make_unique<FakeContextFactory>();
    factory = made.get();
    StackHost stackHost;
    stackHost.streamEnded = [this](const std::string& stream) {
      if (onStreamEnded) onStreamEnded(stream);
    };
    return std::make_unique<Stack>(std::move(made), nullptr, std::move(stackHost));
  }();
  InventoryHost host;
};
