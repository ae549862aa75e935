/*
 * Runs short Lua snippets in sandboxed states and compares the results, as text, with what scripts
 * should see. RunLua gives an empty string when a snippet succeeds, so the assertions on "" stop a
 * test before it reads globals that were never set. Globals carry values from one snippet to the
 * next within a state. The same Eval path also returns error texts, which is how refused arguments
 * are checked. Settings shared by the whole process, such as the locale, the clock source and the
 * script configuration, are put back at the end of the tests that change them.
 */
#include "script/sandbox.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "fatal_trap.h"
#include "lua_script.h"
#include "platform/os/clock.h"
#include "script/script_state.h"

namespace {

class SandboxTest : public ::testing::Test {
 protected:
  // Member order matters here: the trap is in place before the state is made and outlives it, and
  // L can only be read from a finished state.
  FatalTrap trap;
  ScopedLuaState state{Lua::State::CreateAndInit(false, "SandboxTest")};
  lua_State* L = state.L;

  std::string Eval(const std::string& expression) { return EvalLua(L, expression); }
};

TEST_F(SandboxTest, ScriptsReachNoFileProcessOrModuleAccess) {
  // The first state of the process and a later one are both checked.
  Lua::State::ResetFirstStateForTesting();
  // With the flag cleared, First goes through the seeding and locale step of CreateAndInit and
  // Later skips it. The os table must come out the same on both paths.
  ScopedLuaState first(Lua::State::CreateAndInit(false, "First"));
  ScopedLuaState later(Lua::State::CreateAndInit(false, "Later"));
  for (lua_State* s : {first.L, later.L}) {
    for (const char* absent : {"os.date", "os.execute", "os.getenv", "os.setlocale", "io", "print", "dofile",
                               "collectgarbage", "string.dump", "('').dump", "load", "loadfile", "require",
                               "module", "setfenv", "debug", "package"}) {
      // A missing field and a missing global both read as nil, so type() answers "nil" without
      // raising. ('').dump reaches the string functions through the metatable of strings, a second
      // route besides the global table.
      EXPECT_EQ(EvalLua(s, std::string("type(") + absent + ")"), "nil") << absent;
    }
    for (const char* present : {"loadstring", "pcall", "xpcall", "getfenv", "gcinfo", "coroutine.create",
                                "coroutine.yield", "string.format", "table.insert", "math.floor", "math.random"})
      EXPECT_EQ(EvalLua(s, std::string("type(") + present + ")"), "function") << present;
    // os holds exactly two functions.
    EXPECT_EQ(RunLua(s, "n = 0; for k in pairs(os) do n = n + 1 end"), "");
    // The count catches a function the list above does not name. With time and difftime both
    // confirmed next, there is no room for a third.
    EXPECT_EQ(EvalLua(s, "n"), "2");
    EXPECT_EQ(EvalLua(s, "type(os.time) .. type(os.difftime)"), "functionfunction");
  }
}

// Lua 5.1 runs a precompiled chunk unchecked, a way out of the sandbox for
// any bytes that reach loadstring (a string from a save, say).
TEST_F(SandboxTest, LoadstringTakesSourceTextOnly) {
  const std::string precompiled = PrecompiledChunk("escaped = true");
  // Checks the test's own input: these four bytes are the signature that marks a precompiled
  // chunk, and without them the refusals below would prove nothing.
  ASSERT_EQ(precompiled.substr(0, 4), "\x1BLua");
  // Pushed with its length, since a precompiled chunk can hold zero bytes that would cut a C
  // string short.
  lua_pushlstring(L, precompiled.data(), precompiled.size());
  lua_setglobal(L, "precompiled");
  ASSERT_EQ(RunLua(L, R"(
    f, refused = loadstring(precompiled)
    g, named = loadstring(precompiled, '=saved')
    h = loadstring('answer = 6 * 7', 'answer')
    _, syntax = loadstring('x = = 1', '=bad')
  )"), "");
  EXPECT_EQ(Eval("f"), "nil");
  EXPECT_NE(Eval("refused").find("precompiled chunks are not accepted, only source text"), std::string::npos)
      << Eval("refused");
  EXPECT_EQ(Eval("g"), "nil");
  // Lua shows a chunk name that starts with '=' as written, without the sign, so '=saved' becomes
  // the prefix "saved: ".
  EXPECT_EQ(Eval("named"), "saved: precompiled chunks are not accepted, only source text");
  EXPECT_EQ(Eval("escaped"), "nil");
  // Source text loads as before, with the name given and the usual errors.
  EXPECT_EQ(RunLua(L, "h()"), "");
  // loadstring only compiles. The value appears once h() has run, as 6 * 7 = 42.
  EXPECT_EQ(Eval("answer"), "42");
  EXPECT_EQ(Eval("syntax"), "bad:1: unexpected symbol near '='");
  // A missing argument raises an error, unlike text that fails to load, which gives nil and a
  // message.
  EXPECT_NE(Eval("loadstring()").find("bad argument #1 to 'loadstring'"), std::string::npos);
}

TEST_F(SandboxTest, StringCompare) {
  // Without a third argument, or with false, the answer is whether the strings are equal; with
  // true it is -1, 0 or 1. Byte 233 must sort after 'z' (122), while as a signed char it would be
  // -23 and sort before. The strings with a zero inside differ only after it, so a comparison that
  // stops at the zero would call them equal. 'Zeta' against 'alpha' gives 1 only when case is
  // folded, because 'Z' (90) is below 'a' (97).
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"string.compare('a', 'b')", "false"},
      {"string.compare('a', 'a')", "true"},
      {"string.compare('a', 'b', true)", "-1"},
      {"string.compare('b', 'a', true)", "1"},
      {"string.compare('a', 'a', true)", "0"},
      {"string.compare('a', 'ab', true)", "-1"},
      {"string.compare('a', 'b', false)", "false"},
      {"string.compare('ABC', 'abc')", "false"},
      {"string.compare('\\233', 'z', true)", "1"},  // bytes compare unsigned
      {"string.compare('a\\0b', 'a\\0c')", "false"},
      {"string.comparenocase('ABC', 'abc')", "true"},
      {"string.comparenocase('abc', 'ABD', true)", "-1"},
      {"string.comparenocase('Zeta', 'alpha', true)", "1"},
      {"string.comparenocase('abc', 'abcd')", "false"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;

  // Lua's usual argument checks turn a number into a string; here the type must match exactly. The
  // flag is just as strict, so 1 does not pass for true.
  EXPECT_NE(Eval("string.compare(1, 'a')").find("string expected, got number"), std::string::npos);
  EXPECT_NE(Eval("string.compare('a')").find("string expected, got no value"), std::string::npos);
  EXPECT_NE(Eval("string.comparenocase('a', 'b', 1)").find("boolean expected, got number"), std::string::npos);
}

TEST_F(SandboxTest, TableSortAnswersANewStablySortedTable) {
  ASSERT_EQ(RunLua(L, R"(
    t = {3, 1, 2}
    r = table.sort(t, function(_, i, a, j, b) return a < b end)
  )"), "");
  EXPECT_EQ(Eval("table.concat(r, ',')"), "1,2,3");
  EXPECT_EQ(Eval("table.concat(t, ',')"), "3,1,2");
  EXPECT_EQ(Eval("rawequal(r, t)"), "false");

  // The comparator sees the table, both indexes and both values.
  ASSERT_EQ(RunLua(L, R"(
    t = {'x', 'y', 'z'}
    ok = true
    table.sort(t, function(tt, i, a, j, b)
      ok = ok and rawequal(tt, t) and t[i] == a and t[j] == b and i ~= j
      return false
    end)
  )"), "");
  // t[i] == a can hold in each call only if the indexes refer to the input table and that table
  // stays unchanged during the sort.
  EXPECT_EQ(Eval("ok"), "true");

  // Equal keys keep their order, over enough elements for several passes.
  ASSERT_EQ(RunLua(L, R"(
    t = {}
    for i = 1, 203 do t[i] = {key = (i * 7) % 5, pos = i} end
    r = table.sort(t, function(_, i, a, j, b) return a.key < b.key end)
    stable = #r == 203
    for k = 2, #r do
      local p, q = r[k - 1], r[k]
      if p.key > q.key or (p.key == q.key and p.pos > q.pos) then stable = false end
    end
  )"), "");
  // The keys repeat as 2, 4, 1, 3, 0, so each is shared by 40 or 41 elements. Elements 5 and 10
  // both have key 0 and must come out in that order, which pos reveals.
  EXPECT_EQ(Eval("stable"), "true");

  EXPECT_EQ(Eval("#table.sort({}, function() return true end)"), "0");
  EXPECT_EQ(Eval("table.sort({'only'}, function() return true end)[1]"), "only");
  EXPECT_NE(Eval("table.sort(1, function() end)").find("table expected, got number"), std::string::npos);
  // The comparator is required even for an empty table; there is no default order.
  EXPECT_NE(Eval("table.sort({})").find("function expected, got no value"), std::string::npos);
}

TEST_F(SandboxTest, TableSortSurvivesAnyComparatorAnswers) {
  // Whatever the comparator answers, the result holds each element once.
  for (const char* comparator : {"function() return true end", "function() return false end",
                                 "function() return math.random() < 0.5 end",
                                 "function(_, i, a, j, b) return a <= b end", "function() return nil end"}) {
    // The values repeat, so the check counts them: up for each in the result, down for each in the
    // input, and all counts must end at 0. A value missing from the result altogether makes the
    // subtraction fail on nil, which shows up as a non-empty error text.
    ASSERT_EQ(RunLua(L, std::string(R"(
      t = {}
      for i = 1, 100 do t[i] = (i * 37) % 11 end
      r = table.sort(t, )") + comparator + R"()
      seen = {}
      whole = #r == #t
      for _, v in ipairs(r) do seen[v] = (seen[v] or 0) + 1 end
      for _, v in ipairs(t) do seen[v] = seen[v] - 1 end
      for _, n in pairs(seen) do if n ~= 0 then whole = false end end
    )"), "") << comparator;
    EXPECT_EQ(Eval("whole"), "true") << comparator;
  }
}

TEST_F(SandboxTest, TableSortCalledFromAComparatorSortsOnItsOwn) {
  ASSERT_EQ(RunLua(L, R"(
    inner = {}
    r = table.sort({5, 4, 3, 2, 1}, function(_, i, a, j, b)
      inner[#inner + 1] = table.concat(table.sort({b, a, 9}, function(_, x, p, y, q) return p > q end), ',')
      return a < b
    end)
  )"), "");
  EXPECT_EQ(Eval("table.concat(r, ',')"), "1,2,3,4,5");
  // The first comparison is between 5 and 4, and the inner sort puts them and 9 in descending
  // order. Each inner sort finishes while the outer one is still waiting for its answer.
  EXPECT_EQ(Eval("inner[1]"), "9,5,4");
}

TEST_F(SandboxTest, TableSortComparatorErrorIsFatal) {
  // Under the trap the fatal error comes back to the script as an error.
  std::string error = RunLua(L, "table.sort({2, 1}, function() error('broken comparator') end)");
  EXPECT_NE(error.find("Lua call: Error sorting a table: "), std::string::npos) << error;
  EXPECT_NE(error.find("broken comparator"), std::string::npos) << error;

  error = RunLua(L, "table.sort({2, 1}, function() error({}) end)");
  // A table carries no text to report, so a fixed phrase takes its place.
  EXPECT_NE(error.find("Error sorting a table: (error object is not a string)"), std::string::npos) << error;
}

TEST_F(SandboxTest, MathIsNanAndTime) {
  // isnan also answers true for both infinities, but not for -1e308, which is still finite.
  // difftime subtracts the second argument from the first and divides by 1000: (1500 - 1000) /
  // 1000 = 0.5.
  const struct {
    const char* expression;
    const char* expected;
  } cases[] = {
      {"math.isnan(0/0)", "true"},   {"math.isnan(1/0)", "true"}, {"math.isnan(-1/0)", "true"},
      {"math.isnan(1)", "false"},    {"math.isnan(0)", "false"},  {"math.isnan(-1e308)", "false"},
      {"os.difftime(5000, 2000)", "3"}, {"os.difftime(2000, 5000)", "-3"}, {"os.difftime(1500, 1000)", "0.5"},
  };
  for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.expected) << c.expression;
  EXPECT_NE(Eval("math.isnan('x')").find("number expected"), std::string::npos);
  EXPECT_NE(Eval("os.difftime(1)").find("number expected"), std::string::npos);

  // The tick is unsigned 32-bit.
  platform::SetMonotonicSourceForTesting([] { return uint32_t{4294967295u}; });
  // This is the largest tick, 2^32 - 1. Read as a signed 32-bit number it would come out as -1.
  EXPECT_EQ(Eval("string.format('%.0f', os.time())"), "4294967295");
  platform::SetMonotonicSourceForTesting(nullptr);
}

TEST(SandboxLocaleTest, NumbersKeepTheirPointWhateverTheFirstStateAsks) {
  FatalTrap trap;
  for (const char* locale : {"C.UTF-8", "xx_YY.no-such-locale", ""}) {
    // The locale belongs to the process, so each round starts from "C" and cannot pass on what the
    // round before left behind.
    std::setlocale(LC_ALL, "C");
    Lua::State::Config config;
    config.locale = locale;
    Lua::State::SetConfig(config);
    // The locale is read only when the first state is made, so both the configuration and this
    // reset must come before CreateAndInit.
    Lua::State::ResetFirstStateForTesting();
    ScopedLuaState first(Lua::State::CreateAndInit(false, "First"));
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C") << locale;
    // The rest of the locale is the one asked for.
    if (std::string(locale) == "C.UTF-8") {
      EXPECT_STREQ(std::setlocale(LC_CTYPE, nullptr), "C.UTF-8");
    }
    // Covers both directions, text to number and number to text. Both follow the C library's
    // decimal point, and a locale with a comma would break them.
    EXPECT_EQ(EvalLua(first.L, "tonumber('1.5') == 1.5 and 1.5 .. ''"), "1.5") << locale;
  }
  std::setlocale(LC_ALL, "C");
  Lua::State::SetConfig({});
}

}  // namespace
