#include "base/engine_clock.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "base/errors.h"
#include "fatal_trap.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"

namespace fs = std::filesystem;

namespace {

uint32_t g_now = 0;
uint32_t Now() { return g_now; }
platform::WallTime FixedWall() { return {2026, 1, 2, 12, 0, 0, 0}; }

class EngineClockTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetMonotonicSourceForTesting(&Now); }
  void TearDown() override { platform::SetMonotonicSourceForTesting(nullptr); }
  // Starts the engine clock with the tick counter at `ticks`.
  static void StartAt(uint32_t ticks) {
    g_now = ticks;
    StartEngineTimer();
  }
};

constexpr uint32_t kNearWrap = 0xFFFFFFFFu - 4999;  // 5 s before the counter wraps

TEST_F(EngineClockTest, AdvancesWithTheTicksAlsoAcrossTheWrap) {
  for (uint32_t start : {0u, kNearWrap, 0xFFFFFFFFu}) {
    SCOPED_TRACE(start);
    StartAt(start);
    EXPECT_EQ(GetEngineTime(), 0u);
    g_now += 16;
    EXPECT_EQ(GetEngineTime(), 16u);
    g_now += 7000;  // passes the wrap from kNearWrap and 0xFFFFFFFF
    EXPECT_EQ(GetEngineTime(), 7016u);
    g_now += 1;
    EXPECT_EQ(GetEngineTime(), 7017u);
  }
}

TEST_F(EngineClockTest, AccumulatesBeyond32Bits) {
  StartAt(123);
  for (int i = 0; i < 3; ++i) {
    g_now += 0x80000000u;  // half the counter's range at a time
    GetEngineTime();
  }
  EXPECT_EQ(GetEngineTime(), 3 * uint64_t{0x80000000u});
}

TEST_F(EngineClockTest, TenSecondPauseAddsNothing) {
  struct Case {
    uint32_t start;
    bool readWhilePaused;  // a frame step reading the clock during the pause
  };
  for (Case c : {Case{1000, false}, Case{1000, true}, Case{kNearWrap, false}, Case{kNearWrap, true}}) {
    SCOPED_TRACE(testing::Message() << c.start << (c.readWhilePaused ? " with reads" : ""));
    StartAt(c.start);
    g_now += 100;
    EXPECT_EQ(GetEngineTime(), 100u);
    g_now += 30;  // running time that no frame has read yet still counts
    EXPECT_EQ(PauseTiming(), 130u);
    for (int second = 0; second < 10; ++second) {
      g_now += 1000;
      if (c.readWhilePaused) {
        EXPECT_EQ(GetEngineTime(), 130u);
      }
    }
    EXPECT_EQ(ResumeTiming(), 130u);
    EXPECT_EQ(GetEngineTime(), 130u);
    g_now += 16;
    EXPECT_EQ(GetEngineTime(), 146u);
  }
}

TEST_F(EngineClockTest, SwitchesLogOnlyWhenTheStateChanges) {
  FatalTrap trap;  // also starts the reporting state afresh
  platform::SetWallSourceForTesting(&FixedWall);
  const std::string log = (fs::temp_directory_path() / ("qv_engine_clock_" + std::to_string(::getpid()) + ".LOG")).string();
  ErrorReporting::SetDebugOutput(true);
  ASSERT_TRUE(ErrorReporting::OpenLog(log));
  StartAt(50);
  g_now += 10;
  EXPECT_EQ(ResumeTiming(), 10u);  // not paused: nothing to log
  PauseTiming();
  g_now += 500;
  EXPECT_EQ(PauseTiming(), 10u);  // already paused
  ResumeTiming();
  ResumeTiming();
  ErrorReporting::CloseLog();
  platform::SetWallSourceForTesting(nullptr);
  std::string text;
  EXPECT_TRUE(platform::ReadWholeFile(log, text));
  fs::remove(log);
  EXPECT_EQ(text,
            "00000 0012:00:00.000:  Pausing Timing\n"
            "00001 0012:00:00.000:  Resuming Timing\n");
}

}  // namespace
