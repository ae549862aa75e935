/*
 * Drives the sound manager against a test device and checks what can be seen from outside: channel
 * states, mixer gains, owner flags, durations and warnings. Most tests share a fixture that writes
 * three small sounds and then starts the sound system. The volume group tests at the end build
 * what they need themselves, without starting it. Channel 31, which loops silence from the start,
 * turns up in many tests as the channel that scene changes leave alone.
 */
#include "sound/sound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "lua_script.h"
#include "sound/sound_source.h"
#include "sound_fixture.h"

namespace {

class SoundTest : public ::testing::Test, public SoundFixture {
 protected:
  void SetUp() override {
    // The files come before InitSoundSystem, which starts "silence" on channel 31. "knock" lasts
    // 0.1 s (8820 bytes at 88200 a second) and "hum" 1 s.
    WriteFile("silence.bws", PcmBws(1, 22050, 8, std::string(2205, '\x80')));
    WriteFile("knock.bws", PcmBws(1, 44100, 16, std::string(8820, '\x10')));
    WriteFile("hum.bws", PcmBws(2, 44100, 16, std::string(176400, '\x20')));
    ASSERT_TRUE(sound.InitSoundSystem());
  }
};

// The expected values follow 5000 * log10(volume), cut towards zero: 0.4 gives -1989.7, so -1989.
// Volumes above 1 give 0; zero, negative and NaN volumes give -10000. That is not a floor for tiny
// positive volumes, as 1e-9 goes down to -45000.
TEST(LinearToDirectSoundVolume, FollowsTheCurve) {
  struct Case {
    double volume;
    int32_t expected;
  } cases[] = {{1.0, 0},        {2.0, 0},       {0.5, -1505},  {0.1, -5000}, {0.4, -1989},
               {0.0, -10000},   {-0.3, -10000}, {1e-9, -45000}, {std::numeric_limits<double>::quiet_NaN(), -10000}};
  for (const Case& c : cases) EXPECT_EQ(CSound::LinearToDirectSoundVolume(c.volume), c.expected) << c.volume;
}

TEST_F(SoundTest, InitLoopsSilenceOnTheLastChannel) {
  EXPECT_EQ(sound.ChannelState(31), 1);
  EXPECT_TRUE(sound.IsChannelPlaying(31));
  MixFor(4096);
  EXPECT_TRUE(sound.IsChannelPlaying(31));
}

TEST_F(SoundTest, LoadRefusesAPlayingChannelUnlessForced) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 6, 2, 0, 100, nullptr));
  // The last argument is the force flag. Without it the playing "hum" stays, whereas LoadAndPlay
  // below replaces it.
  EXPECT_FALSE(sound.Load("knock", 6, 1, 100, false));
  EXPECT_EQ(sound.Record(6).name, "hum");
  EXPECT_TRUE(sound.LoadAndPlay("knock", 6, 2, 1, 100, nullptr));
  EXPECT_EQ(sound.Record(6).name, "knock");
  // Force does not help an empty name.
  EXPECT_FALSE(sound.Load("", 7, 1, 100, true));
  EXPECT_FALSE(sound.LoadAndPlay("nothing", 7, 2, 1, 100, nullptr));
  EXPECT_EQ(sound.ChannelState(7), 0);
}

TEST_F(SoundTest, SilenceStopsWhatPlayedAndLeavesTheChannelEmpty) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 0, 1, 0, 100, nullptr));
  // The name "silence" counts in any case and works as a stop: no buffer is left in the mixer,
  // although a file of that name exists.
  EXPECT_TRUE(sound.LoadAndPlay("SILENCE", 0, 1, 0, 100, nullptr));
  EXPECT_FALSE(sound.IsChannelPlaying(0));
  EXPECT_EQ(sound.ChannelState(0), 0);
  EXPECT_FALSE(device.Mixer().HasBuffer(0));
}

