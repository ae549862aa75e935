/*
 * Checks the arithmetic of both clocks through their public calls. The first group drives a bare
 * FrameClock through steps, jumps, rate changes and extreme values. The second drives a
 * PlaybackClock, where the first-frame offset, the play number and the carried time come on top.
 * Many tests walk a table and build a new clock per row, while the stepping tests keep one clock,
 * so there each row depends on the rows before it.
 */
#include "base/frame_clock.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Step lengths and rates below are exact in binary, so times compare exactly.

TEST(FrameClock, CountsUpToTheLastFrameThenFinishes) {
  // Five frames of 0.25 s each, so a step of 0.5 s covers two. The third step would reach frame 6,
  // which is clamped to 4 and finishes the clock.
  FrameClock clock(4, 4.0);
  struct Step {
    int32_t frame;
    bool finished;
    double position, frameTime;
  };
  const Step steps[] = {
      {2, false, 2.0, 0.0},
      {4, false, 4.0, 0.0},
      {4, true, 4.99999, 0.5},  // the time beyond the last frame's start stays
  };
  double total = 0.0;
  for (const Step& s : steps) {
    clock.Advance(0.5);
    total += 0.5;
    SCOPED_TRACE(total);
    EXPECT_EQ(clock.GetFrame(), s.frame);
    EXPECT_EQ(clock.IsFinished(), s.finished);
    EXPECT_DOUBLE_EQ(clock.GetPosition(), s.position);
    EXPECT_DOUBLE_EQ(clock.GetFrameTime(), s.frameTime);
    EXPECT_DOUBLE_EQ(clock.GetTime(), total);
  }
  // A finished clock still collects time: 0.5 + 0.25 s. PlaybackClock depends on this to work out
  // its leftover.
  clock.Advance(0.25);
  EXPECT_EQ(clock.GetFrame(), 4);
  EXPECT_DOUBLE_EQ(clock.GetFrameTime(), 0.75);

  clock.Rewind();
  EXPECT_EQ(clock.GetFrame(), 0);
  EXPECT_FALSE(clock.IsFinished());
  EXPECT_EQ(clock.GetTime(), 0.0);
  EXPECT_EQ(clock.GetFrameTime(), 0.0);
  EXPECT_EQ(clock.GetLastFrame(), 4);
}

TEST(FrameClock, KeepsThePartOfTheCurrentFrame) {
  FrameClock clock(FrameClock::kEndless, 4.0);
  // 0.375 s at rate 4 is 1.5 frames: one whole frame of 0.25 s is taken off and 0.125 s remains.
  // The next 0.125 s completes frame 2 exactly.
  clock.Advance(0.375);  // one and a half frames
  EXPECT_EQ(clock.GetFrame(), 1);
  EXPECT_DOUBLE_EQ(clock.GetPosition(), 1.5);
  EXPECT_DOUBLE_EQ(clock.GetFrameTime(), 0.125);
  clock.Advance(0.125);
  EXPECT_EQ(clock.GetFrame(), 2);
  EXPECT_DOUBLE_EQ(clock.GetFrameTime(), 0.0);
  EXPECT_FALSE(clock.IsFinished());
}

TEST(FrameClock, RateZeroOnlyCountsTime) {
  FrameClock clock(10, 4.0);
  // Starts inside a frame, so that a stopped clock can be seen to keep its fraction as well as its
  // frame.
  clock.Seek(2.5);
  for (double rate : {0.0, -5.0}) {
    SCOPED_TRACE(rate);
    clock.SetRate(rate);
    EXPECT_EQ(clock.GetRate(), 0.0);
    // The total runs on from one rate to the next, so each pass compares against its own start.
    const double before = clock.GetTime();
    clock.Advance(1.0);
    EXPECT_DOUBLE_EQ(clock.GetTime(), before + 1.0);
    EXPECT_EQ(clock.GetFrame(), 2);
    EXPECT_DOUBLE_EQ(clock.GetPosition(), 2.5);
    EXPECT_DOUBLE_EQ(clock.GetFrameTime(), 0.125);
    EXPECT_EQ(clock.GetDuration(), 0.0);
    EXPECT_DOUBLE_EQ(clock.GetFrameDuration(), 0.25);  // kept from the last positive rate
  }
  clock.SetRate(2.0);
  EXPECT_DOUBLE_EQ(clock.GetFrameDuration(), 0.5);
  // Last frame 10 means 11 frames, at 0.5 s each.
  EXPECT_DOUBLE_EQ(clock.GetDuration(), 5.5);
}

