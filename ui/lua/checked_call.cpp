/*
 * Runs a Lua callback in protected mode and checks its one result inside that same call, so a
 * result the rule refuses fails the lua_pcall just as an error in the callback does.
 */
#include "qvui/lua/checked_call.h"

#include <string>

#include "qvui/lua/lua_errors.h"

namespace Lua {

namespace {

// Upvalues: the rule (light userdata) and the callback's name. Stack: the
// callback, then its arguments.
int CallAndCheck(lua_State* L) {
  const auto* rule = static_cast<const ResultRule*>(lua_touserdata(L, lua_upvalueindex(1)));
  // The callback sits at index 1, so a top of 3 means 2 arguments; a callback that returns nothing
  // is checked as nil.
  lua_call(L, lua_gettop(L) - 1, 1);
  if (!rule->accepts(L, -1))
    RaiseError(L, std::string(lua_tostring(L, lua_upvalueindex(2))) + " returned " + luaL_typename(L, -1) +
                      "; it must return " + rule->expected);
  return 1;
}

bool IsBooleanOrNil(lua_State* L, int index) { return lua_isboolean(L, index) || lua_isnil(L, index); }
bool IsAnything(lua_State*, int) { return true; }

}  // namespace

const ResultRule kBooleanOrNil{"a boolean or nil", &IsBooleanOrNil};
const ResultRule kAnyResult{"a value", &IsAnything};

int PCallWithResult(lua_State* L, int nargs, const ResultRule& rule, const char* what) {
  lua_pushlightuserdata(L, const_cast<ResultRule*>(&rule));
  lua_pushstring(L, what);
  lua_pushcclosure(L, &CallAndCheck, 2);
  // With nargs 2 this is index -4, the callback's slot, so the callback becomes the closure's
  // first argument.
  lua_insert(L, -(nargs + 2));  // below the callback
  return lua_pcall(L, nargs + 1, 1, 0);
}

}  // namespace Lua
