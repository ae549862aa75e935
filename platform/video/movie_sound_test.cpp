/*
 * Tests MovieSound on short movies written with a tone computed from the time, then compares the
 * decoded samples with the same formula. Since the tone grows louder each second, a seek that
 * lands in the wrong second shows in the level. The fixture writes the files, opens them and reads
 * from them; the tests cover resampling, seeking, refused rates, memory held for long packets,
 * missing sound and damaged files.
 */
#include "platform/video/movie_sound.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/video/movie_writer.h"

namespace fs = std::filesystem;
using platform::MovieFormat;
using platform::MovieSound;

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTone = 440.0;

// A tone whose level steps up each second (0.2, 0.4, 0.6, ...), so that a
// window of the track tells where in the movie it came from.
double Level(double seconds) { return 0.2 * (1 + int(seconds)); }
// At 1.5 seconds the level is 0.4, so the samples swing between -0.4 and 0.4 of full scale.
double Tone(double seconds) { return Level(seconds) * std::sin(2 * kPi * kTone * seconds); }

// gtest makes a new fixture for each test, so the folder is created and removed around each one.
// `dir` has its value before the constructor body runs, because member initializers come first.
class MovieSoundTest : public ::testing::Test {
 protected:
  MovieSoundTest() { fs::create_directories(dir); }
  ~MovieSoundTest() override { fs::remove_all(dir); }

  // A 15 fps movie of `seconds`, with `wave` at `rate` in `channels` (0: no
  // sound), `packetFrames` frames in each packet of the track.
  std::string Write(const std::string& name, int32_t seconds, int32_t rate, int32_t channels,
                    int32_t packetFrames = 0) {
    MovieFormat format;
    format.width = 16;
    format.height = 16;
    format.rate = {15, 1};
    format.codec = platform::MovieCodec::Png;
    if (channels > 0) {
      format.soundRate = rate;
      format.soundChannels = channels;
      format.soundPacketFrames = packetFrames;
      // `wave` is copied, so the callback does not depend on the fixture. `first` counts from the
      // start of the track, which keeps the tone unbroken from packet to packet. The second
      // channel is inverted: swapped sides would have the wrong sign, and mixed ones would cancel
      // out.
      format.sound = [=, wave = wave](int64_t first, int32_t count, int16_t* samples) {
        for (int32_t i = 0; i < count; ++i)
          for (int32_t c = 0; c < channels; ++c)
            samples[i * channels + c] = int16_t(std::lrint(wave(double(first + i) / rate) * (c == 0 ? 1 : -1) * 32767));
      };
    }
    const std::string path = (dir / name).string();
    std::string error;
    EXPECT_TRUE(platform::WriteMovie(path, format, seconds * 15, [](int32_t, uint8_t* bgra) { bgra[0] = 1; }, error))
        << error;
    return path;
  }

  static std::unique_ptr<MovieSound> Open(const std::string& path) {
    std::string error;
    std::unique_ptr<MovieSound> sound = MovieSound::Open(path, error);
    EXPECT_TRUE(sound) << error;
    return sound;
  }

  // The root mean square of one side of `frames`, 0..1.
  static double Rms(const std::vector<int16_t>& frames, int side) {
    double sum = 0;
    // The samples alternate left and right, so starting at `side`, 0 or 1, and stepping by 2 stays
    // on one side.
    for (size_t i = side; i < frames.size(); i += 2) sum += double(frames[i]) * frames[i];
    return std::sqrt(sum / double(frames.size() / 2)) / 32767;
  }

  // Expects the full count, so it suits only stretches that end within the track.
  static std::vector<int16_t> Read(MovieSound& sound, int64_t frames) {
    std::vector<int16_t> out(size_t(frames) * 2);
    EXPECT_EQ(sound.Read(out.data(), frames), frames) << sound.LastError();
    return out;
  }

