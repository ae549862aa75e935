/*
 * Checks the conversion of Lua numbers to 32-bit values, then the script colour type seen from
 * both sides. Most of the checks run short Lua snippets, where C makes a colour and P a point, and
 * compare the text of the result or part of the error message. The last test calls the C++ helpers
 * directly on the Lua stack.
 */
#include "qvui/values/lua_color.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qvui/testing/value_types.h"

namespace {

using UI::testing::ErrorCase;
using UI::testing::EvalCase;

// The fraction is dropped towards zero first, so -0.9 gives 0, and the rest is taken modulo 2^32.
// A double as large as 1e300 has its lowest set bit far above bit 32, so its remainder is exactly
// 0. NaN and the infinities have no remainder and give 0.
TEST(LuaNumberToUint32Wrapped, TakesTheNumberModulo2To32) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    uint32_t expected;
  } cases[] = {
      {0, 0},
      {4279246896.0, 0xFF102030u},  // 0xFF102030, above INT32_MAX
      {-15720400.0, 0xFF102030u},   // the same colour read back as a signed number
      {-1, 0xFFFFFFFFu},
      {4294967296.0, 0},
      {4294967297.9, 1},  // truncated, then wrapped
      {-0.9, 0},
      {-4294967297.0, 0xFFFFFFFFu},
      {1099511627781.0, 5},  // 2^40 + 5
      {1e300, 0},            // a multiple of 2^32
      {nan, 0},
      {inf, 0},
      {-inf, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(Lua::NumberToUint32Wrapped(c.value), c.expected) << c.value;
}

class LuaColorTest : public UI::testing::ValueTypesTest {};

TEST_F(LuaColorTest, ChannelsAndNumber) {
  ASSERT_EQ(Run("c = C(0xFF102030)"), "");
  const EvalCase cases[] = {
      {"c.a", "255"},
      {"c.r", "16"},
      {"c.g", "32"},
      {"c.b", "48"},
      {"c.R .. c.G .. c.B .. c.A", "163248255"},
      {"c.number", "-15720400"},  // alpha 128 or more reads negative
      {"c.NUMBER", "-15720400"},
      {"C(0x7F000001).number", "2130706433"},
      {"getmetatable(c)", "QV.Color"},
      {"c == C(-15720400)", "true"},
      {"c == C(0xFF102031)", "false"},
  };
  for (const EvalCase& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
}

TEST_F(LuaColorTest, WritesChangeOnlyTheirChannelAndWrap) {
  // Both names refer to one userdata: the cases write through alias and read through c. They build
  // on each other, so their order matters; each expected value contains the earlier writes.
  ASSERT_EQ(Run("c = C(0xFF102030); alias = c"), "");
  const struct {
    const char* code;
    const char* argb;  // c.number afterwards, as hex
  } cases[] = {
      {"alias.r = 300", "ff2c2030"},  // 300 keeps its low 8 bits: 44
      {"alias.R = 1", "ff012030"},
      {"alias.g = -1", "ff01ff30"},
      {"alias.B = 7.9", "ff01ff07"},
      {"alias.a = 0", "0001ff07"},
      {"alias.number = 0xFF102030", "ff102030"},
      {"alias.Number = -1", "ffffffff"},
      {"alias.number = 2^40 + 5", "00000005"},
      {"alias.number = 0/0", "00000000"},
  };
  // The number is signed, so the modulo brings it into 0 to 2^32 - 1 before it is printed as hex.
  // The function looks up "string" when it is called, so the library can be opened after this
  // definition.
  ASSERT_EQ(Run("function hex(c) return string.format('%08x', c.number % 2^32) end"), "");
  lua_pushcfunction(L, luaopen_string);
  lua_call(L, 0, 0);
  for (const auto& c : cases) {
    ASSERT_EQ(Run(c.code), "") << c.code;
    EXPECT_EQ(Eval("hex(c)"), c.argb) << c.code;
  }

  const ErrorCase errors[] = {
      {"c.red = 1", "color does not have red as a field"},
      {"c[1] = 1", "color does not have 1 as a field"},
      {"c.r = 'x'", "number expected, got string"},
      {"local v = c.red", "QV.Color does not have field 'red'"},
  };
  for (const ErrorCase& c : errors) EXPECT_NE(Run(c.code).find(c.fragment), std::string::npos) << c.code;
  // The failed writes above must not have touched the colour, which still has the value of the
  // last successful case.
  EXPECT_EQ(Eval("hex(c)"), "00000000");
}

TEST_F(LuaColorTest, GlueHelpers) {
  ASSERT_EQ(Run("t = {c = C(0x80FF0000), p = P(1, 1), n = 3}"), "");
  lua_getglobal(L, "t");
  // A start value other than the expected ones shows that the first call really writes.
  uint32_t argb = 1;
  EXPECT_TRUE(Lua::GetColorField(L, "c", argb, -1));
  EXPECT_EQ(argb, 0x80FF0000u);
  // The field is a number, so the call says false and argb keeps the colour read before.
  EXPECT_FALSE(Lua::GetColorField(L, "n", argb, -1));
  EXPECT_EQ(argb, 0x80FF0000u);
  Lua::PushColorValue(L, 0x12345678u);
  EXPECT_TRUE(Lua::PopColor(L, argb));
  EXPECT_EQ(argb, 0x12345678u);
  // Just the table t may remain, so each helper has popped what it took.
  EXPECT_EQ(lua_gettop(L), 1);

  // The failing calls go through functions run from Lua, so that Run can return the raised error
  // as a message. A point is a userdata too, and must give the type error, not false.
  Global("colorField", [](lua_State* L) {
    uint32_t c;
    return Lua::PushBool(L, Lua::GetColorField(L, "p", c, 1));
  });
  EXPECT_NE(Run("colorField(t)").find("QV.Color expected, got userdata"), std::string::npos);
  Global("check", [](lua_State* L) { return Lua::PushColorValue(L, Lua::CheckColorValue(L, 1)); });
  EXPECT_NE(Run("check(5)").find("QV.Color expected, got number"), std::string::npos);
}

}  // namespace
