/*
 * Drives the channels of a DirectSound device through an array of records that the device layer is
 * given at start-up. A play request goes through LoadAndPlay, which settles the group and owner,
 * then Load, which finds the file and fills the record, then PlaySound. Volumes are kept unscaled
 * in the record and multiplied by the group's volume on the way to the device, so a group change
 * can be re-applied to its channels. InitSoundSystem must come first, as it resets the records and
 * hands them over.
 */
#include "sound/sound.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <utility>

#include "base/errors.h"
#include "base/names.h"
#include "platform/os/files.h"
#include "platform/os/paths.h"

namespace {

bool IsSilence(const std::string& name) { return MakeUpperCopy(name) == "SILENCE"; }

// Numbers restart at 1 within each range, so channel 14 becomes FX_1 and channel 25 FX_12. The
// channel must lie in 0 to 29, because the tables have no entry outside that range.
std::string ChannelLabel(int channel) {
  static const char* const kNamed[] = {"Theme", "UIMusic", "EngineMusic"};
  static const char* const kVoices[] = {"NPCVoice", "PlayerVoice", "UIVoice", "EngineVoice"};
  if (channel <= 2) return kNamed[channel];
  if (channel <= 5) return Format("GLO_%d", channel - 2);
  if (channel <= 13) return Format("AMB_%d", channel - 5);
  if (channel <= 25) return Format("FX_%d", channel - 13);
  return kVoices[channel - 26];
}

}  // namespace

CSound::CSound(CDirectSound& device, const Settings& settings, GroupApplied groupApplied)
    : device_(device), settings_(settings), groupApplied_(std::move(groupApplied)) {
  for (int c = 0; c < kChannelCount; ++c) records_[c].index = c;
}

CSound::~CSound() { CloseSoundSystem(); }

int32_t CSound::LinearToDirectSoundVolume(double volume) {
  if (!(volume > 0.0)) return -10000;  // also NaN
  if (volume >= 1.0) return 0;
  // At 0.5 this gives -5000 x log10(2), about -1505.15, truncated to -1505; at 0.1 it gives -5000.
  return static_cast<int32_t>(-5000.0 * std::log10(1.0 / volume));
}

bool CSound::FindSoundFile(const std::string& name, std::string& path) const {
  path.clear();
  // A refused name leaves `path` empty, whereas a missing file leaves the CD's path in it.
  if (!IsPlainPathName(name)) return false;  // only files inside the sound folders
  std::string hd = platform::ResolvePath(settings_.hdDrive + settings_.hdSoundPath + name + ".bws");
  if (platform::IsRegularFile(hd)) {
    path = hd;
    return true;
  }
  path = platform::ResolvePath(settings_.cdDrive + settings_.cdSoundPath + name + ".bws");
  return platform::IsRegularFile(path);
}

bool CSound::InitSoundSystem() {
  if (device_.IsInitialized()) return true;
  WriteDebugLog("CSound::InitSoundSystem() begin...");
  for (int c = 0; c < kChannelCount; ++c) {
    // The records go back to their defaults before Init receives them, so nothing from an earlier
    // run, such as an owner, carries over. The group volumes live outside the records and survive.
    ChannelRecord& rec = records_[c];
    rec = ChannelRecord{};
    rec.index = c;
  }
  if (!device_.Init(records_)) {
    WriteDebugLog(Format("CSound - DIRECTSOUND::Init() Error return, %s", device_.GetErrorText().c_str()));
    return false;
  }
  // Group 3 needs no turn of its own because setting the voice group also sets the default one.
  // Rounding removes float residue: 0.85f x 100 is slightly above 85.
  for (int group = 0; group < 3; ++group) SetVolumeAbsolute(std::round(groups_[group] * 100.0), group);
  ChannelRecord& silence = records_[kSilenceChannel];
  // The record is filled by hand because Load takes the name "silence" as a request for no sound
  // and would open no file. A failure here is logged and the start still succeeds.
  silence.playOnce = 0;
  silence.group = kDefault;
  silence.path = platform::ResolvePath(settings_.hdDrive + settings_.hdSoundPath + "silence.bws");
  if (device_.Load(kSilenceChannel) && device_.Play(kSilenceChannel)) silence.state = kChannelLoaded;
  else WriteDebugLog(Format("CSound::InitSoundSystem() - no silence on channel 31, %s", device_.GetErrorText().c_str()));
  return true;
}

