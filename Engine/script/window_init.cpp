/*
 * Keeps the window title that a script hands to Create in a table, and raises a script error when
 * that title is missing.
 */
#include "script/window_init.h"

#include <utility>

namespace Lua {

WindowInit::WindowInit(const std::string& stateKey)
    : BootObject("WindowInit", stateKey, {{"Create", Method<&WindowInit::Create>}}) {}

void WindowInit::Create(lua_State* L) {
  const int table = lua_gettop(L);
  std::string title;
  if (!lua_istable(L, table) || !GetStringField(L, "title", title, table))
    luaL_error(L, "Input table must have a 'title' field");
  title_ = std::move(title);
}

}  // namespace Lua