TEST(FrameClock, SetFrameClampsAndFinishesBeyondTheLast) {
  struct Case {
    int32_t lastFrame, to, frame;
    bool finished;
  };
  // Reaching the last frame does not finish the clock; only a target beyond it does. An endless
  // clock has no such limit, but negative targets still become 0.
  const Case cases[] = {
      {10, -3, 0, false},
      {10, 12, 10, true},
      {10, 7, 7, false},
      {10, 10, 10, false},
      {FrameClock::kEndless, 12, 12, false},
      {FrameClock::kEndless, -3, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lastFrame << " -> " << c.to);
    FrameClock clock(c.lastFrame, 4.0);
    // Leaves 0.125 s in the frame, so the zero checked below proves that the jump cleared it.
    clock.Advance(0.125);  // half a frame in
    clock.SetFrame(c.to);
    EXPECT_EQ(clock.GetFrame(), c.frame);
    EXPECT_EQ(clock.IsFinished(), c.finished);
    EXPECT_EQ(clock.GetPosition(), c.frame);
    EXPECT_EQ(clock.GetFrameTime(), 0.0);
  }
}

TEST(FrameClock, SeekSetsTheFractionOfTheFrame) {
  struct Case {
    int32_t lastFrame;
    double to;
    int32_t frame;
    double position, frameTime;
    bool finished;
  };
  // Seeking 20 stops just short of frame 11, which leaves nearly a whole frame of time. At 1e12
  // only the frame number is limited; the position keeps its value, and having no fraction it
  // gives a frame time of 0.
  const Case cases[] = {
      {10, 2.5, 2, 2.5, 0.125, false},
      {10, -1.5, 0, 0.0, 0.0, false},
      {10, 20.0, 10, 10.99999, 0.99999 * 0.25, true},
      {FrameClock::kEndless, 1e12, kIntMax, 1e12, 0.0, false},  // the frame saturates
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    FrameClock clock(c.lastFrame, 4.0);
    clock.Seek(c.to);
    EXPECT_EQ(clock.GetFrame(), c.frame);
    EXPECT_DOUBLE_EQ(clock.GetPosition(), c.position);
    // Taking the whole part off 10.99999 loses some low bits, so this comparison needs a
    // tolerance.
    EXPECT_NEAR(clock.GetFrameTime(), c.frameTime, 1e-12);
    EXPECT_EQ(clock.IsFinished(), c.finished);
  }
}

TEST(FrameClock, LastFrameCountAndDuration) {
  struct Case {
    int32_t lastFrame, stored, count;
    double rate, duration;
  };
  // The count is the last frame + 1, which is why INT32_MAX is stored one lower. A rate of 0 gives
  // no duration even though the five frames are still counted.
  const Case cases[] = {
      {4, 4, 5, 4.0, 1.25},
      {0, 0, 1, 2.0, 0.5},
      {-5, 0, 1, 2.0, 0.5},
      {FrameClock::kEndless, FrameClock::kEndless, 0, 4.0, 0.0},
      {4, 4, 5, 0.0, 0.0},
      {kIntMax, kIntMax - 1, kIntMax, 1.0, static_cast<double>(kIntMax)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lastFrame);
    FrameClock clock(c.lastFrame, c.rate);
    EXPECT_EQ(clock.GetLastFrame(), c.stored);
    EXPECT_EQ(clock.GetFrameCount(), c.count);
    EXPECT_DOUBLE_EQ(clock.GetDuration(), c.duration);
  }
}

TEST(FrameClock, ExtremeStepsSaturateTheFrame) {
  FrameClock endless(FrameClock::kEndless, 1e9);
  // This asks for 1e15 frames, far beyond int32_t. In the bounded clock the saturated frame is
  // still above 100, so the clock finishes.
  endless.Advance(1e6);
  EXPECT_EQ(endless.GetFrame(), kIntMax);
  FrameClock bounded(100, 1e9);
  bounded.Advance(1e6);
  EXPECT_EQ(bounded.GetFrame(), 100);
  EXPECT_TRUE(bounded.IsFinished());
}

