/*
 * Runs scripts that declare colour sets through ColorsInit:Create and compares the stored 32-bit
 * values with what the scripts gave. The fixture builds the colour helper and the object under
 * test before the state, since members are built in declaration order and the scripts need both
 * globals. The error cases check that a call is kept whole or not at all.
 */
#include "script/colors_init.h"

#include <gtest/gtest.h>

#include "fatal_trap.h"
#include "lua_script.h"
#include "scene/values/color_script.h"
#include "script/script_state.h"

namespace {

class ColorsInitTest : public ::testing::Test {
 protected:
  std::string Run(const std::string& code) { return RunLua(state.L, code); }

  FatalTrap trap;
  Lua::ColorHelper colorHelper;
  Lua::ColorsInit colors{"Font_SC"};
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Font_SC")};
};

TEST_F(ColorsInitTest, KeepsEveryNumberedSet) {
  // The colours come back as unsigned 32-bit values, so c(-1) is read as 0xFFFFFFFF.
  ASSERT_EQ(Run("local function c(n) return Color:New(n) end "
                "ColorsInit:Create{[1] = {normal = c(0xFF102030), disabled = c(0xC8808080), "
                "                         mouseOver = c(1), pressed = c(-1)}, "
                "                  [7] = {normal = c(7), disabled = c(7), mouseOver = c(7), pressed = c(7)}}"),
            "");
  ASSERT_EQ(colors.Sets().size(), 2u);
  const ColorsInitEntry& first = colors.Sets().at(1);
  EXPECT_EQ(first.normal, 0xFF102030u);
  EXPECT_EQ(first.disabled, 0xC8808080u);
  EXPECT_EQ(first.mouseOver, 1u);
  EXPECT_EQ(first.pressed, 0xFFFFFFFFu);

  // A set given again is replaced; others stay.
  ASSERT_EQ(Run("local c = Color:New(2) "
                "ColorsInit:Create{[1] = {normal = c, disabled = c, mouseOver = c, pressed = c}}"),
            "");
  EXPECT_EQ(colors.Sets().at(1).normal, 2u);
  EXPECT_EQ(colors.Sets().at(7).pressed, 7u);
}

TEST_F(ColorsInitTest, Errors) {
  // These are globals on purpose: each case below is a script of its own in the same state, and
  // locals would end with this one.
  ASSERT_EQ(Run("c = Color:New(5) good = {normal = c, disabled = c, mouseOver = c, pressed = c}"), "");
  // Most cases pair the valid set 2 with a bad one, so set 2 must be dropped as well, whichever of
  // the two is visited first. 2^40 is a whole number but lies beyond the int range.
  const struct {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"ColorsInit:Create(5)", "Expected parameter to be a table"},
      {"ColorsInit:Create()", "Expected parameter to be a table"},
      {"ColorsInit:Create{[2] = good, [3] = 'x'}", "Expected all fields of parameter to be tables"},
      {"ColorsInit:Create{[2] = good, [3] = {normal = c, disabled = c, mouseOver = c}}",
       "QV.Color expected, got nil"},
      {"ColorsInit:Create{[2] = good, [3] = {normal = c, disabled = 5, mouseOver = c, pressed = c}}",
       "QV.Color expected, got number"},
      {"ColorsInit:Create{[2] = good, name = good}", "Expected all keys of parameter to be integers"},
      {"ColorsInit:Create{[2] = good, [1.5] = good}", "Expected all keys of parameter to be integers"},
      {"ColorsInit:Create{[2] = good, [2^40] = good}", "Expected all keys of parameter to be integers"},
      {"ColorsInit.Create({}, {})", "QV.ColorsInit expected, got table"},
      {"ColorsInit:Destroy()", "QV.ColorsInit does not have field 'Destroy'"},
  };
  for (const auto& c : cases) {
    const std::string error = Run(c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
  // A call with a bad set keeps none of its sets.
  EXPECT_TRUE(colors.Sets().empty());
  // A negative index is an ordinary key; only fractions, values outside int and keys that are not
  // numbers are refused.
  EXPECT_EQ(Run("ColorsInit:Create{[-4] = good}"), "");
  EXPECT_EQ(colors.Sets().count(-4), 1u);
}

TEST_F(ColorsInitTest, ExposedOnceIntoTheFontScriptsState) {
  EXPECT_EQ(EvalLua(state.L, "getmetatable(ColorsInit)"), "QV.ColorsInit");
  ScopedLuaState second(Lua::State::CreateAndInit(false, "Font_SC"));
  EXPECT_EQ(EvalLua(second.L, "type(ColorsInit)"), "nil");
}

}  // namespace
