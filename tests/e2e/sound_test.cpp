// The sample game's sound as a player hears it: a whole run recorded by
// SDL's disk audio driver, measured (RMS in 50 ms windows), not listened to.
// The gallery's sea wind streams from the first frame and loops, under the
// keeper's line about the dark lamp; a click on the tower leads to the lamp
// room, where a door knock plays, then the keeper's greeting. The workshop's cut-scene plays the gulls' cries from its
// sound track.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "demo_sounds.h"
#include "game_process.h"
#include "platform/audio/mixer.h"
#include "sound/sound.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr int kRate = 44100;
constexpr int kWindow = kRate / 20;  // 50 ms

// The milliseconds of the day of the first log line holding `text`
// ("%05d %04d:%02d:%02d.%03d:  text"); -1 when there is none.
int64_t LogTime(const std::string& log, const std::string& text) {
  size_t at = log.find(text);
  if (at == std::string::npos) return -1;
  size_t line = log.rfind('\n', at);
  line = line == std::string::npos ? 0 : line + 1;
  int counter = 0, hours = 0, minutes = 0, seconds = 0, ms = 0;
  if (std::sscanf(log.c_str() + line, "%d %d:%d:%d.%d", &counter, &hours, &minutes, &seconds, &ms) != 5) return -1;
  return ((hours * 60 + minutes) * 60 + seconds) * 1000LL + ms;
}

// A raw recording's samples: 16-bit little-endian, both sides of each frame
// in turn.
std::vector<int16_t> Samples(const fs::path& recording) {
  const std::string bytes = ReadFile(recording);
  std::vector<int16_t> samples(bytes.size() / 2);
  for (size_t i = 0; i < samples.size(); ++i)
    samples[i] =
        static_cast<int16_t>(static_cast<uint8_t>(bytes[2 * i]) | (static_cast<uint8_t>(bytes[2 * i + 1]) << 8));
  return samples;
}

// Root mean square of both sides of frames [begin, end).
double Rms(const std::vector<int16_t>& stereo, size_t begin, size_t end) {
  double sum = 0;
  for (size_t i = 2 * begin; i < 2 * end; ++i) sum += double(stereo[i]) * stereo[i];
  return std::sqrt(sum / (2.0 * (end - begin)));
}

// What a sound at `volume` in a group at `group` comes out as.
double Heard(double volume, double group) {
  return platform::audio::GainFactor(CSound::LinearToDirectSoundVolume(volume * group));
}

// A run of the sample game whose sound is recorded into `recording`.
class DemoSound : public ::testing::Test {
 protected:
  void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
    // The recording keeps real time: an instrumented game several times slower
    // starves its streams, which tells nothing about the mixer (its own tests
    // run under the sanitizers on the null output).
    GTEST_SKIP() << "real-time recording is not measured in a sanitizer build";
#endif
  }

  // The game run to its end with `environment`; killed, with the exit code
  // -1, when it does not end within the timeout.
  std::unique_ptr<GameProcess> Run(const std::map<std::string, std::string>& environment,
                                   const std::vector<std::string>& arguments = {}) {
    auto game = std::make_unique<GameProcess>(kDemo / "game", home.Path(), environment, arguments);
    EXPECT_TRUE(game->WaitForExit(kTimeout)) << "the game did not end";
    return game;
  }

  TempFolder home{"e2e_sound"};
  const fs::path recording = home / "played.raw";
};

