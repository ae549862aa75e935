#include "sound/direct_sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "lua_script.h"
#include "platform/os/files.h"
#include "sound_fixture.h"

namespace {

class DirectSoundTest : public ::testing::Test, public SoundFixture {
 protected:
  void SetUp() override { ASSERT_TRUE(sound.InitSoundSystem()); }

  // Loads a file straight onto a channel of the device.
  bool LoadOn(int channel, const std::string& file, int32_t playOnce) {
    ChannelRecord& rec = const_cast<ChannelRecord&>(sound.Record(channel));
    rec.path = PathOf(file);
    rec.playOnce = playOnce;
    rec.device[0] = 0;
    return device.Load(channel);
  }
};

TEST_F(DirectSoundTest, MemoryAndStreamedSoundsSplitAt256KB) {
  WriteFile("at.bws", PcmBws(1, 44100, 8, PatternBytes(262144)));
  WriteFile("over.bws", PcmBws(1, 44100, 8, PatternBytes(262145)));
  ASSERT_TRUE(LoadOn(3, "at.bws", 1));
  ASSERT_TRUE(LoadOn(4, "over.bws", 1));
  EXPECT_FALSE(sound.Record(3).streamed);
  EXPECT_FALSE(sound.Record(3).source) << "a memory sound closes its file";
  EXPECT_TRUE(sound.Record(4).streamed);
  EXPECT_TRUE(sound.Record(4).source);
}

TEST_F(DirectSoundTest, RejectsBadFilesWithTheirCodes) {
  BwsHeader good = MakeBwsHeader(1, 22050, 16, 4, kBwsCodecPcm);
  auto bytesOf = [](BwsHeader h, std::string data = std::string(4, '\0')) {
    auto b = SerializeBwsHeader(h);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size()) + data;
  };
  struct Case {
    const char* name;
    std::string bytes;  // empty name: no file at all
    int32_t code;
  };
  auto with = [&](auto change) {
    BwsHeader h = good;
    change(h);
    return bytesOf(h);
  };
  std::vector<Case> cases = {
      {"third field 1", with([](BwsHeader& h) { h.reserved = 1; }), 1017},
      {"version 3", with([](BwsHeader& h) { h.version = 3; }), 1017},
      {"magic without NUL", with([](BwsHeader& h) { h.magic[3] = 'X'; }), 1017},
      {"format tag 3", with([](BwsHeader& h) { h.formatTag = 3; }), 1017},
      {"3 channels", with([](BwsHeader& h) { h.channels = 3; h.blockAlign = 6; }), 1017},
      {"12 bits", with([](BwsHeader& h) { h.bitsPerSample = 12; }), 1017},
      {"rate 0", with([](BwsHeader& h) { h.samplesPerSecond = 0; }), 1017},
      {"block align 4 for mono 16-bit", with([](BwsHeader& h) { h.blockAlign = 4; }), 1017},
      {"negative length", with([](BwsHeader& h) { h.dataLength = -4; }), 1017},
      {"no length", with([](BwsHeader& h) { h.dataLength = 0; }), 1017},
      {"codec 7", with([](BwsHeader& h) { h.codec = 7; }), 1017},
      {"Ogg codec over PCM bytes", with([](BwsHeader& h) { h.codec = kBwsCodecOgg; }), 1017},
      {"short header", std::string("BWS\0\2\0", 6), 1017},
      {"empty file", "", 1004},
  };
  for (const Case& c : cases) {
    WriteFile("bad.bws", c.bytes);
    EXPECT_FALSE(LoadOn(5, "bad.bws", 1)) << c.name;
    EXPECT_EQ(device.LastCode(), c.code) << c.name;
    EXPECT_FALSE(sound.Record(5).loaded) << c.name;
    EXPECT_FALSE(device.Mixer().HasBuffer(5)) << c.name;
  }
  EXPECT_FALSE(LoadOn(5, "none.bws", 1));
  EXPECT_EQ(device.LastCode(), 1005);
  WriteFile("good.bws", bytesOf(good));
  EXPECT_TRUE(LoadOn(5, "good.bws", 1)) << device.GetErrorText();
}

