/*
 * Exercises the Lua helpers from two sides: native lambdas registered as globals are called from
 * small script expressions, and other helpers are called straight from C++ on the fixture's state.
 * EvalLua hands back an expression's result or its error message as text, so values and argument
 * errors are compared in the same way. Stack balance is part of what is tested: lua_gettop is
 * compared after the calls, because a helper that left or took one slot too many would shift the
 * indexes its caller uses. Tests built on the fixture each get their own state, so globals and
 * metatables do not carry over.
 */
#include "qvui/lua/lua_glue.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <map>
#include <string>

#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"

namespace {

using UI::testing::EvalLua;
using UI::testing::RunLua;

class LuaGlueTest : public ::testing::Test {
 protected:
  LuaGlueTest() { UI::testing::OpenBaseLibrary(L); }

  // Registers a native function as a global.
  void Global(const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
  }

  // Must stay declared before L, which is initialised from it; the constructor body then already
  // finds L set.
  UI::testing::LuaState state;
  lua_State* L = state.L;
};

// The cases sit on both sides of each limit. 2147483647.5 lies above INT_MAX yet truncates to it,
// while 2147483648.0 has to be clamped. At the lower end -2147483647.5 is in range and truncates
// toward zero to -2147483647, and -2147483649.0 is clamped to INT_MIN.
TEST(LuaNumberToInt, TruncatesAndNeverCastsOutOfRange) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    int expected;
  } cases[] = {
      {1.9, 1},          {-1.9, -1},           {0.0, 0},          {nan, 0},
      {inf, INT_MAX},    {-inf, INT_MIN},      {1e300, INT_MAX},  {-1e300, INT_MIN},
      {2147483647.0, INT_MAX}, {2147483647.5, INT_MAX}, {2147483648.0, INT_MAX},
      {-2147483648.0, INT_MIN}, {-2147483649.0, INT_MIN}, {-2147483647.5, -2147483647},
  };
  for (const auto& c : cases) EXPECT_EQ(Lua::NumberToInt(c.value), c.expected) << c.value;
}

// Numeric strings pass as numbers, so int('12') gives 12, but str(5) is refused because the string
// check looks at the type itself. float(0.1) differs from 0.1 since rounding to single precision
// loses digits that the script's double keeps; 0.5 is exact in both.
TEST_F(LuaGlueTest, CheckedArgumentsUseTheLibrarysErrors) {
  Global("int", [](lua_State* L) { return Lua::PushInteger(L, Lua::CheckInteger(L, 1)); });
  Global("str", [](lua_State* L) { return Lua::PushString(L, Lua::CheckString(L, 1)); });
  Global("bool", [](lua_State* L) { return Lua::PushBool(L, Lua::CheckBool(L, 1)); });
  Global("float", [](lua_State* L) { return Lua::PushNumber(L, Lua::CheckFloat(L, 1)); });
  // lua_tolstring turns a number into a string in its own stack slot, so the type is printed next
  // to the text: "5 number" expects the argument to be a number still.
  Global("text", [](lua_State* L) { return Lua::PushString(L, Lua::ValueText(L, 1) + " " + luaL_typename(L, 1)); });
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"int(7.9)", "7"},
      {"int(0/0)", "0"},
      {"int(-1e100)", "-2147483648"},
      {"int('12')", "12"},
      {"str('a\\0b') == 'a\\0b'", "true"},
      {"bool(false)", "false"},
      {"float(0.1) == 0.1", "false"},
      {"float(0.5)", "0.5"},
      {"float(1e300) == 1/0", "true"},
      {"float(-1e300) == -1/0", "true"},
      {"float(-1e300)", "-inf"},
      {"text(5)", "5 number"},
      {"text(1.5)", "1.5 number"},
      {"text('key')", "key string"},
      {"text(true)", "boolean boolean"},
  };
  for (const auto& c : cases) EXPECT_EQ(EvalLua(L, c.expression), c.expected) << c.expression;
  for (const char* bad : {"int('x')", "str(5)", "bool(nil)", "bool(0)", "float({})"})
    EXPECT_NE(EvalLua(L, bad).find("bad argument #1"), std::string::npos) << bad;
}

