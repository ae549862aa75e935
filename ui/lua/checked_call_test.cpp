/*
 * Checks PCallWithResult and LiveRegistry. The first test runs a small script hook per case in a
 * fresh state and looks at the status, the stack height and the text left on top. The second
 * enters one address twice and shows that the serial tells the two entries apart.
 */
#include "qvui/lua/checked_call.h"

#include <gtest/gtest.h>

#include <string>

#include "qvui/lua/live_registry.h"
#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"

namespace {

using UI::testing::LuaState;

TEST(PCallWithResult, ChecksTheResultInsideTheProtectedCall) {
  // Each hook gets x = 2, so the first body also proves that the argument arrives.
  struct Case {
    const char* body;
    int status;
    const char* top;  // the result as tostring gives it, or the error text
  } cases[] = {
      {"return x == 2", 0, "true"},
      {"return nil", 0, "nil"},
      {"", 0, "nil"},
      {"return 1", LUA_ERRRUN, "Hook returned number; it must return a boolean or nil"},
      {"return {}", LUA_ERRRUN, "Hook returned table; it must return a boolean or nil"},
      {"error('broken', 0)", LUA_ERRRUN, "broken"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    LuaState lua;
    UI::testing::OpenBaseLibrary(lua.L);
    ASSERT_EQ(UI::testing::RunLua(lua.L, std::string("function hook(x) ") + c.body + " end"), "");
    lua_pushnumber(lua.L, 7);  // below the call: must stay
    lua_getglobal(lua.L, "hook");
    lua_pushnumber(lua.L, 2);
    EXPECT_EQ(Lua::PCallWithResult(lua.L, 1, Lua::kBooleanOrNil, "Hook"), c.status);
    ASSERT_EQ(lua_gettop(lua.L), 2) << "one result or one error on top of what was there";
    // lua_tostring alone gives null for a boolean or nil, so the script's own tostring makes the
    // text.
    lua_getglobal(lua.L, "tostring");
    lua_pushvalue(lua.L, -2);
    lua_call(lua.L, 1, 1);
    const std::string top = lua_tostring(lua.L, -1);
    // An error text may carry a position in front, so it is searched, while a result must match
    // whole.
    if (c.status == 0) EXPECT_EQ(top, c.top);
    else EXPECT_NE(top.find(c.top), std::string::npos) << top;
    EXPECT_EQ(lua_tonumber(lua.L, 1), 7);
  }
}

TEST(LiveRegistry, AHandleToAReusedAddressIsDead) {
  int object = 0;
  const uint64_t first = LiveRegistry::Enter(&object);
  EXPECT_TRUE(LiveRegistry::IsLive(&object, first));
  LiveRegistry::Remove(&object);
  EXPECT_FALSE(LiveRegistry::IsLive(&object, first));
  const uint64_t second = LiveRegistry::Enter(&object);  // a new object at the same address
  EXPECT_NE(second, first);
  EXPECT_FALSE(LiveRegistry::IsLive(&object, first));
  EXPECT_TRUE(LiveRegistry::IsLive(&object, second));
  LiveRegistry::Remove(&object);
}

}  // namespace