void CSound::CloseSoundSystem() {
  if (!device_.IsInitialized()) return;
  WriteDebugLog("CSound::CloseSoundSystem()...");
  if (!device_.Close()) {
    std::string text = Format("CSound::CloseSoundSystem() error return from CDirectSound::Close(), %s",
                              device_.GetErrorText().c_str());
    WriteDebugLog(text);
    ReportWarning(text);
  }
}

bool CSound::Load(const std::string& name, int channel, int32_t playOnce, int32_t volumePercent, bool force) {
  if (!ValidChannel(channel)) return false;
  // Without `force` a sound in progress keeps its channel. LoadAndPlay passes true, so a new sound
  // replaces the old one.
  if (!force && IsChannelPlaying(channel)) return false;
  if (name.empty()) return false;
  UnloadChannel(channel);
  ChannelRecord& rec = records_[channel];
  if (IsSilence(name)) {
    // No file is involved: this state is a one-time mark that PlaySound answers with success and
    // resets to empty.
    rec.state = kChannelSilence;
    return true;
  }
  // Neither warning below ends the call. The record is still filled in, and the device's own load
  // decides the result.
  std::string path;
  if (!IsPlainPathName(name)) {
    ReportWarning(Format("Refused the sound '%s': a sound name cannot reach outside the sound folders", name.c_str()));
  } else if (!FindSoundFile(name, path)) {
    const std::string where = DescribeHdAndCdFolders(settings_.hdDrive + settings_.hdSoundPath,
                                                     settings_.cdDrive + settings_.cdSoundPath);
    ReportWarning(Format("Missing sound file %s (looked for %s.bws in %s)", name.c_str(), name.c_str(), where.c_str()));
  }
  rec.path = path;  // whole: a longer path cut short would name another file
  rec.name = name.substr(0, 32);
  float volume = std::clamp(volumePercent / 100.0f, 0.0f, 1.0f);
  // The group must already be in the record, since the device level is computed from it here: 85
  // percent in a group at 0.5 gives 0.425, or -1858.
  SetChannelVolume(volume, volume, channel);
  rec.playOnce = playOnce;
  rec.state = kChannelEmpty;
  if (device_.Load(channel)) {
    rec.state = kChannelLoaded;
    return true;
  }
  WriteDebugLog(Format("CSound::Load() - Could not load sound %s on channel %d", name.c_str(), channel));
  WriteDebugLog(device_.GetErrorText());
  return false;
}

bool CSound::PlaySound(int channel) {
  if (!ValidChannel(channel)) return false;
  ChannelRecord& rec = records_[channel];
  if (rec.state == kChannelSilence) {
    UnloadChannel(channel);
    return true;
  }
  if (device_.Play(channel)) {
    rec.state = kChannelLoaded;
    return true;
  }
  WriteDebugLog(Format("CSound::PlaySound() - channel %d error, %s", channel, device_.GetErrorText().c_str()));
  return false;
}

bool CSound::LoadAndPlay(const std::string& name, int channel, int group, int32_t playOnce, int32_t volumePercent,
                         bool* owner) {
  if (!ValidChannel(channel)) return false;
  ChannelRecord& rec = records_[channel];
  // The previous owner is told before loading begins, so it learns of the loss even if the new
  // sound then fails to load. An owner replaying on its own channel is not flagged.
  if (rec.owner && rec.owner != owner) *rec.owner = true;
  rec.group = static_cast<int16_t>(std::clamp(group, 0, 3));
  bool ok = Load(name, channel, playOnce, volumePercent, true) && PlaySound(channel);
  rec.owner = owner;
  return ok;
}

void CSound::StopChannel(int channel) {
  if (!ValidChannel(channel)) return;
  ChannelRecord& rec = records_[channel];
  // A suspended channel is in the stopped state, so it is passed over here and its owner is not
  // told.
  if (rec.state != kChannelLoaded) return;
  if (rec.owner) *rec.owner = true;
  WriteDebugLog(Format("CSound::StopChannel() - stopping channel %d, %s", channel, rec.name.c_str()));
  if (!device_.Stop(channel) && device_.LastCode() != 1007)
    WriteDebugLog(Format("Warning: Unable to stop sound %s on channel %d", rec.name.c_str(), channel));
  rec.state = kChannelStopped;
}

