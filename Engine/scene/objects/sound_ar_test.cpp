// Sound objects in a running scene over a fake sound manager that hands
// channels over as the real one does, and a fake caption board.
#include "scene/objects/sound_ar.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "base/random.h"
#include "fake_captions.h"
#include "scene_fixture.h"
#include "sound/sound_player.h"
#include "sound/sound_script.h"

namespace {

// Stands in for the sound manager by keeping, for each channel, the address of its owner's flag,
// and by recording plays and channel calls for the tests to compare.
class FakeSoundPlayer final : public SoundPlayer {
 public:
  struct Played {
    std::string name;
    int channel, group;
    int32_t playOnce, volume;
    bool operator==(const Played&) const = default;
  };

  // Raises the flag of a different previous owner, but not of the same one, so an object that
  // plays again does not preempt itself. The play is recorded and the channel taken even when
  // failPlays makes the result false.
  bool LoadAndPlay(const std::string& name, int channel, int group, int32_t playOnce, int32_t volume,
                   bool* owner) override {
    bool*& current = owners[channel];
    if (current && current != owner) *current = true;
    current = owner;
    played.push_back({name, channel, group, playOnce, volume});
    return !failPlays;
  }
  // Looking the name up with count first keeps operator[] from adding unknown names; those last 0
  // seconds.
  double GetSoundDuration(const std::string& name) override { return durations.count(name) ? durations[name] : 0; }
  bool IsChannelOwner(int channel, const bool* owner) const override {
    auto found = owners.find(channel);
    // A null owner is refused outright, since a cleared channel also holds null and would
    // otherwise match it.
    return owner && found != owners.end() && found->second == owner;
  }
  // Gives the channel up without raising the flag: the owner lets go by itself and is not
  // preempted.
  void ClearChannelOwner(int channel) override { owners[channel] = nullptr; }
  // Raises the owner's flag but leaves the owner in place, so the object still counts as owner
  // until it releases the channel itself.
  void StopChannel(int channel) override {
    if (owners[channel]) *owners[channel] = true;
    calls.push_back("stop " + std::to_string(channel));
  }
  void PauseChannel(int channel) override { calls.push_back("pause " + std::to_string(channel)); }
  void ResumeChannel(int channel) override { calls.push_back("resume " + std::to_string(channel)); }
  float GroupVolume(int) const override { return 1.0f; }

  std::vector<Played> played;
  std::map<int, bool*> owners;
  std::map<std::string, double> durations;
  std::vector<std::string> calls;
  bool failPlays = false;
};

class SoundARTest : public SceneFixture {
 protected:
  // WIND has a duration but no caption text, which the test of a sound without caption text needs.
  SoundARTest() {
    soundPlayer = &fake;
    captionBoard = &captions;
    fake.durations = {{"HELLO", 0.1}, {"DOOR", 0.05}, {"WIND", 2.0}};
    captions.texts = {{"HELLO", "Hello there."}, {"DOOR", "A door shuts."}};
  }
  // The scenes go while the fakes they use still live.
  ~SoundARTest() override { stack.reset(); }

  // Adds the summary line, begins the scene and runs one frame, so active sounds in the body have
  // already been started when this returns.
  void Start(const std::string& body) {
    WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
    Frame();
  }

  // The handle is popped before the throw, so the Lua stack stays balanced either way. A global
  // that is not a sound object fails the test with its name instead of a null dereference.
  SoundAR& Sound(const std::string& global) {
    lua_State* L = State();
    lua_getglobal(L, global.c_str());
    auto* sound = dynamic_cast<SoundAR*>(AR::FromHandle(L, -1));
    lua_pop(L, 1);
    if (!sound) throw std::runtime_error(global + " is no sound object");
    return *sound;
  }