// The address of the bool identifies the owner, and the manager sets the bool to true when that
// owner loses the channel, be it to another sound or by a stop.
TEST_F(SoundTest, AnOwnerLearnsWhenItLosesItsChannel) {
  bool first = false, second = false;
  ASSERT_TRUE(sound.LoadAndPlay("hum", 14, 2, 0, 100, &first));
  EXPECT_TRUE(sound.IsChannelOwner(14, &first));
  ASSERT_TRUE(sound.LoadAndPlay("knock", 14, 2, 1, 100, &second));
  EXPECT_TRUE(first);
  EXPECT_FALSE(second);
  EXPECT_TRUE(sound.IsChannelOwner(14, &second));
  EXPECT_FALSE(sound.IsChannelOwner(14, &first));
  sound.StopChannel(14);
  EXPECT_TRUE(second);
  // A stopped channel is in state 2, not in the 0 of an empty one.
  EXPECT_EQ(sound.ChannelState(14), 2);
  // A failed start still hands the channel over.
  bool third = false;
  EXPECT_FALSE(sound.LoadAndPlay("nothing", 14, 2, 1, 100, &third));
  EXPECT_TRUE(sound.IsChannelOwner(14, &third));
}

TEST_F(SoundTest, GroupVolumesScaleTheirChannelsAndVoiceLeadsTheDefault) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 26, CSound::GetVolumeGroup(26), 0, 100, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("hum", 0, CSound::GetVolumeGroup(0), 0, 50, nullptr));
  // At full volume, the gain of channel 31 shows its group's volume alone.
  sound.SetChannelVolume(1.0f, 1.0f, 31);
  sound.SetVolumeAbsolute(40, CSound::kVoice);
  EXPECT_FLOAT_EQ(sound.GroupVolume(CSound::kVoice), 0.4f);
  EXPECT_FLOAT_EQ(sound.GroupVolume(CSound::kDefault), 0.4f);
  // Channel volume 1.0 times group volume 0.4 is 0.4, which the curve turns into -1989.
  EXPECT_EQ(device.Mixer().Gain(26), -1989);
  EXPECT_EQ(device.Mixer().Gain(31), -1989) << "channel 31 is in the default group";
  sound.SetVolumeAbsolute(100, CSound::kMusic);
  // Channel 0 was loaded at 50, so with its group at 100 it plays at 0.5, which is -1505.
  EXPECT_EQ(device.Mixer().Gain(0), -1505);
  EXPECT_EQ(device.Mixer().Gain(26), -1989);
  // Out of range and NaN volumes are clamped.
  sound.SetVolumeAbsolute(250, CSound::kMusic);
  EXPECT_FLOAT_EQ(sound.GroupVolume(CSound::kMusic), 1.0f);
  sound.SetVolumeAbsolute(std::nan(""), CSound::kMusic);
  EXPECT_EQ(device.Mixer().Gain(0), -10000);
  sound.SetChannelVolume(std::nanf(""), 0.5f, 26);
  EXPECT_EQ(sound.GetChannelVolume(26), 0.0f);
}

// The pause of everything outranks a single channel: resuming channel 6 has no audible effect
// until UnpauseAllSound, which brings back channel 31 as well.
TEST_F(SoundTest, PauseAllThenResumingOneChannelLeavesItPaused) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 6, 2, 0, 100, nullptr));
  sound.PauseAllSound();
  EXPECT_FALSE(sound.IsChannelPlaying(6));
  EXPECT_FALSE(sound.IsChannelPlaying(31));
  sound.ResumeChannel(6);
  EXPECT_FALSE(sound.IsChannelPlaying(6));
  sound.UnpauseAllSound();
  EXPECT_TRUE(sound.IsChannelPlaying(6));
  EXPECT_TRUE(sound.IsChannelPlaying(31));
}