TEST_F(DemoSound, RecordedRunHoldsTheAmbienceAndTheEffectAtTheirTimesAndLevels) {
  const auto game = Run({{"SDL_AUDIODRIVER", "disk"},
                         {"SDL_DISKAUDIOFILE", recording.string()},
                         {"QV_MAX_FRAMES", "540"},
                         {"QV_INPUT", "240 click 455 320"}});
  ASSERT_EQ(game->ExitCode(), 0) << game->Stderr();
  const std::string log = DemoLog(home.Path());
  const int64_t windAt = LogTime(log, "Playing channel 6, ");
  const int64_t lineAt = LogTime(log, "Playing channel 27, ");  // the gallery's line
  const int64_t knockAt = LogTime(log, "Playing channel 14, ");
  const int64_t voiceAt = LogTime(log, "Playing channel 26, ");
  ASSERT_TRUE(windAt >= 0 && lineAt >= windAt && knockAt > lineAt && voiceAt > knockAt) << log;

  const std::vector<int16_t> played = Samples(recording);
  const size_t frames = played.size() / 2;
  // 540 frames paced at 60 a second: the run lasts at least eight seconds.
  ASSERT_GT(frames, size_t{kRate} * 8);

  // The silence the engine loops is exact zero: the wind starts at the
  // first sample that is not.
  size_t start = 0;
  while (start < played.size() && played[start] == 0) ++start;
  start /= 2;
  ASSERT_LT(start, frames);
  // So is the end: the engine closes its sounds before the device, which
  // may write a block or two of silence after them.
  size_t end = played.size();
  while (end > 2 * start && played[end - 1] == 0) --end;
  end = (end + 1) / 2;

  // The settings give the effects group 80; the wind plays at 0.8, the knock at 1.
  const double windGain = Heard(0.8, 0.8), knockGain = Heard(1.0, 0.8);
  const std::vector<int16_t> wind = demo_sounds::SeaWind();
  const size_t windFrames = wind.size() / 2;
  auto windRms = [&](size_t begin) {  // the source under a window starting at recorded frame `begin`
    double sum = 0;
    for (size_t i = begin; i < begin + kWindow; ++i) {
      size_t at = (i - start) % windFrames;
      sum += double(wind[2 * at]) * wind[2 * at] + double(wind[2 * at + 1]) * wind[2 * at + 1];
    }
    return std::sqrt(sum / (2.0 * kWindow)) * windGain;
  };

  // The knock is heard when the log says it started, counted from the wind's
  // start. The recording driver writes a block every 23 ms of sleep, so its
  // samples run a little ahead of the clock when the machine is idle and
  // fall behind when it is loaded: the knock may come early by a share of
  // the time, never late by more than the output's latency.
  // The gallery's line is over before the click (it is not the wind).
  const size_t lineEnd = start + static_cast<size_t>((lineAt - windAt) * kRate / 1000) +
                         static_cast<size_t>(demo_sounds::kGalleryLineSeconds * kRate) + kRate * 3 / 10;
  const double knockLogged = (knockAt - windAt) / 1000.0;
  ASSERT_GT(start + static_cast<size_t>(knockLogged * 0.6 * kRate), lineEnd) << "the line ends before the click";
  size_t knock = lineEnd;
  while (knock + kWindow < frames && Rms(played, knock, knock + kWindow) < 2.0 * windRms(knock)) knock += kWindow / 5;
  const double logged = knockLogged, heard = double(knock - start) / kRate;
  EXPECT_LE(heard, logged * 1.02 + 0.1) << "knock heard at " << heard << " s, logged at " << logged << " s";
  EXPECT_GE(heard, logged * 0.6) << "knock heard at " << heard << " s, logged at " << logged << " s";

  // From the line's end until then, and again from after the greeting to the
  // end (across the wind's loop), every window is the wind at its level: no
  // gap, no click.
  // (The greeting's end is reckoned from the knock heard, so that a
  // recording that runs late of the log does not shift it.)
  const size_t voiceEnd = knock + static_cast<size_t>((voiceAt - knockAt) * kRate / 1000) +
                          static_cast<size_t>(demo_sounds::kVoiceSeconds * kRate) + kRate * 3 / 10;
  int windWindows = 0;
  for (size_t w = lineEnd; w + kWindow <= end; w += kWindow) {
    if (w + kWindow > knock - kRate / 10 && w < voiceEnd) continue;
    const double expected = windRms(w), measured = Rms(played, w, w + kWindow);
    EXPECT_NEAR(measured, expected, 0.12 * expected) << "window at " << double(w - start) / kRate << " s";
    ++windWindows;
  }
  EXPECT_GT(windWindows, 40);
  // The line itself stands out of the wind.
  const size_t lineMiddle = (start + static_cast<size_t>((lineAt - windAt) * kRate / 1000)) +
                            static_cast<size_t>(demo_sounds::kGalleryLineSeconds / 2 * kRate);
  EXPECT_GT(Rms(played, lineMiddle, lineMiddle + kWindow), 1.5 * windRms(lineMiddle)) << "the gallery's line";
  ASSERT_GT(end - start, windFrames + kRate / 2) << "the wind must have looped";

  // The knock's energy over the wind's: its own level.
  const std::vector<int16_t> knockSource = demo_sounds::DoorKnock();
  double sourceSum = 0;
  for (int16_t s : knockSource) sourceSum += double(s) * s;
  const double knockRms = std::sqrt(sourceSum / knockSource.size()) * knockGain;
  const size_t knockFrames = static_cast<size_t>(demo_sounds::kKnockSeconds * kRate);
  const size_t from = knock - kRate / 10, to = from + knockFrames + kRate / 5;
  double total = 0, windPart = 0;
  for (size_t w = from; w + kWindow <= to; w += kWindow) {
    total += std::pow(Rms(played, w, w + kWindow), 2) * kWindow;
    windPart += std::pow(windRms(w), 2) * kWindow;
  }
  const double measuredKnock = std::sqrt((total - windPart) / knockFrames);
  EXPECT_NEAR(measuredKnock, knockRms, 0.15 * knockRms);
}

