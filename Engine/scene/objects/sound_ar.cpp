/*
 * Plays one sound picked from a script's list and ties the object's life to it. EngLoad checks the
 * fields and picks the sound, EngRunOnce starts it with its caption and sets the end time, and
 * EngRun waits for that time or for the loss of the channel, then cleans up and calls Done. The
 * address of preempted_ is the token the player knows the owner by; releasing, stopping, pausing
 * and resuming first ask whether it still holds the channel. EngReset picks again and clears the
 * run's state for another start.
 */
#include "scene/objects/sound_ar.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "base/errors.h"
#include "base/names.h"
#include "base/random.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "sound/captions.h"
#include "sound/sound_player.h"
#include "sound/sound_script.h"

namespace {

// The channel types, indexed by the volume group they play in.
constexpr std::array<const char*, 3> kChannelTypes = {"VOICE", "MUSIC", "EFFECTS"};
// Both ChannelType and Group use the position in kChannelTypes as the group number, so renumbering
// the groups must stop the build.
static_assert(SoundPlayer::kVoiceGroup == 0 && SoundPlayer::kMusicGroup == 1 && SoundPlayer::kEffectsGroup == 2);

}  // namespace

SoundAR::SoundAR(UI::EventHandler& context, SoundSource sound, CaptionSource captions)
    : AR(kMetatable, context), sound_(std::move(sound)), captions_(std::move(captions)) {}

// The player holds the address of preempted_, so the channel has to be given up before this memory
// goes; a later takeover would otherwise write to a dead flag.
SoundAR::~SoundAR() {
  ClearCaption();
  ReleaseChannel();
}

std::string SoundAR::ChannelType() const {
  return channelType_.empty() ? kChannelTypes[size_t(Group())] : channelType_;
}

// channelType_ is empty or one of the upper-case names, so an empty one matches nothing in the
// loop and the channel decides.
int SoundAR::Group() const {
  for (size_t group = 0; group < kChannelTypes.size(); ++group)
    if (channelType_ == kChannelTypes[group]) return static_cast<int>(group);
  return SoundPlayer::GetVolumeGroup(channel_);  // no type given: the channel's own
}

int32_t SoundAR::CheckChannel(lua_State* L, int index) {
  const int32_t code = Lua::SoundChannel::Check(L, index);
  if (code < 0 || code > 29)
    Lua::RaiseError(L, "SoundAR needs a single scene channel (0-29), not a channel group, for its channel");
  return code;
}

std::string SoundAR::CheckChannelType(lua_State* L, int index) {
  if (lua_isnil(L, index)) return {};
  const std::string type = MakeUpperCopy(Lua::CheckString(L, index));
  if (std::find(kChannelTypes.begin(), kChannelTypes.end(), type) == kChannelTypes.end())
    Lua::RaiseError(L, Format("%s was passed an invalid value", "channelType"));
  return type;
}

// The list returned has at least one name, which Choose relies on for its remainder. The index
// must be absolute, since the loop pushes entries on the stack while it reads the table.
std::vector<std::string> SoundAR::CheckSounds(lua_State* L, int index) {
  std::vector<std::string> names;
  if (lua_type(L, index) == LUA_TSTRING) {
    names.push_back(MakeUpperCopy(Lua::ToString(L, index)));
    return names;
  }
  if (!lua_istable(L, index)) Lua::RaiseError(L, "SoundAR must be created with a sounds parameter: a string or a table of strings");
  // Reading ends at the first nil, so { 'a', nil, 'b' } gives only "A".
  for (int i = 1;; ++i) {
    lua_rawgeti(L, index, i);
    if (lua_isnil(L, -1)) {
      lua_pop(L, 1);
      break;
    }
    // The exact type is compared because lua_isstring would also accept a number such as 5.
    if (lua_type(L, -1) != LUA_TSTRING) Lua::RaiseError(L, "Every entry of sounds must be a sound name (a string)");
    names.push_back(MakeUpperCopy(Lua::ToString(L, -1)));
    lua_pop(L, 1);
  }
  if (names.empty()) Lua::RaiseError(L, Format("%s must have one or more fields in its table", "sounds"));
  return names;
}

// The unsigned remainder is a valid index: with two sounds, a draw of 7 picks index 1. Without a
// player the duration is 0.
void SoundAR::Choose() {
  chosen_ = sounds_[static_cast<size_t>(EngineRand()) % sounds_.size()];
  SoundPlayer* player = Player();
  duration_ = player ? player->GetSoundDuration(chosen_) : 0.0;
}

void SoundAR::ClearCaption() {
  CaptionBoard* captions = Captions();
  if (useCC_ && captions) captions->ClearIfLatest(captionId_);
}

// The owner check keeps this object from taking the channel away from a newer sound. Only
// ownership is dropped; the sound is not stopped.
void SoundAR::ReleaseChannel() {
  SoundPlayer* player = Player();
  if (player && player->IsChannelOwner(channel_, &preempted_)) player->ClearChannelOwner(channel_);
}