// The value has its top bits set, so storing it in fewer bytes than a pointer has would change it.
TEST_F(LuaGlueTest, PointerUdataHoldsAWholePointer) {
  const uintptr_t value = UINTPTR_MAX - 5;
  void* udata = Lua::PushPointerUdata(L, value);
  EXPECT_EQ(lua_touserdata(L, -1), udata);
  EXPECT_EQ(lua_objlen(L, -1), sizeof(uintptr_t));
  EXPECT_EQ(Lua::PointerUdataValue(udata), value);
}

// A miss must change neither the output nor the stack. The integer read of n = 2.5 succeeds and
// truncates to 2; a field counts as a miss by its type, not because its value has a fraction.
TEST_F(LuaGlueTest, FieldReadsTakeOnlyTheWantedType) {
  ASSERT_EQ(RunLua(L, "t = {b = true, n = 2.5, s = 'text', f = function() end, [3] = 9, [4] = 'four'}"), "");
  lua_getglobal(L, "t");
  const int t = lua_gettop(L);

  // Each read leaves the stack as it was and the output alone on a miss.
  bool flag = false;
  double number = -1;
  int integer = -1;
  std::string text = "unchanged";
  EXPECT_TRUE(Lua::GetBoolField(L, "b", flag, t));
  EXPECT_TRUE(flag);
  EXPECT_TRUE(Lua::GetNumberField(L, "n", number, -1));
  EXPECT_EQ(number, 2.5);
  EXPECT_TRUE(Lua::GetIntegerField(L, "n", integer, t));
  EXPECT_EQ(integer, 2);
  EXPECT_TRUE(Lua::GetStringField(L, "s", text, t));
  EXPECT_EQ(text, "text");
  // lua_isstring accepts numbers too, so a check built on it alone would let this read succeed.
  EXPECT_FALSE(Lua::GetStringField(L, "n", text, t));  // a number is not a string
  EXPECT_FALSE(Lua::GetNumberField(L, "s", number, t));
  EXPECT_FALSE(Lua::GetBoolField(L, "missing", flag, t));
  EXPECT_EQ(text, "text");
  EXPECT_EQ(number, 2.5);
  EXPECT_EQ(lua_gettop(L), t);

  // lua_gettable needs the key pushed first, which moves the table from -1 to -2; a relative index
  // must still reach the table.
  EXPECT_TRUE(Lua::GetIndexNumber(L, -1, 3, number));
  EXPECT_EQ(number, 9);
  EXPECT_FALSE(Lua::GetIndexNumber(L, t, 4, number));
  EXPECT_FALSE(Lua::GetIndexValue(L, t, 5));
  EXPECT_EQ(lua_gettop(L), t);
  // On success the value stays on the stack, so the caller has to pop it, unlike with the typed
  // reads above.
  EXPECT_TRUE(Lua::GetIndexValue(L, -1, 4));
  EXPECT_STREQ(lua_tostring(L, -1), "four");
  lua_pop(L, 1);

  EXPECT_TRUE(Lua::HasField(L, "f", false, t));
  EXPECT_EQ(lua_gettop(L), t);
  EXPECT_TRUE(Lua::HasField(L, "f", true, t));
  EXPECT_TRUE(lua_isfunction(L, -1));
  lua_pop(L, 1);
  // Even with leaveOnStack set, a nil field is popped, so a caller may pop only after a true
  // answer.
  EXPECT_FALSE(Lua::HasField(L, "missing", true, t));
  EXPECT_EQ(lua_gettop(L), t);
}

