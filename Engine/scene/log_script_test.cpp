// "Log": lines for the debug log, assertions, warnings, and the watches and
// managers that only scenes may add.
#include "scene/log_script.h"

#include <gtest/gtest.h>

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