TEST_F(DirectSoundTest, ChannelOperationsCheckTheirChannel) {
  struct Case {
    const char* name;
    bool (CDirectSound::*op)(int);
    int channel;
    int32_t code;
  } cases[] = {
      {"Play unloaded", &CDirectSound::Play, 6, 1007},  {"Stop unloaded", &CDirectSound::Stop, 6, 1007},
      {"SetVolume unloaded", &CDirectSound::SetVolume, 6, 1007}, {"Play -1", &CDirectSound::Play, -1, 1012},
      {"Load 32", &CDirectSound::Load, 32, 1012},
  };
  for (const Case& c : cases) {
    EXPECT_FALSE((device.*c.op)(c.channel)) << c.name;
    EXPECT_EQ(device.LastCode(), c.code) << c.name;
  }
  sound.CloseSoundSystem();
  EXPECT_FALSE(device.Play(0));
  EXPECT_EQ(device.LastCode(), 1002);
}

TEST_F(DirectSoundTest, ErrorTextNamesTheCodeAndTheDeviceResult) {
  EXPECT_EQ(CDirectSound::CodeText(1000), "CDirectSound() - No Error, you should be fine");
  EXPECT_EQ(CDirectSound::CodeText(1015), "Undefined CDirectSound() error");
  EXPECT_EQ(CDirectSound::CodeText(1050), "Undefined CDirectSound() error");
  device.Play(7);
  EXPECT_EQ(device.GetErrorText(),
            "CDirectSound() - Channel not loaded, most recent HRESULT DirectSound func Return = DS_OK");
  WriteFile("h.bws", PcmBws(1, 8000, 8, "ab"));
  ASSERT_TRUE(LoadOn(7, "h.bws", 1));
  EXPECT_FALSE(LoadOn(7, "missing.bws", 1));
  EXPECT_EQ(device.GetErrorText().rfind("CDirectSound() - Could not open file", 0), 0u);
  EXPECT_LE(device.GetErrorText().size(), 349u);
}

// A play-once stream is heard whole, refill after refill, and stops after
// its last byte.
TEST_F(DirectSoundTest, PlayOnceStreamPlaysEveryByteThenStops) {
  const size_t kLength = 300000;
  WriteFile("long.bws", PcmBws(1, 44100, 8, PatternBytes(kLength)));
  ASSERT_TRUE(LoadOn(8, "long.bws", 1));
  ASSERT_TRUE(device.Play(8));
  std::vector<int16_t> out = MixFor(kLength + 5000);
  std::string expected = PatternBytes(kLength);
  for (size_t i = 0; i < kLength; ++i)
    ASSERT_EQ(out[2 * i], MixedEightBit(static_cast<uint8_t>(expected[i]))) << "byte " << i;
  for (size_t i = kLength; i < kLength + 5000; ++i) ASSERT_EQ(out[2 * i], 0) << "frame " << i;
  EXPECT_FALSE(device.IsPlaying(8));
  EXPECT_EQ(device.Mixer().BytesPlayed(8), kLength);
}

// A looping stream goes on from its start, without a gap, wrap after wrap.
TEST_F(DirectSoundTest, LoopingStreamWrapsToItsStartWithoutGap) {
  const size_t kLength = 270001;
  WriteFile("loop.bws", PcmBws(1, 44100, 8, PatternBytes(kLength)));
  ASSERT_TRUE(LoadOn(9, "loop.bws", 0));
  ASSERT_TRUE(device.Play(9));
  std::vector<int16_t> out = MixFor(2 * kLength + 1000);
  std::string expected = PatternBytes(kLength);
  for (size_t i = 0; i < 2 * kLength + 1000; ++i)
    ASSERT_EQ(out[2 * i], MixedEightBit(static_cast<uint8_t>(expected[i % kLength]))) << "frame " << i;
  EXPECT_TRUE(device.IsPlaying(9));
}

