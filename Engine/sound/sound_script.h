#pragma once
// The sound script objects.
//   SoundChannel.FX1, SoundChannel.allvoice ...  channel and group values
//                                                (names in any case)
//   Sound:SetVolume(channel or group, volume)    Sound:GetVolume(channel)
//   Sound:Stop(channel or group)                 Sound:Duration(name)
// A channel value is a userdata of "QV.SoundChannel" holding a code: 0-29 a
// single channel, or a group code standing for a range of channels.

#include <lua.hpp>

#include <cstdint>

#include "qvui/lua/lua_api.h"

class CSound;

namespace Lua {

struct SoundChannel {
  static constexpr const char* kMetatable = "QV.SoundChannel";
  // Group codes.
  static constexpr int32_t kAll = 33, kAllExceptTheme = -2, kAllMusic = 34, kAllGlobal = 38, kAllAmbient = 36,
                           kAllFx = 35, kAllVoice = 37;

  static int Push(lua_State* L, int32_t code);
  // The code of the channel value at `index` (the argument type error otherwise).
  static int32_t Check(lua_State* L, int index);
  // The first channel and one past the last of a code; a code that names
  // nothing gives an empty range.
  static int32_t GroupBegin(int32_t code);
  static int32_t GroupEnd(int32_t code);
  static bool IsGroup(int32_t code) { return code < 0 || code > 31; }
};

// The global "SoundChannel".
class SoundHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.SoundHelper";
  SoundHelper();
  void PushMetatable(lua_State* L) override;
};

// The global "Sound".
class Sound : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Sound";
  explicit Sound(CSound& sound);
  void PushMetatable(lua_State* L) override;

 private:
  static int SetVolume(lua_State* L);
  static int GetVolume(lua_State* L);
  static int Stop(lua_State* L);
  static int Duration(lua_State* L);

  CSound& sound_;
};

}  // namespace Lua
