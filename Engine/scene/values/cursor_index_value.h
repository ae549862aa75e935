#pragma once
// Cursor indexes as scripts hold them ("QV.CursorIndex"): a userdata with the
// hot flag and its own copy of the name. Scripts get them from the global
// "Cursor" and answer a scene object's "ChangeCursor" hook with them.
//   local glass = Cursor.magglass
//   glass.Hot, glass.hot.Regular  -- the hot and regular variants
//   glass == Cursor.MAGGLASS      -- names compared in any case, hot ignored

#include <lua.hpp>

#include "qvui/handlers/cursor_index.h"

namespace Lua::CursorIndexValue {

inline constexpr const char* kMetatable = "QV.CursorIndex";

// A new "QV.CursorIndex" holding a copy of the index; one result.
int Push(lua_State* L, const CursorIndex& index);
// A copy of the index at `index`, which must be a "QV.CursorIndex" (a type
// error otherwise).
CursorIndex Check(lua_State* L, int index);
// The same without errors: a value of another type leaves `out` as it was.
void Read(lua_State* L, int index, CursorIndex& out);

}  // namespace Lua::CursorIndexValue
