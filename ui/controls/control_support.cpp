/*
 * Looks up a Lua table field and fills a gap with a new stored table.
 */
#include "qvui/controls/control_support.h"

#include <stdexcept>
#include <string>

namespace UI {

void PushTableField(lua_State* L, int index, const char* field) {
  // Made absolute, because the pushes below would shift a negative index.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  lua_getfield(L, index, field);
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    lua_pushvalue(L, -1);
    lua_setfield(L, index, field);
  }
  if (!lua_istable(L, -1)) {
    lua_pop(L, 1);
    throw std::runtime_error(std::string(field) + " field must be a table");
  }
}

}  // namespace UI
