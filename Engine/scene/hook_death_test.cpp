// Script callbacks that the engine calls protected end the program with a
// "Lua call" fatal error naming the callback: a script error inside one, and
// a result of the wrong type, which is checked before the protected call
// returns. These run the real fatal error, which ends the process.
#include <gtest/gtest.h>

#include "probe_ar.h"
#include "scene_fixture.h"

namespace {

class HookDeathTest : public SceneFixture {
 protected:
  // The child is a fork of this process, fixture and all: a child run anew
  // would make a folder of its own and end (without unwinding) before it
  // could remove it.
  HookDeathTest() { GTEST_FLAG_SET(death_test_style, "fast"); }

  // Runs a scene of `body` after its Summary, then `act` with the fatal
  // error's normal end.
  template <class Act>
  void RunToTheEnd(const std::string& body, Act act) {
    ErrorReporting::SetFatalHandlerForTesting(nullptr);
    ErrorReporting::SetDebugOutput(false);
    WriteScene("s1", "AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
    act();
  }

  ProbeKinds probes;
};

TEST_F(HookDeathTest, ACallbacksScriptErrorEndsTheProgram) {
  const struct {
    const char* body;
    const char* stderrPattern;
  } cases[] = {
      {"AR:Override{ Run = function() error('bell cracked') end }",
       "Fatal error in Lua call: Error running override 'Run': .*bell cracked"},
      {"AR:Timer{ active = function() error('no light') end }",
       "Fatal error in Lua call: Error in AR's active function: .*no light"},
      {"Log:Watch(function() error('fog') end) Scene.ReceiveMessage = function() end",
       "Fatal error in Lua call: Error in watch function: .*fog"},
      {"Scene:ChangeScene('Nowhere', 's2')",
       "Fatal error in Invalid Scene Change: Tried to change the scene on a stream that is not running: Nowhere"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EXIT(RunToTheEnd(c.body,
                            [this] {
                              watchDialogShown = true;
                              Frame();
                            }),
                ::testing::ExitedWithCode(1), c.stderrPattern);
  }
}

TEST_F(HookDeathTest, AHookResultOfTheWrongTypeIsAFatalErrorNotAPanic) {
  EXPECT_EXIT(RunToTheEnd("Scene.ReceiveMessage = function() return 'yes' end",
                          [this] { Current().ReceiveMessage(UI::ActionContext(UI::Action())); }),
              ::testing::ExitedWithCode(1),
              "Fatal error in Lua call: Error during Scene ReceiveMessage: ReceiveMessage returned string; it must "
              "return a boolean or nil");
  EXPECT_EXIT(RunToTheEnd("AR:Override{ tag = 'cursor', ChangeCursor = function() return 3 end }",
                          [this] {
                            Lua::CursorIndex cursor;
                            Current().GetObjects().ListA().back()->ChangeCursor({1, 1}, true, cursor);
                          }),
              ::testing::ExitedWithCode(1),
              "Fatal error in Lua call: Error running override 'ChangeCursor': ChangeCursor returned number; it "
              "must return a cursor index or nil");
}

TEST_F(HookDeathTest, AManagerThatGivesNoTextEndsTheProgram) {
  EXPECT_EXIT(RunToTheEnd("Log:AddManager('Tide', function() error('ebb') end)",
                          [this] { stack->GetManagerTexts(); }),
              ::testing::ExitedWithCode(1), "Fatal error in Lua call: Error in manager stringize function: .*ebb");
}

}  // namespace