TEST(PlaybackClock, AsConstructed) {
  PlaybackClock clock(15.0);
  EXPECT_EQ(clock.GetRate(), 15.0);
  EXPECT_EQ(clock.GetFirstFrame(), -1);
  EXPECT_EQ(clock.GetFrame(), -1);
  EXPECT_EQ(clock.GetLastFrame(), -2);  // endless inner clock + first frame
  EXPECT_EQ(clock.GetFrameCount(), 0);
  EXPECT_EQ(clock.GetMaxPlays(), 0);
  EXPECT_EQ(clock.GetPlayNumber(), 1);
  EXPECT_EQ(clock.GetDuration(), 0.0);
}

// Frames 5..9 at 4 frames per second, two plays, stepped a frame at a time.
TEST(PlaybackClock, PlaysTheFramesTwiceThenStaysFinished) {
  PlaybackClock clock(4.0);
  // Stored inside as frames 0 to 4. One play lasts 5 * 0.25 = 1.25 s, and two last 2.5 s.
  clock.Restart(9, 5, 1, 2);
  EXPECT_EQ(clock.GetLastFrame(), 9);
  EXPECT_EQ(clock.GetFrameCount(), 5);
  EXPECT_DOUBLE_EQ(clock.GetDuration(), 2.5);
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "first run" : "after rewind");
    EXPECT_EQ(clock.GetFrame(), 5);
    EXPECT_EQ(clock.GetPlayNumber(), 1);
    struct Step {
      int32_t frame, play;
      bool finished;
    };
    // The fifth step ends play 1 with nothing left over, so play 2 shows its first frame. The
    // tenth passes the end of the last allowed play, so the frame stays at 9 and the clock
    // finishes.
    const Step steps[] = {{6, 1, false}, {7, 1, false}, {8, 1, false}, {9, 1, false}, {5, 2, false},
                          {6, 2, false}, {7, 2, false}, {8, 2, false}, {9, 2, false}, {9, 2, true},
                          {9, 2, true}};
    double elapsed = 0.0;
    for (const Step& s : steps) {
      clock.Advance(0.25);
      elapsed += 0.25;
      SCOPED_TRACE(elapsed);
      EXPECT_EQ(clock.GetFrame(), s.frame);
      EXPECT_EQ(clock.GetPlayNumber(), s.play);
      EXPECT_EQ(clock.IsFinished(), s.finished);
      EXPECT_DOUBLE_EQ(clock.GetTime(), elapsed);
    }
    clock.Rewind();
  }
  EXPECT_EQ(clock.GetLastFrame(), 9);
  EXPECT_EQ(clock.GetMaxPlays(), 2);
  EXPECT_FALSE(clock.IsFinished());
}

// Time beyond the end of a play carries into the next; GetTime counts the
// completed plays, so it follows the elapsed time across plays.
TEST(PlaybackClock, CarriesLeftoverTimeIntoTheNextPlay) {
  PlaybackClock clock(4.0);
  clock.Restart(9, 5, 1, 0);  // unlimited plays
  struct Step {
    int32_t frame, play;
  };
  // The fourth step reaches 1.5 s, 0.25 s past the first play, which is one frame into play 2. The
  // seventh reaches 2.625 s, half a frame into play 3, so it shows frame 5.
  const Step steps[] = {{6, 1}, {8, 1}, {9, 1}, {6, 2}, {7, 2}, {9, 2}, {5, 3}, {7, 3}};
  double elapsed = 0.0;
  for (const Step& s : steps) {
    clock.Advance(0.375);
    elapsed += 0.375;
    SCOPED_TRACE(elapsed);
    EXPECT_EQ(clock.GetFrame(), s.frame);
    EXPECT_EQ(clock.GetPlayNumber(), s.play);
    EXPECT_DOUBLE_EQ(clock.GetTime(), elapsed);
    EXPECT_FALSE(clock.IsFinished());
  }
  EXPECT_EQ(clock.GetDuration(), 0.0);  // unlimited
}