// 16-bit mono samples that repeat only every 4001 frames, as the bytes of a
// sound's data.
int16_t Sample16(size_t frame) { return static_cast<int16_t>(int(frame % 4001) * 13 - 26000); }
std::string Samples16(size_t frames) {
  std::string data;
  for (size_t i = 0; i < frames; ++i) {
    const uint16_t sample = static_cast<uint16_t>(Sample16(i));
    data.push_back(static_cast<char>(sample & 0xFF));
    data.push_back(static_cast<char>(sample >> 8));
  }
  return data;
}

// Data that ends inside a frame: only whole frames are heard, so a looping
// sound starts every pass on its first frame, held whole or streamed alike.
TEST_F(DirectSoundTest, ALoopingSoundWhoseDataEndsInsideAFrameLoopsOnWholeFrames) {
  struct Case {
    const char* name;
    size_t frames;
    bool streamed;
  } cases[] = {{"memory", 1000, false}, {"streamed", 135000, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("odd.bws", PcmBws(1, 44100, 16, Samples16(c.frames) + "\x55"));
    ASSERT_TRUE(LoadOn(9, "odd.bws", 0)) << device.GetErrorText();
    EXPECT_EQ(sound.Record(9).streamed, c.streamed);
    ASSERT_TRUE(device.Play(9));
    const size_t heard = 2 * c.frames + 1000;
    std::vector<int16_t> out = MixFor(static_cast<uint32_t>(heard));
    for (size_t i = 0; i < heard; ++i) ASSERT_EQ(out[2 * i], Sample16(i % c.frames)) << "frame " << i;
    device.ReleaseChannel(9);
  }
}

// Without a poll for longer than the ring lasts, the ring runs dry: silence,
// then, polled again, the sound goes on where it stopped.
TEST_F(DirectSoundTest, StallLongerThanTheRingGivesSilenceAndLosesNothing) {
  const size_t kLength = 400000;
  WriteFile("stall.bws", PcmBws(1, 44100, 8, PatternBytes(kLength)));
  ASSERT_TRUE(LoadOn(10, "stall.bws", 1));
  device.Play(10);
  std::vector<int16_t> stalled = MixFor(CDirectSound::kRingSize + 2000, false);
  EXPECT_EQ(device.Mixer().BytesPlayed(10), CDirectSound::kRingSize);
  EXPECT_EQ(stalled[2 * (CDirectSound::kRingSize + 10)], 0);
  device.UpdateSoundSystem();
  std::vector<int16_t> after = MixFor(1000);
  std::string expected = PatternBytes(1000, CDirectSound::kRingSize);
  for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(after[2 * i], MixedEightBit(static_cast<uint8_t>(expected[i]))) << i;
}

TEST_F(DirectSoundTest, PauseAllIsUndoneOnlyByResumeAll) {
  WriteFile("a.bws", PcmBws(1, 44100, 8, PatternBytes(1000)));
  ASSERT_TRUE(LoadOn(11, "a.bws", 0));
  ASSERT_TRUE(LoadOn(12, "a.bws", 0));
  device.Play(11);
  device.Play(12);
  device.Pause(12, 0);
  ASSERT_TRUE(device.PauseAllDigitizedPlayback());
  EXPECT_FALSE(device.IsPlaying(11));
  device.Resume(11, 0);  // another reason
  EXPECT_FALSE(device.IsPlaying(11));
  MixFor(2048);  // the stop events must not restart a paused sound
  EXPECT_FALSE(device.IsPlaying(11));
  ASSERT_TRUE(device.ResumeAllDigitizedPlayback());
  EXPECT_TRUE(device.IsPlaying(11));
  EXPECT_FALSE(device.IsPlaying(12)) << "paused alone before the pause-all";
  device.Resume(12, 0);
  EXPECT_TRUE(device.IsPlaying(12));
}

TEST_F(DirectSoundTest, ReleaseAndLoadForgetAChannelsPendingEvents) {
  WriteFile("a.bws", PcmBws(1, 44100, 8, PatternBytes(400)));
  ASSERT_TRUE(LoadOn(13, "a.bws", 1));
  device.Play(13);
  device.Mixer().Mix(std::vector<int16_t>(1000).data(), 500);  // ends: stop event raised
  ASSERT_TRUE(device.ReleaseChannel(13));
  EXPECT_EQ(device.Mixer().TakeEvent(), -1);
}

TEST_F(DirectSoundTest, OggSoundPlaysWhatItDecodesTo) {
  std::vector<int16_t> samples;
  for (int i = 0; i < 88200; ++i) {
    int16_t s = static_cast<int16_t>(8000 * std::sin(i * 0.05));
    samples.push_back(s);
    samples.push_back(static_cast<int16_t>(-s));
  }
  std::string ogg, bws, error;
  ASSERT_TRUE(EncodeOggVorbis(samples, 2, 44100, 0.4f, ogg));
  ASSERT_TRUE(MakeBws(ogg, bws, error)) << error;
  WriteFile("tone.bws", bws);
  ASSERT_TRUE(LoadOn(14, "tone.bws", 1)) << device.GetErrorText();
  EXPECT_TRUE(sound.Record(14).streamed);  // 176400 bytes a second, two seconds
  device.Play(14);
  std::vector<int16_t> out = MixFor(88200 + 100);
  EXPECT_FALSE(device.IsPlaying(14));
  // Lossy, but the same tone, each side with its sign.
  double err = 0;
  for (size_t i = 2000; i < 86000; ++i) err += std::abs(out[2 * i] - samples[2 * i]) + std::abs(out[2 * i + 1] - samples[2 * i + 1]);
  EXPECT_LT(err / (2 * 84000), 200.0);
}

// A looping memory sound the device stopped unasked is started again by the
// poll; one stopped on request, paused, or played once stays stopped.
TEST_F(DirectSoundTest, PollRestartsOnlyALoopingSoundThatStoppedUnasked) {
  WriteFile("a.bws", PcmBws(1, 44100, 8, PatternBytes(5000)));
  struct Case {
    const char* name;
    int32_t playOnce;
    void (*stop)(CDirectSound&, int);
    bool restarted;
  } cases[] = {
      {"looping, stopped by the device", 0, [](CDirectSound& d, int c) { d.Mixer().Stop(c); }, true},
      {"looping, stopped on request", 0, [](CDirectSound& d, int c) { d.Stop(c); }, false},
      {"looping, paused", 0, [](CDirectSound& d, int c) { d.Pause(c, 0); }, false},
      {"played once, stopped by the device", 1, [](CDirectSound& d, int c) { d.Mixer().Stop(c); }, false},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadOn(16, "a.bws", c.playOnce)) << c.name;
    device.Play(16);
    c.stop(device, 16);
    EXPECT_FALSE(device.IsPlaying(16)) << c.name;
    device.UpdateSoundSystem();
    EXPECT_EQ(device.IsPlaying(16), c.restarted) << c.name;
  }
}

