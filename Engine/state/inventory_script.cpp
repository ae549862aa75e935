/*
 * Gives scripts item values. Indexing the global looks the name up in the engine's item table and
 * pushes a userdata whose memory holds a C++ string, the upper-cased name. Push builds that string
 * in place, so the value's metatable must destroy it on collection. Reading any field but "name"
 * goes to StrictIndex. Both index handlers do their work inside CatchExcept.
 */
#include "state/inventory_script.h"

#include <cstring>
#include <new>

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "state/inventory.h"

namespace Lua {

namespace InventoryItem {

namespace {

std::string& CheckStored(lua_State* L, int index) {
  return *static_cast<std::string*>(CheckUdata(L, index, kMetatable));
}

int Collect(lua_State* L) {
  using std::string;
  // Lua releases the userdata's memory itself but knows nothing of the string in it, so only the
  // destructor runs here.
  CheckStored(L, 1).~string();
  return 0;
}

int Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    const std::string& name = CheckStored(L, 1);
    if (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "name") == 0)
      PushString(L, name);
    else
      results = StrictIndex(L);
  });
  return results;
}

void PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"__gc", &Collect}});
}

}  // namespace

int Push(lua_State* L, const std::string& name) {
  void* memory = lua_newuserdata(L, sizeof(std::string));
  // The metatable (and with it "__gc") only once the copy exists.
  new (memory) std::string(MakeUpperCopy(name));
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

std::string Check(lua_State* L, int index) { return CheckStored(L, index); }

}  // namespace InventoryItem

Inventory::Inventory() : GlobalAPI("Inventory") {}

void Inventory::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionField(L, &Index, "__index");
}

int Inventory::Index(lua_State* L) {
  CatchExcept(L, [&] {
    CheckApiObject<Inventory>(L, 1, kMetatable);
    const std::string name = CheckString(L, 2);
    // Checked before the push, so an undeclared name fails where the script uses it.
    if (!::Inventory::FindItem(name)) luaL_error(L, "There is no inventory item %s", name.c_str());
    InventoryItem::Push(L, name);
  });
  return 1;
}

}  // namespace Lua
