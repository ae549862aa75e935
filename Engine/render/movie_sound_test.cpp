#include "render/movie_sound.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "base/errors.h"
#include "movie_fixture.h"
#include "platform/audio/mixer.h"
#include "render/bink_movie.h"
#include "render/movie_processor.h"

namespace {

using movie_testing::ToneAt;
using platform::IntRect;

const IntRect kScreen{0, 0, 32, 16};
// One frame of a 15 fps movie, in mixer frames.
constexpr uint32_t kFrameSamples = 44100 / 15;
constexpr int kFirstVoice = 32;
constexpr int kVoices = 2;

// Movies stepped frame by frame as a scene object steps them, 15 a second,
// with the mixer pulled for each frame's time as the device would pull it.
class MovieSoundTest : public MovieFixture {
 protected:
  // Warnings are shown with debug output on.
  MovieSoundTest() {
    ErrorReporting::SetDebugOutput(true);
    ErrorReporting::SetWarningPresenter([this](const std::string& text) { warnings.push_back(text); });
  }
  ~MovieSoundTest() override {
    ErrorReporting::SetWarningPresenter(nullptr);
    ErrorReporting::SetDebugOutput(false);
  }

  std::unique_ptr<BinkMovie> OpenClip(bool sound = true, int32_t frames = 30) {
    MovieSpec spec;
    spec.frames = frames;
    spec.rate = {15, 1};
    spec.sound = sound;
    MakeMovie("CLIP", spec);
    std::unique_ptr<BinkMovie> movie = BinkMovie::Open(renderer.Surfaces(), settings, "clip", nullptr, &kScreen);
    EXPECT_TRUE(movie) << BinkMovie::GetLastError();
    if (movie) movie->AttachSound(device);
    return movie;
  }

  // Shows `frame` (or holds the movie, `halted`) and mixes one frame's time:
  // what reached the output, left side, full scale 1.
  std::vector<double> Step(BinkMovie& movie, int32_t frame, bool halted = false) {
    if (!halted) movie.Seek(frame);
    movie.Update(halted);
    std::vector<int16_t> out(kFrameSamples * 2);
    mixer.Mix(out.data(), kFrameSamples);
    std::vector<double> left(kFrameSamples);
    for (uint32_t i = 0; i < kFrameSamples; ++i) {
      left[i] = out[i * 2] / 32768.0;
      EXPECT_EQ(out[i * 2], out[i * 2 + 1]) << "a mono track plays alike on both sides";
    }
    return left;
  }

  // The largest difference between `heard` and the tone from track sample
  // `from` on at `volume`.
  static double Mismatch(const std::vector<double>& heard, int64_t from, double volume) {
    double worst = 0;
    for (size_t i = 0; i < heard.size(); ++i)
      worst = std::max(worst, std::abs(heard[i] - volume * ToneAt(from + int64_t(i))));
    return worst;
  }
  static double Peak(const std::vector<double>& heard) {
    double peak = 0;
    for (double v : heard) peak = std::max(peak, std::abs(v));
    return peak;
  }

  platform::audio::Mixer mixer{kFirstVoice + kVoices};
  MovieSoundDevice device{&mixer, kFirstVoice, kVoices};
  std::vector<std::string> warnings;
  static constexpr double kClose = 0.002;
};

TEST_F(MovieSoundTest, TheSoundOfEachFrameReachesTheMixerAtTheMovieVolume) {
  InitRecording();
  for (double volume : {1.0, 0.5, 0.1}) {
    SCOPED_TRACE(volume);
    std::unique_ptr<BinkMovie> movie = OpenClip();
    ASSERT_TRUE(movie && movie->GetSound());
    movie->SetVolume(volume);
    // The first frame shown is still: the sound starts as the picture moves.
    EXPECT_EQ(Peak(Step(*movie, 0)), 0.0);
    for (int32_t frame = 1; frame < 30; ++frame)
      ASSERT_LT(Mismatch(Step(*movie, frame), frame * kFrameSamples, volume), kClose) << frame;
  }
  EXPECT_TRUE(warnings.empty());
}

// The effects volume moved while movies play (the options' slider): the
// processor re-applies it to each open movie, heard from the next frame on,
// and each movie keeps its own volume under it.
TEST_F(MovieSoundTest, TheGroupVolumeMovedWhileMoviesPlayReachesEachAtItsOwnVolume) {
  InitRecording();
  MovieSpec spec;
  spec.frames = 30;
  spec.rate = {15, 1};
  spec.sound = true;
  MakeMovie("CLIP", spec);
  MakeMovie("OTHER", spec);
  CMovieProcessor movies(settings, renderer.Surfaces());
  movies.SetSoundDevice(device);
  BinkMovie* clip = movies.LoadMovie("clip", nullptr, &kScreen);
  BinkMovie* other = movies.LoadMovie("other", nullptr, &kScreen);
  ASSERT_TRUE(clip->GetSound() && other->GetSound());
  clip->SetVolume(0.5);
  other->SetVolume(0.8);
  other->Seek(0);
  other->Update(false);
  Step(*clip, 0);
  const struct {
    double group;
    double heard;       // the clip, through the mixer
    int32_t otherVolume;  // of 32768
  } cases[] = {{1.0, 0.5, 26214}, {0.5, 0.25, 13107}, {0.0, 0.0, 0}, {1.0, 0.5, 26214}};
  int32_t frame = 1;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.group);
    movies.SetGroupVolume(c.group);
    EXPECT_EQ(other->GetVolume(), c.otherVolume);
    for (int i = 0; i < 3; ++i, ++frame)
      ASSERT_LT(Mismatch(Step(*clip, frame), frame * kFrameSamples, c.heard), kClose) << frame;
  }
  EXPECT_TRUE(warnings.empty());
}

