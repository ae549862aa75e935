#pragma once
// The sound manager: 32 numbered channels, each holding one loaded sound,
// and four volume groups (0 voice, 1 music, 2 effects, 3 default, which
// follows the voice group). Sounds are played by name: the ".bws" file is
// found in the sound folders, loaded through the device layer, and played at
// the channel's volume scaled by its group's on a logarithmic curve. Each
// channel may have an owner, the flag of the object that started the sound,
// which is set ("preempted") when another sound takes the channel or the
// channel is stopped. Channel 31 loops a silent sound for the whole run.

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/settings.h"
#include "sound/channel_record.h"
#include "sound/direct_sound.h"
#include "sound/sound_player.h"

class CSound : public SoundPlayer {
 public:
  // Channels 0-29 are the scenes'; 30 and 31 are left alone by scene changes.
  static constexpr int kSceneChannels = 30;
  static constexpr int kSilenceChannel = 31;
  enum Group { kVoice = 0, kMusic = 1, kEffects = 2, kDefault = 3 };

  // Told each group's volume (0..1) as the group is re-applied.
  using GroupApplied = std::function<void(int group, float volume)>;

  // The settings give the sound folders; both must outlive the manager.
  // `groupApplied`, when given, is told whenever a group's volume is
  // re-applied (what plays outside the channels, movie sound, follows it).
  CSound(CDirectSound& device, const Settings& settings, GroupApplied groupApplied = {});
  virtual ~CSound();
  CSound(const CSound&) = delete;
  CSound& operator=(const CSound&) = delete;

  bool InitSoundSystem();
  void CloseSoundSystem();

  bool Load(const std::string& name, int channel, int32_t playOnce, int32_t volumePercent, bool force);
  bool PlaySound(int channel);
  bool LoadAndPlay(const std::string& name, int channel, int group, int32_t playOnce, int32_t volumePercent,
                   bool* owner) override;
  void StopChannel(int channel) override;
  void UnloadChannel(int channel);
  void PauseChannel(int channel) override;
  void ResumeChannel(int channel) override;
  void SuspendChannel(int channel);
  void RestoreChannel(int channel);
  void SuspendOrRestoreChannel(int channel, bool suspend);
  void StopAndUnloadSceneSpecificSounds();
  void StopSceneSpecificSounds();
  void RestoreSceneSpecificSounds();
  void PauseAllSound();
  void UnpauseAllSound();

  // Group volume = percent / 100 (0..100), re-applied to the group's
  // channels; the voice group also sets the default group.
  void SetVolumeAbsolute(double percent, int group);
  float GroupVolume(int group) const override;
  void SetChannelVolume(float first, float second, int channel);

  bool IsChannelPlaying(int channel);
  float GetChannelVolume(int channel) const;
  bool IsChannelSuspended(int channel) const;
  bool IsChannelOwner(int channel, const bool* owner) const override;
  void ClearChannelOwner(int channel) override;
  int16_t ChannelState(int channel) const;
  const ChannelRecord& Record(int channel) const { return records_[channel]; }

  // Seconds of the named sound; 0 for "silence" or a sound without a file.
  double GetSoundDuration(const std::string& name) override;
  // "label - name volume%" for each playing channel; answers the count added.
  int GetChannelList(std::vector<std::string>& lines);

  // Hundredths of a decibel for a linear volume: -10000 at 0 and below (and
  // for NaN), 0 at 1 and above, else -5000 x log10(1 / v) truncated.
  static int32_t LinearToDirectSoundVolume(double volume);

 private:
  static bool ValidChannel(int channel) { return channel >= 0 && channel < kChannelCount; }
  // The file of a sound: the hard-disk sound folder's, else the CD's. False
  // when neither exists (`path` is then the CD's).
  bool FindSoundFile(const std::string& name, std::string& path) const;
  void ReapplyGroup(int group);

  CDirectSound& device_;
  const Settings& settings_;
  GroupApplied groupApplied_;
  float groups_[4] = {0.5f, 0.5f, 0.5f, 0.5f};
  ChannelRecord records_[kChannelCount];
  std::map<std::string, double> durations_;
};