// An Ogg stream damaged after its start: the load succeeds, the refill that
// meets the damage fails, and the channel is released, not played on.
TEST_F(DirectSoundTest, DamagedOggStreamIsReleasedWhenTheDamageIsMet) {
  const std::string bws = DamagedOggBws();
  ASSERT_FALSE(bws.empty());
  WriteFile("damaged.bws", bws);
  ASSERT_TRUE(ErrorReporting::OpenLog(PathOf("Debug.LOG")));
  WarningLog warnings;  // debug output on
  ASSERT_TRUE(LoadOn(15, "damaged.bws", 0)) << device.GetErrorText();
  device.Play(15);
  MixFor(5 * 44100);
  EXPECT_FALSE(sound.Record(15).loaded);
  EXPECT_FALSE(device.Mixer().HasBuffer(15));
  // Logged in the decoder's words, and shown with debug output.
  ErrorReporting::CloseLog();
  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile(PathOf("Debug.LOG"), log));
  EXPECT_NE(log.find("Sound file " + PathOf("damaged.bws") + " is corrupted: error # "), std::string::npos) << log;
  EXPECT_NE(warnings.All().find("CDirectSound::FillStreamBuffer() - ERROR!  See debug log for details."),
            std::string::npos)
      << warnings.All();
  // The warning itself names the file and why.
  EXPECT_NE(warnings.All().find("Sound file " + PathOf("damaged.bws") + " is corrupted: error # "), std::string::npos)
      << warnings.All();
}