// Optional fields left nil keep their member defaults. Choose comes last because it needs sounds_
// filled.
void SoundAR::EngLoad(lua_State* L) {
  lua_getfield(L, 1, "channel");
  channel_ = CheckChannel(L, lua_gettop(L));
  lua_pop(L, 1);

  lua_getfield(L, 1, "volume");
  if (!lua_isnil(L, -1)) volume_ = luaL_checknumber(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_getfield(L, 1, "useCC");
  if (!lua_isnil(L, -1)) useCC_ = Lua::CheckBool(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_getfield(L, 1, "loop");
  if (!lua_isnil(L, -1)) loop_ = Lua::CheckBool(L, lua_gettop(L));
  lua_pop(L, 1);
  lua_getfield(L, 1, "channelType");
  channelType_ = CheckChannelType(L, lua_gettop(L));
  lua_pop(L, 1);

  lua_getfield(L, 1, "sounds");
  sounds_ = CheckSounds(L, lua_gettop(L));
  lua_pop(L, 1);
  Choose();
}

void SoundAR::EngRunOnce() {
  started_ = true;
  const double now = GetParentTime();
  SoundPlayer* player = Player();
  // Whatever number the script gave: NaN plays silent, a huge one at full volume.
  const bool played = player && player->LoadAndPlay(chosen_, channel_, Group(), loop_ ? 0 : 1,
                                                    Lua::NumberToInt(volume_ * 100.0), &preempted_);
  if (!played) {
    // Ending now lets an object that does not loop finish at its next EngRun.
    endTime_ = now;
    return;
  }
  endTime_ = now + duration_;
  CaptionBoard* captions = Captions();
  if (useCC_ && captions) captionId_ = captions->ShowCC(chosen_, false);
}

void SoundAR::EngRun() {
  // A sound of 2 seconds started at 10 is over at the first run at or after 12. A looping one
  // ignores the time and ends only when preempted.
  if (!((GetParentTime() >= endTime_ && !loop_) || preempted_)) return;
  ClearCaption();
  ReleaseChannel();
  Done();
}

void SoundAR::EngPause() {
  // Another object's sound on the channel is not this one's to pause.
  SoundPlayer* player = Player();
  if (started_ && !IsDone() && player && player->IsChannelOwner(channel_, &preempted_)) player->PauseChannel(channel_);
}

void SoundAR::EngResume() {
  SoundPlayer* player = Player();
  if (started_ && !IsDone() && player && player->IsChannelOwner(channel_, &preempted_)) player->ResumeChannel(channel_);
}

// A preempted_ left true would end the object at its next EngRun, and a started_ left true would
// let a pause act before the sound plays again.
bool SoundAR::EngReset(lua_State*) {
  endTime_ = 0;
  Choose();
  ReleaseChannel();
  ClearCaption();
  preempted_ = false;
  started_ = false;
  return true;
}

// Nothing here marks the object done; EngRun does that once the player has raised preempted_.
int SoundAR::StopIfPlaying(lua_State* L) {
  Lua::CatchExcept(L, [&] {
    SoundAR* self = CheckKind<SoundAR>(L, 1);
    SoundPlayer* player = self->Player();
    if (player && player->IsChannelOwner(self->channel_, &self->preempted_)) player->StopChannel(self->channel_);
  });
  return 0;
}

int SoundAR::EngGetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "channel") return Lua::SoundChannel::Push(L, channel_);
  if (name == "channelType") return Lua::PushString(L, ChannelType());
  if (name == "volume") {
    lua_pushnumber(L, volume_);
    return 1;
  }
  if (name == "loop") return Lua::PushBool(L, loop_);
  if (name == "useCC") return Lua::PushBool(L, useCC_);
  if (name == "sounds") {
    // A list of one reads back as a plain string, a longer one as a table counted from 1.
    if (sounds_.size() == 1) return Lua::PushString(L, sounds_[0]);
    lua_createtable(L, static_cast<int>(sounds_.size()), 0);
    for (size_t i = 0; i < sounds_.size(); ++i) Lua::SetIndexString(L, static_cast<int>(i + 1), sounds_[i]);
    return 1;
  }
  if (name == "endTime") {
    // endTime_ itself is kept while looping, so a script that turns loop off sees the time set at
    // the start.
    lua_pushnumber(L, loop_ ? 0.0 : endTime_);
    return 1;
  }
  if (name == "preempted") return Lua::PushBool(L, preempted_);
  if (name == "duration") {
    lua_pushnumber(L, duration_);
    return 1;
  }
  if (name == "StopIfPlaying") {
    lua_pushcfunction(L, &StopIfPlaying);
    return 1;
  }
  return 0;
}

// The new value is at stack index 3, and -1 reports an unknown field. Volume and sounds are only
// stored: volume is used at the next EngRunOnce, the list at the next Choose.
int SoundAR::EngSetField(lua_State* L, const char* key) {
  const std::string_view name = key;
  if (name == "channel") {
    // Checked before the release, so a refused value leaves the object owning its old channel.
    const int32_t channel = CheckChannel(L, 3);
    ReleaseChannel();
    channel_ = channel;
  } else if (name == "channelType") {
    channelType_ = CheckChannelType(L, 3);
  } else if (name == "volume") {
    volume_ = luaL_checknumber(L, 3);
  } else if (name == "loop") {
    loop_ = Lua::CheckBool(L, 3);
  } else if (name == "useCC") {
    useCC_ = Lua::CheckBool(L, 3);
  } else if (name == "sounds") {
    sounds_ = CheckSounds(L, 3);
  } else {
    return -1;
  }
  return 0;
}