TEST_F(SoundTest, SceneSoundsSuspendAndRestoreButChannel31PlaysOn) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 2, 1, 0, 100, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("knock", 20, 2, 1, 100, nullptr));
  // Stopped before the scene stops, so that it is not marked suspended and the restore below must
  // not start it again.
  sound.StopChannel(20);
  sound.StopSceneSpecificSounds();
  EXPECT_FALSE(sound.IsChannelPlaying(2));
  EXPECT_TRUE(sound.IsChannelSuspended(2));
  EXPECT_FALSE(sound.IsChannelSuspended(20)) << "it was not playing";
  EXPECT_TRUE(sound.IsChannelPlaying(31));
  sound.RestoreSceneSpecificSounds();
  EXPECT_TRUE(sound.IsChannelPlaying(2));
  EXPECT_FALSE(sound.IsChannelPlaying(20));
  // Unlike the suspending stop above, this empties the channel, leaving nothing to restore.
  sound.StopAndUnloadSceneSpecificSounds();
  EXPECT_EQ(sound.ChannelState(2), 0);
  EXPECT_TRUE(sound.IsChannelPlaying(31));
}

TEST_F(SoundTest, DurationsComeFromTheHeader) {
  // Three bytes are less than a header, so the file has no duration to give.
  WriteFile("short.bws", "BWS");
  struct Case {
    const char* name;
    double seconds;
  } cases[] = {{"hum", 1.0}, {"HUM", 1.0}, {"knock", 0.1}, {"silence", 0.0}, {"none", 0.0}, {"short", 0.0}};
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(sound.GetSoundDuration(c.name), c.seconds) << c.name;
  // The answer is kept; a sound that had no file is looked for again.
  WriteFile("hum.bws", PcmBws(2, 44100, 16, std::string(4, '\0')));
  // 4000 bytes at 8000 a second make 0.5 s. The new "hum" holds a single frame, so the 1.0 below
  // can only be the kept answer.
  WriteFile("none.bws", PcmBws(1, 8000, 8, std::string(4000, '\x80')));
  EXPECT_DOUBLE_EQ(sound.GetSoundDuration("hum"), 1.0);
  EXPECT_DOUBLE_EQ(sound.GetSoundDuration("none"), 0.5);
}

