/*
 * Checks the mixer without an output device: a test fills voices with known samples, calls Mix
 * itself for a chosen number of frames and compares samples, play positions and raised events with
 * expected values. Since the test's own thread does the mixing, nothing moves between two calls
 * and no result depends on timing. The helpers turn samples into the bytes a buffer takes, mix
 * into a fresh vector and empty the event flags. Mono sound comes out on both sides, so the
 * interleaved lists hold each mono sample twice.
 */
#include "platform/audio/mixer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace platform::audio {
namespace {

const WaveFormat kStereo16{2, 44100, 16};
const WaveFormat kMono16{1, 44100, 16};

// 16-bit little-endian samples as bytes.
std::vector<uint8_t> Bytes16(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> out;
  for (int16_t s : samples) {
    // Low byte first: -1000 is 0xFC18 and becomes 0x18, 0xFC.
    out.push_back(static_cast<uint8_t>(s & 0xFF));
    out.push_back(static_cast<uint8_t>((s >> 8) & 0xFF));
  }
  return out;
}

// Mono samples whose value is 100 x (frame + 1).
std::vector<int16_t> Ramp(int frames) {
  std::vector<int16_t> out;
  // The values fit 16 bits up to 327 frames (32700); a longer ramp would wrap.
  for (int i = 0; i < frames; ++i) out.push_back(static_cast<int16_t>(100 * (i + 1)));
  return out;
}

std::vector<int16_t> MixFrames(Mixer& mixer, uint32_t frames) {
  // The filler is neither silence nor a sample used here, so a frame that Mix failed to overwrite
  // would show up.
  std::vector<int16_t> out(frames * 2, 12345);
  mixer.Mix(out.data(), frames);
  return out;
}

std::vector<int> DrainEvents(Mixer& mixer) {
  std::vector<int> events;
  // Taking an event also clears it, so the loop ends at -1 and leaves no flag up for the next
  // check.
  for (int e = mixer.TakeEvent(); e >= 0; e = mixer.TakeEvent()) events.push_back(e);
  return events;
}

TEST(GainFactor, HundredthsOfDecibelToLinear) {
  struct Case {
    int32_t gain;
    float factor;
  } cases[] = {{0, 1.0f}, {500, 1.0f}, {-2000, 0.1f}, {-4000, 0.01f}, {-1505, 0.176807f},
               {-602, 0.500035f}, {-9999, 1.00115e-5f}, {-10000, 0.0f}, {-30000, 0.0f}};
  // The margin is a thousandth of the factor; the 1e-9 keeps it above zero where the expected
  // factor is 0. The case of 500 expects 1, so a gain above 0 does not amplify.
  for (const Case& c : cases) EXPECT_NEAR(GainFactor(c.gain), c.factor, c.factor * 1e-3 + 1e-9) << c.gain;
}

TEST(Mixer, GainScalesWhatIsHeard) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(3, kMono16, 200, false));
  ASSERT_TRUE(mixer.Write(3, 0, Bytes16(std::vector<int16_t>(100, 20000))));
  ASSERT_TRUE(mixer.SetGain(3, -2000));
  ASSERT_TRUE(mixer.Play(3, true));
  std::vector<int16_t> out = MixFrames(mixer, 10);
  // -2000 is a factor of 0.1, which makes 2000 of 20000 on both sides.
  for (int16_t s : out) EXPECT_EQ(s, 2000);
  mixer.SetGain(3, kSilentGain);
  for (int16_t s : MixFrames(mixer, 10)) EXPECT_EQ(s, 0);
}

TEST(Mixer, OneShotStopsAtItsEndRewindsAndRaisesStop) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(0, kMono16, 8, false));
  ASSERT_TRUE(mixer.Write(0, 0, Bytes16(Ramp(4))));
  ASSERT_TRUE(mixer.SetNotifications(0, {{kNotifyAtStop, 1}}));
  mixer.Play(0, false);
  // Eight bytes are four mono frames, so the last two of the six mixed frames must be silence.
  std::vector<int16_t> out = MixFrames(mixer, 6);
  EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 400, 400, 0, 0, 0, 0}));
  EXPECT_FALSE(mixer.IsPlaying(0));
  EXPECT_EQ(mixer.Position(0), 0u);
  EXPECT_EQ(DrainEvents(mixer), std::vector<int>{1});
  // Played again, it starts from the beginning.
  mixer.Play(0, false);
  EXPECT_EQ(MixFrames(mixer, 1)[0], 100);
}

TEST(Mixer, StopKeepsThePositionAndPlayResumes) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(5, kMono16, 20, false));
  mixer.Write(5, 0, Bytes16(Ramp(10)));
  mixer.Play(5, true);
  MixFrames(mixer, 3);
  mixer.Stop(5);
  // Three frames of two bytes were played, so resuming starts at frame 3, whose ramp value is 400.
  EXPECT_EQ(mixer.Position(5), 6u);
  EXPECT_EQ(MixFrames(mixer, 2), (std::vector<int16_t>{0, 0, 0, 0}));
  mixer.Play(5, true);
  EXPECT_EQ(MixFrames(mixer, 1)[0], 400);
}

