/*
 * Turns field reads and writes on three Lua globals into calls on the game's flag, number and
 * string tables. Each global has a metatable whose __index and __newindex functions find the C++
 * table through the object in argument 1. They check the name before touching the table, so an
 * undeclared one ends as a script error.
 */
#include "state/table_script.h"

#include <string>

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "state/engine_flags.h"
#include "state/str_table.h"
#include "state/var_table.h"

namespace Lua {

namespace {

void FillMetatable(lua_State* L, const char* metatable, lua_CFunction index, lua_CFunction newIndex) {
  // When NewMetatable returns false the handlers are not set again.
  if (!NewMetatable(L, metatable)) return;
  SetFunctionFields(L, {{"__index", index}, {"__newindex", newIndex}});
}

}  // namespace

// --- Flags --------------------------------------------------------------------

Flags::Flags(EngineFlags& table) : GlobalAPI("Flags"), table_(table) {}

void Flags::PushMetatable(lua_State* L) { FillMetatable(L, kMetatable, &Index, &NewIndex); }

// Lua passes the object and the key; the one value pushed is the result, hence the return of 1.
int Flags::Index(lua_State* L) {
  CatchExcept(L, [&] {
    EngineFlags& table = CheckApiObject<Flags>(L, 1, kMetatable)->table_;
    const std::string name = CheckString(L, 2);
    if (!table.Exists(name)) luaL_error(L, "There is no flag %s", name.c_str());
    PushBool(L, table.GetFlag(name));
  });
  return 1;
}

int Flags::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    EngineFlags& table = CheckApiObject<Flags>(L, 1, kMetatable)->table_;
    const std::string name = CheckString(L, 2);
    if (!table.Exists(name)) luaL_error(L, "There is no flag %s", name.c_str());
    // The value is argument 3. It is checked before SetFlag runs, so a wrong type leaves the flag
    // as it was.
    table.SetFlag(name, CheckBool(L, 3));
  });
  return 0;
}

// --- VarTable -----------------------------------------------------------------

VarTable::VarTable(CVarTable& table) : GlobalAPI("VarTable"), table_(table) {}

void VarTable::PushMetatable(lua_State* L) { FillMetatable(L, kMetatable, &Index, &NewIndex); }

int VarTable::Index(lua_State* L) {
  CatchExcept(L, [&] {
    CVarTable& table = CheckApiObject<VarTable>(L, 1, kMetatable)->table_;
    const std::string name = MakeUpperCopy(CheckString(L, 2));
    // `name` is already upper-cased, so the message for VarTable.coin says COIN, whereas Flags and
    // StrTable report the name as the script wrote it.
    if (!table.Exists(name)) luaL_error(L, "VarTable does not have variable %s", name.c_str());
    PushNumber(L, table.GetValue(name));
  });
  return 1;
}

int VarTable::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    CVarTable& table = CheckApiObject<VarTable>(L, 1, kMetatable)->table_;
    const std::string name = MakeUpperCopy(CheckString(L, 2));
    if (!table.Exists(name)) luaL_error(L, "VarTable does not have variable %s", name.c_str());
    // luaL_checknumber also takes a string that reads as a number, so "5" is stored as 5.
    table.SetValue(luaL_checknumber(L, 3), name);
  });
  return 0;
}

// --- StrTable -----------------------------------------------------------------

StrTable::StrTable(CStrTable& table) : GlobalAPI("StrTable"), table_(table) {}

void StrTable::PushMetatable(lua_State* L) { FillMetatable(L, kMetatable, &Index, &NewIndex); }

int StrTable::Index(lua_State* L) {
  CatchExcept(L, [&] {
    CStrTable& table = CheckApiObject<StrTable>(L, 1, kMetatable)->table_;
    const std::string name = CheckString(L, 2);
    // Needed before GetValue, which treats an unknown name as fatal instead of raising an error in
    // the script.
    if (!table.Exists(name)) luaL_error(L, "StrTable does not have variable %s", name.c_str());
    PushString(L, table.GetValue(name));
  });
  return 1;
}

int StrTable::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    CStrTable& table = CheckApiObject<StrTable>(L, 1, kMetatable)->table_;
    const std::string name = CheckString(L, 2);
    if (!table.Exists(name)) luaL_error(L, "StrTable does not have variable %s", name.c_str());
    // No upper-casing is needed here, as CStrTable does it on each lookup.
    table.SetValue(CheckString(L, 3), name);
  });
  return 0;
}

}  // namespace Lua
