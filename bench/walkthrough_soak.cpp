// The sample game's walkthrough played again and again, in this process,
// with random extra input between its steps (mouse moves anywhere, harmless
// keys, clicks and wheel turns where they do nothing; never one that quits),
// until QV_SOAK_FRAMES frames (100000) have run. Every loop must finish the
// walk with the checkpoints' state and no error in the game's log, and the
// resident memory after the last loop must stay within 5% of that after the
// first. QV_SOAK_SEED (1) seeds the extra input.
//
// Meant for the sanitizer build (not run by ctest):
//   cmake --build --preset asan --target walkthrough_soak game demo_data && build-asan/bench/walkthrough_soak

#include <gtest/gtest.h>
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "game_process.h"
#include "platform/os/clock.h"
#include "played_game.h"
#include "scoped_variable.h"
#include "shell/engine_app.h"
#include "temp_folder.h"
#include "walkthrough.h"

// The sanitizer's quarantine of freed blocks is kept small: a full one would
// be counted as resident memory the game holds.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }
// The sanitizer's allocator gives back what it keeps free (its caches and the
// quarantine); there is none outside the sanitizer build.
extern "C" __attribute__((weak)) void __sanitizer_purge_allocator();
extern "C" __attribute__((weak)) size_t __sanitizer_get_current_allocated_bytes();

namespace {

namespace fs = std::filesystem;

long EnvNumber(const char* name, long fallback) {
  const char* text = std::getenv(name);
  return text && *text ? std::strtol(text, nullptr, 10) : fallback;
}

// Resident memory in KiB, once the allocator has given back what it keeps
// free (the decoder and sound threads' arenas, the sanitizer's caches).
long ResidentKiB() {
  if (__sanitizer_purge_allocator)
    __sanitizer_purge_allocator();
  else
    ::malloc_trim(0);
  long pages = 0, resident = 0;
  if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(statm);
  }
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

// The blocks the program holds, in KiB: what grows when it leaks, whatever
// the allocator keeps around them.
long HeapInUseKiB() {
  if (__sanitizer_get_current_allocated_bytes) return long(__sanitizer_get_current_allocated_bytes() / 1024);
  return long(::mallinfo2().uordblks / 1024);
}

TEST(WalkthroughSoak, LoopsWithRandomInputWithoutErrorsOrGrowth) {
  const long frameTarget = EnvNumber("QV_SOAK_FRAMES", 100000);
  const long seed = EnvNumber("QV_SOAK_SEED", 1);
  TempFolder home{"qv_soak"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path userFolder = home / "data" / kTitle;
  ASSERT_TRUE(walk::WriteWalkSettings(kDemo, userFolder));
  platform::SetMonotonicSourceForTesting(&played::Clock::Now);
  played::Clock::now = 100000;

  long frames = 0, firstKiB = 0, lastKiB = 0;
  int loops = 0, noiseEvents = 0;
  while (frames < frameTarget) {
    SCOPED_TRACE("loop " + std::to_string(loops + 1));
    walk::Walkthrough walkthrough;
    for (int sitting = 0; sitting < 2; ++sitting) {
      CEngineApp app;
      app.settings.program = {kDemo.string(), "game"};
      ASSERT_TRUE(app.InitInstance({}));
      walk::Walker walker(sitting == 0 ? walkthrough.FirstSitting(app) : walkthrough.SecondSitting(app));
      walk::Noise noise(uint32_t(seed * 7919 + loops * 2 + sitting));
      walker.SetGap(6);  // room for extra input after every step
      walker.Between([&] { noise.Frame(walk::Walkthrough::QuietAreas(app)); });
      walker.DescribeWhenStuck([&app] { return walk::Describe(app); });
    UI::EventHandler::CreateLink(app.stack.get(), &walker);
      app.QuitAfterRunningFrames(20000);
      EXPECT_EQ(app.Run(), 0);
      frames += walker.Frames();
      noiseEvents += noise.Events();
      ASSERT_TRUE(walker.Finished()) << "stuck waiting for " << walker.Stuck() << "\nthen: " << walker.StuckState();
      const std::string log = ReadFile(userFolder / "Debug.LOG");
      ASSERT_EQ(walk::ReportedErrors(log), std::vector<std::string>{}) << log;
    }
    for (int number = 1; number <= walk::Walkthrough::kCheckpoints; ++number)
      ASSERT_EQ(walkthrough.seen[number], walk::Walkthrough::kExpected[number - 1]) << "checkpoint " << number;
    ASSERT_TRUE(walkthrough.loaded);
    ASSERT_EQ(*walkthrough.loaded, walk::Walkthrough::kExpected[1]);
    // The next loop saves under the same name afresh.
    for (const auto& entry : fs::directory_iterator(userFolder))
      if (entry.path().extension() == ".sav") fs::remove(entry.path());
    ++loops;
    lastKiB = ResidentKiB();
    if (loops == 1) firstKiB = lastKiB;
    std::cout << "loop " << loops << ": " << frames << " frames, resident " << lastKiB << " KiB, heap in use "
              << HeapInUseKiB() << " KiB\n";
  }
  platform::SetMonotonicSourceForTesting(nullptr);
  std::cout << loops << " loops, " << frames << " frames, " << noiseEvents << " extra inputs; resident after the first "
            << firstKiB << " KiB, after the last " << lastKiB << " KiB (" << (lastKiB - firstKiB) * 100.0 / firstKiB
            << "%)\n";
  EXPECT_LE(lastKiB, firstKiB + firstKiB / 20) << "resident memory grew by more than 5%";
}

}  // namespace
