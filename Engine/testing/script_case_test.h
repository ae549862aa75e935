#pragma once
// A test fixture for tables of script cases: a full script state made after
// the global helper objects in `Helpers` exist, so that it holds them, and
// checks of values and error texts.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "script/script_state.h"

template <class Helpers>
class ScriptCaseTest : public ::testing::Test {
 protected:
  struct ValueCase {
    const char* expression;
    const char* expected;  // tostring of the value
  };
  struct ErrorCase {
    const char* code;
    const char* fragment;  // of the error text
  };

  std::string Run(const std::string& code) { return RunLua(state.L, code); }
  std::string Eval(const std::string& expression) { return EvalLua(state.L, expression); }

  void ExpectValues(std::initializer_list<ValueCase> cases) {
    for (const ValueCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  }

  void ExpectErrors(std::initializer_list<ErrorCase> cases) {
    for (const ErrorCase& c : cases) {
      const std::string error = Run(c.code);
      EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
    }
  }

  FatalTrap trap;
  Helpers helpers;
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Cases_SC")};
  lua_State* L = state.L;
};
