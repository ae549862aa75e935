#pragma once
// Checks and errors shared by the script value types.

#include <lua.hpp>

#include <string>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua::values {

// A negative index made absolute. Type checks need it: after a failed
// luaL_checkudata two more values sit on the stack, and a relative index
// would name the wrong one in the message.
inline int AbsoluteIndex(lua_State* L, int index) {
  return (index < 0 && index > LUA_REGISTRYINDEX) ? lua_gettop(L) + index + 1 : index;
}

// The error of a write to a field that a value type does not have.
[[noreturn]] inline void RaiseNotAField(lua_State* L, const char* typeName, int keyIndex) {
  RaiseError(L, std::string("Object ") + typeName + " does not have field '" + ValueText(L, keyIndex) + "'");
}

}  // namespace Lua::values
