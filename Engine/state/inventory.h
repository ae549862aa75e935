#pragma once
// The item table: every inventory item the game declared at boot, by
// upper-cased name, with how picking it in the inventory panel uses it. One
// table, shared by every player's inventory, the cursor and the cheat dialog.

#include <cstdint>
#include <map>
#include <string>

#include "platform/os/rect.h"

namespace Lua {
class CursorInit;
class InventoryInit;
}  // namespace Lua

// How picking the item uses it; the first that fits: a viewable item, one
// with a table index, one with a pop-up scene, else it goes on the cursor.
enum class InventoryItemKind : int32_t { KeepInHand = 0, Viewable = 1, Index = 2, RunScene = 3 };

struct InventoryItemInfo {
  InventoryItemKind kind = InventoryItemKind::KeepInHand;
  std::string name;        // as declared
  std::string popUpScene;  // the scene of the item's own stream
  std::string tableIndex;  // the variable its button watches
  std::string pickupFlag;  // set whenever the item is added
  platform::IntRect srcRect;
};

class Inventory {
 public:
  // Boot: the table and the addToFront switch from "InventoryInit",
  // replacing what was there.
  static void BuildItemInfo(const Lua::InventoryInit& init);
  // Boot, after "Cursors_SC": an item that goes on the cursor without a
  // cursor picture of its own is fatal.
  static void CheckAgainst(const Lua::CursorInit& init);

  // The item of that name in any case; null when none was declared.
  static const InventoryItemInfo* FindItem(const std::string& name);
  static const std::map<std::string, InventoryItemInfo>& Items();
  // New buttons and backpack entries go first (the default) or last.
  static bool AddToFront();
};
