/*
 * Mixes a fixed set of voices into 16-bit stereo, each voice a byte buffer read through a cursor
 * with the frame in its upper 32 bits and the fraction in its lower 32. Static voices are filled
 * by Write and can be repositioned; streaming ones are rings, where Append raises framesAppended
 * and mixing raises framesPlayed. Mix holds the mutex for its whole call, so control calls take
 * effect between calls. Crossed notification offsets and stops set event flags, which TakeEvent
 * polls.
 */
#include "platform/audio/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::audio {

namespace {

// One channel's sample of frame `frame` as -1..1.
inline float Sample(const uint8_t* data, uint32_t blockAlign, bool eightBit, uint64_t frame, int channel) {
  const uint8_t* p = data + frame * blockAlign;
  // Eight-bit samples are unsigned with silence at 128, so 0 becomes -1. The 16-bit ones are
  // signed little-endian, joined from bytes so that p needs no alignment.
  if (eightBit) return (static_cast<int>(p[channel]) - 128) * (1.0f / 128.0f);
  p += channel * 2;
  return static_cast<int16_t>(static_cast<uint16_t>(p[0] | (p[1] << 8))) * (1.0f / 32768.0f);
}

}  // namespace

bool WaveFormat::IsValid() const {
  return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
         samplesPerSecond >= kMinSampleRate && samplesPerSecond <= kMaxSampleRate;
}

float GainFactor(int32_t hundredthsOfDecibel) {
  if (hundredthsOfDecibel <= kSilentGain) return 0.0f;
  if (hundredthsOfDecibel >= 0) return 1.0f;
  // An amplitude ratio: 20 dB is a factor of ten, so -2000 gives 0.1 and -600 about 0.5. Gains
  // above 0 do not amplify.
  return static_cast<float>(std::pow(10.0, hundredthsOfDecibel / 2000.0));
}

Mixer::Mixer(int voiceCount) : voices_(size_t(std::max(voiceCount, 0))), accum_(kChunkFrames * 2) {}

bool Mixer::CreateBuffer(int voice, const WaveFormat& format, uint32_t bytes, bool streaming) {
  if (voice < 0 || voice >= VoiceCount() || !format.IsValid()) return false;
  uint32_t blockAlign = format.BlockAlign();
  if (bytes == 0 || bytes % blockAlign != 0) return false;
  // Made and freed outside the lock: Mix never waits on the allocator.
  Voice made;
  made.exists = true;
  made.streaming = streaming;
  made.format = format;
  made.blockAlign = blockAlign;
  made.frames = bytes / blockAlign;
  // Silence until written: 128 is the midpoint of unsigned 8-bit samples.
  made.data.assign(bytes, format.bitsPerSample == 8 ? 128 : 0);
  // Source frames per output frame in 32.32 fixed point: 22050 Hz gives 2^31, half a frame per
  // step.
  made.step = (uint64_t{format.samplesPerSecond} << 32) / kOutputRate;
  {
    std::lock_guard lock(mutex_);
    std::swap(made, voices_[voice]);
  }
  return true;  // the old buffer is freed here, outside the lock
}

void Mixer::ReleaseBuffer(int voice) {
  if (voice < 0 || voice >= VoiceCount()) return;
  Voice old;
  {
    std::lock_guard lock(mutex_);
    std::swap(old, voices_[voice]);
  }
  // `old` frees its memory here, outside the lock.
}

bool Mixer::HasBuffer(int voice) const {
  std::lock_guard lock(mutex_);
  return Valid(voice);
}

bool Mixer::Write(int voice, uint32_t offset, std::span<const uint8_t> data) {
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  Voice& v = voices_[voice];
  // The offset is compared first so that the subtraction cannot wrap below zero.
  if (v.streaming || offset > v.data.size() || data.size() > v.data.size() - offset) return false;
  std::memcpy(v.data.data() + offset, data.data(), data.size());
  return true;
}

bool Mixer::Append(int voice, std::span<const uint8_t> data) {
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  Voice& v = voices_[voice];
  if (!v.streaming || data.size() % v.blockAlign != 0) return false;
  // All or nothing: data that would overwrite frames not yet played is refused whole.
  uint64_t queued = (v.framesAppended - v.framesPlayed) * v.blockAlign;
  if (data.size() > v.data.size() - queued) return false;
  size_t size = v.data.size();
  size_t at = (v.framesAppended * v.blockAlign) % size;
  // The copy may wrap around the ring: with 4000 bytes and at = 3600, a block of 1000 puts 400 at
  // the end and 600 at the start.
  size_t first = std::min(data.size(), size - at);
  std::memcpy(v.data.data() + at, data.data(), first);
  std::memcpy(v.data.data(), data.data() + first, data.size() - first);
  v.framesAppended += data.size() / v.blockAlign;
  return true;
}

