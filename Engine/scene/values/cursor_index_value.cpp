/*
 * Keeps cursor indexes in Lua userdata that contain a C++ string, so the object is built in place
 * by Push and destroyed by the collector's hook. Scripts reach the hot and regular variants
 * through the index hook, which makes a new value only when the flag differs. C++ callers get
 * copies back, either with a type error on a mismatch or silently.
 */
#include "scene/values/cursor_index_value.h"

#include <new>
#include <string>

#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua::CursorIndexValue {

namespace {

// What the userdata holds; "__gc" destroys it.
struct Stored {
  bool hot;
  std::string name;
};

Stored& CheckStored(lua_State* L, int index) { return *static_cast<Stored*>(CheckUdata(L, index, kMetatable)); }

int Collect(lua_State* L) {
  // Lua frees the userdata's memory itself but knows nothing of the string inside, so only the
  // destructor is run here.
  static_cast<Stored*>(CheckUdata(L, 1, kMetatable))->~Stored();
  return 0;
}

// The variant of the index with the hot flag `hot`: the value itself when it
// already has it.
void PushVariant(lua_State* L, const Stored& self, bool hot) {
  // The value must be at stack index 1, as it is when Lua calls the index hook.
  if (self.hot == hot)
    lua_pushvalue(L, 1);
  else
    Push(L, {hot, self.name});
}

int Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    const Stored& self = CheckStored(L, 1);
    // Numbers are kept out because lua_tostring would convert the key in place; they go to the
    // strict lookup as they are.
    if (lua_type(L, 2) == LUA_TSTRING) {
      const std::string key = platform::ToUpperAscii(lua_tostring(L, 2));
      // The key is already upper-case, so Hot, hot and HOT all match. Leaving the lambda here
      // keeps the result count at 1.
      if (key == "HOT") return PushVariant(L, self, true);
      if (key == "REGULAR") return PushVariant(L, self, false);
    }
    results = StrictIndex(L);
  });
  return results;
}

int Equal(lua_State* L) {
  CatchExcept(L,
              [&] { PushBool(L, platform::EqualsIgnoringAsciiCase(CheckStored(L, 1).name, CheckStored(L, 2).name)); });
  return 1;
}

void PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"__eq", &Equal}, {"__gc", &Collect}});
}

}  // namespace

int Push(lua_State* L, const CursorIndex& index) {
  void* memory = lua_newuserdata(L, sizeof(Stored));
  // The metatable (and with it "__gc") only once the copy exists.
  new (memory) Stored{index.hot, index.name};
  // The new userdata is on top of the stack, and the metatable goes above it, hence index -2
  // below.
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

CursorIndex Check(lua_State* L, int index) {
  const Stored& stored = CheckStored(L, index);
  // Returns its own copy of the name, so the result stays valid after the userdata is collected.
  return {stored.hot, stored.name};
}

void Read(lua_State* L, int index, CursorIndex& out) {
  // A value without a metatable pushes nothing and cannot be a cursor index, so it is left before
  // the type comparison.
  if (lua_type(L, index) != LUA_TUSERDATA || !lua_getmetatable(L, index)) return;
  if (!IsMetatable(L, kMetatable)) return;
  const Stored& stored = *static_cast<const Stored*>(lua_touserdata(L, index));
  out = {stored.hot, stored.name};
}

}  // namespace Lua::CursorIndexValue
