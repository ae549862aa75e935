/*
 * Runs short scripts against "QV.Point" userdata and compares the printed value, or a fragment of
 * the error, with the expected text. Run gives an empty string when a script succeeds, and globals
 * it sets stay for later Run and Eval calls in the same test. The last test drives the C++ helpers
 * directly on the Lua stack.
 */
#include "qvui/values/lua_point.h"

#include <gtest/gtest.h>

#include "qvui/testing/value_types.h"

namespace {

using UI::testing::ErrorCase;
using UI::testing::EvalCase;

class LuaPointTest : public UI::testing::ValueTypesTest {};

TEST_F(LuaPointTest, FieldsAndArithmetic) {
  const EvalCase cases[] = {
      {"P(3, -4)", "P(3, -4)"},
      {"P(3, -4).x", "3"},
      {"P(3, -4).y", "-4"},
      {"getmetatable(P(0, 0))", "QV.Point"},
      {"P(1, 2) + P(10, 20)", "P(11, 22)"},
      {"P(1, 2) - P(10, 20)", "P(-9, -18)"},
      {"-P(1, -2)", "P(-1, 2)"},
      {"P(3, 4) * 2", "P(6, 8)"},
      {"2.9 * P(3, 4)", "P(6, 8)"},  // the number is truncated toward zero
      {"P(3, 4) * -1.5", "P(-3, -4)"},
      {"P(3, 4) * P(-2, 5)", "P(-6, 20)"},
      {"P(1, 2) == P(1, 2)", "true"},
      {"P(1, 2) == P(2, 1)", "false"},
      // 32-bit arithmetic wraps.
      {"P(2147483647, 0) + P(1, 0)", "P(-2147483648, 0)"},
      {"-P(-2147483648, 0)", "P(-2147483648, 0)"},
      {"P(65536, 0) * 65536", "P(0, 0)"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaPointTest, FieldsWriteInPlaceThroughEveryReference) {
  // Both names refer to one userdata, so writes through q show in p. Numbers are truncated toward
  // zero: 7.9 is stored as 7 and -0.5 as 0.
  ASSERT_EQ(Run("p = P(1, 2); q = p; q.x = 7.9; q.y = -0.5"), "");
  EXPECT_EQ(Eval("p"), "P(7, 0)");

  const ErrorCase errors[] = {
      {"p.z = 1", "Object QV.Point does not have field 'z'"},
      {"p.X = 1", "Object QV.Point does not have field 'X'"},
      {"p.x = 'a'", "number expected, got string"},
      {"local v = p.z", "QV.Point does not have field 'z'"},
      {"local v = p + 1", "QV.Point expected, got number"},
      {"local v = p - {x = 1, y = 1}", "QV.Point expected, got table"},
      {"local v = p * 'a'", "QV.Point expected, got string"},
  };
  for (const ErrorCase& c : errors) EXPECT_NE(Run(c.code).find(c.fragment), std::string::npos) << c.code;
  // The rejected writes above must leave the point as it was.
  EXPECT_EQ(Eval("p"), "P(7, 0)");
}

TEST_F(LuaPointTest, GlueHelpers) {
  ASSERT_EQ(Run("t = {p = P(4, 5), c = C(1), n = 1}"), "");
  lua_getglobal(L, "t");
  platform::IntPoint point{9, 9};
  EXPECT_TRUE(Lua::GetPointField(L, "p", point, 1));
  EXPECT_EQ(point, (platform::IntPoint{4, 5}));
  EXPECT_FALSE(Lua::GetPointField(L, "n", point, 1));
  EXPECT_EQ(point, (platform::IntPoint{4, 5}));
  Lua::Point::PushXY(L, -1, -2);
  EXPECT_TRUE(Lua::PopPoint(L, point));
  EXPECT_EQ(point, (platform::IntPoint{-1, -2}));
  // Pops balance pushes: only the table t is left, at index 1.
  EXPECT_EQ(lua_gettop(L), 1);

  // A foreign userdata raises a script error instead of giving false, so the call is wrapped in a
  // script function that Run can call and report on.
  Global("pointField", [](lua_State* L) {
    platform::IntPoint p;
    return Lua::PushBool(L, Lua::GetPointField(L, "c", p, 1));
  });
  EXPECT_NE(Run("pointField(t)").find("QV.Point expected, got userdata"), std::string::npos);
  Global("check", [](lua_State* L) { return Lua::Point::Push(L, Lua::CheckPointValue(L, 1)); });
  EXPECT_EQ(Eval("check(P(1, 2))"), "P(1, 2)");
  EXPECT_NE(Run("check({x = 1, y = 2})").find("QV.Point expected, got table"), std::string::npos);
}

}  // namespace
