// Timers in a running scene: the step on which each form ends, the random
// duration, the "Run" hook's arguments, pausing, and the errors.
#include "scene/objects/timer_ar.h"

#include <gtest/gtest.h>

#include <string>

#include "base/random.h"
#include "scene_fixture.h"

namespace {

// Every step is a quarter second, exact in binary.
constexpr double kStep = 0.25;
// A new handler's first step is this long, whatever the frame's.
constexpr const char* kFirstStep = "0.016";

class TimerTest : public SceneFixture {
 protected:
  TimerTest() {
    WriteScene("s1", "AR:Summary{ env = 'x' }");
    Begin("MainStream", "s1");
    Frame(kStep);
  }
  // Makes the global `timer` from `code` and takes its short first step.
  void Make(const std::string& code) {
    ASSERT_EQ(Run("MainStream", "timer = " + code), "");
    Frame(kStep);
  }
  // The quarter steps after which "timer" is done (0: done on its first
  // step); -1 when not within `steps`.
  int DoneAfter(int steps) {
    for (int i = 0; i <= steps; ++i) {
      if (Eval("MainStream", "timer.done") == "true") return i;
      Frame(kStep);
    }
    return -1;
  }
};

TEST_F(TimerTest, EachFormEndsOnTheStepItsClockComputes) {
  struct Case {
    const char* table;
    int doneAfter;  // quarter steps after the first; -1 = never
  };
  const Case cases[] = {
      {"duration = 2", 8},
      {"duration = 0", 0},
      {"duration = -2", -1},
      {"minDuration = 1.5, maxDuration = 1.5", 6},
      // Frames -1 .. 7 at 4 per second: nine frames.
      {"lastFrame = 7, fps = 4, maxPlays = 1", 9},
      {"lastFrame = 7, firstFrame = 0, fps = 4, maxPlays = 1", 8},
      {"lastFrame = 7, firstFrame = 0, fps = 4, maxPlays = 3", 24},
      // Unlimited plays never end.
      {"lastFrame = 7, firstFrame = 0, fps = 4", -1},
      // Present but not a number: the bound stays -1, which still starts a timer.
      {"duration = 'soon'", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    Make(std::string("AR:Timer{ ") + c.table + " }");
    EXPECT_EQ(DoneAfter(40), c.doneAfter);
  }
}

// A timer asks for its "Run" hook every step; without one, the asking
// leaves nothing behind in the scene's state, so its frames stay quiet.
TEST_F(TimerTest, ARunningTimerWithoutHooksLeavesItsScenesFramesQuiet) {
  Make("AR:Timer{ duration = 100 }");
  for (int i = 0; i < 5; ++i) Frame(kStep);
  const uint64_t collections = Current().Collections();
  for (int i = 0; i < 5; ++i) Frame(kStep);
  EXPECT_EQ(Current().Collections(), collections);
  EXPECT_EQ(Eval("MainStream", "timer.done"), "false");
}

TEST_F(TimerTest, FieldsReadTheClock) {
  const auto number = [this](const char* expression) { return std::stod(Eval("MainStream", expression)); };
  Make("AR:Timer{ duration = 2 }");
  Frame(0.984);  // one second in all
  EXPECT_NEAR(number("timer.t"), 0.5, 1e-9);
  EXPECT_NEAR(number("timer.elapsed"), 1.0, 1e-9);
  EXPECT_EQ(Eval("MainStream", "timer.duration"), "2");

  Make("AR:Timer{ duration = -2 }");
  EXPECT_EQ(Eval("MainStream", "timer.duration"), "0");
  EXPECT_EQ(Eval("MainStream", "timer.minDuration"), "-2");

  Make("AR:Timer{ lastFrame = 7, firstFrame = 0, fps = 4 }");
  EXPECT_EQ(Eval("MainStream", "timer.plays"), "1");
  for (int i = 0; i < 8; ++i) Frame(kStep);
  EXPECT_EQ(Eval("MainStream", "timer.plays"), "2");
  EXPECT_EQ(Eval("MainStream", "timer.frame"), "0");
  EXPECT_EQ(Eval("MainStream", "timer.minDuration"), "0") << "unlimited plays have no duration";
  Frame(kStep);
  Frame(kStep);
  EXPECT_EQ(Eval("MainStream", "timer.frame"), "2");
  EXPECT_NEAR(number("timer.t"), (2 + 0.016 * 4) / 8, 1e-9);

  // An endless clock has no progress, whatever its first frame.
  for (const char* table : {"lastFrame = -1, firstFrame = 0", "lastFrame = -1", "lastFrame = -1, firstFrame = 5"}) {
    SCOPED_TRACE(table);
    Make(std::string("AR:Timer{ ") + table + " }");
    Frame(1.0);
    EXPECT_EQ(Eval("MainStream", "timer.t"), "0");
  }
}

TEST_F(TimerTest, ARandomDurationIsDrawnAtEachStartAndReset) {
  EngineSrand(77);
  const int first = EngineRand();
  const int second = EngineRand();
  const auto expected = [](int r) { return 1.0 + (r / 32767.0) * 2.0; };

  EngineSrand(77);
  Make("AR:Timer{ minDuration = 1, maxDuration = 3 }");
  EXPECT_NEAR(std::stod(Eval("MainStream", "timer.duration")), expected(first), 1e-12);
  EXPECT_EQ(Eval("MainStream", "timer.maxDuration"), "3");
  EXPECT_EQ(Run("MainStream", "timer:Reset()"), "");
  EXPECT_NEAR(std::stod(Eval("MainStream", "timer.duration")), expected(second), 1e-12);
}

TEST_F(TimerTest, RunGetsTheClockTimeAndElapsedUpToTheStepOfOnDone) {
  Run("MainStream", "calls = {}");
  Make(R"(AR:Timer{ duration = 0.5,
      Run = function(self, t, dt) calls[#calls + 1] = t .. '/' .. dt end,
      OnDone = function(self) calls[#calls + 1] = 'done' end })");
  Frame(kStep);
  Frame(kStep);
  Frame(kStep);
  EXPECT_EQ(Eval("MainStream", "table.concat(calls, ' ')"),
            std::string(kFirstStep) + "/" + kFirstStep + " 0.266/0.25 0.516/0.25 done");
}

TEST_F(TimerTest, ResetWithATableReconfiguresAndWithoutRewinds) {
  Make("AR:Timer{ lastFrame = 7, firstFrame = 0, fps = 4, maxPlays = 1 }");
  EXPECT_EQ(DoneAfter(40), 8);
  EXPECT_EQ(Run("MainStream", "timer:Reset()"), "");
  EXPECT_EQ(Eval("MainStream", "timer.frame"), "0");
  EXPECT_EQ(DoneAfter(40), 8);

  EXPECT_EQ(Run("MainStream", "timer:Restart{ duration = 1 }"), "");
  EXPECT_EQ(Eval("MainStream", "timer.lastFrame"), "0");
  EXPECT_EQ(DoneAfter(40), 4);
}

TEST_F(TimerTest, APausedTimerWaitsUntilItIsResumed) {
  Make("AR:Timer{ duration = 1, paused = true }");
  EXPECT_EQ(DoneAfter(8), -1);
  EXPECT_EQ(Eval("MainStream", "timer.paused"), "true");
  EXPECT_EQ(Run("MainStream", "timer.paused = false"), "");
  Frame(kStep);  // the first step after a pause is short too
  EXPECT_EQ(DoneAfter(8), 4);
}

TEST_F(TimerTest, ScriptErrors) {
  struct Case {
    const char* code;
    const char* message;
  };
  const Case cases[] = {
      {"AR:Timer{}", "Timer must have (A) duration, (B) minDuration and maxDuration or (C) lastFrame"},
      {"AR:Timer{ minDuration = 1 }", "Timer must have (A)"},
      {"AR:Timer{ duration = 2, paused = 1 }", "boolean expected"},
      {"AR:Timer{ duration = 2 }.paused = 'yes'", "boolean expected"},
      {"AR:Timer{ duration = 2 }.duration = 3", "duration may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }.minDuration = 3", "minDuration may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }.maxDuration = 3", "maxDuration may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }.maxPlays = 3", "maxPlays may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }.firstFrame = 3", "firstFrame may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }.lastFrame = 3", "lastFrame may only be set in a Reset or Restart call"},
      {"AR:Timer{ duration = 2 }:Reset{}", "Timer must have (A)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_NE(Run("MainStream", c.code).find(c.message), std::string::npos) << Run("MainStream", c.code);
  }
  // Other keys reach the script table.
  EXPECT_EQ(Eval("MainStream", "(function() local t = AR:Timer{ duration = 1 } t.note = 4 return t.note end)()"), "4");
}

}  // namespace
