#include "platform/audio/file/file_output.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "platform/audio/mixer.h"

namespace platform::audio {
namespace {

namespace fs = std::filesystem;
using std::chrono::milliseconds;

// A clock the test moves by hand, so nothing waits on real time.
struct HandClock {
  std::atomic<int64_t> ns{0};
  RecordingClock Reader() {
    return [this] { return std::chrono::nanoseconds(ns.load()); };
  }
  void Set(milliseconds at) { ns = std::chrono::nanoseconds(at).count(); }
};

std::vector<int16_t> ReadSamples(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
  std::vector<int16_t> samples(bytes.size() / 2);
  std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
  return samples;
}

class FileOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A looping stereo voice whose frame i holds (i, -i), 1000 frames long.
    std::vector<int16_t> samples;
    for (int16_t i = 0; i < 1000; ++i) samples.insert(samples.end(), {i, static_cast<int16_t>(-i)});
    ASSERT_TRUE(mixer.CreateBuffer(0, WaveFormat{2, kOutputRate, 16}, 4000, false));
    ASSERT_TRUE(mixer.Write(0, 0, std::span(reinterpret_cast<const uint8_t*>(samples.data()), 4000)));
    ASSERT_TRUE(mixer.Play(0, true));
  }
  void TearDown() override { fs::remove(path); }

  Mixer mixer;
  HandClock clock;
  fs::path path = fs::path(::testing::TempDir()) / "file_output_test.raw";
};

// However the thread was woken, the file holds exactly the frames of the
// time between Open and Close, in the order the mixer played them.
TEST_F(FileOutputTest, HoldsTheFramesOfTheTimeItWasOpen) {
  std::unique_ptr<Output> output = CreateFileOutput(path.string(), clock.Reader());
  clock.Set(milliseconds(3000));
  ASSERT_TRUE(output->Open(mixer)) << output->Error();
  clock.Set(milliseconds(3250));
  output->Close();
  const std::vector<int16_t> samples = ReadSamples(path);
  ASSERT_EQ(samples.size(), size_t{kOutputRate / 4} * 2);
  for (size_t frame : {size_t{0}, size_t{999}, size_t{1000}, size_t{11024}}) {
    EXPECT_EQ(samples[2 * frame], int16_t(frame % 1000)) << frame;
    EXPECT_EQ(samples[2 * frame + 1], -int16_t(frame % 1000)) << frame;
  }
  EXPECT_NE(output->Description().find(path.string()), std::string::npos);

  // Opened again, it starts a new recording from that moment.
  ASSERT_TRUE(output->Open(mixer)) << output->Error();
  clock.Set(milliseconds(3350));
  output->Close();
  EXPECT_EQ(ReadSamples(path).size(), size_t{kOutputRate / 10} * 2);
}

TEST_F(FileOutputTest, AFileThatCannotBeMadeIsAnErrorNamingIt) {
  const std::string bad = (fs::path(::testing::TempDir()) / "no such folder" / "x.raw").string();
  std::unique_ptr<Output> output = CreateFileOutput(bad, clock.Reader());
  EXPECT_FALSE(output->Open(mixer));
  EXPECT_NE(output->Error().find(bad), std::string::npos) << output->Error();
  output->Close();  // nothing to close
}

}  // namespace
}  // namespace platform::audio
