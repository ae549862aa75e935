#pragma once
// A list of sound names of which one, chosen at random, is played on the
// list's channel with its closed caption (the name is the caption's key).
// "NO SOUND" entries play nothing. Saved games hold the names, the channel,
// the play-once flag and the volume.

#include <cstdint>
#include <string>
#include <vector>

#include "base/mem_iterator.h"
#include "sound/captions.h"
#include "sound/sound.h"

class RandomSoundList : public Readable {
 public:
  // `captions` may be null (no captions are shown).
  RandomSoundList(CSound& sound, CaptionBoard* captions) : sound_(sound), captions_(captions) {}
  virtual ~RandomSoundList() = default;

  // Channel 29, volume 85, play once, these names.
  void Assign(const std::vector<std::string>& names);
  // One entry chosen with rand(); nothing when the list is empty.
  void PlayRandom();
  void PlayEntry(int32_t index);
  bool IsPlaying();
  // Stops the channel while it plays this list's sound and clears the
  // caption while it is the latest; true only when both happened.
  virtual bool Stop();
  // The caption shown by the last play, while it is the latest one.
  bool ClearCaption();

  // 16-bit count; when at least 1: the names, 16-bit channel, 32-bit
  // play-once flag, 16-bit volume. A channel outside 0-31 is a corrupt save.
  bool Read(MemIterator& in) override;

  const std::vector<std::string>& Names() const { return names_; }
  const std::string& Current() const { return current_; }
  int16_t Channel() const { return channel_; }
  int32_t PlayOnce() const { return playOnce_; }
  int16_t Volume() const { return volume_; }
  bool Playing() const { return playing_; }
  int32_t CaptionId() const { return captionId_; }
  void SetNoCaption(bool noCaption) { noCaption_ = noCaption; }

 private:
  bool StopSound();

  CSound& sound_;
  CaptionBoard* captions_;
  std::string current_;
  bool noCaption_ = false;
  int16_t channel_ = -1;
  int32_t playOnce_ = 1;
  int16_t volume_ = 100;
  std::vector<std::string> names_;
  bool playing_ = false;
  int32_t captionId_ = -1;
};