TEST(Mixer, LoopingStaticBufferWraps) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(1, kMono16, 6, false));
  mixer.Write(1, 0, Bytes16(Ramp(3)));
  mixer.Play(1, true);
  // Seven frames over a buffer of three make two whole passes and the first frame of a third.
  std::vector<int16_t> out = MixFrames(mixer, 7);
  std::vector<int16_t> left;
  for (size_t i = 0; i < out.size(); i += 2) left.push_back(out[i]);
  EXPECT_EQ(left, (std::vector<int16_t>{100, 200, 300, 100, 200, 300, 100}));
  EXPECT_TRUE(mixer.IsPlaying(1));
}

TEST(Mixer, ConvertsFormatsAndResamples) {
  // 8-bit samples are centred on 128 and scaled by 256: 255 gives 127 x 256 = 32512, and 0 gives
  // -32768. Each case mixes four frames, so the stereo one, with only two frames of data, ends in
  // silence.
  struct Case {
    const char* name;
    WaveFormat format;
    std::vector<uint8_t> data;
    std::vector<int16_t> expected;  // interleaved output
  } cases[] = {
      {"8-bit unsigned mono", {1, 44100, 8}, {128, 255, 0, 192}, {0, 0, 32512, 32512, -32768, -32768, 16384, 16384}},
      {"16-bit stereo keeps its sides",
       {2, 44100, 16},
       Bytes16({1000, -1000, 2000, -2000}),
       {1000, -1000, 2000, -2000, 0, 0, 0, 0}},
      // Half the output rate: every other output frame lies between two
      // source frames; the last one holds (a one-shot has nothing after it).
      {"22050 Hz interpolated", {1, 22050, 16}, Bytes16({1000, 2000}), {1000, 1000, 1500, 1500, 2000, 2000, 2000, 2000}},
      {"88200 Hz takes every other frame", {1, 88200, 16}, Bytes16({10, 20, 30, 40, 50, 60, 70, 80}),
       {10, 10, 30, 30, 50, 50, 70, 70}},
  };
  for (const Case& c : cases) {
    Mixer mixer;
    ASSERT_TRUE(mixer.CreateBuffer(7, c.format, static_cast<uint32_t>(c.data.size()), false)) << c.name;
    mixer.Write(7, 0, c.data);
    mixer.Play(7, false);
    EXPECT_EQ(MixFrames(mixer, 4), c.expected) << c.name;
  }
}

TEST(Mixer, VoicesAddUpAndClipAndChannelsCanBeSwapped) {
  Mixer mixer;
  // The first and the last voice, so both ends of the voice range are mixed.
  for (int v : {0, 31}) {
    ASSERT_TRUE(mixer.CreateBuffer(v, kStereo16, 4, false));
    mixer.Write(v, 0, Bytes16({20000, -300}));
    mixer.Play(v, true);
  }
  // Left adds up to 40000 and is cut to 32767; right is -300 twice. The buffers loop over a single
  // frame, so the next Mix gives the same sums with the sides exchanged.
  EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t>{32767, -600}));
  mixer.SetSwapChannels(true);
  EXPECT_EQ(MixFrames(mixer, 1), (std::vector<int16_t>{-600, 32767}));
}

TEST(Mixer, NotificationsRaiseEventsLowestFirstOnce) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(2, kMono16, 20, false));
  ASSERT_TRUE(mixer.SetNotifications(2, {{8, 40}, {2, 5}, {18, 6}, {kNotifyAtStop, 63}}));
  mixer.Play(2, true);
  MixFrames(mixer, 5);  // bytes 0..9: passes offsets 2 and 8
  EXPECT_EQ(DrainEvents(mixer), (std::vector<int>{5, 40}));
  EXPECT_EQ(mixer.TakeEvent(), -1);
  MixFrames(mixer, 7);  // bytes 10..19 and 0..3 after the wrap
  // Offset 18 is passed before the wrap and offset 2 after it, yet 5 comes out first because
  // events are taken by index. Offset 8 is not reached again, so 40 stays down.
  EXPECT_EQ(DrainEvents(mixer), (std::vector<int>{5, 6}));
  mixer.Stop(2);
  mixer.Stop(2);  // already stopped: no second event
  EXPECT_EQ(DrainEvents(mixer), std::vector<int>{63});
}

