#pragma once
// The engine's one contact with the sound device: loads ".bws" files into
// the mixer's voices (one per channel record), whole (memory sounds, up to
// 256 KB of PCM) or through a 256 KB ring refilled 16 KB at a time as it
// plays (streamed sounds), and plays, pauses, resumes and stops them.
// Nothing runs on a thread of its own: the frame loop polls the mixer's
// events with UpdateSoundSystem. Every operation leaves a result code
// (1000 = no error) from which GetErrorText builds one message.

#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/audio/mixer.h"
#include "platform/audio/output.h"
#include "sound/channel_record.h"

class CDirectSound {
 public:
  static constexpr uint32_t kMemoryLimit = 0x40000;  // longer sounds stream
  static constexpr uint32_t kRingSize = 0x40000;
  static constexpr uint32_t kBlockSize = 0x4000;
  // The mixer keeps voices beyond the channels' for movies' sound tracks,
  // which the movies stream on their own.
  static constexpr int kFirstMovieVoice = platform::audio::kVoiceCount;
  static constexpr int kMovieVoices = 8;

  explicit CDirectSound(std::unique_ptr<platform::audio::Output> output);
  ~CDirectSound();
  CDirectSound(const CDirectSound&) = delete;
  CDirectSound& operator=(const CDirectSound&) = delete;

  // Opens the device over the 32 records; true on success.
  bool Init(ChannelRecord* records);
  bool Close();
  bool IsInitialized() const { return initialized_; }

  bool Load(int channel);
  bool Play(int channel);
  bool Stop(int channel);
  bool Pause(int channel, int32_t reason);
  bool Resume(int channel, int32_t reason);
  bool PauseAllDigitizedPlayback();
  bool ResumeAllDigitizedPlayback();
  bool SetVolume(int channel);
  bool IsPlaying(int channel);
  bool ReleaseChannel(int channel);
  // The poll: restarts what stopped unasked, refills the streams.
  void UpdateSoundSystem();
  // Exchanges the left and right output.
  void SetSwapChannels(bool swap) { mixer_.SetSwapChannels(swap); }

  int32_t LastCode() const { return code_; }
  std::string GetErrorText() const;
  // The text of an engine result code.
  static std::string CodeText(int32_t code);

  platform::audio::Mixer& Mixer() { return mixer_; }

 private:
  bool Fail(int32_t code, const char* deviceResult = "DS_OK");
  // Releases the channel, reports why its file cannot play (`reason`, or a
  // whole message when not `isReason`) and fails with `code`.
  bool Refuse(int channel, int32_t code, const std::string& reason, bool isReason = true);
  // A damaged file's warning (stderr and the log), each text once.
  void ReportDamage(const std::string& message);
  // Reports and forgets what a decode found missing.
  void ReportCutShort();
  // Checks initialisation, the channel number and (when asked) a loaded buffer.
  ChannelRecord* Begin(int channel, bool needLoaded);
  bool MemLoad(ChannelRecord& rec);
  bool StreamLoad(ChannelRecord& rec);
  // `size` bytes of sound into `out`; `dataBytes` of them are the file's (a
  // play-once sound that ended is padded with silence). False (1004) when the
  // data is corrupt or ends where it must not.
  bool Decode(ChannelRecord& rec, uint8_t* out, uint32_t size, uint32_t* dataBytes);
  bool FillStreamBuffer(ChannelRecord& rec);
  void ClearChannelEvents(int channel);
  // Loading starts from an empty channel that still names its file.
  void ReleaseKeepingPath(int channel);

  std::unique_ptr<platform::audio::Output> output_;
  platform::audio::Mixer mixer_;
  ChannelRecord* records_ = nullptr;
  bool initialized_ = false;
  int32_t code_ = 1000;
  std::string deviceResult_ = "DS_OK";
  std::vector<uint8_t> staging_;
  std::set<std::string> damageReported_;
  // Why the last decode failed, naming the file; empty when it did not.
  std::string decodeFault_;
  // A file's data found to end before its header's length, not yet reported.
  std::string cutShort_;
};
