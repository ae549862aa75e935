/*
 * Gives scripts handles to panels that the scripts do not own. A handle is a userdata with the
 * panel's address and serial, and Check compares both with the live registry before the address is
 * followed. Make builds a panel from a table, moves it to the manager and answers a handle made by
 * Push. Reads, writes and the adder methods on that handle then go through Check to the panel,
 * inside CatchExcept.
 */
#include "qvui/panels/panel_script.h"

#include <string>

#include "qvui/lua/live_registry.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace Lua::PanelObject {

namespace {

// What a handle holds: the panel and the serial it was entered with.
struct Handle {
  UI::Panel* panel;
  uint64_t serial;
};

int Index(lua_State* L) {
  CatchExcept(L, [&] {
    UI::Panel& panel = Check(L, 1);
    // Only string keys name fields; a number key must not be turned into text in place.
    const std::string name = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (name == "enabled") {
      PushBool(L, panel.GetEnabled());
    } else if (name == "title") {
      PushString(L, panel.Name());
    } else {
      IndexMetatable(L, true);
    }
  });
  return 1;
}

int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    UI::Panel& panel = Check(L, 1);
    const std::string key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : ValueText(L, 2);
    if (key == "createObject") {
      if (!lua_isfunction(L, 3)) luaL_argerror(L, 3, "field 'createObject' must be a function");
      lua_pushvalue(L, 3);
      panel.SetCreateFunction(L);
    } else if (key == "z") {
      panel.RangeCheckZ(luaL_checknumber(L, 3));
    } else {
      throw std::runtime_error("Panels do not have field " + key);
    }
  });
  return 0;
}

int AddBg(lua_State* L) {
  CatchExcept(L, [&] {
    UI::Panel& panel = Check(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    // Drops surplus arguments, so the table at index 2 is the top of the stack when the panel
    // reads it.
    lua_settop(L, 2);
    panel.AddBackground(L, 2);
  });
  return 0;
}

// Upvalue 1: the adder's name.
int Add(lua_State* L) {
  CatchExcept(L, [&] {
    UI::Panel& panel = Check(L, 1);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    const std::string adder = lua_tostring(L, lua_upvalueindex(1));
    for (const auto& [name, maker] : panel.Kinds().adders) {
      if (name == adder) {
        panel.AddFromTable(maker, L, 2);
        return;
      }
    }
    throw std::runtime_error("Panels cannot " + adder);
  });
  return 0;
}

}  // namespace

int Push(lua_State* L, UI::Panel& panel) {
  auto* handle = static_cast<Handle*>(lua_newuserdata(L, sizeof(Handle)));
  handle->panel = &panel;
  handle->serial = panel.Serial();
  // The metatable is filled just when NewMetatable answers true, so its adder methods come from
  // the kinds of this panel. Add looks its name up again in the kinds of the panel it is called
  // on, and raises an error if the name is not there.
  if (NewMetatable(L, kMetatable)) {
    SetFunctionFields(L, {{"__index", &Index}, {"__newindex", &NewIndex}, {"AddBg", &AddBg}});
    for (const auto& [name, maker] : panel.Kinds().adders) {
      lua_pushstring(L, name.c_str());
      lua_pushcclosure(L, &Add, 1);
      lua_setfield(L, -2, name.c_str());
    }
  }
  lua_setmetatable(L, -2);
  return 1;
}

UI::Panel& Check(lua_State* L, int index) {
  const auto* handle = static_cast<const Handle*>(luaL_checkudata(L, index, kMetatable));
  // The serial is compared as well because memory can be used again: a newer panel may lie at the
  // address this handle still holds.
  if (!LiveRegistry::IsLive(handle->panel, handle->serial)) RaiseError(L, "This panel no longer exists");
  return *handle->panel;
}

}  // namespace Lua::PanelObject

namespace UI {

PanelHelper::PanelHelper(ManagerImpl& manager, DialogHost& host, PanelKinds kinds)
    : GlobalAPI("Panel"),
      manager_(manager),
      host_(host),
      kinds_(std::make_shared<const PanelKinds>(std::move(kinds))) {}

void PanelHelper::PushMetatable(lua_State* L) {
  if (!Lua::NewMetatable(L, kMetatable)) return;
  Lua::SetFunctionFields(L, {{"__index", &Lua::StrictIndex}, {"Regular", &Make<Panel>}, {"Scroll", &Make<ScrollPanel>}});
}

template <class Kind>
int PanelHelper::Make(lua_State* L) {
  Panel* made = nullptr;
  Lua::CatchExcept(L, [&] {
    PanelHelper& self = *Lua::CheckApiObject<PanelHelper>(L, 1, kMetatable);
    luaL_checktype(L, 2, LUA_TTABLE);
    lua_settop(L, 2);
    auto panel = std::make_unique<Kind>(self.manager_, self.host_, self.kinds_, L);
    panel->Load(L);
    // Taken before the move below, which leaves `panel` empty. Load comes earlier still, so if it
    // throws, the panel is destroyed here and the manager does not receive it.
    made = panel.get();
    self.manager_.AddPanel(std::move(panel), L);
  });
  return Lua::PanelObject::Push(L, *made);
}

}  // namespace UI
