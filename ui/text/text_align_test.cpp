/*
 * Checks that a script table is turned into the right alignment bits, and what remains when a word
 * is unknown. Each case builds its table by running Lua in a new state and loads an Align from it.
 */
#include "qvui/text/text_align.h"

#include <gtest/gtest.h>

#include <string>

#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"

namespace {

TEST(TextAlignTest, LoadsTheFontTablesWordsInAnyCase) {
  struct Case {
    const char* table;
    bool expectedOk;
    int32_t expected;
  };
  const Case cases[] = {
      {"{}", true, 33},
      {"{ font = 3 }", true, 33},
      {"{ font = {} }", true, 33},
      {"{ font = { horzAlign = 'LEFT', vertAlign = 'Bottom', wrap = true } }", true, 24},
      {"{ font = { horzAlign = 'right', vertAlign = 'center' } }", true, 38},
      {"{ font = { wrap = false, vertAlign = 'top' } }", true, 33},
      {"{ font = { horzAlign = 'middle' } }", false, 0},
      {"{ font = { horzAlign = 'right', vertAlign = 'up' } }", false, 2},
  };
  for (const Case& c : cases) {
    UI::testing::LuaState lua;
    ASSERT_EQ(UI::testing::RunLua(lua.L, std::string("t = ") + c.table), "");
    lua_getglobal(lua.L, "t");
    lua_pushnil(lua.L);  // the table is not on top
    Text::Align align;
    EXPECT_EQ(align.Load(lua.L, -2), c.expectedOk) << c.table;
    EXPECT_EQ(int32_t{align}, c.expected) << c.table;
    // Load must leave just the table and the nil, on failure too.
    EXPECT_EQ(lua_gettop(lua.L), 2) << c.table;
  }
}

}  // namespace
