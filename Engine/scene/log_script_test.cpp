// "Log": lines for the debug log, assertions, warnings, and the watches and
// managers that only scenes may add.
#include "scene/log_script.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "scene_fixture.h"

namespace {

class LogScriptTest : public SceneFixture {
 protected:
  LogScriptTest() {
    WriteScene("s1", "AR:Summary{ env = 'x' }\n");
    Begin("MainStream", "s1");
  }
};

TEST_F(LogScriptTest, LinesGoToTheDebugLog) {
  now = 4321;
  const std::string code =
      "Log:Write('plain line')\n"
      "Log:WriteAll('placed line')\n"
      "Log:Assert(0, 'zero is true')\n"
      "Log:Assert(nil, 'the lamp is out')\n";
  std::ofstream(scripts / "Lines.lua") << code;
  EXPECT_EQ(Run("MainStream", "Scene:Include('Lines')"), "");
  const std::string log = DebugLog();
  EXPECT_NE(log.find("plain line"), std::string::npos) << log;
  EXPECT_NE(log.find("4321 "), std::string::npos) << log;
  EXPECT_NE(log.find("Lines.lua.2 : placed line"), std::string::npos) << log;
  EXPECT_EQ(log.find("zero is true"), std::string::npos) << log;
  EXPECT_NE(log.find("** Lines.lua.4 : the lamp is out"), std::string::npos) << log;

  EXPECT_NE(Run("MainStream", "Log:Assert(true, 5)").find("string expected"), std::string::npos);
  EXPECT_EQ(Run("MainStream", "Log:ShowWarning('mind the step')"), "");
  EXPECT_NE(warnings.All().find("mind the step"), std::string::npos);
}

// A script's text goes to the log and the standard output one line each:
// a line break in it cannot forge a line, an escape sequence cannot reach
// the terminal.
TEST_F(LogScriptTest, ControlBytesInAScriptsTextAreWrittenOut) {
  const struct {
    const char* code;
    const char* printed;
  } cases[] = {
      {"Log:Write('X\\r\\n00099 0019:00:00.000:  FORGED\\27[2J')",
       "X\\x0D\\x0A00099 0019:00:00.000:  FORGED\\x1B[2J\n"},
      {"Log:WriteAll('a\\nb')", "a\\x0Ab\n"},
      {"Log:Assert(false, 'a\\27]0;title\\7')", "a\\x1B]0;title\\x07\n"},
      // Text is code page 1252 and the terminal speaks UTF-8: 0x9B is a
      // quotation mark there, never the one-byte escape a Latin-1 terminal
      // would take it for.
      {"Log:Write('caf\\233 \\155[2J')", "caf\xC3\xA9 \xE2\x80\xBA[2J\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(Run("MainStream", c.code), "");
    const std::string printed = ::testing::internal::GetCapturedStdout();
    EXPECT_TRUE(printed.ends_with(c.printed)) << printed;
    EXPECT_EQ(printed.find('\x1B'), std::string::npos);
    EXPECT_EQ(printed.find("\x9B["), std::string::npos);
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1);
  }
  const std::string log = DebugLog();
  EXPECT_NE(log.find("X\\x0D\\x0A00099 0019:00:00.000:  FORGED\\x1B[2J\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("\n00099"), std::string::npos) << log;
}

TEST_F(LogScriptTest, WatchesAndManagersComeOnlyFromScenes) {
  const struct {
    const char* code;
    const char* error;
  } cases[] = {
      {"Log:Watch(5)", "Watch parameter must be a function"},
      {"Log:AddManager('m', 'text')", "Manager parameter must be a function"},
      {"Log:AddManager(7, function() end)", "string expected"},
  };
  for (const auto& c : cases) EXPECT_NE(Run("MainStream", c.code).find(c.error), std::string::npos) << c.code;

  ScopedLuaState other(Lua::State::CreateAndInit(false, "Boot_SC"));
  EXPECT_NE(RunLua(other.L, "Log:Watch(function() end)")
                .find("Tried to add a debug watch from a non-scene Lua environment"),
            std::string::npos);
  EXPECT_NE(RunLua(other.L, "Log:AddManager('m', function() end)")
                .find("Tried to add a manager from a non-scene Lua environment"),
            std::string::npos);

  EXPECT_EQ(Run("MainStream", "Log:Watch(function() return 1 end) Log:Watch(function() return 2 end)"), "");
  EXPECT_EQ(Current().GetWatches(), (std::vector<int32_t>{1, 2}));
}

}  // namespace
