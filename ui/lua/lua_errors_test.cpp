/*
 * Tests the error helpers with native functions that small scripts call by global name. The
 * fixture installs two reporters for each test: one collects warnings in g_warnings, the other
 * throws a Reported, which carries a fatal report back to CallError instead of letting the process
 * end. The destructor restores the defaults, since the reporters are shared by the whole process.
 */
#include "qvui/lua/lua_errors.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "qvui/testing/lua_run.h"
#include "qvui/testing/lua_state.h"

namespace {

using UI::testing::EvalLua;
using UI::testing::RunLua;

struct Reported {
  std::string module;
  std::string message;
};

std::vector<Reported> g_warnings;

void ThrowFatal(const char* module, const char* message) { throw Reported{module, message}; }
void KeepWarning(const char* module, const char* message) { g_warnings.push_back({module, message}); }

class LuaErrorsTest : public ::testing::Test {
 protected:
  LuaErrorsTest() {
    UI::testing::OpenBaseLibrary(L);
    g_warnings.clear();
    Lua::SetReporters(&ThrowFatal, &KeepWarning);
  }
  ~LuaErrorsTest() override { Lua::SetReporters(nullptr, nullptr); }

  void Global(const char* name, lua_CFunction function) {
    lua_pushcfunction(L, function);
    lua_setglobal(L, name);
  }

  // The fatal report of a failed call of `code`.
  Reported CallError(const std::string& code, const char* format) {
    // If loading fails, the call is skipped; either way a nonzero status leaves one error value on
    // the stack, as RaiseCallError expects.
    EXPECT_NE(luaL_loadstring(L, code.c_str()) || lua_pcall(L, 0, 0, 0), 0);
    try {
      Lua::RaiseCallError(L, format);
    } catch (const Reported& fatal) {
      // RaiseCallError leaves the error value on the stack, so it is cleared for the next case.
      lua_settop(L, 0);
      return fatal;
    }
    return {};
  }

  UI::testing::LuaState state;
  // Initialised from `state`, so it must be declared after it.
  lua_State* L = state.L;
};

bool g_destroyed = false;
struct Guard {
  ~Guard() { g_destroyed = true; }
};

TEST_F(LuaErrorsTest, CatchExceptTurnsOurExceptionsIntoScriptErrors) {
  Global("throws", [](lua_State* L) {
    Lua::CatchExcept(L, [] { throw std::runtime_error("out of range: 100%d"); });
    return 0;
  });
  Global("raises", [](lua_State* L) {
    Lua::CatchExcept(L, [&] {
      // Its destructor sets g_destroyed only if luaL_error unwinds this frame rather than jumping
      // over it.
      Guard guard;
      luaL_error(L, "a script error");
    });
    return 0;
  });
  Global("fine", [](lua_State* L) {
    Lua::CatchExcept(L, [&] { lua_pushinteger(L, 3); });
    return 1;
  });
  // pcall is the direct caller and has no source line, so the position prefix is empty and the
  // text compares whole.
  EXPECT_EQ(EvalLua(L, "select(2, pcall(throws))"), "out of range: 100%d");
  g_destroyed = false;
  EXPECT_EQ(EvalLua(L, "select(2, pcall(raises))"), "a script error");
  EXPECT_TRUE(g_destroyed);  // script errors unwind C++ frames
  EXPECT_EQ(EvalLua(L, "fine()"), "3");

  // Anything that is not ours is left to whoever called.
  EXPECT_THROW(Lua::CatchExcept(L, [] { throw 42; }), int);
}

TEST_F(LuaErrorsTest, RaiseCallErrorIsFatalWithTheErrorText) {
  Reported fatal = CallError("error('went wrong', 0)", "Error sorting a table: %s");
  EXPECT_EQ(fatal.module, "Lua call");
  EXPECT_EQ(fatal.message, "Error sorting a table: went wrong");

  const struct {
    const char* code;
    const char* message;
  } cases[] = {
      {"error({})", "Run: (error object is not a string)"},
      {"error(nil)", "Run: (error object is not a string)"},
      {"error(12, 0)", "Run: 12"},
      {"error('%s %d %i', 0)", "Run: %s %d %i"},  // format characters in the text stay as they are
  };
  for (const auto& c : cases) EXPECT_EQ(CallError(c.code, "Run: %s").message, c.message) << c.code;
}

TEST_F(LuaErrorsTest, CallerInfo) {
  Global("where", [](lua_State* L) {
    lua_Debug record;
    bool ok = Lua::GetCallerInfo(L, record);
    lua_pushfstring(L, "%s %s:%d", ok ? "ok" : "failed", record.short_src, record.currentline);
    return 1;
  });
  const std::string code = "\n\nresult = where()";
  ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "=caller"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  lua_getglobal(L, "result");
  EXPECT_STREQ(lua_tostring(L, -1), "ok caller:3");
  lua_pop(L, 1);
  EXPECT_TRUE(g_warnings.empty());

  // Straight from native code there is no calling script function.
  lua_Debug record;
  // A value that shows whether the failing call really resets the line.
  record.currentline = 99;
  EXPECT_FALSE(Lua::GetCallerInfo(L, record));
  EXPECT_EQ(record.currentline, 0);
  EXPECT_STREQ(record.short_src, "");
  ASSERT_EQ(g_warnings.size(), 1u);
  EXPECT_EQ(g_warnings[0].message, "Could not get Lua stack");
}

// A native function names the script line that called it, also through
// pcall, whose own frame has no line; outside any script there is none.
TEST_F(LuaErrorsTest, CallerPlaceIsTheNearestScriptLine) {
  Global("where", [](lua_State* L) {
    lua_pushstring(L, Lua::CallerPlace(L).c_str());
    return 1;
  });
  const std::string code =
      "direct = where()\n"
      "local function nested() local place = where() return place end\n"
      "inner = nested()\n"
      "\n"
      "_, protected = pcall(where)\n";
  // '@' marks a file name, which short_src gives without the mark.
  ASSERT_EQ(luaL_loadbuffer(L, code.data(), code.size(), "@Ciftree/s1.lua"), 0);
  ASSERT_EQ(lua_pcall(L, 0, 0, 0), 0);
  for (const auto& [global, place] : {std::pair{"direct", "Ciftree/s1.lua:1"}, std::pair{"inner", "Ciftree/s1.lua:2"},
                                      std::pair{"protected", "Ciftree/s1.lua:5"}}) {
    lua_getglobal(L, global);
    EXPECT_STREQ(lua_tostring(L, -1), place) << global;
    lua_pop(L, 1);
  }
  // No function is running here, which gives an empty place and, unlike GetCallerInfo, no warning.
  EXPECT_EQ(Lua::CallerPlace(L), "");
  EXPECT_TRUE(g_warnings.empty());
}

TEST(LuaErrorsDefaultTest, WithoutReportersFatalErrorsEndTheProcess) {
  Lua::SetReporters(nullptr, nullptr);
  // The exit happens in a child process, whose status and stderr text are matched.
  EXPECT_EXIT(Lua::ReportFatal("Module", "the message"), ::testing::ExitedWithCode(1),
              "Fatal error in Module: the message");
}

}  // namespace