// Data that cannot be decoded at all is refused at the load, and with debug
// output the refusal is shown.
TEST_F(DirectSoundTest, UndecodableDataIsShownWithDebugOutput) {
  auto withHeader = [](BwsHeader header, const std::string& data) {
    const auto bytes = SerializeBwsHeader(header);
    return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()) + data;
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string shown;
  } cases[] = {
      {"not Ogg, held whole", withHeader(MakeBwsHeader(1, 22050, 16, 4000, kBwsCodecOgg), PatternBytes(4000)),
       "MemLoad: Ogg Vorbis subsystem could not load file " + PathOf("bad.bws") + "."},
      {"not Ogg, streamed", withHeader(MakeBwsHeader(1, 22050, 16, 300000, kBwsCodecOgg), PatternBytes(4000)),
       "StreamLoad: Ogg Vorbis subsystem could not load file " + PathOf("bad.bws") + "."},
      {"codec 7", withHeader(MakeBwsHeader(1, 22050, 16, 4000, 7), PatternBytes(4000)),
       "Unrecognized compression codec during stream play..."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WarningLog warnings;
    WriteFile("bad.bws", c.bytes);
    EXPECT_FALSE(LoadOn(5, "bad.bws", 1));
    EXPECT_EQ(device.LastCode(), 1017);
    ASSERT_EQ(warnings.Warnings().size(), 1u);
    EXPECT_NE(warnings.Warnings()[0].find(c.shown), std::string::npos) << warnings.Warnings()[0];
  }
}

// What a damaged file made the engine say: its stderr and its debug log.
struct Said {
  std::string stderrText;
  std::string log;
  // Lines of `text` that hold `part`.
  static int LinesWith(const std::string& text, const std::string& part) {
    int lines = 0;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      if (text.substr(start, end - start).find(part) != std::string::npos) ++lines;
      start = end + 1;
    }
    return lines;
  }
};

// Mono samples that no encoder makes small: Ogg Vorbis of them spans many pages.
std::vector<int16_t> Noise(size_t count) {
  std::vector<int16_t> samples;
  uint32_t state = 12345;
  for (size_t i = 0; i < count; ++i) {
    state = state * 1664525u + 1013904223u;
    samples.push_back(static_cast<int16_t>(static_cast<int32_t>(state >> 16) - 32768) / 4);
  }
  return samples;
}

