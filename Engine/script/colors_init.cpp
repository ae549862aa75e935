#include "script/colors_init.h"

#include <cmath>
#include <climits>

#include "qvui/values/lua_color.h"

namespace Lua {

namespace {

// Field `name` of the table on the stack top, which must be a Color.
uint32_t ColorField(lua_State* L, const char* name) {
  lua_getfield(L, -1, name);
  const uint32_t argb = Color::Check(L, lua_gettop(L));
  lua_pop(L, 1);
  return argb;
}

// The key on top of the value being iterated: an integer set index.
int32_t SetIndex(lua_State* L) {
  const lua_Number key = lua_type(L, -2) == LUA_TNUMBER ? lua_tonumber(L, -2) : NAN;
  if (!(key == std::trunc(key) && key >= INT_MIN && key <= INT_MAX))
    luaL_argerror(L, 2, "Expected all keys of parameter to be integers");
  return static_cast<int32_t>(key);
}

}  // namespace

ColorsInit::ColorsInit(const std::string& stateKey)
    : BootObject("ColorsInit", stateKey, {{"Create", Method<&ColorsInit::Create>}}) {}

void ColorsInit::Create(lua_State* L) {
  luaL_argcheck(L, lua_istable(L, 2), 2, "Expected parameter to be a table");
  lua_settop(L, 2);
  // Every set is checked before any is kept: a bad entry changes nothing.
  ColorsInitTable sets;
  for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
    const int32_t index = SetIndex(L);
    luaL_argcheck(L, lua_istable(L, -1), 4, "Expected all fields of parameter to be tables");
    ColorsInitEntry entry;
    entry.normal = ColorField(L, "normal");
    entry.disabled = ColorField(L, "disabled");
    entry.mouseOver = ColorField(L, "mouseOver");
    entry.pressed = ColorField(L, "pressed");
    sets[index] = entry;
  }
  for (const auto& [index, entry] : sets) sets_[index] = entry;
}

}  // namespace Lua