  Lua::SoundHelper channelNames;
  FakeSoundPlayer fake;
  FakeCaptions captions;
};

TEST_F(SoundARTest, PlaysItsSoundShowsItsCaptionAndEndsAfterItsDuration) {
  Start("snd = AR:Sound{ channel = SoundChannel.NPCVOICE, sounds = 'hello', volume = 0.857 }");
  ASSERT_EQ(fake.played.size(), 1u);
  // The volume 0.857 becomes 85.7 percent and is cut to 85, not rounded to 86; the 1 asks for a
  // single play.
  EXPECT_EQ(fake.played[0], (FakeSoundPlayer::Played{"HELLO", 26, 0, 1, 85}));
  EXPECT_EQ(captions.shown, "Hello there.");
  EXPECT_EQ(Sound("snd").CaptionId(), captions.last);
  EXPECT_TRUE(fake.IsChannelOwner(26, Sound("snd").OwnerToken()));
  EXPECT_EQ(Eval("MainStream", "snd.done"), "false");
  // HELLO lasts 0.1 seconds: after 0.05 it still plays, and the 0.06 that follows makes 0.11, past
  // its end.
  Frame(0.05);
  EXPECT_EQ(Eval("MainStream", "snd.done"), "false");
  Frame(0.06);
  EXPECT_EQ(Eval("MainStream", "snd.done"), "true");
  EXPECT_EQ(captions.shown, "");
  EXPECT_EQ(fake.owners[26], nullptr) << "the channel is given up";
  EXPECT_EQ(fake.played.size(), 1u);
}

// The first five cases leave the type to the channel and the last two override it, in mixed case
// to show that the type is stored in capitals.
TEST_F(SoundARTest, VolumeGroupComesFromTheChannelTypeOrTheChannel) {
  struct Case {
    const char* fields;
    int group;
    const char* type;
  } cases[] = {
      {"channel = SoundChannel.NPCVOICE", 0, "VOICE"},
      {"channel = SoundChannel.GLOBAL1", 2, "EFFECTS"},
      {"channel = SoundChannel.ENGINEFX", 2, "EFFECTS"},
      {"channel = SoundChannel.THEME", 1, "MUSIC"},
      {"channel = SoundChannel.ENGINEMUSIC", 1, "MUSIC"},
      {"channel = SoundChannel.FX1, channelType = 'music'", 1, "MUSIC"},
      {"channel = SoundChannel.THEME, channelType = 'Voice'", 0, "VOICE"},
  };
  std::string body;
  for (size_t i = 0; i < std::size(cases); ++i)
    body += Format("s%zu = AR:Sound{ %s, sounds = 'door' }\n", i, cases[i].fields);
  // All the cases share one scene although THEME appears twice: Group reads the object's own
  // fields, so losing the channel does not change the answer.
  Start(body);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::string name = Format("s%zu", i);
    EXPECT_EQ(Sound(name).Group(), cases[i].group) << cases[i].fields;
    EXPECT_EQ(Eval("MainStream", name + ".channelType"), cases[i].type) << cases[i].fields;
  }
}

// The percentage is cut towards zero, so 0.999 gives 99. NaN gives 0, and values too large for 32
// bits stop at the nearest limit.
TEST_F(SoundARTest, AVolumeNoPercentHoldsIsKeptToOne) {
  struct Case {
    const char* volume;
    int32_t percent;  // what the sound manager is asked for; it keeps it to 0..100
  } cases[] = {
      {"0.999", 99}, {"0/0", 0}, {"1e300", INT32_MAX}, {"-1e300", INT32_MIN}, {"1/0", INT32_MAX},
  };
  std::string body;
  // Each case gets its own channel, FX1 to FX5, so none preempts another.
  for (size_t i = 0; i < std::size(cases); ++i)
    body += Format("AR:Sound{ channel = SoundChannel.FX%zu, sounds = 'door', volume = %s }\n", i + 1, cases[i].volume);
  Start(body);
  ASSERT_EQ(fake.played.size(), std::size(cases));
  // Matching by index relies on the sounds being played in the order the script creates them.
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(fake.played[i].volume, cases[i].percent) << cases[i].volume;
}

TEST_F(SoundARTest, ASecondSoundOnTheChannelPreemptsTheFirst) {
  fake.durations["WIND"] = 100;
  Start("first = AR:Sound{ channel = SoundChannel.FX1, sounds = 'hello' }");
  const int32_t firstCaption = Sound("first").CaptionId();
  // Creating the object plays nothing yet; its sound starts in the next frame, and only then is
  // the first one's flag raised.
  Run("MainStream", "second = AR:Sound{ channel = SoundChannel.FX1, sounds = 'door' }");
  Frame();  // the second starts
  EXPECT_TRUE(Sound("first").Preempted());
  EXPECT_EQ(Eval("MainStream", "first.preempted"), "true");
  EXPECT_GT(Sound("second").CaptionId(), firstCaption);
  Frame();  // the first sees it
  EXPECT_EQ(Eval("MainStream", "first.done"), "true");
  EXPECT_EQ(captions.shown, "A door shuts.") << "the newer caption stays";
  // The first object does ask to clear its caption when it ends, but its id is no longer the
  // latest, so the board must not count a clear.
  EXPECT_EQ(captions.clears, 0);
  EXPECT_TRUE(fake.IsChannelOwner(14, Sound("second").OwnerToken()));
  EXPECT_EQ(Eval("MainStream", "second.done"), "false");
}