std::string HeaderBytes(const BwsHeader& header) {
  const auto bytes = SerializeBwsHeader(header);
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

// A file no sound can be made of is refused at the load, and one warning,
// on stderr and in the log, names the file and what is wrong with it.
TEST_F(DirectSoundTest, AFileNoSoundCanBeMadeOfIsRefusedWithItsPathAndReason) {
  const BwsHeader good = MakeBwsHeader(2, 22050, 16, 4000, kBwsCodecPcm);
  auto with = [&](auto change) {
    BwsHeader h = good;
    change(h);
    return HeaderBytes(h) + PatternBytes(4000);
  };
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;  // what the warning says after the path
  };
  // A second of Ogg Vorbis, held whole, damaged three quarters of the way in.
  std::string ogg, damagedOgg, error;
  ASSERT_TRUE(EncodeOggVorbis(Noise(44100), 1, 44100, 0.4f, ogg) && MakeBws(ogg, damagedOgg, error)) << error;
  for (size_t i = damagedOgg.size() * 3 / 4; i < damagedOgg.size() * 3 / 4 + 400; ++i)
    damagedOgg[i] = static_cast<char>(i * 31);
  const Case cases[] = {
      {"empty", "", "cannot be played: the file is empty"},
      {"Ogg Vorbis damaged inside", damagedOgg, "is corrupted: error # "},
      {"garbage", "Nothing but words here: no sound has ever been in this file.", "cannot be played: not a sound file: bad magic"},
      {"header of 0xFF", std::string(32, '\xFF') + PatternBytes(4000), "cannot be played: not a sound file: bad magic"},
      {"header of 0", std::string(32, '\0') + PatternBytes(4000), "cannot be played: not a sound file: bad magic"},
      {"header only", HeaderBytes(good),
       "cannot be played: cut short: the header says 4000 bytes of sound, the file holds none"},
      {"header cut in half", HeaderBytes(good).substr(0, 16),
       "cannot be played: cut short: the header takes 32 bytes, the file has 16"},
      {"version 3", with([](BwsHeader& h) { h.version = 3; }), "cannot be played: not a sound file: version 3.0, not 2.0"},
      {"rate 1", with([](BwsHeader& h) { h.samplesPerSecond = 1; }),
       "cannot be played: sample rate 1 Hz is outside 1000-768000"},
      {"rate 999", with([](BwsHeader& h) { h.samplesPerSecond = 999; }),
       "cannot be played: sample rate 999 Hz is outside 1000-768000"},
      {"rate 768001", with([](BwsHeader& h) { h.samplesPerSecond = 768001; }),
       "cannot be played: sample rate 768001 Hz is outside 1000-768000"},
      {"rate 4294967295", with([](BwsHeader& h) { h.samplesPerSecond = 4294967295u; }),
       "cannot be played: sample rate 4294967295 Hz is outside 1000-768000"},
      {"65535 channels", with([](BwsHeader& h) { h.channels = 65535; }), "cannot be played: 65535 channels: only 1 or 2"},
      {"12 bits", with([](BwsHeader& h) { h.bitsPerSample = 12; }), "cannot be played: 12 bits a sample: only 8 or 16"},
      {"no data length", with([](BwsHeader& h) { h.dataLength = 0; }), "cannot be played: no sound: data length 0"},
      {"less than a frame", with([](BwsHeader& h) { h.dataLength = 3; }),
       "cannot be played: data length 3 is less than one frame of 4 bytes"},
      {"codec 7", with([](BwsHeader& h) { h.codec = 7; }), "has codec 7: only 1 (PCM) or 2 (Ogg Vorbis)"},
  };
  int number = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each its own sound: a file is reported once however often it is played.
    const std::string name = "SEAWIND" + std::to_string(number++);
    WriteFile(name + ".bws", c.bytes);
    WarningLog warnings;  // debug output on
    ASSERT_TRUE(ErrorReporting::OpenLog(PathOf("Debug.LOG")));
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(sound.Load(name, 6, 0, 100, true));
    Said said{::testing::internal::GetCapturedStderr(), ""};
    ErrorReporting::CloseLog();
    ASSERT_TRUE(platform::ReadWholeFile(PathOf("Debug.LOG"), said.log));
    EXPECT_FALSE(sound.Record(6).loaded);
    const std::string path = PathOf(name + ".bws");
    EXPECT_EQ(Said::LinesWith(said.stderrText, path), 1) << said.stderrText;
    EXPECT_EQ(Said::LinesWith(said.stderrText, path + " " + c.reason), 1) << said.stderrText;
    EXPECT_EQ(Said::LinesWith(said.log, path + " " + c.reason), 1) << said.log;
    ASSERT_EQ(warnings.Warnings().size(), 1u);
  }
}

