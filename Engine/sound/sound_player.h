#pragma once
// What scene objects ask of the sound manager: play a named sound on a
// channel for an owner, learn whether they still own it, and act on it.

#include <cstdint>
#include <string>

class SoundPlayer {
 public:
  // Volume groups (movie sound is scaled by the effects group's volume).
  static constexpr int kVoiceGroup = 0;
  static constexpr int kMusicGroup = 1;
  static constexpr int kEffectsGroup = 2;

  // The group a channel's sounds play in unless told otherwise: voice for
  // channels 26-29, effects for 3-25, music for every other channel.
  static int GetVolumeGroup(int channel) {
    if (channel >= 26 && channel <= 29) return kVoiceGroup;
    if (channel >= 3 && channel <= 25) return kEffectsGroup;
    return kMusicGroup;
  }

  // The sound on `channel` in volume group `group`; the channel's owner
  // becomes `owner` (the flag is set when another sound takes the channel or
  // it is stopped). True when the sound plays.
  virtual bool LoadAndPlay(const std::string& name, int channel, int group, int32_t playOnce, int32_t volumePercent,
                           bool* owner) = 0;
  virtual double GetSoundDuration(const std::string& name) = 0;
  virtual bool IsChannelOwner(int channel, const bool* owner) const = 0;
  virtual void ClearChannelOwner(int channel) = 0;
  virtual void StopChannel(int channel) = 0;
  virtual void PauseChannel(int channel) = 0;
  virtual void ResumeChannel(int channel) = 0;
  // A volume group's volume, 0..1.
  virtual float GroupVolume(int group) const = 0;

 protected:
  ~SoundPlayer() = default;
};
