/*
 * Reads the boot script's table of environments into a map keyed by upper-cased name.
 */
#include "script/env_init.h"

#include <utility>

#include "base/names.h"
namespace Lua {

EnvInit::EnvInit(const std::string& stateKey) : BootObject("EnvInit", stateKey, {{"Create", Method<&EnvInit::Create>}}) {}

void EnvInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    std::string name = MakeUpperCopy(CheckString(L, -2));
    // The map outlives the call, so 'main' in one call and 'Main' in a later one also collide.
    // Environments stored before an error stay.
    if (environments_.count(name)) luaL_error(L, "Env %s specified twice", name.c_str());
    EnvInitEntry entry;
    if (!lua_istable(L, -1) || !GetStringField(L, "fullName", entry.fullName, -1))
      luaL_error(L, "Environments must specify the 'fullName' field");
    GetStringField(L, "sceneName", entry.sceneName, -1);
    environments_.emplace(std::move(name), std::move(entry));
  }
}

}  // namespace Lua
