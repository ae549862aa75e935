// The application's sound manager as the rest of the program drives it: the
// scene stack's pause, the save manager's clearing and the diagnostics
// overlay.

#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "base/engine_clock.h"
#include "fatal_trap.h"
#include "platform/os/clock.h"
#include "shell/app_frame_source.h"
#include "shell/app_load_save_host.h"
#include "shell/engine_app.h"
#include "sound_fixture.h"
#include "temp_folder.h"

namespace {

// Starts three looping sounds on channels 0, 7 and 30. The tests treat the first two as scene
// channels and the third as one that pausing and clearing must leave alone.
class AppSoundTest : public ::testing::Test {
 protected:
  AppSoundTest() {
    // The clock is replaced before the timer and the managers start, so the timer starts from the
    // fixed 1000.
    platform::SetMonotonicSourceForTesting(&Now);
    now = 1000;
    StartEngineTimer();
    app.CreateManagers();
    app.settings.hdSoundPath = temp.Path().string() + "/";
    std::ofstream(temp / "wind.bws", std::ios::binary) << PcmBws(2, 44100, 16, std::string(44100, '\x10'));
    EXPECT_TRUE(app.sound->InitSoundSystem());
    // Looping: the output's thread plays them on meanwhile.
    EXPECT_TRUE(app.sound->LoadAndPlay("wind", 0, 1, 0, 50, nullptr));
    EXPECT_TRUE(app.sound->LoadAndPlay("wind", 7, 2, 0, 100, nullptr));
    EXPECT_TRUE(app.sound->LoadAndPlay("wind", 30, 1, 0, 100, nullptr));
  }
  // This body runs before the members are destroyed, so the application shuts down after the test
  // clock is taken away.
  ~AppSoundTest() override { platform::SetMonotonicSourceForTesting(nullptr); }

  std::vector<std::string> OverlayLines() { return AppFrameSource(app).Diagnostics().soundLines; }

  // Static, so that its address is a plain function pointer.
  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;

  // Members are destroyed in reverse order, so the application goes first, while the folder with
  // its sound file still exists.
  FatalTrap trap;
  TempFolder temp{"qv_app_sound"};
  CEngineApp app;
};

TEST_F(AppSoundTest, PausingTheStackSuspendsTheSceneSoundsUntilItResumes) {
  app.stack->SetPaused(true);
  EXPECT_FALSE(app.sound->IsChannelPlaying(0));
  EXPECT_FALSE(app.sound->IsChannelPlaying(7));
  EXPECT_TRUE(app.sound->IsChannelPlaying(30)) << "not a scene channel";
  app.stack->SetPaused(false);
  EXPECT_TRUE(app.sound->IsChannelPlaying(0));
  EXPECT_TRUE(app.sound->IsChannelPlaying(7));
}

TEST_F(AppSoundTest, TheOverlayListsThePlayingChannelsWhileItsListIsOn) {
  EXPECT_TRUE(OverlayLines().empty());
  app.input->overlaySoundList = true;
  // Channel 0 was started at volume 50, hence the 50% line. The whole list is compared, so the
  // order of its lines counts too.
  EXPECT_EQ(OverlayLines(), (std::vector<std::string>{"AMB_2 - wind 100%", "Theme - wind 50%"}));
}

TEST_F(AppSoundTest, ClearingForALoadUnloadsTheSceneSounds) {
  // This step also clears the stack, the movies and the cursor's item, so it needs the managers
  // that the fixture creates.
  MakeAppLoadSaveHost(app).clearForLoad();
  EXPECT_EQ(app.sound->ChannelState(0), 0);
  EXPECT_EQ(app.sound->ChannelState(7), 0);
  EXPECT_TRUE(app.sound->IsChannelPlaying(30));
}

}  // namespace
