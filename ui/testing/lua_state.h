#pragma once
// A fresh script state for one test, closed at the end of the scope.

#include <lua.hpp>

namespace UI::testing {

struct LuaState {
  lua_State* L = luaL_newstate();
  LuaState() = default;
  LuaState(const LuaState&) = delete;
  LuaState& operator=(const LuaState&) = delete;
  ~LuaState() { lua_close(L); }
};

}  // namespace UI::testing
