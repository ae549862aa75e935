// The application's movie processor as the rest of the program drives it:
// the scene stack's pause, the save manager's clearing, the diagnostics
// overlay and the sound manager's effects volume.

#include <gtest/gtest.h>

#include <vector>

#include "fatal_trap.h"
#include "movie_fixture.h"
#include "platform/gfx/recording/recording_device.h"
#include "shell/app_frame_source.h"
#include "shell/app_load_save_host.h"
#include "shell/engine_app.h"
#include "sound/sound.h"
#include "temp_folder.h"

namespace {

using movie_testing::ShownFrame;

class AppMoviesTest : public ::testing::Test {
 protected:
  AppMoviesTest() {
    platform::SetMonotonicSourceForTesting(&Now);
    now = 1000;
    StartEngineTimer();
    app.CreateManagers();
    app.cheatDialog.reset();  // it keeps its names in the UI manager
    app.uiManager.reset();    // its device reset runs the boot's font script
    app.d3d9->Init([](std::string*) { return std::make_unique<platform::gfx::recording::RecordingDevice>(
                                          platform::gfx::Size{800, 600}); },
                   true, *app.firstRegistry);
    app.settings.hdVideoPath = (temp / "Video").string() + "/";
    std::filesystem::create_directories(app.settings.hdVideoPath);
    for (const char* name : {"PLAYING", "STILL"})
      movie_testing::WriteNumberedMovie(app.settings, name, {}, temp / "written.mov");
    playing = app.movies->LoadMovie("playing", nullptr, &kScreen);
    still = app.movies->LoadMovie("still", nullptr, &kScreen);
    playing->Resume();
    still->Seek(3);
  }
  ~AppMoviesTest() override { platform::SetMonotonicSourceForTesting(nullptr); }

  std::vector<std::string> OverlayLines() { return AppFrameSource(app).Diagnostics().movieLines; }

  static uint32_t Now() { return now; }
  static inline uint32_t now = 0;
  static constexpr platform::IntRect kScreen{0, 0, 32, 16};

  FatalTrap trap;
  TempFolder temp{"qv_app_movies"};
  CEngineApp app;
  BinkMovie* playing = nullptr;
  BinkMovie* still = nullptr;
};

TEST_F(AppMoviesTest, PausingTheStackPausesThePlayingMoviesUntilItResumes) {
  app.stack->SetPaused(true);
  EXPECT_FALSE(playing->IsPlaying());
  EXPECT_TRUE(playing->IsPaused());
  EXPECT_FALSE(still->IsPaused());
  app.stack->SetPaused(false);
  EXPECT_TRUE(playing->IsPlaying());
  EXPECT_FALSE(still->IsPlaying());
  EXPECT_EQ(ShownFrame(*still), 3);
}

TEST_F(AppMoviesTest, TheOverlayListsTheMoviesWhileItsListIsOn) {
  EXPECT_TRUE(OverlayLines().empty());
  app.input->overlayMovieList = true;
  EXPECT_EQ(OverlayLines(), (std::vector<std::string>{"PLAYING - Frame 0", "STILL - Frame 3"}));
}

TEST_F(AppMoviesTest, ClearingForALoadOrANewGameDeletesEveryMovie) {
  app.input->overlayMovieList = true;
  MakeAppLoadSaveHost(app).clearForLoad();
  EXPECT_TRUE(OverlayLines().empty());
}

// The options' effects slider reaches the movies open at the time, each at
// its own volume; the other groups leave them.
TEST_F(AppMoviesTest, TheEffectsVolumeReachesTheOpenMoviesEachAtItsOwnVolume) {
  still->SetVolume(0.5);
  app.sound->SetVolumeAbsolute(50, CSound::kEffects);
  EXPECT_EQ(playing->GetVolume(), 16384);
  EXPECT_EQ(still->GetVolume(), 8192);
  app.sound->SetVolumeAbsolute(20, CSound::kMusic);
  app.sound->SetVolumeAbsolute(20, CSound::kVoice);
  EXPECT_EQ(playing->GetVolume(), 16384) << "only the effects group";
  app.sound->SetVolumeAbsolute(100, CSound::kEffects);
  EXPECT_EQ(playing->GetVolume(), 32768);
  EXPECT_EQ(still->GetVolume(), 16384) << "its own volume kept";
}

}  // namespace