TEST(Mixer, RefusesBadBuffersAndWrites) {
  Mixer mixer;
  EXPECT_FALSE(mixer.CreateBuffer(-1, kMono16, 2, false));
  // Voices run from 0 to 31, so 32 is the first number past the end.
  EXPECT_FALSE(mixer.CreateBuffer(32, kMono16, 2, false));
  EXPECT_FALSE(mixer.CreateBuffer(0, {3, 44100, 16}, 6, false));
  EXPECT_FALSE(mixer.CreateBuffer(0, {1, 44100, 24}, 6, false));
  EXPECT_FALSE(mixer.CreateBuffer(0, {1, 0, 16}, 2, false));
  EXPECT_FALSE(mixer.CreateBuffer(0, kStereo16, 6, false));  // not whole frames
  EXPECT_FALSE(mixer.CreateBuffer(0, kStereo16, 0, false));
  // Every creation above was refused, so voice 0 still has no buffer to play.
  EXPECT_FALSE(mixer.Play(0, true));
  ASSERT_TRUE(mixer.CreateBuffer(0, kMono16, 8, false));
  EXPECT_FALSE(mixer.Write(0, 6, Bytes16({1, 2})));
  // In 32 bits this offset plus two bytes wraps around to 1, which would seem to fit; the size
  // check must not be fooled by that.
  EXPECT_FALSE(mixer.Write(0, 0xFFFFFFFFu, Bytes16({1})));
  EXPECT_FALSE(mixer.Append(0, Bytes16({1})));  // not a stream
  EXPECT_FALSE(mixer.SetNotifications(0, {{0, 64}}));
  // Offset 6 plus two bytes ends exactly at the buffer's 8 bytes, which is allowed.
  EXPECT_TRUE(mixer.Write(0, 6, Bytes16({1})));
  mixer.ReleaseBuffer(0);
  EXPECT_FALSE(mixer.HasBuffer(0));
  EXPECT_FALSE(mixer.Write(0, 0, Bytes16({1})));
}

// A sine of a period that does not divide the ring, appended block by block
// as room appears: what comes out is the sine itself, wrap after wrap.
TEST(MixerStream, RingWrapsWithoutGapOrClick) {
  constexpr uint32_t kRing = 4096, kBlock = 1024;
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(9, kMono16, kRing, true));
  // Computed from the frame's number since the start, so the same function gives both what is
  // appended and what must be heard.
  auto sine = [](uint64_t frame) { return static_cast<int16_t>(std::lrint(12000 * std::sin(frame * 0.0371))); };
  uint64_t appended = 0;
  auto refill = [&] {
    // Stops with less than a block free, so more than 3072 bytes are waiting, plenty for the 600
    // bytes each round plays.
    while (mixer.FreeBytes(9) >= kBlock) {
      std::vector<int16_t> block;
      for (uint32_t i = 0; i < kBlock / 2; ++i) block.push_back(sine(appended++));
      ASSERT_TRUE(mixer.Append(9, Bytes16(block)));
    }
  };
  refill();
  mixer.Play(9, false);  // streams loop whatever is asked
  uint64_t heard = 0;
  for (int round = 0; round < 40; ++round) {
    std::vector<int16_t> out = MixFrames(mixer, 300);
    for (size_t i = 0; i < out.size(); i += 2, ++heard) ASSERT_EQ(out[i], sine(heard)) << "frame " << heard;
    refill();
  }
  EXPECT_EQ(mixer.BytesPlayed(9), heard * 2);
  // 40 rounds of 300 frames are 24000 bytes, nearly six times round the ring.
  EXPECT_GT(heard * 2, 2u * kRing);
}

TEST(MixerStream, StallGivesSilenceAndLosesNothing) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(4, kMono16, 16, true));
  ASSERT_TRUE(mixer.Append(4, Bytes16(Ramp(3))));
  // Three of the ring's eight frames are taken; six more do not fit in the remaining five, and the
  // refused call must append nothing.
  EXPECT_FALSE(mixer.Append(4, Bytes16(Ramp(6))));  // more than the room left
  mixer.Play(4, true);
  std::vector<int16_t> out = MixFrames(mixer, 5);
  EXPECT_EQ(out, (std::vector<int16_t>{100, 100, 200, 200, 300, 300, 0, 0, 0, 0}));
  // The two silent frames of the stall do not count as played, so the next appended sample is the
  // next one heard.
  EXPECT_EQ(mixer.BytesPlayed(4), 6u);
  EXPECT_TRUE(mixer.IsPlaying(4));
  ASSERT_TRUE(mixer.Append(4, Bytes16({7000, 8000})));
  out = MixFrames(mixer, 2);
  EXPECT_EQ(out, (std::vector<int16_t>{7000, 7000, 8000, 8000}));
  EXPECT_EQ(mixer.BytesPlayed(4), 10u);
}

TEST(MixerStream, EndedStreamStopsAfterItsLastByte) {
  Mixer mixer;
  ASSERT_TRUE(mixer.CreateBuffer(4, kMono16, 16, true));
  mixer.SetNotifications(4, {{kNotifyAtStop, 9}});
  mixer.Append(4, Bytes16(Ramp(5)));
  mixer.EndStream(4);
  mixer.Play(4, true);
  std::vector<int16_t> out = MixFrames(mixer, 8);
  // Index 8 is the left side of the fifth and last appended frame, index 10 that of the first
  // frame after it.
  EXPECT_EQ(out[8], 500);
  EXPECT_EQ(out[10], 0);
  EXPECT_FALSE(mixer.IsPlaying(4));
  EXPECT_EQ(mixer.BytesPlayed(4), 10u);
  EXPECT_EQ(DrainEvents(mixer), std::vector<int>{9});
}

}  // namespace
}  // namespace platform::audio