// A save made in the lamp room, where the gallery's wind loops on, loads
// with the wind: the load stops every scene sound and starts the saved
// scenes again, and the lamp room starts no wind of its own.
TEST_F(DemoSound, ASavedGameLoadsWithTheAmbienceThatLoopedWhenItWasSaved) {
  // The first visit to the lamp room saves the game as "Lamp Room".
  const auto first = Run({{"QV_MAX_FRAMES", "6"}, {"QV_INPUT", "1 click 455 320"}});
  ASSERT_EQ(first->ExitCode(), 0) << first->Stderr();
  ASSERT_TRUE(fs::exists(home / "data" / kTitle / "Lamp Room.sav")) << DemoLog(home.Path());

  const auto game = Run({{"QV_SOUND_RECORDING", recording.string()}, {"QV_MAX_FRAMES", "360"}}, {"Lamp Room.sav"});
  ASSERT_EQ(game->ExitCode(), 0) << game->Stderr();
  const std::string log = DemoLog(home.Path());
  ASSERT_TRUE(InOrder(log, {"Attempting to load game 'Lamp Room'", "s1: the knock lasts", "Quitting after 360 running frames"}));

  const std::vector<int16_t> played = Samples(recording);
  size_t start = 0;  // the first sound after the loop of silence: the knock of the lamp room's door
  while (start < played.size() && played[start] == 0) ++start;
  start /= 2;
  const size_t frames = played.size() / 2;
  // 360 frames at 60 a second: six seconds from the load.
  ASSERT_GT(frames, start + size_t{kRate} * 4);

  // After the knock and the keeper's greeting (and before the storm's
  // thunder, eight seconds in) only the wind can be heard: each window at
  // the wind's level, which its loudest and softest parts stay well within.
  const std::vector<int16_t> wind = demo_sounds::SeaWind();
  double sum = 0;
  for (int16_t sample : wind) sum += double(sample) * sample;
  const double windLevel = std::sqrt(sum / double(wind.size())) * Heard(0.8, 0.8);
  const size_t from = start + static_cast<size_t>((demo_sounds::kKnockSeconds + demo_sounds::kVoiceSeconds + 0.8) * kRate);
  int windows = 0, windy = 0;
  for (size_t w = from; w + kWindow <= frames - kRate / 5; w += kWindow, ++windows)
    windy += Rms(played, w, w + kWindow) > 0.5 * windLevel;
  ASSERT_GT(windows, 20);
  EXPECT_EQ(windy, windows) << "windows at the wind's level after the load";
}