TEST_F(SoundARTest, ALoopingSoundNeverEndsByTime) {
  Start("wind = AR:Sound{ channel = SoundChannel.AMBIENT1, sounds = { 'wind' }, loop = true }");
  EXPECT_EQ(fake.played[0].playOnce, 0);
  EXPECT_EQ(Eval("MainStream", "wind.endTime"), "0");
  // Five seconds pass, well beyond the 2 that WIND lasts, so only the loop flag keeps the object
  // going.
  for (int i = 0; i < 5; ++i) Frame(1.0);
  EXPECT_EQ(Eval("MainStream", "wind.done"), "false");
  EXPECT_EQ(Eval("MainStream", "wind.duration"), "2");
  // The end time from the start was kept and has long passed, so without the loop the next frame
  // ends the object.
  Run("MainStream", "wind.loop = false");
  EXPECT_NE(Eval("MainStream", "wind.endTime"), "0");
  Frame();
  EXPECT_EQ(Eval("MainStream", "wind.done"), "true");
}

TEST_F(SoundARTest, AFailedPlayEndsAtTheNextRunWithoutACaption) {
  fake.failPlays = true;
  Start("snd = AR:Sound{ channel = SoundChannel.FX2, sounds = 'hello' }");
  // No caption was shown, so the board's last id is still -1. The end time was set to the moment
  // of the failed play, which the next frame has reached.
  EXPECT_EQ(captions.last, -1);
  Frame();
  EXPECT_EQ(Eval("MainStream", "snd.done"), "true");
}

// Two ways to show nothing: 'wind' asks for a caption that has no text, while 'door' has a text
// but turns captions off. Either way the caption shown beforehand must survive.
TEST_F(SoundARTest, ASoundWithoutCaptionTextLeavesTheCaptionAlone) {
  captions.ShowCC("HELLO", false);
  const int32_t before = captions.last;
  Start("snd = AR:Sound{ channel = SoundChannel.FX2, sounds = 'wind' }\n"
        "quiet = AR:Sound{ channel = SoundChannel.FX3, sounds = 'door', useCC = false }");
  EXPECT_EQ(captions.last, before);
  EXPECT_EQ(captions.shown, "Hello there.");
  EXPECT_EQ(Sound("snd").CaptionId(), -1);
}

// The plain number 14 is refused even though it is the code of FX1, because a channel has to be a
// SoundChannel value. The last two cases create a good object first and fail on the assignment.
TEST_F(SoundARTest, CreationAndFieldErrors) {
  Start("");
  struct Case {
    const char* code;
    const char* fragment;
  } cases[] = {
      {"AR:Sound{ sounds = 'door' }", "QV.SoundChannel expected"},
      {"AR:Sound{ channel = 14, sounds = 'door' }", "QV.SoundChannel expected"},
      {"AR:Sound{ channel = SoundChannel.ALLFX, sounds = 'door' }", "not a channel group"},
      {"AR:Sound{ channel = SoundChannel.ALL, sounds = 'door' }", "not a channel group"},
      {"AR:Sound{ channel = SoundChannel.FX1 }", "sounds parameter"},
      {"AR:Sound{ channel = SoundChannel.FX1, sounds = {} }", "sounds must have one or more fields in its table"},
      {"AR:Sound{ channel = SoundChannel.FX1, sounds = { 'a', 5 } }", "must be a sound name"},
      {"AR:Sound{ channel = SoundChannel.FX1, sounds = 'a', channelType = 'LOUD' }",
       "channelType was passed an invalid value"},
      {"AR:Sound{ channel = SoundChannel.FX1, sounds = 'a', volume = 'high' }", "number expected"},
      {"local s = AR:Sound{ channel = SoundChannel.FX1, sounds = 'a' }; s.channel = SoundChannel.ALLVOICE",
       "not a channel group"},
      {"local s = AR:Sound{ channel = SoundChannel.FX1, sounds = 'a' }; s.sounds = {}", "one or more fields"},
  };
  for (const Case& c : cases) {
    const std::string error = Run("MainStream", c.code);
    EXPECT_NE(error.find(c.fragment), std::string::npos) << c.code << "\n  gave: " << error;
  }
}

TEST_F(SoundARTest, FieldsReadAndWritten) {
  Start("snd = AR:Sound{ channel = SoundChannel.FX1, sounds = { 'door', 'Wind' }, volume = 0.5, useCC = false }");
  EXPECT_EQ(Eval("MainStream", "snd.channel == SoundChannel.FX1"), "true");
  EXPECT_EQ(Eval("MainStream", "table.concat(snd.sounds, ',')"), "DOOR,WIND");
  EXPECT_EQ(Eval("MainStream", "snd.volume"), "0.5");
  EXPECT_EQ(Eval("MainStream", "snd.useCC"), "false");
  // Afterwards sounds reads back as a plain string, where the two-entry list before came back as a
  // table.
  Run("MainStream", "snd.sounds = 'hello'  snd.channelType = 'voice'  snd.volume = 0.25");
  EXPECT_EQ(Eval("MainStream", "snd.sounds"), "HELLO");
  EXPECT_EQ(Eval("MainStream", "snd.channelType"), "VOICE");
  // Assigning nil drops the given type, so the group comes from FX1 again and reads EFFECTS.
  Run("MainStream", "snd.channelType = nil");
  EXPECT_EQ(Eval("MainStream", "snd.channelType"), "EFFECTS");
  // Moving the object gives up the channel it owned.
  ASSERT_TRUE(fake.IsChannelOwner(14, Sound("snd").OwnerToken()));
  Run("MainStream", "snd.channel = SoundChannel.FX2");
  EXPECT_EQ(fake.owners[14], nullptr);
  EXPECT_EQ(Eval("MainStream", "snd.channel == SoundChannel.FX2"), "true");
}

