#pragma once
// Running script text in tests.

#include <lua.hpp>

#include <string>

namespace UI::testing {

// Opens the base library (error, pcall, tostring, type, ...) into a bare state.
inline void OpenBaseLibrary(lua_State* L) {
  lua_pushcfunction(L, luaopen_base);
  lua_call(L, 0, 0);
  lua_settop(L, 0);
}

// Runs `code` as a chunk; "" on success, else the error text.
inline std::string RunLua(lua_State* L, const std::string& code) {
  int status = luaL_loadbuffer(L, code.data(), code.size(), "=test");
  if (status == 0) status = lua_pcall(L, 0, 0, 0);
  if (status == 0) return "";
  std::string error = lua_isstring(L, -1) ? lua_tostring(L, -1) : "(error is not a string)";
  lua_pop(L, 1);
  return error;
}

// tostring(expression), or "error: " and the error text.
inline std::string EvalLua(lua_State* L, const std::string& expression) {
  std::string error = RunLua(L, "result_ = tostring(" + expression + ")");
  if (!error.empty()) return "error: " + error;
  lua_getglobal(L, "result_");
  std::string text = lua_tostring(L, -1);
  lua_pop(L, 1);
  return text;
}

}  // namespace UI::testing
