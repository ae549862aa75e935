#pragma once
// The sound mixer: 32 voices (or as many as asked for) mixed into 44100 Hz 16-bit stereo.
//
// Each voice plays one buffer of 8-bit unsigned or 16-bit signed samples,
// mono or stereo, at any rate (resampled by linear interpolation), at a gain
// in hundredths of a decibel. A static buffer holds a whole sound and plays
// looping or once (a one-shot stops at its end and rewinds to the start). A
// streaming buffer is a ring that its owner keeps appending to; it always
// loops over the ring, plays only what was appended (a stall gives silence
// and loses no data) and, once its end is marked, stops after the last byte.
// Stop keeps the position; Play resumes from it.
//
// Voices raise events the engine polls without waiting: each voice has
// notification offsets in its buffer, each naming an event that is raised
// when the play cursor passes the offset (kNotifyAtStop: when the voice
// stops). Events are auto-reset flags, taken lowest index first.
//
// One thread drives the voices; the output backend's thread calls Mix. Every
// operation takes the mixer's lock; Mix never allocates.

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

namespace platform::audio {

constexpr int kOutputRate = 44100;
constexpr int kVoiceCount = 32;
constexpr int kEventCount = 64;
// Gains at or below this are silence.
constexpr int32_t kSilentGain = -10000;
constexpr uint32_t kNotifyAtStop = 0xFFFFFFFFu;
// The sample rates a sound may have, channels' sounds and movies' sound
// tracks alike. No recorded sound is slower or faster; each sample of a
// slower one would become more than 44 frames of output, so a few bytes of a
// file would make minutes of sound (at 1 Hz every sample is a second).
constexpr uint32_t kMinSampleRate = 1000;
constexpr uint32_t kMaxSampleRate = 768000;

struct WaveFormat {
  uint16_t channels = 2;           // 1 or 2
  uint32_t samplesPerSecond = kOutputRate;
  uint16_t bitsPerSample = 16;     // 8 (unsigned) or 16 (signed)
  uint32_t BlockAlign() const { return channels * (bitsPerSample / 8u); }
  // 1 or 2 channels, 8 or 16 bits, a rate of kMinSampleRate..kMaxSampleRate.
  bool IsValid() const;
};

struct Notification {
  uint32_t offset;  // a byte offset in the buffer, or kNotifyAtStop
  int event;        // 0 .. kEventCount - 1
};

// The linear factor of a gain in hundredths of a decibel: 0 at kSilentGain
// and below, else 10^(gain / 2000).
float GainFactor(int32_t hundredthsOfDecibel);

class Mixer {
 public:
  // Frames Mix works on at a time (its scratch space).
  static constexpr uint32_t kChunkFrames = 2048;

  // Voices 0 .. voiceCount - 1 (kVoiceCount unless a device keeps more).
  explicit Mixer(int voiceCount = kVoiceCount);
  Mixer(const Mixer&) = delete;
  Mixer& operator=(const Mixer&) = delete;

  // A buffer of `bytes` (a whole number of frames) for the voice, replacing
  // its old one; silent, stopped, at position 0, gain 0, no notifications.
  // False for a bad voice, format or size.
  bool CreateBuffer(int voice, const WaveFormat& format, uint32_t bytes, bool streaming);
  void ReleaseBuffer(int voice);
  bool HasBuffer(int voice) const;

  // Static buffers: copies `data` into the buffer at `offset`. False when it
  // does not fit or the buffer streams.
  bool Write(int voice, uint32_t offset, std::span<const uint8_t> data);
  // Streaming buffers: appends behind what was appended before. False when
  // the room ahead of the play cursor (FreeBytes) is too small.
  bool Append(int voice, std::span<const uint8_t> data);
  // Bytes that Append can take now.
  uint32_t FreeBytes(int voice) const;
  // Total bytes appended / played since the buffer was made.
  uint64_t BytesAppended(int voice) const;
  uint64_t BytesPlayed(int voice) const;
  // Once what was appended has played, the voice stops instead of waiting.
  void EndStream(int voice);

  bool SetNotifications(int voice, std::vector<Notification> notifications);

  // Plays from the current position; `loop` is ignored for streams (they loop).
  bool Play(int voice, bool loop);
  // Stops, keeping the position (raises the stop notification).
  bool Stop(int voice);
  bool IsPlaying(int voice) const;
  // Byte offset of the play cursor in the buffer.
  uint32_t Position(int voice) const;
  // Static buffers: moves the play cursor (to a frame boundary).
  bool SetPosition(int voice, uint32_t offset);
  bool SetGain(int voice, int32_t hundredthsOfDecibel);
  int32_t Gain(int voice) const;
  // Exchanges left and right in the output.
  void SetSwapChannels(bool swap);

  // The lowest raised event, cleared; -1 when none is raised.
  int TakeEvent();
  // Lowers an event without taking it (a voice's old news).
  void ClearEvent(int event);

  // Mixes `frames` stereo frames (interleaved left, right) into `out`,
  // replacing what it held, and advances every playing voice.
  void Mix(int16_t* out, uint32_t frames);

 private:
  struct Voice {
    bool exists = false;
    bool streaming = false;
    bool playing = false;
    bool looping = false;
    bool ended = false;  // streams: stop after the appended bytes
    WaveFormat format;
    uint32_t blockAlign = 4;
    uint32_t frames = 0;
    std::vector<uint8_t> data;
    // Play cursor: frame index in the buffer (32.32 fixed point).
    uint64_t cursor = 0;
    uint64_t step = 0;
    // Streams: frames appended and played since creation.
    uint64_t framesAppended = 0;
    uint64_t framesPlayed = 0;
    int32_t gain = 0;
    float factor = 1.0f;
    std::vector<Notification> notifications;
  };

  bool Valid(int voice) const { return voice >= 0 && voice < VoiceCount() && voices_[size_t(voice)].exists; }
  int VoiceCount() const { return static_cast<int>(voices_.size()); }
  void Raise(int event);
  void RaiseStop(Voice& v);
  void RaiseCrossed(Voice& v, uint32_t startByte, uint64_t bytes);
  void MixVoice(Voice& v, float* accum, uint32_t frames);

  mutable std::mutex mutex_;
  std::vector<Voice> voices_;  // sized once: Mix never reallocates it
  std::array<bool, kEventCount> events_{};
  bool swap_ = false;
  std::vector<float> accum_;
};

}  // namespace platform::audio