// DOOR is made to last 10 seconds so that the object cannot end by time between the steps.
TEST_F(SoundARTest, StopIfPlayingStopsOnlyWhileTheObjectOwnsTheChannel) {
  fake.durations["DOOR"] = 10;
  Start("a = AR:Sound{ channel = SoundChannel.FX1, sounds = 'door' }");
  Run("MainStream", "a.StopIfPlaying(a)");
  EXPECT_EQ(fake.calls, std::vector<std::string>{"stop 14"});
  EXPECT_TRUE(Sound("a").Preempted());
  fake.calls.clear();
  // Plays with no owner flag, as a sound that belongs to no object; the channel is taken, so the
  // second StopIfPlaying must not reach it.
  fake.LoadAndPlay("OTHER", 14, 2, 1, 100, nullptr);
  Run("MainStream", "a:StopIfPlaying()");
  EXPECT_TRUE(fake.calls.empty());
}

// The inactive object has not started, so pausing the scene must add no call for its channel; only
// the one on FX2, channel 15, appears in the list.
TEST_F(SoundARTest, PauseAndResumeActOnlyOnAStartedLiveSound) {
  fake.durations["DOOR"] = 10;
  WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n"
                   "late = AR:Sound{ channel = SoundChannel.FX3, sounds = 'door', active = false }\n"
                   "snd = AR:Sound{ channel = SoundChannel.FX2, sounds = 'door' }");
  Begin("MainStream", "s1");
  Frame();
  Current().SetPaused(true);
  Current().SetPaused(false);
  EXPECT_EQ(fake.calls, (std::vector<std::string>{"pause 15", "resume 15"}));
  // Once another sound took the channel, its pause is not this object's to make.
  fake.calls.clear();
  fake.LoadAndPlay("OTHER", 15, 2, 1, 100, nullptr);
  Current().SetPaused(true);
  Current().SetPaused(false);
  EXPECT_TRUE(fake.calls.empty());
}

TEST_F(SoundARTest, ResetChoosesAgainAndPlaysAtTheNextRun) {
  fake.durations["DOOR"] = 10;
  Start("snd = AR:Sound{ channel = SoundChannel.FX1, sounds = 'door' }");
  // Kept to show that after the reset the same object, known by the same flag address, takes the
  // channel again.
  bool* owner = fake.owners[14];
  ASSERT_NE(owner, nullptr);
  Run("MainStream", "snd:Reset()");
  EXPECT_EQ(fake.owners[14], nullptr);
  EXPECT_EQ(captions.shown, "") << "its caption was the latest";
  EXPECT_EQ(fake.played.size(), 1u) << "nothing is stopped or played by the reset";
  // The reset cleared the started state, so this frame runs the first-run step again and records a
  // second play.
  Frame();
  EXPECT_EQ(fake.played.size(), 2u);
  EXPECT_EQ(fake.owners[14], owner);
}

TEST_F(SoundARTest, TheFactoryPollsTheSoundSystemForEveryObject) {
  Start("a = AR:Sound{ channel = SoundChannel.FX1, sounds = 'door' }\n"
        "b = AR:Sound{ channel = SoundChannel.FX2, sounds = 'door' }");
  // The summary that Start adds is polled too, so the count is one more than the sounds in the
  // body.
  EXPECT_EQ(soundPolls, 3) << "the summary and two sounds";
}

TEST_F(SoundARTest, ADeletedObjectClearsItsCaptionAndGivesUpItsChannel) {
  // With 10 seconds to go the sound cannot have ended by itself, so the cleared caption and
  // channel come from the destructor.
  fake.durations["HELLO"] = 10;
  Start("snd = AR:Sound{ channel = SoundChannel.FX1, sounds = 'hello' }");
  ASSERT_EQ(captions.shown, "Hello there.");
  stack.reset();
  EXPECT_EQ(captions.shown, "");
  EXPECT_EQ(fake.owners[14], nullptr);
  // Giving up a channel goes through ClearChannelOwner, which records nothing; a stop would show
  // up in calls.
  EXPECT_TRUE(fake.calls.empty()) << "the sound plays on";
}

}  // namespace
