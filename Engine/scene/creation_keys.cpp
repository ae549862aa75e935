#include "scene/creation_keys.h"

#include "platform/os/text.h"
#include "qvui/lua/lua_glue.h"

namespace CreationKeys {

namespace {

// Fields of the stand-in's metatable.
constexpr const char* kTable = "table";  // the creation table
constexpr const char* kAsked = "asked";  // every key looked up, as a set

// __index(standIn, key): records the key, answers the creation table's value
// (through the table's own metatable, as a plain look-up would).
int AskedIndex(lua_State* L) {
  lua_getmetatable(L, 1);
  lua_getfield(L, -1, kAsked);
  lua_pushvalue(L, 2);
  lua_pushboolean(L, 1);
  lua_rawset(L, -3);
  lua_pop(L, 1);
  lua_getfield(L, -1, kTable);
  lua_pushvalue(L, 2);
  lua_gettable(L, -2);
  return 1;
}

// Pushes the stand-in's metatable and answers true when index 1 is a stand-in.
bool PushStandInMetatable(lua_State* L) {
  if (!lua_istable(L, 1) || !lua_getmetatable(L, 1)) return false;
  lua_getfield(L, -1, "__index");
  const bool standIn = lua_tocfunction(L, -1) == &AskedIndex;
  lua_pop(L, standIn ? 1 : 2);
  return standIn;
}

}  // namespace

void Watch(lua_State* L) {
  lua_newtable(L);  // the stand-in
  lua_createtable(L, 0, 3);
  lua_pushvalue(L, 1);
  lua_setfield(L, -2, kTable);
  lua_newtable(L);
  lua_setfield(L, -2, kAsked);
  lua_pushcfunction(L, &AskedIndex);
  lua_setfield(L, -2, "__index");
  lua_setmetatable(L, -2);
  lua_replace(L, 1);
}

std::vector<UnreadKey> Unread(lua_State* L) {
  std::vector<UnreadKey> unread;
  if (!PushStandInMetatable(L)) return unread;
  const int metatable = lua_gettop(L);
  lua_getfield(L, metatable, kAsked);
  const int asked = lua_gettop(L);
  lua_getfield(L, metatable, kTable);
  for (Lua::TableIterator it(L, lua_gettop(L), false); !it.Done(); it.Next()) {
    if (lua_type(L, -2) != LUA_TSTRING || lua_isfunction(L, -1)) continue;
    lua_pushvalue(L, -2);
    lua_rawget(L, asked);
    const bool wasAsked = !lua_isnil(L, -1);
    lua_pop(L, 1);
    if (wasAsked) continue;
    UnreadKey entry{Lua::ToString(L, -2), {}};
    for (Lua::TableIterator other(L, asked, false); !other.Done(); other.Next())
      if (lua_type(L, -2) == LUA_TSTRING && platform::EqualsIgnoringAsciiCase(Lua::ToString(L, -2), entry.key))
        entry.meant = Lua::ToString(L, -2);
    unread.push_back(std::move(entry));
  }
  lua_settop(L, metatable - 1);
  return unread;
}

}  // namespace CreationKeys
