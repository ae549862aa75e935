// The item table as far as the cursor uses it: "InventoryInit" in the boot
// script, the kinds the table derives, the global "Inventory" with its item
// values, and the boot check that every item held in hand has a cursor.
#include "state/inventory.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "scene/values/point_script.h"
#include "scene/values/rect_script.h"
#include "script/script_state.h"
#include "state/cursor_init.h"
#include "state/engine_flags.h"
#include "state/inventory_init.h"
#include "state/inventory_script.h"

namespace {

class InventoryItems : public ::testing::Test {
 protected:
  InventoryItems() { flags.Load({"LAMP_LIT_FL"}); }

  // Runs `code` in the next "Inventory_SC" state, with a new boot object;
  // then the table is built from it.
  std::string Declare(const std::string& code) {
    init = std::make_unique<Lua::InventoryInit>("Inventory_SC", flags);
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Inventory_SC"));
    const std::string error = RunLua(state.L, code);
    Inventory::BuildItemInfo(*init);
    return error;
  }

  FatalTrap trap;
  Lua::RectHelper rectHelper;
  Lua::PointHelper pointHelper;
  Lua::Inventory inventoryObject;
  EngineFlags flags{nullptr};
  std::unique_ptr<Lua::InventoryInit> init;
};

TEST_F(InventoryItems, DeclarationsGiveTheTableAndTheKinds) {
  ASSERT_EQ(
      Declare("InventoryInit:Create{ ovl = 'Items', "
              "  Lantern = { srcRect = Rect:New(0, 0, 8, 8), isViewable = false, pickupFlag = 'lamp_lit_fl' },"
              "  Letter = { srcRect = Rect:New(8, 0, 16, 8), isViewable = true, popUpScene = 'letter' },"
              "  Coins = { srcRect = Rect:New(0, 8, 8, 16), isViewable = false, tableIndex = 'COINS_VT',"
              "            popUpScene = 'purse' },"
              "  Map = { srcRect = Rect:New(8, 8, 16, 16), isViewable = false, popUpScene = 'map' },"
              "  note = 'not an item',"
              "}"
              "InventoryInit:Create{ ovl = 'More', Rope = { srcRect = Rect:New(1, 2, 3, 4), isViewable = false } }"
              "InventoryInit.addToFront = false"),
      "");
  struct Case {
    const char* key;
    InventoryItemKind kind;
    const char* name;
    const char* ovl;
  } cases[] = {
      {"LANTERN", InventoryItemKind::KeepInHand, "Lantern", "Items"},
      {"LETTER", InventoryItemKind::Viewable, "Letter", "Items"},
      {"COINS", InventoryItemKind::Index, "Coins", "Items"},  // a table index comes before a scene
      {"MAP", InventoryItemKind::RunScene, "Map", "Items"},
      {"ROPE", InventoryItemKind::KeepInHand, "Rope", "More"},
  };
  ASSERT_EQ(Inventory::Items().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const InventoryItemInfo* item = Inventory::FindItem(c.key);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->kind, c.kind);
    EXPECT_EQ(item->name, c.name);
    EXPECT_EQ(init->Details().at(c.name).ovl, c.ovl);
  }
  EXPECT_EQ(Inventory::FindItem("lantern"), Inventory::FindItem("LANTERN"));
  EXPECT_EQ(Inventory::FindItem("lantern")->pickupFlag, "lamp_lit_fl");
  EXPECT_EQ(Inventory::FindItem("coins")->tableIndex, "COINS_VT");
  EXPECT_EQ(Inventory::FindItem("rope")->srcRect, (platform::IntRect{1, 2, 3, 4}));
  EXPECT_EQ(Inventory::FindItem("letter")->popUpScene, "letter");
  EXPECT_FALSE(Inventory::AddToFront());

  ASSERT_EQ(Declare(""), "");
  EXPECT_TRUE(Inventory::Items().empty()) << "a new boot replaces the table";
  EXPECT_TRUE(Inventory::AddToFront());
}