// The owner stays in the record and its flag is not set, unlike in StopChannel.
void CSound::UnloadChannel(int channel) {
  if (!ValidChannel(channel)) return;
  device_.ReleaseChannel(channel);
  records_[channel].state = kChannelEmpty;
}

void CSound::PauseChannel(int channel) {
  if (!ValidChannel(channel) || records_[channel].paused) return;
  if (!device_.Pause(channel, 0) && device_.LastCode() != 1007)
    WriteDebugLog(Format("Warning: Unable to pause sound %s on channel %d", records_[channel].name.c_str(), channel));
}

void CSound::ResumeChannel(int channel) {
  if (!ValidChannel(channel)) return;
  const ChannelRecord& rec = records_[channel];
  // Reason 0 is the one PauseChannel gives, so a channel paused for another reason stays paused.
  if (!rec.paused || rec.pauseReason != 0) return;
  if (!device_.Resume(channel, 0) && device_.LastCode() != 1007)
    WriteDebugLog(Format("Warning: Unable to resume sound %s on channel %d", rec.name.c_str(), channel));
}

void CSound::SuspendChannel(int channel) {
  if (!ValidChannel(channel) || !IsChannelPlaying(channel)) return;
  ChannelRecord& rec = records_[channel];
  // The flag tells a suspension from a real stop, since both leave the state at kChannelStopped.
  rec.suspended = true;
  device_.Pause(channel, 0);
  rec.state = kChannelStopped;
}

void CSound::RestoreChannel(int channel) {
  if (!ValidChannel(channel)) return;
  ChannelRecord& rec = records_[channel];
  // While another sound is loaded on the channel the state is no longer kChannelStopped, so that
  // sound is left alone.
  if (!rec.suspended || rec.state != kChannelStopped) return;
  WriteDebugLog(Format("CSound::RestoreChannel() - Restoring channel %d, %s", channel, rec.name.c_str()));
  device_.Resume(channel, 0);
  rec.suspended = false;
  rec.state = kChannelLoaded;
}

void CSound::SuspendOrRestoreChannel(int channel, bool suspend) {
  if (suspend) SuspendChannel(channel);
  else RestoreChannel(channel);
}

void CSound::StopAndUnloadSceneSpecificSounds() {
  WriteDebugLog("CSound::StopAndUnloadSceneSpecificSounds() begin func...");
  for (int c = 0; c < kSceneChannels; ++c) UnloadChannel(c);
}

void CSound::StopSceneSpecificSounds() {
  WriteDebugLog("CSound::StopSceneSpecificSounds() begin func...");
  for (int c = 0; c < kSceneChannels; ++c) SuspendChannel(c);
}

void CSound::RestoreSceneSpecificSounds() {
  for (int c = 0; c < kSceneChannels; ++c) RestoreChannel(c);
}

void CSound::PauseAllSound() {
  WriteDebugLog("CSound::PauseAllSound()");
  if (!device_.PauseAllDigitizedPlayback() && ErrorReporting::DebugOutput())
    ReportWarning(Format("CSound::PauseAllSound error, %s", device_.GetErrorText().c_str()));
}

void CSound::UnpauseAllSound() {
  WriteDebugLog("CSound::UnpauseAllSound()");
  if (!device_.ResumeAllDigitizedPlayback() && ErrorReporting::DebugOutput())
    ReportWarning(Format("CSound::UnpauseAllSound() error, %s", device_.GetErrorText().c_str()));
}

void CSound::SetVolumeAbsolute(double percent, int group) {
  WriteDebugLog("CSound::SetVolumeAbsolute()");
  if (group < 0 || group > 3) return;
  // std::clamp would let NaN through, because comparisons with NaN are false.
  if (std::isnan(percent)) percent = 0.0;
  groups_[group] = static_cast<float>(std::clamp(percent, 0.0, 100.0) / 100.0);
  ReapplyGroup(group);
  if (group == kVoice) {
    groups_[kDefault] = groups_[kVoice];
    ReapplyGroup(kDefault);
  }
}

float CSound::GroupVolume(int group) const { return group >= 0 && group <= 3 ? groups_[group] : 0.0f; }

void CSound::ReapplyGroup(int group) {
  groups_[group] = std::clamp(groups_[group], 0.0f, 1.0f);
  // The stored volumes are the unscaled ones, so applying them again does not compound. A channel
  // at 0.8 whose group goes from 0.5 to 1 moves from 0.4 to 0.8.
  for (int c = 0; c < kChannelCount; ++c)
    if (records_[c].group == group) SetChannelVolume(records_[c].linear[0], records_[c].linear[1], c);
  if (groupApplied_) groupApplied_(group, groups_[group]);
}

