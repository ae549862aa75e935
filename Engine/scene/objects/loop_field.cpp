/*
 * Reads one loop key and leaves the Lua stack as it found it.
 */
#include "scene/objects/loop_field.h"

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

void GetLoopField(lua_State* L, int table, int& plays) {
  lua_getfield(L, table, "loop");
  // Types are tested exactly: the string "3" is refused, not converted to a number.
  if (lua_isboolean(L, -1)) {
    plays = lua_toboolean(L, -1) ? kEndlessPlays : 1;
  } else if (lua_type(L, -1) == LUA_TNUMBER) {
    const int number = Lua::ToInteger(L, -1);
    plays = number < 0 ? 1 : number;
  } else if (!lua_isnil(L, -1)) {
    Lua::RaiseError(L, Format("%s must be either a boolean or a number", "loop"));
  }
  lua_pop(L, 1);
}