uint32_t Mixer::FreeBytes(int voice) const {
  std::lock_guard lock(mutex_);
  if (!Valid(voice) || !voices_[voice].streaming) return 0;
  const Voice& v = voices_[voice];
  return static_cast<uint32_t>(v.data.size() - (v.framesAppended - v.framesPlayed) * v.blockAlign);
}

uint64_t Mixer::BytesAppended(int voice) const {
  std::lock_guard lock(mutex_);
  return Valid(voice) ? voices_[voice].framesAppended * voices_[voice].blockAlign : 0;
}

uint64_t Mixer::BytesPlayed(int voice) const {
  std::lock_guard lock(mutex_);
  return Valid(voice) ? voices_[voice].framesPlayed * voices_[voice].blockAlign : 0;
}

void Mixer::EndStream(int voice) {
  std::lock_guard lock(mutex_);
  // Frames still queued play out first; MixVoice then stops the voice instead of waiting for more.
  if (Valid(voice)) voices_[voice].ended = true;
}

bool Mixer::SetNotifications(int voice, std::vector<Notification> notifications) {
  // Checked here because Raise indexes events_ without a check of its own.
  for (const Notification& n : notifications)
    if (n.event < 0 || n.event >= kEventCount) return false;
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  std::swap(voices_[voice].notifications, notifications);
  return true;
}

bool Mixer::Play(int voice, bool loop) {
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  Voice& v = voices_[voice];
  v.playing = true;
  // A stream has to loop, since its cursor must wrap at the end of the ring. The cursor is left
  // alone, so a stopped voice resumes where it was.
  v.looping = v.streaming || loop;
  return true;
}

bool Mixer::Stop(int voice) {
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  Voice& v = voices_[voice];
  // The stop event is raised just for a voice that was playing, so a repeated Stop raises nothing.
  if (v.playing) {
    v.playing = false;
    RaiseStop(v);
  }
  return true;
}

bool Mixer::IsPlaying(int voice) const {
  std::lock_guard lock(mutex_);
  return Valid(voice) && voices_[voice].playing;
}

uint32_t Mixer::Position(int voice) const {
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return 0;
  const Voice& v = voices_[voice];
  return static_cast<uint32_t>((v.cursor >> 32) * v.blockAlign);
}

bool Mixer::SetPosition(int voice, uint32_t offset) {
  std::lock_guard lock(mutex_);
  if (!Valid(voice) || voices_[voice].streaming || offset >= voices_[voice].data.size()) return false;
  Voice& v = voices_[voice];
  // Rounds down to a whole frame and drops the fraction: offset 10 with 4-byte frames is frame 2.
  v.cursor = uint64_t{offset / v.blockAlign} << 32;
  return true;
}

bool Mixer::SetGain(int voice, int32_t hundredthsOfDecibel) {
  float factor = GainFactor(hundredthsOfDecibel);
  std::lock_guard lock(mutex_);
  if (!Valid(voice)) return false;
  voices_[voice].gain = std::clamp(hundredthsOfDecibel, kSilentGain, 0);
  voices_[voice].factor = factor;
  return true;
}

int32_t Mixer::Gain(int voice) const {
  std::lock_guard lock(mutex_);
  return Valid(voice) ? voices_[voice].gain : kSilentGain;
}

void Mixer::SetSwapChannels(bool swap) {
  std::lock_guard lock(mutex_);
  swap_ = swap;
}

int Mixer::TakeEvent() {
  std::lock_guard lock(mutex_);
  // The lowest raised event comes first. An event raised several times before it is taken is
  // reported once.
  for (int i = 0; i < kEventCount; ++i) {
    if (events_[i]) {
      events_[i] = false;
      return i;
    }
  }
  return -1;
}

void Mixer::ClearEvent(int event) {
  std::lock_guard lock(mutex_);
  if (event >= 0 && event < kEventCount) events_[event] = false;
}

void Mixer::Raise(int event) { events_[event] = true; }

void Mixer::RaiseStop(Voice& v) {
  for (const Notification& n : v.notifications)
    if (n.offset == kNotifyAtStop) Raise(n.event);
}

