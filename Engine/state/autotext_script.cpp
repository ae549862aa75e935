/*
 * Answers script reads and caption calls on the Autotext global from a CAutotext store.
 * PushMetatable sets up the functions, each of which checks its receiver before it reaches the
 * store. ShowCC hands out an id as userdata, and RemoveCC takes it back to clear that caption.
 */
#include "state/autotext_script.h"

#include <optional>
#include <string>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "state/autotext.h"

namespace Lua {

namespace {

int32_t CheckId(lua_State* L, int index) {
  return *static_cast<const int32_t*>(luaL_checkudata(L, index, Autotext::kIdMetatable));
}

}  // namespace

Autotext::Autotext(CAutotext& store) : GlobalAPI("Autotext"), store_(store) {}

void Autotext::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"ShowCC", &ShowCC}, {"RemoveCC", &RemoveCC}});
  SetStringField(L, "<n>", "newline");
}

int Autotext::PushId(lua_State* L, int32_t id) {
  *static_cast<int32_t*>(lua_newuserdata(L, sizeof(int32_t))) = id;
  // The functions are set only when the metatable is new; either way it lies on top of the stack
  // for lua_setmetatable.
  if (NewMetatable(L, kIdMetatable)) SetFunctionFields(L, {{"__eq", &IdEquals}});
  lua_setmetatable(L, -2);
  return 1;
}

int Autotext::Index(lua_State* L) {
  CatchExcept(L, [&] {
    CAutotext& store = CheckApiObject<Autotext>(L, 1, kMetatable)->store_;
    const std::string key = CheckString(L, 2);
    lua_getmetatable(L, 1);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    // The metatable's own fields win over autotext keys. The found value is on top, so returning 1
    // passes it on and leaves the metatable below behind.
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 2);
    std::optional<std::string> text = store.Lookup(key);
    if (text) PushString(L, *text);
    else PushNil(L);
  });
  return 1;
}

int Autotext::ShowCC(lua_State* L) {
  CatchExcept(L, [&] {
    CAutotext& store = CheckApiObject<Autotext>(L, 1, kMetatable)->store_;
    // Checked before a caption is shown, so a wrong third argument raises an error and sends
    // nothing.
    const bool isKey = lua_isnoneornil(L, 3) || CheckBool(L, 3);
    int32_t id = CAutotext::kNoCaption;
    if (!lua_isnoneornil(L, 2)) {
      const std::string text = CheckString(L, 2);
      id = isKey ? store.ShowCC(text, false) : store.ShowText(text);
    }
    PushId(L, id);
  });
  return 1;
}

int Autotext::RemoveCC(lua_State* L) {
  CatchExcept(L, [&] {
    CAutotext& store = CheckApiObject<Autotext>(L, 1, kMetatable)->store_;
    if (lua_isnoneornil(L, 2)) {
      store.ClearCC();
      PushBool(L, true);
      return;
    }
    PushBool(L, store.ClearIfLatest(CheckId(L, 2)));
  });
  return 1;
}

int Autotext::IdEquals(lua_State* L) {
  PushBool(L, CheckId(L, 1) == CheckId(L, 2));
  return 1;
}

}  // namespace Lua