TEST_F(InventoryItems, RefusesBadDeclarations) {
  const std::string rect = "srcRect = Rect:New(0, 0, 1, 1)";
  const std::string cases[][2] = {
      {"InventoryInit:Create{ Rope = { " + rect + ", isViewable = false } }",
       "InventoryInit:Create fed with table that has no 'ovl' field"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + " } }",
       "Inventory item Rope does not set required 'isViewable' field"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { isViewable = false } }", "QV.Rect expected"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + ", isViewable = false, pickupFlag = 'GONE_FL' } }",
       "Inventory item Rope has flag GONE_FL which does not exist"},
      {"InventoryInit:Create{ ovl = 'I', [1] = { " + rect + ", isViewable = false } }", "string expected, got number"},
      // Names that differ only in case would be one item.
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect + ", isViewable = false }, ROPE = { " + rect +
           ", isViewable = false } }",
       "specified twice"},
      {"InventoryInit:Create{ ovl = 'I', Rope = { " + rect +
           ", isViewable = false } } "
           "InventoryInit:Create{ ovl = 'I', Rope = { " +
           rect + ", isViewable = false } }",
       "Inventory item Rope specified twice"},
      {"InventoryInit.addToFront = 1", "boolean expected, got number"},
      {"InventoryInit.colour = 1", "does not have field 'colour'"},
      {"InventoryInit:Create(5)", "table expected, got number"},
  };
  for (const auto& [code, fragment] : cases) {
    const std::string error = Declare(code);
    EXPECT_NE(error.find(fragment), std::string::npos) << code << "\n  gave: " << error;
  }
}

TEST_F(InventoryItems, ScriptsNameItemsThroughTheGlobal) {
  ASSERT_EQ(
      Declare("InventoryInit:Create{ ovl = 'I', Lantern = { srcRect = Rect:New(0, 0, 1, 1), isViewable = false } }"),
      "");
  ScopedLuaState scene(Lua::State::CreateAndInit(false, "Scene_SC"));
  EXPECT_EQ(EvalLua(scene.L, "getmetatable(Inventory.lantern)"), "QV.InventoryItem");
  EXPECT_EQ(EvalLua(scene.L, "Inventory.lantern.name"), "LANTERN");
  EXPECT_EQ(EvalLua(scene.L, "Inventory.LanTern.name"), "LANTERN");
  struct Case {
    const char* code;
    const char* fragment;
  } errors[] = {
      {"local x = Inventory.Ghost", "There is no inventory item Ghost"},
      {"local x = Inventory[1]", "string expected, got number"},
      {"local x = Inventory.lantern.size", "does not have field 'size'"},
  };
  for (const Case& c : errors) {
    const std::string error = RunLua(scene.L, c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
}

TEST_F(InventoryItems, AnItemHeldInHandNeedsACursor) {
  ASSERT_EQ(Declare("InventoryInit:Create{ ovl = 'I', "
                    "  Lantern = { srcRect = Rect:New(0, 0, 1, 1), isViewable = false },"
                    "  Letter = { srcRect = Rect:New(0, 0, 1, 1), isViewable = true } }"),
            "");
  const std::string lanternCursor =
      "CursorInit:CreateInv{ ovl = 'H', [Inventory.LANTERN] = { regSrc = Rect:New(0, 0, 1, 1), "
      "hotSrc = Rect:New(0, 0, 1, 1), regActivePt = Point:New(0, 0), hotActivePt = Point:New(0, 0) } }";
  for (const bool withCursor : {false, true}) {
    SCOPED_TRACE(withCursor);
    Lua::CursorInit cursors("Cursors_SC");
    ScopedLuaState state(Lua::State::CreateAndInit(false, "Cursors_SC"));
    ASSERT_EQ(RunLua(state.L, withCursor ? lanternCursor : ""), "");
    if (withCursor)
      Inventory::CheckAgainst(cursors);  // the viewable letter needs none
    else
      EXPECT_FATAL(Inventory::CheckAgainst(cursors), "Inventory::CheckAgainst",
                   "Inventory item Lantern attaches to the cursor but has no associated cursor index");
  }
}

}  // namespace
