#pragma once
// A bare script state with the base library and makers of the library's
// value types, for tests that need no program:
//   R(l, t, r, b) -> QV.Rect, P(x, y) -> QV.Point, C(n) -> QV.Color

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>

#include "qvui/lua/lua_glue.h"
#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_point.h"
#include "qvui/values/lua_rect.h"

namespace UI::testing {

class ValueTypesTest : public ::testing::Test {
 protected:
  ValueTypesTest() {
    OpenBaseLibrary(L);
    Global("R", [](lua_State* L) {
      return Lua::Rect::PushLTRB(L, Lua::CheckInteger(L, 1), Lua::CheckInteger(L, 2), Lua::CheckInteger(L, 3),
                                 Lua::CheckInteger(L, 4));
    });
    Global("P", [](lua_State* L) { return Lua::Point::PushXY(L, Lua::CheckInteger(L, 1), Lua::CheckInteger(L, 2)); });
    Global("C", [](lua_State* L) { return Lua::Color::Push(L, Lua::NumberToUint32Wrapped(luaL_checknumber(L, 1))); });
  }

  void Global(const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
  }

  std::string Eval(const std::string& expression) { return EvalLua(L, expression); }
  std::string Run(const std::string& code) { return RunLua(L, code); }

  LuaState state;
  lua_State* L = state.L;
};

// A case whose code must fail with an error containing the fragment.
struct ErrorCase {
  const char* code;
  const char* fragment;
};

// A case whose expression must evaluate (tostring) to the expected text.
struct EvalCase {
  const char* expression;
  const char* expected;
};

}  // namespace UI::testing
