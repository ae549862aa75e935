/*
 * Runs Lua snippets against the sound manager through the script objects `SoundChannel` and
 * `Sound`, and compares the printed values or error texts. The fixture writes its sound files and
 * starts the sound system before a test body runs, so scripts act on the same manager that the C++
 * checks then inspect.
 */
#include "sound/sound_script.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "script_case_test.h"
#include "sound_fixture.h"

namespace {

struct SoundObjects : SoundFixture {
  SoundObjects() {
    // Two channels of 16 bits at 44100 Hz take 176400 bytes a second, so "hum" lasts exactly 1
    // second.
    WriteFile("hum.bws", PcmBws(2, 44100, 16, std::string(176400, '\x20')));
    WriteFile("silence.bws", PcmBws(1, 8000, 8, std::string(80, '\x80')));
    sound.InitSoundSystem();
  }
  Lua::SoundHelper channels;
  Lua::Sound soundObject{sound};
};

using SoundScriptTest = ScriptCaseTest<SoundObjects>;

TEST_F(SoundScriptTest, ChannelNamesInAnyCase) {
  ExpectValues({
      {"SoundChannel.fx1 == SoundChannel.FX1", "true"},
      {"SoundChannel.Theme == SoundChannel.THEME", "true"},
      {"SoundChannel.ALL == SoundChannel.THEME", "false"},
      {"SoundChannel.FX8 == SoundChannel.INVFX", "false"},
      {"type(SoundChannel.ENGINEVOICE)", "userdata"},
  });
  ExpectErrors({
      {"local c = SoundChannel.FX9", "FX9"},
      {"local c = SoundChannel[1]", "string expected"},
  });
}

// A code stands for a half-open range of channel numbers: ALLVOICE runs from 26 up to but not
// including 30. Channels 30 and 31 lie outside even ALL.
TEST_F(SoundScriptTest, ChannelCodesAndTheirRanges) {
  struct Case {
    const char* name;
    int32_t begin, end;
  } cases[] = {{"ALL", 0, 30},       {"ALLEXCEPTTHEME", 1, 30}, {"ALLMUSIC", 0, 3},   {"ALLGLOBAL", 3, 6},
               {"ALLAMBIENT", 6, 14}, {"ALLFX", 14, 26},       {"ALLVOICE", 26, 30}, {"THEME", 0, 1},
               {"GLOBAL3", 5, 6},     {"AMBIENT1", 6, 7},      {"AMBIENT8", 13, 14}, {"FX1", 14, 15},
               {"FX8", 21, 22},       {"ENGINEFX", 25, 26},    {"NPCVOICE", 26, 27}, {"ENGINEVOICE", 29, 30}};
  for (const Case& c : cases) {
    lua_getglobal(L, "SoundChannel");
    lua_getfield(L, -1, c.name);
    int32_t code = Lua::SoundChannel::Check(L, -1);
    // Takes off both the field and the table, so the Lua stack is level again for the next case.
    lua_pop(L, 2);
    EXPECT_EQ(Lua::SoundChannel::GroupBegin(code), c.begin) << c.name;
    EXPECT_EQ(Lua::SoundChannel::GroupEnd(code), c.end) << c.name;
  }
}

TEST_F(SoundScriptTest, VolumesOfChannelsAndGroups) {
  // The group sets channels 26 to 29; FX8 is channel 21 and keeps its 0.
  EXPECT_EQ(Run("Sound:SetVolume(SoundChannel.ALLVOICE, 0.5)"), "");
  ExpectValues({{"Sound:GetVolume(SoundChannel.UIVOICE)", "0.5"},
                {"Sound:GetVolume(SoundChannel.PLAYERVOICE)", "0.5"},
                {"Sound:GetVolume(SoundChannel.FX8)", "0"}});
  EXPECT_EQ(Run("Sound:SetVolume(SoundChannel.FX8, 1.5)"), "");
  EXPECT_EQ(Eval("Sound:GetVolume(SoundChannel.fx8)"), "1.5") << "not clamped";
  ExpectErrors({
      {"Sound:GetVolume(SoundChannel.ALLFX)", "Passed in Channel Group to GetVolume."},
      {"Sound:GetVolume(3)", "QV.SoundChannel expected"},
      {"Sound.GetVolume(SoundChannel.FX1)", "QV.Sound expected"},
      {"Sound:SetVolume(SoundChannel.FX1, 'loud')", "number expected"},
      {"Sound:Louder()", "Louder"},
  });
}

TEST_F(SoundScriptTest, StopOfAGroupLeavesOtherChannelsPlaying) {
  // Channels 1 and 29 are the first and last of ALLEXCEPTTHEME, and 0 lies just before it.
  for (int c : {0, 1, 29}) ASSERT_TRUE(helpers.sound.LoadAndPlay("hum", c, 1, 0, 100, nullptr));
  EXPECT_EQ(Run("Sound:Stop(SoundChannel.ALLEXCEPTTHEME)"), "");
  EXPECT_TRUE(helpers.sound.IsChannelPlaying(0));
  EXPECT_FALSE(helpers.sound.IsChannelPlaying(1));
  EXPECT_FALSE(helpers.sound.IsChannelPlaying(29));
  EXPECT_TRUE(helpers.sound.IsChannelPlaying(31));
  EXPECT_EQ(Run("Sound:Stop(SoundChannel.THEME)"), "");
  EXPECT_FALSE(helpers.sound.IsChannelPlaying(0));
}

TEST_F(SoundScriptTest, DurationOfASound) {
  ExpectValues({{"Sound:Duration('hum')", "1"}, {"Sound:Duration('nothing')", "0"}, {"Sound:Duration('silence')", "0"}});
  // A name that leads out of the sound folder finds nothing, though the file is there.
  const std::string outside = "outside_" + std::to_string(::getpid());
  // The file would last 1 second if it were reached, so an answer of 0 shows that the name was
  // refused. The process id keeps test runs side by side from sharing a file.
  helpers.WriteFile("../" + outside + ".bws", PcmBws(1, 8000, 8, std::string(8000, '\x80')));
  EXPECT_EQ(Eval("Sound:Duration('../" + outside + "')"), "0");
  std::filesystem::remove(helpers.PathOf("../" + outside + ".bws"));
  ExpectErrors({{"Sound:Duration(5)", "string expected"}});
}

}  // namespace