// The error is raised by the field read itself, so the native function never gets to push its
// false.
TEST_F(LuaGlueTest, ReadingAFieldOfANonTableIsAScriptError) {
  Global("field", [](lua_State* L) {
    std::string out;
    return Lua::PushBool(L, Lua::GetStringField(L, "x", out, 1));
  });
  EXPECT_NE(EvalLua(L, "field(5)").find("attempt to index"), std::string::npos);
  EXPECT_NE(EvalLua(L, "field(nil)").find("attempt to index"), std::string::npos);
}

// The helper reads argument 2, so the scripts pass 0 as a filler for argument 1. An absent list is
// a normal answer, while one of the wrong type is an argument error that names the field.
TEST_F(LuaGlueTest, TableArgumentFields) {
  Global("probe", [](lua_State* L) {
    if (!Lua::GetTableArgField(L, "list")) return Lua::PushString(L, "absent");
    return Lua::PushString(L, lua_istable(L, -1) ? "table" : "?");
  });
  EXPECT_EQ(EvalLua(L, "probe(0, {list = {}})"), "table");
  EXPECT_EQ(EvalLua(L, "probe(0, {})"), "absent");
  EXPECT_NE(EvalLua(L, "probe(0, {list = 'x'})").find("bad argument #2 to 'probe' (Expected table at field list)"),
            std::string::npos);
}

// The value comes before the name in these setters: the first call stores "v" under the key "s".
// Each one must leave just the table on the stack, or the next would write to the wrong value.
TEST_F(LuaGlueTest, SettersWriteToTheTableOnTop) {
  lua_newtable(L);
  Lua::SetStringField(L, "v", "s");
  Lua::SetNumberField(L, 0.5, "n");
  Lua::SetIntegerField(L, -3, "i");
  Lua::SetFunctionField(L, [](lua_State* L) { return Lua::PushString(L, "called"); }, "f");
  Lua::SetFunctionFields(L, {{"g", [](lua_State* L) { return Lua::PushString(L, "g"); }},
                             {"h", [](lua_State* L) { return Lua::PushString(L, "h"); }}});
  Lua::SetIndexString(L, 1, "first");
  Lua::SetIndexNumber(L, 2, 2.25);
  EXPECT_EQ(lua_gettop(L), 1);
  lua_setglobal(L, "t");
  // The three function results are joined without spaces, which gives "calledgh" in the expected
  // text.
  EXPECT_EQ(EvalLua(L, "t.s .. ' ' .. t.n .. ' ' .. t.i .. ' ' .. t.f() .. t.g() .. t.h() .. ' ' .. t[1] .. ' ' .. t[2]"),
            "v 0.5 -3 calledgh first 2.25");
}

TEST_F(LuaGlueTest, CheckXY) {
  // xy takes a table only, xy2 also two numbers.
  Global("xy", [](lua_State* L) {
    Lua::XY xy = Lua::CheckXY(L, 1, false);
    // Lua's own %f writes a number as tostring does, so 1 appears as "1" and not as "1.000000".
    lua_pushfstring(L, "%f,%f", xy.x, xy.y);
    return 1;
  });
  Global("xy2", [](lua_State* L) {
    Lua::XY xy = Lua::CheckXY(L, 1, true);
    lua_pushfstring(L, "%f,%f", xy.x, xy.y);
    return 1;
  });
  EXPECT_EQ(EvalLua(L, "xy({x = 1, y = 2})"), "1,2");
  EXPECT_EQ(EvalLua(L, "xy2(3, 4)"), "3,4");
  EXPECT_NE(EvalLua(L, "xy({x = 1})").find("Table must have 'x' and 'y' fields"), std::string::npos);
  EXPECT_NE(EvalLua(L, "xy({x = 1, y = 'a'})").find("Table must have 'x' and 'y' fields"), std::string::npos);
  EXPECT_NE(EvalLua(L, "xy(3, 4)").find("Parameter must be a table"), std::string::npos);
  EXPECT_NE(EvalLua(L, "xy2('a')").find("Parameter must be a table"), std::string::npos);
  // A number in first place selects the two-number form, so the complaint is about the missing
  // second number and not about a table.
  EXPECT_NE(EvalLua(L, "xy2(3)").find("number expected, got no value"), std::string::npos);
}