// A sound lasts as far as its file goes: a script or a sound object that
// waits on the duration of a file cut short waits for what it holds, not
// for what its header claims, and one that cannot be played lasts nothing.
TEST_F(SoundTest, TheDurationOfADamagedFileIsWhatItHolds) {
  std::vector<int16_t> noise;
  uint32_t state = 99;
  for (int i = 0; i < 2 * 22050; ++i) {
    // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
    // every run.
    state = state * 1664525u + 1013904223u;
    // The upper 16 bits, centred on 0 and divided by 4, stay within -8192 and 8191.
    noise.push_back(static_cast<int16_t>((static_cast<int32_t>(state >> 16) - 32768) / 4));
  }
  std::string ogg, oggBws, error;
  ASSERT_TRUE(EncodeOggVorbis(noise, 1, 22050, 0.4f, ogg) && MakeBws(ogg, oggBws, error)) << error;
  // The header is still whole and claims the full 2 seconds; only the stream behind it is cut.
  const std::string cutOgg = oggBws.substr(0, oggBws.size() / 2);
  // What the cut stream decodes to, read to its end.
  WriteFile("probe.bws", cutOgg);
  std::array<uint8_t, kBwsHeaderSize> header{};
  std::copy(cutOgg.begin(), cutOgg.begin() + kBwsHeaderSize, header.begin());
  // The source is read directly to learn how much the cut stream yields, and the manager's answer
  // is compared with that count.
  std::unique_ptr<SoundSource> probe =
      OpenSoundSource(std::fopen(PathOf("probe.bws").c_str(), "rb"), ParseBwsHeader(header), nullptr);
  ASSERT_TRUE(probe);
  std::vector<uint8_t> buffer(65536);
  int64_t decoded = 0;
  for (int64_t n; (n = probe->Read(buffer.data(), static_cast<uint32_t>(buffer.size()))) > 0;) decoded += n;
  ASSERT_GT(decoded, 0);
  // The whole sound is 2 seconds of 22050 two-byte samples, 88200 bytes. Anything less shows that
  // the cut took sound away, and the check above that some was left.
  ASSERT_LT(decoded, 2 * 2 * 22050);

  const std::string second = PcmBws(1, 8000, 8, PatternBytes(8000));
  // At 1000 one-byte frames a second, the 4000 bytes that follow this header last 4 s, whatever
  // length it claims.
  BwsHeader huge = MakeBwsHeader(1, 1000, 8, 0x7FFFFFFF, kBwsCodecPcm);
  BwsHeader badMagic = MakeBwsHeader(1, 8000, 8, 8000, kBwsCodecPcm);
  badMagic.magic = {'W', 'A', 'V', 'E'};
  const auto bytesOf = [](const BwsHeader& h) {
    const auto b = SerializeBwsHeader(h);
    return std::string(reinterpret_cast<const char*>(b.data()), b.size());
  };
  struct Case {
    const char* name;
    std::string bytes;
    double seconds;
  } cases[] = {
      {"whole", second, 1.0},
      {"cut to a quarter", second.substr(0, kBwsHeaderSize + 2000), 0.25},
      {"claims two gigabytes, holds four thousand bytes", bytesOf(huge) + PatternBytes(4000), 4.0},
      {"header only", second.substr(0, kBwsHeaderSize), 0.0},
      {"Ogg Vorbis cut in half", cutOgg, decoded / (2.0 * 22050)},
      {"Ogg Vorbis of garbage", bytesOf(MakeBwsHeader(1, 22050, 16, 88200, kBwsCodecOgg)) + PatternBytes(8000), 0.0},
      {"not a sound file", bytesOf(badMagic) + PatternBytes(8000), 0.0},
  };
  int n = 0;
  for (const Case& c : cases) {
    // The manager keeps the durations it has found, so each case needs a name of its own.
    const std::string name = "damaged" + std::to_string(n++);
    WriteFile(name + ".bws", c.bytes);
    EXPECT_DOUBLE_EQ(sound.GetSoundDuration(name), c.seconds) << c.name;
  }
}

