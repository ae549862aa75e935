#pragma once
// A movie's sound track played through the sound device as a streaming voice
// of its mixer. The picture leads: the sound follows the frame the movie
// shows, however the frames are driven (a scene object seeking them one by
// one, or the movie playing on its own clock).
//
// Each frame covers a window of the track (frame / rate .. (frame + 1) /
// rate seconds). While the frames move on, the voice plays on from where it
// is, as long as it stays within a tolerance of the shown frame's window;
// a frame far from it (a seek, a rewind, a loop) restarts the sound there.
// A frame that stays while the sound runs past its window holds the voice
// (paused, keeping its place) until the picture moves again; a halted movie
// (the scene stack paused) holds it at once. The sound starts when the
// picture first moves.
//
// Only the engine's thread decodes and appends; the device's callback reads
// what was appended and never waits on the decoder.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/video/frame_rate.h"

namespace platform {
class MovieSound;
namespace audio {
class Mixer;
}
}  // namespace platform

// The voices of the sound device's mixer that movies may use.
struct MovieSoundDevice {
  platform::audio::Mixer* mixer = nullptr;
  int firstVoice = 0;
  int voiceCount = 0;
};

class MovieSoundStream {
 public:
  // Sound ahead of the play cursor, and how far the cursor may stray from
  // the shown frame's window, in mixer frames (44100 a second).
  static constexpr uint32_t kRingFrames = 44100;
  static constexpr int64_t kTolerance = 4410;

  // The sound of the movie at `path` on a free voice of `device`. Null when
  // the movie has no sound track; also null, with `warning` set, when the
  // track cannot be decoded or no voice is free.
  static std::unique_ptr<MovieSoundStream> Open(const MovieSoundDevice& device, const std::string& path,
                                                platform::FrameRate rate, std::string& warning);
  ~MovieSoundStream();
  MovieSoundStream(const MovieSoundStream&) = delete;
  MovieSoundStream& operator=(const MovieSoundStream&) = delete;

  // Once a frame: the picture shows `frame` (from 0); `halted` while it is
  // held from outside. Appends what the voice will play next. Answers a
  // warning text the first time the track fails to decode (the movie goes
  // on silent), else empty.
  std::string Follow(int32_t frame, bool halted);
  // Stops the voice; the next move of the picture starts it again.
  void Hold();
  // 0 .. 32768, the amplitude's share of full.
  void SetVolume(int32_t volume);
  bool IsPlaying() const;
  int Voice() const { return voice_; }
  // Where the play cursor is in the track, in mixer frames.
  int64_t Position() const;

 private:
  MovieSoundStream(const MovieSoundDevice& device, int voice, std::unique_ptr<platform::MovieSound> sound,
                   platform::FrameRate rate);
  int64_t WindowStart(int64_t frame) const;
  bool Restart(int64_t at);
  void Fill();
  void ApplyVolume();

  platform::audio::Mixer& mixer_;
  int voice_;
  std::unique_ptr<platform::MovieSound> sound_;
  platform::FrameRate rate_;
  int32_t volume_ = 32768;
  int64_t base_ = 0;  // the track frame where the voice's buffer began
  int64_t trackEnd_ = -1;  // where the track ends, once reading reached it
  int32_t lastFrame_ = -1;
  bool seen_ = false;     // a frame was shown before
  bool primed_ = false;   // the buffer was started somewhere in the track
  bool started_ = false;  // reading goes on into the buffer from `base_` on
  bool failed_ = false;   // the track could not be decoded: silent from then on
  std::string failure_;
  std::vector<int16_t> staging_;
};