// The slowest and the fastest rates a sound may have both play.
TEST_F(DirectSoundTest, TheBoundsOfTheSampleRateArePlayable) {
  for (uint32_t rate : {1000u, 768000u}) {
    SCOPED_TRACE(rate);
    WriteFile("edge.bws", PcmBws(1, rate, 8, PatternBytes(4000)));
    ::testing::internal::CaptureStderr();
    EXPECT_TRUE(LoadOn(6, "edge.bws", 1)) << device.GetErrorText();
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    EXPECT_DOUBLE_EQ(sound.Record(6).header.Duration(), 4000.0 / rate);
  }
}

// A file cut short plays what it holds, and its load says once, on stderr
// and in the log, what is missing.
TEST_F(DirectSoundTest, ASoundCutShortPlaysWhatItHoldsAndSaysWhatIsMissing) {
  std::string ogg, oggBws, error;
  ASSERT_TRUE(EncodeOggVorbis(Noise(44100), 1, 44100, 0.4f, ogg) && MakeBws(ogg, oggBws, error)) << error;
  struct Case {
    const char* name;
    std::string whole;
    size_t keep;          // bytes of the file kept
    std::string missing;  // what the warning says after the path
    size_t heard;         // bytes of sound the file still holds
  };
  const Case cases[] = {
      {"voice line, streamed", PcmBws(2, 44100, 16, PatternBytes(705600)), 32 + 352800,
       "is cut short: the header says 705600 bytes of sound, the file holds 352800; the last 352800 are missing",
       352800},
      {"held whole", PcmBws(1, 22050, 8, PatternBytes(100000)), 32 + 40001,
       "is cut short: the header says 100000 bytes of sound, the file holds 40001; the last 59999 are missing", 40001},
      {"Ogg Vorbis", oggBws, oggBws.size() / 2, "is cut short: the header says 88200 bytes of sound, the file holds ",
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteFile("VOICE.bws", c.whole.substr(0, c.keep));
    WarningLog warnings;
    ASSERT_TRUE(ErrorReporting::OpenLog(PathOf("Debug.LOG")));
    ::testing::internal::CaptureStderr();
    for (int play = 0; play < 3; ++play) {
      ASSERT_TRUE(sound.LoadAndPlay("VOICE", 27, CSound::kVoice, 1, 100, nullptr)) << device.GetErrorText();
      MixFor(2000);
    }
    Said said{::testing::internal::GetCapturedStderr(), ""};
    ErrorReporting::CloseLog();
    ASSERT_TRUE(platform::ReadWholeFile(PathOf("Debug.LOG"), said.log));
    const std::string told = PathOf("VOICE.bws") + " " + c.missing;
    EXPECT_EQ(Said::LinesWith(said.stderrText, told), 1) << said.stderrText;
    EXPECT_EQ(Said::LinesWith(said.log, told), 1) << said.log;
    EXPECT_EQ(warnings.Warnings().size(), 1u);
    if (c.heard > 0) {
      // Played through: what it holds is heard, then it stops, without the
      // silence of what is missing.
      ASSERT_TRUE(sound.LoadAndPlay("VOICE", 27, CSound::kVoice, 1, 100, nullptr));
      const platform::audio::WaveFormat format = sound.Record(27).format;
      const uint32_t frames = static_cast<uint32_t>(uint64_t{c.heard} / format.BlockAlign() *
                                                    platform::audio::kOutputRate / format.samplesPerSecond);
      std::vector<int16_t> out = MixFor(frames + 1000);
      EXPECT_LT(std::count(out.begin(), out.begin() + 2 * frames, 0), 2 * frames / 10) << "nothing heard";
      EXPECT_FALSE(device.IsPlaying(27));
      if (sound.Record(27).streamed) EXPECT_EQ(device.Mixer().BytesPlayed(27), c.heard);
    }
    sound.UnloadChannel(27);
  }
}

}  // namespace