TEST_F(SoundTest, ChannelListShowsPlayingChannelsInItsOrder) {
  ASSERT_TRUE(sound.LoadAndPlay("hum", 26, 0, 0, 100, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("hum", 0, 1, 0, 57, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("hum", 22, 2, 0, 30, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("hum", 4, 2, 0, 100, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("hum", 9, 2, 0, 100, nullptr));
  // Leaves channel 9 loaded but not playing, so it must be missing from the list.
  sound.StopChannel(9);
  std::vector<std::string> lines{"before"};
  EXPECT_EQ(sound.GetChannelList(lines), 4);
  // The lines are added after those already present, and the answer counts only the added ones.
  // Their order is not that of the channel numbers: channels 4, 22, 0 and 26 come out here.
  // Channel 31 plays too but is not listed.
  EXPECT_EQ(lines, (std::vector<std::string>{"before", "GLO_2 - hum 100%", "FX_9 - hum 30%", "Theme - hum 57%",
                                             "NPCVoice - hum 100%"}));
}

TEST_F(SoundTest, SoundsLoadFromAFolderWithALongPath) {
  std::filesystem::path deep = folder.Path();
  // Eight names of 40 letters with their separators add 328 characters, enough for the check on
  // 300 whatever the temporary folder is called.
  for (int i = 0; i < 8; ++i) deep /= std::string(40, static_cast<char>('a' + i));
  std::filesystem::create_directories(deep);
  ASSERT_GT(deep.string().size(), 300u);
  std::ofstream(deep / "far.bws", std::ios::binary) << PcmBws(1, 8000, 8, std::string(800, '\x90'));
  // Changed after the sound system was started: the manager must look at the setting again when it
  // loads.
  settings.hdSoundPath = deep.string() + "/";
  EXPECT_TRUE(sound.LoadAndPlay("far", 5, 2, 0, 100, nullptr)) << device.GetErrorText();
}

TEST_F(SoundTest, AMissingSoundFileIsAWarning) {
  // Set up before the call so that it catches the warning.
  WarningLog warnings;
  EXPECT_FALSE(sound.LoadAndPlay("Nothing", 5, 2, 1, 100, nullptr));
  ASSERT_EQ(warnings.Warnings().size(), 1u);
  EXPECT_NE(warnings.Warnings()[0].find("Missing sound file Nothing"), std::string::npos) << warnings.All();
  EXPECT_EQ(device.LastCode(), 1005);
}

// Sound names come from scripts and saves: like scene, movie and picture
// names they name files inside the sound folders only.
TEST_F(SoundTest, SoundNamesCannotReachOutsideTheSoundFolders) {
  std::filesystem::create_directories(folder / "Sound" / "sub");
  // The sound folder moves one level down, so the fixture's "hum" now lies just outside it and
  // "../hum" names a real file.
  settings.hdSoundPath = (folder / "Sound").string() + "/";
  WriteFile("Sound/sub/inner.bws", PcmBws(1, 8000, 8, std::string(800, '\x90')));
  WarningLog warnings;
  // Even "sub/inner", which exists inside the folder, is refused: a name may hold no separator of
  // either kind, and no drive prefix, double dot or line break.
  for (const char* name : {"../hum", "..\\hum", "sub/inner", "sub\\inner", "C:hum", "a..b", "hum\n"}) {
    EXPECT_DOUBLE_EQ(sound.GetSoundDuration(name), 0.0) << name;
    EXPECT_FALSE(sound.LoadAndPlay(name, 5, 2, 1, 100, nullptr)) << name;
    ASSERT_FALSE(warnings.Warnings().empty()) << name;
    EXPECT_NE(warnings.Warnings().back().find("a sound name cannot reach outside the sound folders"),
              std::string::npos)
        << warnings.All();
    // The refused name must not leave a path in the channel's record.
    EXPECT_EQ(sound.Record(5).path, "") << name;
  }
}

// What plays outside the channels (movie sound) follows a group through the
// manager's hook: told each re-applied group, with its volume as kept.
TEST(VolumeGroups, EachReappliedGroupIsToldWithItsKeptVolume) {
  struct Case {
    double percent;
    int group;
    std::vector<std::pair<int, float>> told;
  };
  const Case cases[] = {
      {50, CSound::kEffects, {{CSound::kEffects, 0.5f}}},
      {30, CSound::kVoice, {{CSound::kVoice, 0.3f}, {CSound::kDefault, 0.3f}}},  // the voice leads the default
      {150, CSound::kMusic, {{CSound::kMusic, 1.0f}}},
      {std::numeric_limits<double>::quiet_NaN(), CSound::kEffects, {{CSound::kEffects, 0.0f}}},
      {50, 4, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.percent) + " to group " + std::to_string(c.group));
    Settings settings;
    CDirectSound device{std::make_unique<platform::audio::NullOutput>()};
    // Declared before `sound`, whose hook writes into it by reference, so it outlives the manager.
    std::vector<std::pair<int, float>> told;
    CSound sound(device, settings, [&told](int group, float volume) { told.emplace_back(group, volume); });
    // The hook gets the clamped volume: 150 percent arrives as 1.0 and NaN as 0. Group 4 is not
    // told at all.
    sound.SetVolumeAbsolute(c.percent, c.group);
    EXPECT_EQ(told, c.told);
  }
}

TEST(VolumeGroups, ChannelsBelongToTheirKinds) {
  for (int c = 0; c < 32; ++c) {
    // Channels 26 to 29 are in group 0 and 3 to 25 in group 2; group 1 takes the rest, which is 0
    // to 2 and also 30 and 31.
    int expected = (c >= 26 && c <= 29) ? 0 : (c >= 3 && c <= 25) ? 2 : 1;
    EXPECT_EQ(CSound::GetVolumeGroup(c), expected) << c;
  }
}

}  // namespace
