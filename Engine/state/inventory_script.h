#pragma once
// The global "Inventory" through which scripts name the declared items, and
// the item values it gives:
//   local lantern = Inventory.lantern   -- any case; an undeclared name is an error
//   lantern.name                        -- "LANTERN"
// "CursorInit:CreateInv" and the player's inventory functions take items in
// this form.

#include <lua.hpp>
#include <string>

#include "qvui/lua/lua_api.h"

namespace Lua {

namespace InventoryItem {

inline constexpr const char* kMetatable = "QV.InventoryItem";

// A new "QV.InventoryItem" holding its own copy of the upper-cased name.
int Push(lua_State* L, const std::string& name);
// The upper-cased name of the item at `index`, which must be a
// "QV.InventoryItem" (a type error otherwise).
std::string Check(lua_State* L, int index);

}  // namespace InventoryItem

class Inventory : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Inventory";

  Inventory();
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
};

}  // namespace Lua
