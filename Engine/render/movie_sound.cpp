/*
 * Plays a movie's track on one streaming mixer voice and keeps it close to the picture. Open
 * claims a voice; Follow then compares the play position with the shown frame's window, restarts,
 * continues or holds the voice, and tops up its buffer through Fill. Positions count mixer frames
 * from the start of the track, as base_ plus what the current buffer has played, so Restart has to
 * change the buffer and base_ together. A decoding failure stays in failed_, which ends all
 * further reading.
 */
#include "render/movie_sound.h"

#include <algorithm>
#include <cmath>
#include <span>

#include "platform/audio/mixer.h"
#include "platform/video/movie_sound.h"

namespace {

constexpr uint32_t kBytesPerFrame = 4;  // 16-bit stereo
constexpr int32_t kFullVolume = 32768;

}  // namespace

std::unique_ptr<MovieSoundStream> MovieSoundStream::Open(const MovieSoundDevice& device, const std::string& path,
                                                         platform::FrameRate rate, std::string& warning) {
  warning.clear();
  // WindowStart divides by the numerator, so a zero rate must not get past here.
  if (!device.mixer || rate.numerator <= 0 || rate.denominator <= 0) return nullptr;
  std::string error;
  std::unique_ptr<platform::MovieSound> sound = platform::MovieSound::Open(path, error);
  if (!sound) {
    // An empty error means the movie simply has no track, which is no reason to warn.
    if (!error.empty()) warning = error + " The movie plays without sound.";
    return nullptr;
  }
  for (int voice = device.firstVoice; voice < device.firstVoice + device.voiceCount; ++voice) {
    if (device.mixer->HasBuffer(voice)) continue;
    // Claimed at once with an empty stream, so that no other movie takes it.
    const platform::audio::WaveFormat format{2, platform::audio::kOutputRate, 16};
    if (!device.mixer->CreateBuffer(voice, format, kRingFrames * kBytesPerFrame, true)) break;
    return std::unique_ptr<MovieSoundStream>(new MovieSoundStream(device, voice, std::move(sound), rate));
  }
  warning = "No sound voice is free for movie " + path + ". The movie plays without sound.";
  return nullptr;
}

MovieSoundStream::MovieSoundStream(const MovieSoundDevice& device, int voice,
                                   std::unique_ptr<platform::MovieSound> sound, platform::FrameRate rate)
    : mixer_(*device.mixer), voice_(voice), sound_(std::move(sound)), rate_(rate) {}

MovieSoundStream::~MovieSoundStream() { mixer_.ReleaseBuffer(voice_); }

int64_t MovieSoundStream::WindowStart(int64_t frame) const {
  // Multiplying first keeps the precision: at 30000/1001, frame 1 starts at 44100 * 1001 / 30000 =
  // 1471. The 64-bit frame leaves room for the product.
  return frame * platform::audio::kOutputRate * rate_.denominator / rate_.numerator;
}

int64_t MovieSoundStream::Position() const {
  return base_ + static_cast<int64_t>(mixer_.BytesPlayed(voice_) / kBytesPerFrame);
}

bool MovieSoundStream::IsPlaying() const { return mixer_.IsPlaying(voice_); }

void MovieSoundStream::Hold() { mixer_.Stop(voice_); }

void MovieSoundStream::SetVolume(int32_t volume) {
  volume_ = std::clamp(volume, 0, kFullVolume);
  ApplyVolume();
}

void MovieSoundStream::ApplyVolume() {
  // The volume scales the amplitude; the mixer takes hundredths of a decibel
  // (the quietest volume above 0 is about -90 dB, still above silence).
  const int32_t gain =
      volume_ <= 0 ? platform::audio::kSilentGain
                   : static_cast<int32_t>(std::lround(2000.0 * std::log10(double(volume_) / kFullVolume)));
  // Half volume, 16384, gives 2000 * log10(0.5) = -602. Zero is handled apart because its
  // logarithm has no finite value.
  mixer_.SetGain(voice_, gain);
}

bool MovieSoundStream::Restart(int64_t at) {
  const platform::audio::WaveFormat format{2, platform::audio::kOutputRate, 16};
  // A new buffer drops what the old one still held.
  mixer_.CreateBuffer(voice_, format, kRingFrames * kBytesPerFrame, true);
  ApplyVolume();
  base_ = at;
  primed_ = true;
  // Once failed_ is set the decoder is not asked again, and the fresh buffer stays empty.
  started_ = !failed_ && sound_->SeekTo(at);
  if (!started_ && !failed_) {
    failed_ = true;
    failure_ = sound_->LastError();
  }
  return started_;
}

void MovieSoundStream::Fill() {
  if (!started_ || failed_) return;
  uint32_t room = mixer_.FreeBytes(voice_) / kBytesPerFrame;
  while (room > 0) {
    // Two samples for each stereo frame. Read may give fewer frames than asked for, hence the
    // loop.
    staging_.resize(size_t(room) * 2);
    const int64_t got = sound_->Read(staging_.data(), room);
    if (got < 0) {
      failed_ = true;
      failure_ = sound_->LastError();
    }
    if (got <= 0) {
      // All that was appended since Restart follows base_ without a gap, so the sum is the track's
      // length. A failed read (negative) leaves trackEnd_ alone.
      if (got == 0) trackEnd_ = base_ + static_cast<int64_t>(mixer_.BytesAppended(voice_) / kBytesPerFrame);
      mixer_.EndStream(voice_);  // the voice stops after the last sound
      started_ = false;
      return;
    }
    mixer_.Append(voice_, std::span(reinterpret_cast<const uint8_t*>(staging_.data()), size_t(got) * kBytesPerFrame));
    room -= static_cast<uint32_t>(got);
  }
}

std::string MovieSoundStream::Follow(int32_t frame, bool halted) {
  // Taken before Restart and Fill, either of which can set failed_, so that the warning comes only
  // from the call where it happens.
  const bool wasFailed = failed_;
  if (halted) {
    Hold();
  } else if (!seen_) {
    seen_ = true;  // the sound waits until the picture moves
  } else {
    const int64_t start = WindowStart(frame);
    const int64_t end = WindowStart(int64_t{frame} + 1);
    const int64_t position = Position();
    if (frame != lastFrame_) {
      // The picture moved: sound far from its window starts again there,
      // unless the track ended before it.
      const bool far = position < start - kTolerance || position > end + kTolerance;
      // At 15 frames a second, frame 20 covers 58800 to 61740, so a position from 54390 to 66150
      // plays on. A frame past a known track end restarts nothing, but one before it still can.
      if ((far || !primed_) && (trackEnd_ < 0 || start < trackEnd_)) Restart(start);
      if (!failed_) mixer_.Play(voice_, true);
    } else if (position > end + kTolerance) {
      Hold();  // the picture stays: so does the sound
    }
  }
  lastFrame_ = frame;
  // Comes after Restart, so that a new buffer gets its first sound in the same call.
  Fill();
  if (failed_ && !wasFailed) {
    Hold();
    return failure_.empty() ? "The sound of a movie could not be decoded; it plays without sound." : failure_;
  }
  return {};
}