  fs::path dir = fs::temp_directory_path() / ("qv_movie_sound_" + std::to_string(::getpid()));
  // A plain function pointer: a test can swap in a lambda without captures, but must do so before
  // it calls Write.
  double (*wave)(double seconds) = &Tone;
};

TEST_F(MovieSoundTest, DecodesTheTrackAsStereoAtTheMixerRate) {
  struct Case {
    const char* what;
    int32_t rate, channels;
    double tolerance;  // of a sample, full scale 1
  };
  // Without resampling only rounding is allowed for, one and a half steps of a 16-bit sample;
  // resampling gets 2 percent of full scale.
  const Case cases[] = {
      {"mono at 44100: each side is the track", 44100, 1, 1.5 / 32767},
      {"stereo at 44100: the sides kept apart", 44100, 2, 1.5 / 32767},
      {"mono at 22050: resampled", 22050, 1, 0.02},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<MovieSound> sound = Open(Write("tone.mov", 2, c.rate, c.channels));
    ASSERT_TRUE(sound);
    // One second out of two, so the level is 0.2 throughout and the root mean square of the sine
    // should be 0.2 / sqrt(2), about 0.141.
    const std::vector<int16_t> out = Read(*sound, MovieSound::kRate);
    double worst = 0;
    // The resampler's edges aside, every frame is the tone at its time.
    for (int64_t i = 64; i < MovieSound::kRate - 64; ++i) {
      const double expected = Tone(double(i) / MovieSound::kRate);
      worst = std::max(worst, std::abs(out[size_t(i) * 2] / 32767.0 - expected));
      const double right = c.channels == 2 ? -expected : expected;
      worst = std::max(worst, std::abs(out[size_t(i) * 2 + 1] / 32767.0 - right));
    }
    EXPECT_LE(worst, c.tolerance);
    EXPECT_NEAR(Rms(out, 0), 0.2 / std::sqrt(2.0), 0.005);
  }
}

TEST_F(MovieSoundTest, SeekingStartsAtTheFrameAskedAndTheTrackEnds) {
  std::unique_ptr<MovieSound> sound = Open(Write("tone.mov", 3, 44100, 1));
  ASSERT_TRUE(sound);
  // These lie at 1.5, about 0.02 and about 2.27 seconds, at levels 0.4, 0.2 and 0.6, and take in a
  // seek backwards.
  for (int64_t at : {int64_t{66150}, int64_t{1000}, int64_t{100000}}) {
    SCOPED_TRACE(at);
    ASSERT_TRUE(sound->SeekTo(at)) << sound->LastError();
    const std::vector<int16_t> out = Read(*sound, 2000);
    // The tone repeats about every 100 frames, so steps of 97 meet it at a different phase each
    // time.
    for (int64_t i = 0; i < 2000; i += 97)
      EXPECT_NEAR(out[size_t(i) * 2] / 32767.0, Tone(double(at + i) / MovieSound::kRate), 2.0 / 32767) << i;
  }
  // Past the end the track gives what is left, then nothing.
  ASSERT_TRUE(sound->SeekTo(3 * 44100 - 100));
  std::vector<int16_t> out(2000 * 2);
  EXPECT_EQ(sound->Read(out.data(), 2000), 100);
  EXPECT_EQ(sound->Read(out.data(), 2000), 0);
}

TEST_F(MovieSoundTest, TracksBelowOrAboveTheRatesOfSoundAreRefusedWithTheirRate) {
  const struct {
    int32_t rate;
    bool opens;
  } cases[] = {{1, false}, {2, false}, {999, false}, {1000, true}, {192000, true}};
  // The lower limit is inclusive: 999 is refused and 1000 opens.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rate);
    std::string error;
    std::unique_ptr<MovieSound> sound = MovieSound::Open(Write("rate.mkv", 2, c.rate, 1), error);
    EXPECT_EQ(sound != nullptr, c.opens) << error;
    if (!c.opens) {
      EXPECT_NE(error.find("claims " + std::to_string(c.rate) + " samples a second"), std::string::npos) << error;
    }
  }
}