TEST_F(MovieSoundTest, AHaltedOrStillPictureHoldsTheSoundWhereItWas) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  ASSERT_TRUE(movie && movie->GetSound());
  for (int32_t frame = 0; frame <= 5; ++frame) Step(*movie, frame);
  // The scene stack paused: silence at once, and the place is kept.
  for (int i = 0; i < 10; ++i) ASSERT_EQ(Peak(Step(*movie, 5, true)), 0.0) << i;
  EXPECT_LT(Mismatch(Step(*movie, 6), 6 * kFrameSamples, 1.0), kClose);
  // A picture that stays: the sound runs out the frame's time (and a little
  // more), then is held; moving on goes on from there.
  int64_t heard = 0;
  for (int i = 0; i < 10; ++i)
    if (Peak(Step(*movie, 6)) > 0) ++heard;
  EXPECT_LE(heard, 3);
  const int64_t held = movie->GetSound()->Position();
  EXPECT_FALSE(movie->GetSound()->IsPlaying());
  EXPECT_LT(Mismatch(Step(*movie, 7), held, 1.0), kClose);
}

TEST_F(MovieSoundTest, ASeekOrALoopRestartsTheSoundAtTheNewFrame) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip();
  ASSERT_TRUE(movie && movie->GetSound());
  for (int32_t frame = 0; frame <= 4; ++frame) Step(*movie, frame);
  for (int32_t frame : {20, 21, 2, 3, 29, 0, 1}) {
    SCOPED_TRACE(frame);
    EXPECT_LT(Mismatch(Step(*movie, frame), frame * kFrameSamples, 1.0), kClose);
  }
}

TEST_F(MovieSoundTest, AMovieWithoutSoundPlaysSilentWithoutWarnings) {
  InitRecording();
  std::unique_ptr<BinkMovie> movie = OpenClip(false);
  ASSERT_TRUE(movie);
  EXPECT_EQ(movie->GetSound(), nullptr);
  for (int32_t frame = 0; frame < 10; ++frame) ASSERT_EQ(Peak(Step(*movie, frame)), 0.0);
  EXPECT_TRUE(warnings.empty());
}

// Movies take the device's movie voices as they open and give them back;
// one more movie than voices plays silent with one warning. The processor
// holds them all at once.
TEST_F(MovieSoundTest, VoicesAreTakenAndGivenBack) {
  InitRecording();
  MovieSpec spec;
  spec.sound = true;
  for (const char* name : {"A", "B", "C"}) MakeMovie(name, spec);
  CMovieProcessor movies(settings, renderer.Surfaces());
  movies.SetSoundDevice(device);
  BinkMovie* a = movies.LoadMovie("a", nullptr, &kScreen);
  BinkMovie* b = movies.LoadMovie("b", nullptr, &kScreen);
  ASSERT_TRUE(a->GetSound() && b->GetSound());
  EXPECT_NE(a->GetSound()->Voice(), b->GetSound()->Voice());
  EXPECT_TRUE(warnings.empty());
  BinkMovie* c = movies.LoadMovie("c", nullptr, &kScreen);
  EXPECT_EQ(c->GetSound(), nullptr);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("without sound"), std::string::npos) << warnings[0];
  // Losing the focus holds every movie's sound.
  for (BinkMovie* movie : {a, b}) {
    movie->Seek(1);
    movie->Update(false);
    movie->Seek(2);
    movie->Update(false);
    EXPECT_TRUE(movie->GetSound()->IsPlaying());
  }
  movies.HoldSound();
  EXPECT_FALSE(a->GetSound()->IsPlaying());
  EXPECT_FALSE(b->GetSound()->IsPlaying());
  const int freed = a->GetSound()->Voice();
  movies.Remove(a);
  EXPECT_FALSE(mixer.HasBuffer(freed));
  // No device: every movie is silent and every voice free.
  movies.SetSoundDevice({});
  EXPECT_EQ(b->GetSound(), nullptr);
  for (int voice = kFirstVoice; voice < kFirstVoice + kVoices; ++voice) EXPECT_FALSE(mixer.HasBuffer(voice));
}

}  // namespace