int ThingIndex(lua_State* L) { return Lua::IndexMetatable(L, false); }

// One metatable gets the strict index function and the other the loose one. Userdata has no fields
// of its own, so each script read of a key goes through "__index".
TEST_F(LuaGlueTest, MetatablesAndStrictIndex) {
  ASSERT_TRUE(Lua::NewMetatable(L, "QV.Thing"));
  Lua::SetFunctionField(L, &Lua::StrictIndex, "__index");
  Lua::SetStringField(L, "a method", "Method");
  lua_pop(L, 1);
  // A repeated registration answers false but still pushes the existing metatable, hence the pop
  // after it.
  ASSERT_FALSE(Lua::NewMetatable(L, "QV.Thing"));
  lua_pop(L, 1);
  ASSERT_TRUE(Lua::NewMetatable(L, "QV.Loose"));
  Lua::SetFunctionField(L, &ThingIndex, "__index");
  lua_pop(L, 1);

  Lua::PushPointerUdata(L, 1);
  luaL_getmetatable(L, "QV.Thing");
  lua_setmetatable(L, -2);
  // IsMetatable pops the metatable it compares, whether or not it matches, so it is fetched again
  // for the second check and only the userdata is left.
  lua_getmetatable(L, -1);
  EXPECT_TRUE(Lua::IsMetatable(L, "QV.Thing"));
  lua_getmetatable(L, -1);
  EXPECT_FALSE(Lua::IsMetatable(L, "QV.Loose"));
  EXPECT_EQ(lua_gettop(L), 1);
  lua_setglobal(L, "thing");
  Lua::PushPointerUdata(L, 2);
  luaL_getmetatable(L, "QV.Loose");
  lua_setmetatable(L, -2);
  lua_setglobal(L, "loose");

  const struct {
    const char* expression;
    const char* fragment;
  } cases[] = {
      {"getmetatable(thing)", "QV.Thing"},
      {"thing.Method", "a method"},
      {"thing.Other", "QV.Thing does not have field 'Other'"},
      {"thing[2]", "QV.Thing does not have field 2"},
      {"thing[-0.25]", "QV.Thing does not have field -0.25"},
      {"thing[true]", "QV.Thing does not have field requested"},
      {"thing[thing]", "QV.Thing does not have field requested"},
      {"loose.Other", "nil"},
      {"loose[1]", "nil"},
  };
  for (const auto& c : cases)
    EXPECT_NE(EvalLua(L, c.expression).find(c.fragment), std::string::npos) << c.expression << " gave " << EvalLua(L, c.expression);
}

// The addresses of two local ints serve as objects; only the address is the key, the ints are
// never read. The same field name on both shows that their tables are separate.
TEST_F(LuaGlueTest, ObjectTables) {
  int first = 0, second = 0;
  Lua::PushObjectTable(L, &first);
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);
  lua_pushstring(L, "key");
  Lua::GetObjectValue(L, &first);  // no table yet
  EXPECT_TRUE(lua_isnil(L, -1));
  lua_pop(L, 1);

  lua_pushnumber(L, 42);
  Lua::SetObjectField(L, "answer", &first);
  // Key first, then value: SetObjectValue expects the value on top and takes both off.
  lua_pushinteger(L, 7);
  lua_pushstring(L, "seven");
  Lua::SetObjectValue(L, &first);
  lua_pushstring(L, "other");
  Lua::SetObjectField(L, "answer", &second);
  EXPECT_EQ(lua_gettop(L), 0);

  Lua::GetObjectField(L, "answer", &first);
  EXPECT_EQ(lua_tonumber(L, -1), 42);
  lua_pushinteger(L, 7);
  Lua::GetObjectValue(L, &first);
  EXPECT_STREQ(lua_tostring(L, -1), "seven");
  Lua::GetObjectField(L, "answer", &second);
  EXPECT_STREQ(lua_tostring(L, -1), "other");
  lua_settop(L, 0);

  // Dropping the first object's table must leave the second's alone. Reading a released object
  // gives nil, as if nothing had ever been set on it.
  Lua::ReleaseObjectTable(L, &first);
  Lua::GetObjectField(L, "answer", &first);
  EXPECT_TRUE(lua_isnil(L, -1));
  Lua::GetObjectField(L, "answer", &second);
  EXPECT_STREQ(lua_tostring(L, -1), "other");
}

