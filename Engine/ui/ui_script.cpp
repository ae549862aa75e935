/*
 * Exposes two manager calls to Lua: each checks its arguments and calls the manager inside
 * CatchExcept, then pushes one boolean as its result.
 */
#include "ui/ui_script.h"

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace Lua {

namespace {

// Argument 1 is the receiver, so scripts must call with a colon; UI.CreateObject('Inventory', ...)
// puts a string there and is rejected.
UIMgr& Self(lua_State* L) { return *CheckApiObject<UIMgr>(L, 1, UIMgr::kMetatable); }

}  // namespace

void UIMgr::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"CreateObject", &CreateObject}, {"DestroyObject", &DestroyObject}});
}

int UIMgr::CreateObject(lua_State* L) {
  bool created = false;
  CatchExcept(L, [&] {
    UIMgr& self = Self(L);
    const std::string panel = CheckString(L, 2);
    const std::string name = CheckString(L, 3);
    const std::string kind = CheckString(L, 4);
    // Nil counts as absent, so a script can skip the text and still pass the front flag.
    const std::string text = lua_isnoneornil(L, 5) ? std::string() : CheckString(L, 5);
    const bool front = lua_isnoneornil(L, 6) ? false : CheckBool(L, 6);
    // The order changes here: scripts give panel, name, kind, but the manager takes name, kind,
    // panel.
    created = self.manager_.CreateObject(name.c_str(), kind.c_str(), panel.c_str(), text.c_str(), front);
  });
  return PushBool(L, created);
}

int UIMgr::DestroyObject(lua_State* L) {
  bool destroyed = false;
  CatchExcept(L, [&] {
    UIMgr& self = Self(L);
    const std::string name = CheckString(L, 2);
    destroyed = self.manager_.DestroyObject(name.c_str());
  });
  return PushBool(L, destroyed);
}

}  // namespace Lua