// A slow track in long packets: each packet makes many seconds at the mixer's
// rate, which come out a bounded piece at a time, in order and complete.
TEST_F(MovieSoundTest, LongPacketsAreConvertedInBoundedPieces) {
  // A track of 1000 samples a second can carry tones below 500 Hz only. 440 would come close to
  // that edge, so this test uses 100 Hz, at a steady level.
  wave = [](double seconds) { return 0.5 * std::sin(2 * kPi * 100 * seconds); };
  constexpr int32_t kSeconds = 10;
  // The packet length equals the whole track: one packet of 10000 frames, which becomes 441000
  // frames at the mixer's rate.
  std::unique_ptr<MovieSound> sound = Open(Write("slow.mkv", kSeconds, 1000, 1, kSeconds * 1000));
  ASSERT_TRUE(sound);
  const std::vector<int16_t> out = Read(*sound, (kSeconds - 1) * int64_t{MovieSound::kRate});
  // The bound is two seconds of output, 2 * 44100 * 2 * 2 = 352800 bytes; the packet converted in
  // one go would take 1764000.
  EXPECT_LE(sound->DecodedBytesHeld(), size_t{2} * MovieSound::kRate * MovieSound::kChannels * sizeof(int16_t));
  double worst = 0;
  // The resampler's start aside (a slow track's filter spans more output).
  for (size_t i = 4096; i < out.size() / 2; ++i)
    worst = std::max(worst, std::abs(out[i * 2] / 32767.0 - wave(double(i) / MovieSound::kRate)));
  EXPECT_LE(worst, 0.02);
}

TEST_F(MovieSoundTest, AMovieWithoutSoundOpensNothingAndSaysNoError) {
  // The old text shows that Open clears the error, which is what tells a movie without sound from
  // one that cannot be read.
  std::string error = "stale";
  EXPECT_FALSE(MovieSound::Open(Write("silent.mov", 1, 0, 0), error));
  EXPECT_EQ(error, "");
  EXPECT_FALSE(MovieSound::Open((dir / "missing.mov").string(), error));
  EXPECT_NE(error.find("missing.mov"), std::string::npos) << error;
}

// Damaged bytes anywhere in a movie with sound: opening and reading the
// whole track end, whatever they give.
TEST_F(MovieSoundTest, DamagedMoviesEndCleanly) {
  const std::string path = Write("tone.mov", 1, 22050, 2);
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> whole((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  in.close();
  ASSERT_GT(whole.size(), 4096u);
  // Moves the damage through the file in 23 even strides. The size check above keeps a stride
  // longer than the 64 bytes overwritten, so the spots do not overlap.
  for (size_t at = 0; at < whole.size(); at += whole.size() / 23) {
    SCOPED_TRACE(at);
    std::vector<char> damaged = whole;
    for (size_t i = at; i < std::min(damaged.size(), at + 64); ++i) damaged[i] = char(0xA5 ^ i);
    const std::string bad = (dir / "bad.mov").string();
    std::ofstream(bad, std::ios::binary).write(damaged.data(), std::streamsize(damaged.size()));
    std::string error;
    std::unique_ptr<MovieSound> sound = MovieSound::Open(bad, error);
    // Refusing the damaged file is a valid outcome too; only tracks that open are read through.
    if (!sound) continue;
    std::vector<int16_t> out(4096 * 2);
    int64_t total = 0;
    // The cap stops a track that goes on forever: 1000 reads of 4096 frames are about 93 seconds
    // of sound, from a movie of one.
    for (int reads = 0; reads < 1000; ++reads) {
      const int64_t got = sound->Read(out.data(), 4096);
      if (got <= 0) break;
      total += got;
    }
    EXPECT_LT(total, 4096 * 1000) << "the track never ended";
  }
}

}  // namespace
