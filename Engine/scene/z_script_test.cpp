/*
 * Evaluates Z expressions and runs Partner statements in a fresh Lua state, comparing results and
 * error texts. The fixture builds both objects first and then has GlobalAPI::Init set up the
 * state.
 */
#include "scene/z_script.h"

#include <gtest/gtest.h>

#include "lua_script.h"

namespace {

class ZAndPartnerTest : public ::testing::Test {
 protected:
  ZAndPartnerTest() {
    UI::testing::OpenBaseLibrary(state.L);
    Lua::GlobalAPI::Init(state.L);
  }
  Lua::ZHelper z;
  Lua::Partner partner;
  // Declared last so that it is destroyed first: the Lua state goes away while z and partner still
  // exist.
  ScopedLuaState state{luaL_newstate()};
};

TEST_F(ZAndPartnerTest, ZGivesTheRangeAndRelativeValues) {
  struct Case {
    const char* expression;
    const char* result;
  } cases[] = {
      {"Z.min", "-1"},
      {"Z.middle", "0"},
      {"Z.max", "8.9"},
      {"Z:Closer(2)", "2"},
      {"Z:Closer(-2, 1)", "3"},  // a negative amount still moves closer
      {"Z:Farther(-2, 1)", "-1"},
      {"Z:Farther(0.5, Z.max)", "8.4"},
      {"Z.nearest", "error: test:1: QV.ZHelper does not have field 'nearest'"},
      {"Z.Closer(5)", "error: test:1: bad argument #1 to 'Closer' (QV.ZHelper expected, got number)"},
      {"Z:Farther('x')", "error: test:1: bad argument #1 to 'Farther' (number expected, got string)"},  // method form counts after self
      {"Z.max2", "error: test:1: QV.ZHelper does not have field 'max2'"},
  };
  // Errors come back as text beginning "error: ", so values and failures share one table.
  for (const Case& c : cases) EXPECT_EQ(EvalLua(state.L, c.expression), c.result) << c.expression;
}

TEST_F(ZAndPartnerTest, PartnerHasNoFieldToReadOrWrite) {
  struct Case {
    const char* code;
    const char* error;
  } cases[] = {
      {"local x = Partner.Name", "Partner does not have field Name"},
      {"Partner.mood = 'calm'", "Partner does not have field mood"},
      {"local x = Partner[1]", "string expected"},
  };
  // Partner[1] fails earlier than the others, when the key is checked to be a string, so its error
  // names no field. The texts are searched for, not compared whole.
  for (const Case& c : cases) {
    const std::string error = RunLua(state.L, c.code);
    EXPECT_NE(error.find(c.error), std::string::npos) << c.code << ": " << error;
  }
}

}  // namespace