TEST(PlaybackClock, AJumpPastTheEndStartsTheNextPlayAtItsBeginning) {
  PlaybackClock clock(4.0);
  clock.Restart(9, 5, 1, 3);
  // The jump only marks the inner clock as finished, with no time in its frame. The play changes
  // at the next Advance, even one of 0 seconds, and the negative leftover is raised to 0.
  clock.SetFrame(20);
  clock.Advance(0.0);
  EXPECT_EQ(clock.GetPlayNumber(), 2);
  EXPECT_EQ(clock.GetFrame(), 5);
  EXPECT_DOUBLE_EQ(clock.GetPosition(), 5.0);
  EXPECT_DOUBLE_EQ(clock.GetTime(), 1.25);  // one completed play, nothing of this one
}

TEST(PlaybackClock, FramesAndPositionsAreOffsetByTheFirstFrame) {
  PlaybackClock clock(4.0);
  clock.Restart(9, 5, 1, 1);
  clock.SetFrame(2);  // before the first frame
  EXPECT_EQ(clock.GetFrame(), 5);
  clock.SetFrame(8);
  EXPECT_EQ(clock.GetFrame(), 8);
  clock.Seek(7.5);
  EXPECT_EQ(clock.GetFrame(), 7);
  EXPECT_DOUBLE_EQ(clock.GetPosition(), 7.5);
  clock.Seek(-4.0);
  EXPECT_EQ(clock.GetFrame(), 5);
  EXPECT_DOUBLE_EQ(clock.GetPosition(), 5.0);
  clock.SetFrame(10);  // past the last frame on the only play
  EXPECT_EQ(clock.GetFrame(), 9);
  EXPECT_TRUE(clock.IsFinished());
  // With no further play allowed, Advance returns before the rewind, so the finished state
  // survives.
  clock.Advance(1.0);
  EXPECT_TRUE(clock.IsFinished());
}

TEST(PlaybackClock, PlayNumberAndMaximumAreClamped) {
  struct Case {
    int32_t play, maxPlays, storedPlay, storedMax;
  };
  // In the last row the maximum becomes 1 first and then pulls play 2 down to 1. This holds only
  // while Restart sets the maximum before the play number.
  const Case cases[] = {
      {0, 0, 1, 0}, {-4, 3, 1, 3}, {5, 3, 3, 3}, {7, 0, 7, 0}, {2, -2, 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.play << "/" << c.maxPlays);
    PlaybackClock clock(4.0);
    clock.Restart(3, 0, c.play, c.maxPlays);
    EXPECT_EQ(clock.GetPlayNumber(), c.storedPlay);
    EXPECT_EQ(clock.GetMaxPlays(), c.storedMax);
  }
}

TEST(PlaybackClock, RewindKeepsAnEndlessClockEndless) {
  PlaybackClock clock(4.0);
  clock.Restart(FrameClock::kEndless, 3, 1, 0);
  // 2 s at rate 4 is 8 frames, counted from frame 3.
  clock.Advance(2.0);
  EXPECT_EQ(clock.GetFrame(), 11);
  clock.Rewind();
  EXPECT_EQ(clock.GetFrame(), 3);
  // If the reported last frame, 2, were passed back to Restart, the clock would hold one frame and
  // this count would be 1.
  EXPECT_EQ(clock.GetFrameCount(), 0);
  clock.Advance(2.0);
  EXPECT_EQ(clock.GetFrame(), 11);
  EXPECT_FALSE(clock.IsFinished());
}

TEST(PlaybackClock, ExtremeFramesDoNotOverflow) {
  PlaybackClock clock(4.0);
  clock.Restart(kIntMax, -5, 1, 1);  // the inner last frame saturates at INT32_MAX - 1
  // The inner limit INT32_MAX - 1 plus the first frame -5.
  EXPECT_EQ(clock.GetLastFrame(), kIntMax - 6);
  clock.SetFrame(kIntMax);
  EXPECT_EQ(clock.GetFrame(), kIntMax - 6);
  EXPECT_TRUE(clock.IsFinished());
  // The last frame lies far before the first, so the difference is raised to 0 and one frame
  // remains.
  clock.Restart(std::numeric_limits<int32_t>::min(), kIntMax, 1, 1);
  EXPECT_EQ(clock.GetFrameCount(), 1);
  EXPECT_EQ(clock.GetFrame(), kIntMax);
}

}  // namespace
