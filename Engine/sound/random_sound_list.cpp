/*
 * Plays one randomly picked sound of a list together with its caption, and restores the list from
 * saved data. PlayRandom picks an index and hands it to PlayEntry, which checks it, starts the
 * sound through CSound and then shows the caption. Stop ends both, using the channel and the
 * caption id that playing left behind.
 */
#include "sound/random_sound_list.h"

#include "base/errors.h"
#include "base/names.h"
#include "base/random.h"

void RandomSoundList::Assign(const std::vector<std::string>& names) {
  channel_ = 29;
  volume_ = 85;
  playOnce_ = 1;
  names_ = names;
}

void RandomSoundList::PlayRandom() {
  // An empty list yields -1, which PlayEntry rejects; this also avoids a remainder by zero.
  int32_t index = names_.empty() ? -1 : EngineRand() % static_cast<int32_t>(names_.size());
  PlayEntry(index);
}

void RandomSoundList::PlayEntry(int32_t index) {
  playing_ = false;
  if (index < 0 || index >= static_cast<int32_t>(names_.size())) return;
  const std::string& name = names_[index];
  if (name.empty() || MakeUpperCopy(name) == "NO SOUND") return;
  current_ = name;
  if (!sound_.LoadAndPlay(name, channel_, CSound::GetVolumeGroup(channel_), playOnce_, volume_, nullptr)) return;
  if (captions_ && !noCaption_) captionId_ = captions_->ShowCC(name, false);
  playing_ = true;
}

bool RandomSoundList::IsPlaying() { return !names_.empty() && sound_.IsChannelPlaying(channel_); }

bool RandomSoundList::StopSound() {
  if (!IsPlaying()) return false;
  sound_.StopChannel(channel_);
  return true;
}

bool RandomSoundList::Stop() {
  // Both calls run before their results are combined: joined directly by &&, a sound that had
  // already ended would leave its caption on show.
  bool stopped = StopSound();
  bool cleared = ClearCaption();
  return stopped && cleared;
}

bool RandomSoundList::ClearCaption() { return captions_ && captions_->ClearIfLatest(captionId_); }

bool RandomSoundList::Read(MemIterator& in) {
  int16_t count = 0;
  in >> count;
  names_.clear();
  if (count < 1) return true;
  // Each name takes at least its 4-byte length.
  if (static_cast<uint32_t>(count) * 4u > in.Remaining())
    FatalError("RandomSoundList::Read", "Incorrect AR size: " + in.Name());
  for (int16_t i = 0; i < count; ++i) names_.push_back(in.ReadString());
  int16_t channel = 0, volume = 0;
  int32_t playOnce = 0;
  in >> channel >> playOnce >> volume;
  if (channel < 0 || channel > 31)
    FatalError("RandomSoundList::Read", Format("Sound channel %d out of range: %s", channel, in.Name().c_str()));
  channel_ = channel;
  playOnce_ = playOnce;
  volume_ = volume;
  return true;
}
