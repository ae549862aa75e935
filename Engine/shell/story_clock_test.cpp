/*
 * Drives the story clock with made-up frames and checks game time, minute, day and the mark at
 * which the next minute passes. Each test starts a GAMEFLOW with StartStoryClock and moves it on
 * through RunFrames, which calls AdvanceGameClock once a frame. Most tests use 2.5 seconds a
 * minute, so the first mark is 2500. State carries over between RunFrames calls on the same flow,
 * so the order of the steps within a test matters.
 */
#include "shell/story_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

namespace {

struct Frame {
  uint32_t milliseconds;  // engine time since the previous frame
  bool paused = false;
};

// Runs frames the way the frame step does: the ticks move, then the clock.
void RunFrames(GAMEFLOW& flow, double secondsPerMinute, const std::vector<Frame>& frames) {
  for (const Frame& frame : frames) {
    // The old tick must be kept before the current one moves; the other way round each frame would
    // have a delta of 0 and the clock would stand still.
    flow.previousTick = flow.currentTick;
    flow.currentTick += frame.milliseconds;
    AdvanceGameClock(flow, secondsPerMinute, frame.paused);
  }
}

std::vector<Frame> Repeat(uint32_t milliseconds, int count) { return std::vector<Frame>(count, Frame{milliseconds}); }

TEST(StoryClock, MinutesPassWithUnpausedTime) {
  // At 16 ms a frame, 156 frames make 2496 and the 157th makes 2512, past the mark of 2500; the
  // next mark is 2512 + 2500 = 5012. The stall likewise gives 60000 + 2500 = 62500.
  struct Case {
    const char* name;
    std::vector<Frame> frames;
    int32_t gameMilliseconds, minute;
    uint32_t nextMark;
  } cases[] = {
      {"just short of a minute", {{2499}}, 2499, 0, 2500},
      {"exactly a minute", {{2499}, {1}}, 2500, 1, 5000},
      {"60 Hz frames: the mark counts from the frame that crossed it", Repeat(16, 157), 2512, 1, 5012},
      {"a long stall passes one minute only", {{60000}}, 60000, 1, 62500},
      {"paused time does not count", {{1000, true}, {5000, true}}, 0, 0, 2500},
      {"a frame without time changes nothing", {{0}, {0}}, 0, 0, 2500},
      {"2.5 s of play in uneven frames", {{1000}, {700, true}, {1000}, {500}}, 2500, 1, 5000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GAMEFLOW flow;
    // A start tick other than 0 shows that game time counts tick differences, not the engine's own
    // time.
    StartStoryClock(flow, 2.5, 123456);
    EXPECT_EQ(flow.previousTick, 123456u);
    EXPECT_EQ(flow.currentTick, 123456u);
    RunFrames(flow, 2.5, c.frames);
    EXPECT_EQ(flow.gameMilliseconds, c.gameMilliseconds);
    EXPECT_EQ(flow.minuteOfDay, c.minute);
    EXPECT_EQ(flow.day, 0);
    EXPECT_EQ(flow.nextMinuteMark, c.nextMark);
  }
}

TEST(StoryClock, DaysFollowTheLastMinute) {
  GAMEFLOW flow;
  StartStoryClock(flow, 2.5, 0);
  // Each frame lands exactly on its mark and passes one minute, so 1439 frames end in the day's
  // last minute and one more starts day 1.
  RunFrames(flow, 2.5, Repeat(2500, 1439));
  EXPECT_EQ(flow.day, 0);
  EXPECT_EQ(flow.minuteOfDay, 1439);
  RunFrames(flow, 2.5, {{2500}});
  EXPECT_EQ(flow.day, 1);
  EXPECT_EQ(flow.minuteOfDay, 0);

  // A time beyond the day's last minute (set by a script) also goes on to the next day.
  flow.minuteOfDay = 1500;
  RunFrames(flow, 2.5, {{2500}});
  EXPECT_EQ(flow.day, 2);
  EXPECT_EQ(flow.minuteOfDay, 0);

  // The day count stays at its maximum instead of overflowing, while the minute still goes back to
  // 0.
  flow.day = std::numeric_limits<int32_t>::max();
  flow.minuteOfDay = 1439;
  RunFrames(flow, 2.5, {{2500}});
  EXPECT_EQ(flow.day, std::numeric_limits<int32_t>::max());
  EXPECT_EQ(flow.minuteOfDay, 0);
}

TEST(StoryClock, TicksAndGameTimeWrapInsteadOfOverflowing) {
  GAMEFLOW flow;
  StartStoryClock(flow, 2.5, 0xFFFFFF00u);
  // The tick goes from 0xFFFFFF00 to 0x100; the unsigned subtraction still gives 0x200.
  RunFrames(flow, 2.5, {{0x200}});  // the engine tick wraps
  EXPECT_EQ(flow.gameMilliseconds, 0x200);

  flow.gameMilliseconds = std::numeric_limits<int32_t>::max();
  flow.nextMinuteMark = 0;
  // 0x7FFFFFFF + 10 is 0x80000009 when added unsigned, a negative number in the signed field.
  RunFrames(flow, 2.5, {{10}});
  EXPECT_EQ(static_cast<uint32_t>(flow.gameMilliseconds), 0x80000009u);
}

TEST(StoryClock, ScriptTimeScalesThatCannotBeAMarkAreHeldToOne) {
  // 0.0019 seconds are 1.9 ms, cut to 1. Zero, negative and not-a-number scales fail the clock's
  // "above 0" test and give 0; 1e12 is held to the largest mark.
  struct Case {
    double secondsPerMinute;
    uint32_t mark;
  } cases[] = {
      {0.0, 0}, {-3.0, 0}, {1e12, std::numeric_limits<uint32_t>::max()},
      {std::numeric_limits<double>::quiet_NaN(), 0}, {0.0019, 1},
  };
  for (const Case& c : cases) {
    GAMEFLOW flow;
    StartStoryClock(flow, c.secondsPerMinute, 0);
    EXPECT_EQ(flow.nextMinuteMark, c.mark) << c.secondsPerMinute;
  }
  // Without a time scale every frame with time passes a minute.
  GAMEFLOW flow;
  StartStoryClock(flow, 0.0, 0);
  // With scale 0 the new mark equals the game time just reached, so the next millisecond is
  // already past it.
  RunFrames(flow, 0.0, Repeat(1, 3));
  EXPECT_EQ(flow.minuteOfDay, 3);
}

}  // namespace
