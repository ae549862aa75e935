// The sounds looping on the scene channels, kept in a save and played again
// by its load.
#include "sound/looping_sounds.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "base/output_buffer.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"
#include "sound_fixture.h"

namespace {

// Runs LoopingSounds against a real sound system and an in-memory save store, so OnLoad reads what
// OnSave or PutChunk left there.
class LoopingSoundsTest : public ::testing::Test, public SoundFixture {
 protected:
  void SetUp() override {
    // 0x80 is the midpoint of unsigned 8-bit samples, so this is a tenth of a second of silence:
    // 2205 bytes at 22050 a second.
    WriteFile("silence.bws", PcmBws(1, 22050, 8, std::string(2205, '\x80')));
    for (const char* name : {"wind", "rain", "sea", "knock"})
      WriteFile(std::string(name) + ".bws", PcmBws(1, 22050, 8, PatternBytes(22050)));
    ASSERT_TRUE(sound.InitSoundSystem());
  }

  // The save's chunk replaced by `bytes`.
  void PutChunk(const std::string& bytes) {
    auto chunk = std::make_unique<OutputBuffer>(LoopingSounds::kChunkName);
    chunk->AppendBytes(bytes.data(), static_cast<uint32_t>(bytes.size()));
    manager.GameStore().SetChunk(std::move(chunk), LoopingSounds::kChunkName);
  }

  // Declared before `loops`, which keeps a pointer to it: members are built in this order and
  // destroyed in reverse.
  CLoadSave manager{LoadSaveHost{}};
  LoopingSounds loops{&manager, sound};
};

// Four channels take the four ways through OnSave's filter: a loop playing, a loop suspended, a
// loop stopped and a sound played once. Only the first two may come back.
TEST_F(LoopingSoundsTest, TheLoopsSoundingAtTheSavePlayAgainAfterTheLoadAndNothingElse) {
  ASSERT_TRUE(sound.LoadAndPlay("wind", 6, CSound::kEffects, 0, 80, nullptr));
  ASSERT_TRUE(sound.LoadAndPlay("sea", 8, CSound::kMusic, 0, 40, nullptr));
  // Suspended, the sea must still be saved, and the load must bring it back playing, not
  // suspended.
  sound.SuspendChannel(8);  // the scenes paused under the menu the save was made from
  ASSERT_TRUE(sound.LoadAndPlay("rain", 7, CSound::kEffects, 0, 50, nullptr));
  sound.StopChannel(7);  // a loop that was stopped
  ASSERT_TRUE(sound.LoadAndPlay("knock", 14, CSound::kEffects, 1, 100, nullptr));  // plays once
  loops.OnSave("Evening");

  // As a load does: every scene sound stopped first.
  sound.StopAndUnloadSceneSpecificSounds();
  loops.OnLoad();

  struct Expected {
    int channel;
    const char* name;
    int group;
    float volume;
  } playing[] = {{6, "wind", CSound::kEffects, 0.8f}, {8, "sea", CSound::kMusic, 0.4f}};
  for (const Expected& e : playing) {
    SCOPED_TRACE(e.channel);
    EXPECT_TRUE(sound.IsChannelPlaying(e.channel));
    EXPECT_EQ(sound.Record(e.channel).name, e.name);
    EXPECT_EQ(sound.Record(e.channel).group, e.group);
    EXPECT_EQ(sound.Record(e.channel).playOnce, 0) << "it loops again";
    // The volume has gone through a whole percent and back: 80 given, 80 stored, 0.8 heard.
    EXPECT_FLOAT_EQ(sound.GetChannelVolume(e.channel), e.volume);
    EXPECT_FALSE(sound.IsChannelSuspended(e.channel));
  }
  // Empty, not merely stopped: the load never put a sound on these channels.
  for (int channel : {7, 14}) EXPECT_EQ(sound.ChannelState(channel), kChannelEmpty) << channel;
}

TEST_F(LoopingSoundsTest, ASaveWithoutTheChunkLoadsWithoutAnyLoop) {
  // OnSave is not called while the wind loops, so the store has nothing to bring back.
  ASSERT_TRUE(sound.LoadAndPlay("wind", 6, CSound::kEffects, 0, 80, nullptr));
  sound.StopAndUnloadSceneSpecificSounds();
  loops.OnLoad();  // the store holds no chunk: a save from before loops were kept
  EXPECT_EQ(sound.ChannelState(6), kChannelEmpty);
}

TEST_F(LoopingSoundsTest, AMalformedChunkIsRefusedBeforeTheLoad) {
  // One record: channel, name, group, volume.
  auto record = [](int16_t channel, const std::string& name, int16_t group, int16_t volume) {
    // Written with the same stream operators and field order as OnSave; the int16_t parameters
    // keep each field at its saved width.
    OutputBuffer out("record");
    out << int32_t{1} << channel << name << group << volume;
    return std::string(reinterpret_cast<const char*>(out.Data()), out.Length());
  };
  // Each refused case breaks one rule of ReadLoops. "Cut short" keeps 12 bytes: 4 of count, 2 of
  // channel, 4 of name length and the first two letters of "wind". The last case claims 65535
  // records and holds none.
  struct Case {
    const char* what;
    std::string bytes;
    bool accepted;
  } cases[] = {
      {"whole", record(6, "wind", 2, 80), true},
      {"no record", std::string("\0\0\0\0", 4), true},
      {"a channel past the scenes'", record(30, "wind", 2, 80), false},
      {"a negative channel", record(-1, "wind", 2, 80), false},
      {"no such group", record(6, "wind", 4, 80), false},
      {"a volume above 100", record(6, "wind", 2, 101), false},
      {"no name", record(6, "", 2, 80), false},
      {"cut short", record(6, "wind", 2, 80).substr(0, 12), false},
      {"more records than bytes", std::string("\xFF\xFF\x00\x00", 4), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PutChunk(c.bytes);
    // Fresh for each case, so that an earlier refusal's text cannot pass for this one's.
    std::string problem;
    EXPECT_EQ(loops.CheckChunk(manager.GameStore(), problem), c.accepted) << problem;
    EXPECT_EQ(problem.empty(), c.accepted);
  }
}

}  // namespace