void Mixer::RaiseCrossed(Voice& v, uint32_t startByte, uint64_t bytes) {
  if (bytes == 0) return;
  uint64_t size = v.data.size();
  for (const Notification& n : v.notifications) {
    if (n.offset == kNotifyAtStop || n.offset >= size) continue;
    // Distance forward from the start to the offset, around the buffer's end: size 4000, start
    // 3600 and offset 400 give 800, so 1000 bytes played raise it and 800 do not.
    uint64_t ahead = (n.offset + size - startByte) % size;
    if (ahead < bytes) Raise(n.event);
  }
}

void Mixer::MixVoice(Voice& v, float* accum, uint32_t frames) {
  const uint8_t* data = v.data.data();
  const uint32_t blockAlign = v.blockAlign;
  const bool eightBit = v.format.bitsPerSample == 8;
  const bool stereo = v.format.channels == 2;
  const float factor = v.factor;
  const uint64_t total = v.frames;
  const uint32_t startByte = static_cast<uint32_t>((v.cursor >> 32) * blockAlign);
  uint64_t consumed = 0;
  bool stopped = false;

  for (uint32_t k = 0; k < frames; ++k) {
    uint64_t i = v.cursor >> 32;
    uint64_t available = v.streaming ? v.framesAppended - v.framesPlayed : total - i;
    if (available == 0) {
      // The voice stays playing, so it goes on as soon as Append brings frames.
      if (v.streaming && !v.ended) break;  // waiting for data: silence
      stopped = true;
      break;
    }
    uint64_t next = i + 1;
    // The frame to interpolate towards. Past the end it is frame 0 for a loop; a one-shot holds
    // its last frame, and a stream holds its last queued one, as the ring's next slot is not yet
    // filled.
    if (next >= total) next = (v.looping && (!v.streaming || available >= 2)) ? 0 : i;
    else if (v.streaming && available < 2) next = i;
    float t = static_cast<float>(v.cursor & 0xFFFFFFFFu) * (1.0f / 4294967296.0f);
    float l0 = Sample(data, blockAlign, eightBit, i, 0);
    float l1 = Sample(data, blockAlign, eightBit, next, 0);
    float left = l0 + (l1 - l0) * t;
    float right = left;
    if (stereo) {
      float r0 = Sample(data, blockAlign, eightBit, i, 1);
      float r1 = Sample(data, blockAlign, eightBit, next, 1);
      right = r0 + (r1 - r0) * t;
    }
    accum[2 * k] += left * factor;
    accum[2 * k + 1] += right * factor;

    v.cursor += v.step;
    uint64_t advanced = (v.cursor >> 32) - i;
    if (advanced == 0) continue;
    // A step over several frames may pass the end of what there is. The cursor then lands exactly
    // there, which keeps framesPlayed from overtaking framesAppended.
    if (advanced > available) {
      advanced = available;
      v.cursor = (i + available) << 32;
    }
    consumed += advanced;
    if (v.streaming) v.framesPlayed += advanced;
    if ((v.cursor >> 32) >= total) {
      if (v.looping) {
        // One subtraction is enough, because a step never consumes more than total frames.
        v.cursor -= total << 32;
      } else {
        stopped = true;
        break;
      }
    }
  }
  // Uses the start saved before the loop, since the cursor may have wrapped by now.
  RaiseCrossed(v, startByte, consumed * blockAlign);
  if (stopped) {
    v.playing = false;
    if (!v.streaming) v.cursor = 0;  // a one-shot rewinds
    RaiseStop(v);
  }
}

void Mixer::Mix(int16_t* out, uint32_t frames) {
  std::lock_guard lock(mutex_);
  float* accum = accum_.data();
  while (frames > 0) {
    // The accumulator holds kChunkFrames stereo frames, so longer requests are mixed in pieces.
    uint32_t chunk = std::min(frames, kChunkFrames);
    std::fill(accum, accum + 2 * chunk, 0.0f);
    for (Voice& v : voices_)
      if (v.exists && v.playing) MixVoice(v, accum, chunk);
    // With swapping on, l is 1: the left output reads index 2k + 1 and the right one 2k.
    int l = swap_ ? 1 : 0;
    for (uint32_t k = 0; k < chunk; ++k) {
      float left = accum[2 * k + l] * 32768.0f;
      float right = accum[2 * k + 1 - l] * 32768.0f;
      // Clamped after all voices are summed and before the cast, which could not hold the value:
      // two voices at 0.75 give 49152, written as 32767.
      out[2 * k] = static_cast<int16_t>(std::lrint(std::clamp(left, -32768.0f, 32767.0f)));
      out[2 * k + 1] = static_cast<int16_t>(std::lrint(std::clamp(right, -32768.0f, 32767.0f)));
    }
    out += 2 * chunk;
    frames -= chunk;
  }
}

}  // namespace platform::audio