// The strength of frequency `hz` in frames [begin, end) of the left side.
double ToneLevel(const std::vector<int16_t>& stereo, size_t begin, size_t end, double hz) {
  const double c = 2 * std::cos(2 * 3.14159265358979 * hz / kRate);
  double s1 = 0, s2 = 0;
  for (size_t i = begin; i < end; ++i) {
    const double s0 = stereo[2 * i] + c * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return std::sqrt(std::max(0.0, s1 * s1 + s2 * s2 - c * s1 * s2)) / double(end - begin);
}

// The gulls' movie (in the workshop, down the stairs from the lamp room) has two
// cries for a sound track, each sliding from 1800 Hz to 1100 Hz over a
// quarter of a second, 0.8 s apart: the recording holds them, and nothing
// else in the run comes near their level in their band. The movie's sound follows its
// picture, which keeps the wall clock: the recording must keep it too (SDL's
// disk driver falls behind it on a busy machine, and the sound then jumps
// ahead to the picture), so the game records at the clock's pace itself.
TEST_F(DemoSound, TheGullsCutSceneCriesTwiceFromItsSoundTrack) {
  const auto game = Run({{"QV_SOUND_RECORDING", recording.string()},
                         {"QV_MAX_FRAMES", "640"},
                         {"QV_INPUT", "1 click 455 320; 5 click 400 460"}});
  ASSERT_EQ(game->ExitCode(), 0) << game->Stderr();
  const std::string log = DemoLog(home.Path());
  ASSERT_NE(log.find("s2 ran"), std::string::npos) << log;
  EXPECT_EQ(log.find("without sound"), std::string::npos) << log;

  const std::vector<int16_t> played = Samples(recording);
  const size_t frames = played.size() / 2;
  std::vector<double> levels;
  for (size_t w = 0; w + kWindow <= frames; w += kWindow) {
    double level = 0;
    for (double hz : {1200.0, 1350.0, 1500.0, 1650.0, 1800.0}) level = std::max(level, ToneLevel(played, w, w + kWindow, hz));
    levels.push_back(level);
  }
  ASSERT_GT(levels.size(), 100u);
  std::vector<double> sorted = levels;
  std::sort(sorted.begin(), sorted.end());
  const double background = sorted[sorted.size() / 2];
  // Runs of windows far above the background. The cries are the two
  // loudest: the end of the keeper's line in the gallery reaches the band
  // too when it falls outside them, at a third of a cry's level at most.
  struct Run {
    size_t first, windows;
    double peak;
  };
  std::vector<Run> runs;
  for (size_t w = 0; w < levels.size(); ++w) {
    if (levels[w] < 20 * background) continue;
    if (!runs.empty() && runs.back().first + runs.back().windows == w) {
      ++runs.back().windows;
      runs.back().peak = std::max(runs.back().peak, levels[w]);
    } else {
      runs.push_back({w, 1, levels[w]});
    }
  }
  std::string profile;  // each window's level over the background, for a failure's message
  for (double level : levels) profile += std::to_string(static_cast<int>(level / background)) + " ";
  ASSERT_GE(runs.size(), 2u) << "background " << background << ", windows: " << profile;
  std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.peak > b.peak; });
  std::vector<Run> cries(runs.begin(), runs.begin() + 2);
  std::sort(cries.begin(), cries.end(), [](const Run& a, const Run& b) { return a.first < b.first; });
  const double quieterCry = std::min(cries[0].peak, cries[1].peak);
  for (size_t other = 2; other < runs.size(); ++other)
    EXPECT_LT(runs[other].peak, 0.5 * quieterCry) << "a third cry at window " << runs[other].first << ": " << profile;
  for (const Run& cry : cries) {
    EXPECT_GE(cry.windows, 2u);
    EXPECT_LE(cry.windows, 7u);
  }
  const double apart = double(cries[1].first - cries[0].first) * kWindow / kRate;
  EXPECT_NEAR(apart, 0.8, 0.1) << profile;
}

}  // namespace