void CSound::SetChannelVolume(float first, float second, int channel) {
  if (!ValidChannel(channel)) return;
  ChannelRecord& rec = records_[channel];
  if (std::isnan(first)) first = 0.0f;
  if (std::isnan(second)) second = 0.0f;
  rec.linear[0] = first;
  rec.linear[1] = second;
  float group = groups_[std::clamp<int>(rec.group, 0, 3)];
  rec.device[0] = LinearToDirectSoundVolume(double(first) * group);
  rec.device[1] = LinearToDirectSoundVolume(double(second) * group);
  // With nothing loaded, the new levels just stay in the record.
  if (rec.loaded) device_.SetVolume(channel);
}

bool CSound::IsChannelPlaying(int channel) { return ValidChannel(channel) && device_.IsPlaying(channel); }

float CSound::GetChannelVolume(int channel) const { return ValidChannel(channel) ? records_[channel].linear[0] : 0.0f; }

bool CSound::IsChannelSuspended(int channel) const { return ValidChannel(channel) && records_[channel].suspended; }

bool CSound::IsChannelOwner(int channel, const bool* owner) const {
  return ValidChannel(channel) && owner && records_[channel].owner == owner;
}

// StopChannel and LoadAndPlay write through the owner pointer, so an object still recorded as
// owner must be cleared here before its flag goes away.
void CSound::ClearChannelOwner(int channel) {
  if (ValidChannel(channel)) records_[channel].owner = nullptr;
}

int16_t CSound::ChannelState(int channel) const { return ValidChannel(channel) ? records_[channel].state : 0; }

double CSound::GetSoundDuration(const std::string& name) {
  // The key is upper-cased, so spellings that differ in case share one entry. A failure to find,
  // open or read the file is not stored, so the next call tries again.
  std::string key = MakeUpperCopy(name);
  auto cached = durations_.find(key);
  if (cached != durations_.end()) return cached->second;
  if (IsSilence(name)) return 0.0;
  std::string path;
  if (!FindSoundFile(name, path)) return 0.0;
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) {
    WriteDebugLog(Format("Sound %s has path %s but the file failed to open", name.c_str(), path.c_str()));
    return 0.0;
  }
  std::array<uint8_t, kBwsHeaderSize> bytes{};
  size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  if (got != bytes.size()) {
    std::fclose(file);
    WriteDebugLog(Format("Sound %s at path %s failed to read the BWS header appropriately", name.c_str(), path.c_str()));
    return 0.0;
  }
  BwsHeader header = ParseBwsHeader(bytes);
  // A sound is heard as far as its file goes: a file cut short lasts what it
  // holds, and one that cannot be played lasts nothing, so that a script
  // waiting on it does not wait on what the header claims.
  std::unique_ptr<SoundSource> source;
  if (header.Unplayable().empty())
    source = OpenSoundSource(file, header, nullptr);  // it closes the file
  else
    std::fclose(file);
  const int64_t held = source ? source->HeldBytes() : 0;
  // A header claiming 22050 bytes of 8-bit mono at 11025 Hz over a file holding 11025 yields 1
  // second, not 2. Having no source counts as 0 bytes held, and a negative count leaves the
  // header's length alone.
  if (held >= 0 && held < header.WholeFrameLength()) header.dataLength = static_cast<int32_t>(held);
  double seconds = header.Duration();
  durations_[key] = seconds;
  return seconds;
}

int CSound::GetChannelList(std::vector<std::string>& lines) {
  // Global, ambient and effect channels come first, then music, then voices. Leaving out 30 and 31
  // keeps the silent loop off the list and the channel within what ChannelLabel can name.
  static const int kOrder[] = {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18,
                               19, 20, 21, 22, 23, 24, 25, 0, 1, 2, 26, 27, 28, 29};
  int added = 0;
  for (int c : kOrder) {
    if (!IsChannelPlaying(c)) continue;
    const ChannelRecord& rec = records_[c];
    lines.push_back(Format("%s - %s %d%%", ChannelLabel(c).c_str(), rec.name.c_str(),
                           static_cast<int>(rec.linear[0] * 100.0f)));
    ++added;
  }
  return added;
}
