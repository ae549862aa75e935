#pragma once
// The sound object: when it first runs it plays one sound, chosen at random
// from its list, on its channel with its volume and volume group, shows the
// sound's closed caption, and is done when the sound's time is over, or at
// once when another sound took its channel.
//
//   AR:Sound{ channel = SoundChannel.FX1, sounds = { "door1", "door2" },
//             volume = 0.8, loop = false, useCC = true, channelType = "EFFECTS" }
//
// The object owns the channel through its "preempted" flag, which the sound
// manager sets when the channel is taken from it.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "scene/ar.h"

class CaptionBoard;
class SoundPlayer;

class SoundAR final : public AR {
 public:
  static constexpr const char* kMetatable = "QV.SoundAR";

  // The services are asked for at each use (the object may outlive them);
  // an empty function or a null answer: no sound plays / no caption shows.
  using SoundSource = std::function<SoundPlayer*()>;
  using CaptionSource = std::function<CaptionBoard*()>;
  SoundAR(UI::EventHandler& context, SoundSource sound, CaptionSource captions);
  // Clears its caption and gives up the channel; the sound plays on.
  ~SoundAR() override;

  const std::vector<std::string>& Sounds() const { return sounds_; }
  const std::string& Chosen() const { return chosen_; }
  int32_t Channel() const { return channel_; }
  bool Preempted() const { return preempted_; }
  // What the sound manager knows the object by.
  const bool* OwnerToken() const { return &preempted_; }
  int32_t CaptionId() const { return captionId_; }
  double EndTime() const { return endTime_; }
  // The volume group: 0 voice, 1 music, 2 effects.
  int Group() const;

 protected:
  void EngRun() override;
  void EngPause() override;
  void EngResume() override;
  int EngGetField(lua_State* L, const char* key) override;
  int EngSetField(lua_State* L, const char* key) override;
  void EngLoad(lua_State* L) override;
  void EngRunOnce() override;
  bool EngReset(lua_State* L) override;

 private:
  static int StopIfPlaying(lua_State* L);
  // The channel value at `index`: a single scene channel (0-29).
  static int32_t CheckChannel(lua_State* L, int index);
  static std::string CheckChannelType(lua_State* L, int index);
  static std::vector<std::string> CheckSounds(lua_State* L, int index);
  void Choose();
  void ClearCaption();
  void ReleaseChannel();
  std::string ChannelType() const;

  SoundPlayer* Player() const { return sound_ ? sound_() : nullptr; }
  CaptionBoard* Captions() const { return captions_ ? captions_() : nullptr; }

  SoundSource sound_;
  CaptionSource captions_;
  std::vector<std::string> sounds_;
  int32_t channel_ = 14;
  std::string channelType_;
  double volume_ = 1.0;
  bool loop_ = false;
  bool useCC_ = true;
  double duration_ = 0;
  double endTime_ = 0;
  bool preempted_ = false;
  int32_t captionId_ = -1;
  std::string chosen_;
  bool started_ = false;
};
