/*
 * Gives Lua scripts two globals over CSound: SoundChannel, whose fields are channel or group
 * codes, and Sound, whose methods act on them. A field lookup is upper-cased by HelperIndex and
 * answered with a userdata holding a code. SetVolume and Stop turn that code into a channel range
 * through GroupBegin and GroupEnd and call CSound once per channel, while GetVolume accepts a
 * single channel. The bodies run inside CatchExcept, with the result count returned after it.
 */
#include "sound/sound_script.h"

#include <utility>

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "sound/sound.h"

namespace Lua {

namespace {

struct NamedCode {
  const char* name;
  int32_t code;
};

// The 37 fields of "SoundChannel".
std::vector<NamedCode> ChannelNames() {
  std::vector<NamedCode> names = {
      {"ALL", SoundChannel::kAll},         {"ALLEXCEPTTHEME", SoundChannel::kAllExceptTheme},
      {"ALLMUSIC", SoundChannel::kAllMusic}, {"ALLFX", SoundChannel::kAllFx},
      {"ALLAMBIENT", SoundChannel::kAllAmbient}, {"ALLVOICE", SoundChannel::kAllVoice},
      {"ALLGLOBAL", SoundChannel::kAllGlobal}, {"THEME", 0},
      {"UIMUSIC", 1},                      {"ENGINEMUSIC", 2},
      {"INVFX", 22},                       {"PHONEFX", 23},
      {"UIFX", 24},                        {"ENGINEFX", 25},
      {"NPCVOICE", 26},                    {"PLAYERVOICE", 27},
      {"UIVOICE", 28},                     {"ENGINEVOICE", 29},
  };
  static const char* const kGlobal[] = {"GLOBAL1", "GLOBAL2", "GLOBAL3"};
  static const char* const kAmbient[] = {"AMBIENT1", "AMBIENT2", "AMBIENT3", "AMBIENT4",
                                         "AMBIENT5", "AMBIENT6", "AMBIENT7", "AMBIENT8"};
  static const char* const kFx[] = {"FX1", "FX2", "FX3", "FX4", "FX5", "FX6", "FX7", "FX8"};
  // The blocks are contiguous: GLOBAL1 is 3, AMBIENT1 is 6, FX1 is 14 and FX8 is 21, just below
  // INVFX at 22. These bases must agree with GroupBegin.
  for (int i = 0; i < 3; ++i) names.push_back({kGlobal[i], 3 + i});
  for (int i = 0; i < 8; ++i) names.push_back({kAmbient[i], 6 + i});
  for (int i = 0; i < 8; ++i) names.push_back({kFx[i], 14 + i});
  return names;
}

// Push makes a new userdata on each call, so equality has to compare the codes, not the objects.
int EqualChannels(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, SoundChannel::Check(L, 1) == SoundChannel::Check(L, 2)); });
  return 1;
}

void PushChannelMetatable(lua_State* L) {
  if (NewMetatable(L, SoundChannel::kMetatable)) SetFunctionFields(L, {{"__eq", &EqualChannels}});
}

// SoundChannel.<name>: the name upper-cased, looked up strictly.
int HelperIndex(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    CheckApiObject<SoundHelper>(L, 1, SoundHelper::kMetatable);
    std::string key = MakeUpperCopy(CheckString(L, 2));
    // The original key is dropped so that the object and the upper-cased key sit at positions 1
    // and 2 for StrictIndex.
    lua_settop(L, 1);
    lua_pushlstring(L, key.data(), key.size());
    results = StrictIndex(L);
  });
  return results;
}

Sound& CheckSound(lua_State* L) { return *CheckApiObject<Sound>(L, 1, Sound::kMetatable); }

}  // namespace

int SoundChannel::Push(lua_State* L, int32_t code) {
  *static_cast<int32_t*>(lua_newuserdata(L, sizeof(int32_t))) = code;
  PushChannelMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

int32_t SoundChannel::Check(lua_State* L, int index) {
  return *static_cast<const int32_t*>(CheckUdata(L, index, kMetatable));
}

// The range runs up to but excludes GroupEnd: kAllFx gives 14 to 25, and code 27 gives 27 alone.
// An unknown code such as 99 gives 0 and 0, so a loop over it does nothing.
int32_t SoundChannel::GroupBegin(int32_t code) {
  switch (code) {
    case kAll: return 0;
    case kAllExceptTheme: return 1;
    case kAllMusic: return 0;
    case kAllGlobal: return 3;
    case kAllAmbient: return 6;
    case kAllFx: return 14;
    case kAllVoice: return 26;
    default: return code >= 0 && code <= 31 ? code : 0;
  }
}

int32_t SoundChannel::GroupEnd(int32_t code) {
  switch (code) {
    // Ending at 30 keeps channels 30 and 31, the silent loop among them, out of what ALL reaches.
    case kAll: return 30;
    case kAllExceptTheme: return 30;
    case kAllMusic: return 3;
    case kAllGlobal: return 6;
    case kAllAmbient: return 14;
    case kAllFx: return 26;
    case kAllVoice: return 30;
    default: return code >= 0 && code <= 31 ? code + 1 : 0;
  }
}

SoundHelper::SoundHelper() : GlobalAPI("SoundChannel") {}

void SoundHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &HelperIndex}});
  // The names are stored in upper case, which the lookup in HelperIndex relies on.
  for (const NamedCode& entry : ChannelNames()) {
    SoundChannel::Push(L, entry.code);
    lua_setfield(L, -2, entry.name);
  }
}

Sound::Sound(CSound& sound) : GlobalAPI("Sound"), sound_(sound) {}

void Sound::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex},
                        {"SetVolume", &SetVolume},
                        {"GetVolume", &GetVolume},
                        {"Stop", &Stop},
                        {"Duration", &Duration}});
}

int Sound::SetVolume(lua_State* L) {
  CatchExcept(L, [&] {
    Sound& self = CheckSound(L);
    int32_t code = SoundChannel::Check(L, 2);
    float volume = static_cast<float>(luaL_checknumber(L, 3));
    // Idle channels store the volume too, but the next sound file loaded there brings its own.
    for (int32_t c = SoundChannel::GroupBegin(code); c < SoundChannel::GroupEnd(code); ++c)
      self.sound_.SetChannelVolume(volume, volume, c);
  });
  return 0;
}

int Sound::GetVolume(lua_State* L) {
  CatchExcept(L, [&] {
    Sound& self = CheckSound(L);
    int32_t code = SoundChannel::Check(L, 2);
    // A range has no single volume to answer. For one channel the result is the volume as set,
    // before group scaling.
    if (SoundChannel::IsGroup(code)) RaiseError(L, "Passed in Channel Group to GetVolume.");
    lua_pushnumber(L, self.sound_.GetChannelVolume(code));
  });
  return 1;
}

int Sound::Stop(lua_State* L) {
  CatchExcept(L, [&] {
    Sound& self = CheckSound(L);
    int32_t code = SoundChannel::Check(L, 2);
    // StopChannel passes over channels that are not in the loaded state, so a group may include
    // idle ones.
    for (int32_t c = SoundChannel::GroupBegin(code); c < SoundChannel::GroupEnd(code); ++c) self.sound_.StopChannel(c);
  });
  return 0;
}

int Sound::Duration(lua_State* L) {
  CatchExcept(L, [&] {
    Sound& self = CheckSound(L);
    // A name without a file answers 0 and raises no error.
    lua_pushnumber(L, self.sound_.GetSoundDuration(CheckString(L, 2)));
  });
  return 1;
}

}  // namespace Lua
