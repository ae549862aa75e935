#include "state/inventory_init.h"

#include <cstring>

#include "platform/os/text.h"
#include "qvui/values/lua_rect.h"
#include "state/engine_flags.h"

namespace Lua {

namespace {

// The declaration in the table at `entry`, for the item `name`.
InventoryDetails ReadDetails(lua_State* L, int entry, const std::string& name, const EngineFlags& flags) {
  InventoryDetails details;
  lua_getfield(L, entry, "srcRect");
  details.srcRect = CheckDrawnRectValue(L, -1, "Inventory item " + name + " srcRect");
  lua_pop(L, 1);
  lua_getfield(L, entry, "isViewable");
  if (!lua_isboolean(L, -1)) luaL_error(L, "Inventory item %s does not set required 'isViewable' field", name.c_str());
  details.isViewable = lua_toboolean(L, -1) != 0;
  lua_pop(L, 1);
  GetStringField(L, "popUpScene", details.popUpScene, entry);
  GetStringField(L, "tableIndex", details.tableIndex, entry);
  GetStringField(L, "pickupFlag", details.pickupFlag, entry);
  if (!details.pickupFlag.empty() && !flags.Exists(details.pickupFlag))
    luaL_error(L, "Inventory item %s has flag %s which does not exist", name.c_str(), details.pickupFlag.c_str());
  return details;
}

// Whether a name is among the keys, in any case: two items that differ only
// in case would be one item once their names are upper-cased.
bool Declared(const std::map<std::string, InventoryDetails>& details, const std::string& name) {
  for (const auto& [declared, entry] : details)
    if (platform::EqualsIgnoringAsciiCase(declared, name)) return true;
  return false;
}

}  // namespace

InventoryInit::InventoryInit(const std::string& stateKey, const EngineFlags& flags)
    : BootObject("InventoryInit", stateKey,
                 {{"__newindex", Method<&InventoryInit::NewIndex>}, {"Create", Method<&InventoryInit::Create>}}),
      flags_(flags) {}

void InventoryInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  std::string ovl;
  if (!GetStringField(L, "ovl", ovl, 2))
    luaL_error(L, "%s:Create fed with table that has no 'ovl' field", "InventoryInit");
  std::map<std::string, InventoryDetails> made;
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    if (!lua_istable(L, -1)) continue;
    std::string name = CheckString(L, -2);
    if (Declared(details_, name) || Declared(made, name))
      luaL_error(L, "Inventory item %s specified twice", name.c_str());
    InventoryDetails details = ReadDetails(L, lua_gettop(L), name, flags_);
    details.ovl = ovl;
    made.emplace(std::move(name), std::move(details));
  }
  // Kept only once the whole table passed.
  details_.merge(made);
}

void InventoryInit::NewIndex(lua_State* L) {
  if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "addToFront") == 0)
    addToFront_ = CheckBool(L, 3);
  else
    StrictIndex(L);  // the error for a field the object lacks
}

}  // namespace Lua
