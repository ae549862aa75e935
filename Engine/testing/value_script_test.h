#pragma once
// A script state holding the global value helpers "Rect", "Point", "Color"
// and "Path", with "Vector" and "Matrix" for what rectangles hand out and
// take, for tests written as tables of script cases.

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "scene/color_helper.h"
#include "scene/matrix.h"
#include "scene/path_helper.h"
#include "scene/point_helper.h"
#include "scene/rect_helper.h"
#include "scene/vector.h"
#include "script/script_state.h"

class ValueScriptTest : public ::testing::Test {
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
  Lua::RectHelper rectHelper;
  Lua::PointHelper pointHelper;
  Lua::ColorHelper colorHelper;
  Lua::PathHelper pathHelper;
  Lua::VectorHelper vectorHelper;
  Lua::MatrixHelper matrixHelper;
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Values_SC")};
  lua_State* L = state.L;
};