// Lua promises no order of traversal, so the pairs are gathered in a std::map before they are
// compared.
TEST_F(LuaGlueTest, TableIterator) {
  ASSERT_EQ(RunLua(L, "t = {10, 20, a = 'x'}"), "");
  lua_pushstring(L, "below");
  lua_getglobal(L, "t");
  std::map<std::string, std::string> seen;
  // A number key is read with ToInteger, because lua_tolstring would change the key on the stack
  // into a string and confuse the lua_next call that follows.
  for (Lua::TableIterator it(L, -1, false); !it.Done(); it.Next())
    seen[lua_type(L, -2) == LUA_TNUMBER ? std::to_string(Lua::ToInteger(L, -2)) : Lua::ToString(L, -2)] =
        Lua::ToString(L, -1);
  EXPECT_EQ(seen, (std::map<std::string, std::string>{{"1", "10"}, {"2", "20"}, {"a", "x"}}));
  EXPECT_EQ(lua_gettop(L), 2);

  int count = 0;
  for (Lua::TableIterator it(L, -1, true); !it.Done(); it.Next()) ++count;
  EXPECT_EQ(count, 3);
  EXPECT_EQ(lua_gettop(L), 1);  // the table went, the value below stayed
  EXPECT_STREQ(lua_tostring(L, -1), "below");

  // Nothing to iterate: an empty table or a value that is no table.
  lua_newtable(L);
  // These temporaries never call Next, so the removal has to happen during construction. The stack
  // goes from 2 back to 1 for the empty table; the number 5 stays when removal is off and goes
  // when it is on, though it is no table.
  EXPECT_TRUE(Lua::TableIterator(L, -1, true).Done());
  lua_pushnumber(L, 5);
  EXPECT_TRUE(Lua::TableIterator(L, -1, false).Done());
  EXPECT_EQ(lua_gettop(L), 2);
  EXPECT_TRUE(Lua::TableIterator(L, 2, true).Done());
  EXPECT_EQ(lua_gettop(L), 1);
}

TEST_F(LuaGlueTest, PopsAndPushes) {
  // Each push answers 1, so the sum is 5. The string gets an explicit length of 3, since
  // construction from a plain literal would stop at the zero byte.
  EXPECT_EQ(Lua::PushNil(L) + Lua::PushBool(L, true) + Lua::PushNumber(L, 1.5) + Lua::PushInteger(L, -2) +
                Lua::PushString(L, std::string("a\0b", 3)),
            5);
  std::string text;
  int integer = 0;
  double number = 0;
  bool flag = false;
  EXPECT_TRUE(Lua::PopString(L, text));
  EXPECT_EQ(text, std::string("a\0b", 3));
  EXPECT_TRUE(Lua::PopInteger(L, integer));
  EXPECT_EQ(integer, -2);
  EXPECT_TRUE(Lua::PopNumber(L, number));
  EXPECT_EQ(number, 1.5);
  EXPECT_TRUE(Lua::PopBool(L, flag));
  EXPECT_TRUE(flag);
  // The nil is only read here, not popped: it converts to an empty string and to false, and is
  // removed by hand afterwards.
  EXPECT_EQ(Lua::ToString(L, -1), "");  // nil
  EXPECT_FALSE(Lua::ToBool(L, -1));
  lua_pop(L, 1);
  EXPECT_EQ(lua_gettop(L), 0);
}

}  // namespace
