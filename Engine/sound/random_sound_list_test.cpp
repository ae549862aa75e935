/*
 * Checks playback, captions, stopping and save loading of a sound list against a CSound and a fake
 * caption board. The fixture writes two small sound files and starts the sound system before each
 * test. The tests then look at both sides: the list's own state, and the channel or caption it
 * drives.
 */
#include "sound/random_sound_list.h"

#include <gtest/gtest.h>

#include "base/output_buffer.h"
#include "base/random.h"
#include "fake_captions.h"
#include "fatal_trap.h"
#include "sound_fixture.h"

namespace {

class RandomSoundListTest : public ::testing::Test, public SoundFixture {
 protected:
  void SetUp() override {
    WriteFile("HELLO.bws", PcmBws(1, 11025, 8, std::string(11025, '\x90')));
    // InitSoundSystem loads this file on channel 31. Without it the start would still return true
    // but log a failure.
    WriteFile("silence.bws", PcmBws(1, 11025, 8, std::string(100, '\x80')));
    captions.texts["HELLO"] = "Hello there.";
    ASSERT_TRUE(sound.InitSoundSystem());
  }
  FakeCaptions captions;
  RandomSoundList list{sound, &captions};
};

TEST_F(RandomSoundListTest, PlaysAnEntryWithItsCaption) {
  list.Assign({"HELLO"});
  list.PlayRandom();
  EXPECT_TRUE(list.Playing());
  EXPECT_TRUE(sound.IsChannelPlaying(29));
  EXPECT_FLOAT_EQ(sound.GetChannelVolume(29), 0.85f);
  EXPECT_EQ(sound.Record(29).group, CSound::kVoice);
  EXPECT_EQ(captions.shown, "Hello there.");
  EXPECT_EQ(list.CaptionId(), captions.last);
  EXPECT_TRUE(list.Stop());
  EXPECT_FALSE(sound.IsChannelPlaying(29));
  EXPECT_EQ(captions.shown, "");
  EXPECT_FALSE(list.Stop()) << "nothing left to stop or clear";
}

TEST_F(RandomSoundListTest, EntriesThatPlayNothing) {
  list.Assign({"HELLO", "no sound", "", "MISSING"});
  // Entry 1 matches NO SOUND once upper-cased, entry 2 is empty, entry 3 has no file, 4 is one
  // past the end and -1 is what an empty list passes.
  for (int entry : {1, 2, 3, 4, -1}) {
    list.PlayEntry(entry);
    EXPECT_FALSE(list.Playing()) << entry;
    EXPECT_EQ(captions.last, -1) << entry;
  }
  RandomSoundList empty(sound, &captions);
  empty.PlayRandom();
  EXPECT_FALSE(empty.Playing());
  EXPECT_FALSE(empty.IsPlaying());
}

TEST_F(RandomSoundListTest, LeavesANewerCaptionAlone) {
  list.Assign({"HELLO"});
  list.PlayEntry(0);
  captions.texts["OTHER"] = "Something else.";
  // The second caption makes the list's id stale, so ClearIfLatest refuses and Stop answers false
  // although the channel did stop.
  captions.ShowCC("OTHER", false);
  EXPECT_FALSE(list.Stop()) << "stopped, but the caption was not its own";
  EXPECT_FALSE(sound.IsChannelPlaying(29));
  EXPECT_EQ(captions.shown, "Something else.");
}

OutputBuffer SavedList(int16_t count, const std::vector<std::string>& names, int16_t channel) {
  OutputBuffer out("list");
  // The count is written as given, whatever the number of names, so a case can claim more names
  // than it holds.
  out << count;
  for (const std::string& n : names) out << n;
  out << channel << int32_t{0} << int16_t{60};
  return out;
}

TEST_F(RandomSoundListTest, ReadsItsSaveData) {
  OutputBuffer saved = SavedList(2, {"A", "B"}, 27);
  MemIterator in(saved, "list");
  ASSERT_TRUE(list.Read(in));
  EXPECT_EQ(list.Names(), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(list.Channel(), 27);
  EXPECT_EQ(list.PlayOnce(), 0);
  EXPECT_EQ(list.Volume(), 60);
  EXPECT_TRUE(in.AtEnd());

  OutputBuffer none("none");
  none << int16_t{0};
  MemIterator emptyIn(none, "none");
  ASSERT_TRUE(list.Read(emptyIn));
  EXPECT_TRUE(list.Names().empty());
}

TEST_F(RandomSoundListTest, CorruptSaveDataIsAFatalError) {
  FatalTrap trap;
  struct Case {
    const char* name;
    int16_t count;
    std::vector<std::string> names;
    int16_t channel;
    const char* fragment;
  } cases[] = {
      {"channel 32", 1, {"A"}, 32, "Sound channel 32 out of range"},
      {"channel -1", 1, {"A"}, -1, "Sound channel -1 out of range"},
      {"more names than bytes", 3000, {"A"}, 1, "Incorrect AR size"},
      {"names cut short", 2, {"A"}, 1, "Incorrect AR size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OutputBuffer saved = SavedList(c.count, c.names, c.channel);
    MemIterator in(saved, "list");
    // For a count of 2 the size check asks for 8 bytes, which the trailing fields alone supply (2
    // + 4 + 2), so the shortage shows up later, inside the iterator. A count of 3000 asks for
    // 12000 and fails at once.
    EXPECT_FATAL(list.Read(in), c.count == 2 ? "MemIterator::operator>>" : "RandomSoundList::Read", c.fragment);
  }
}

}  // namespace
