#pragma once
// One open movie as the movie code drives it: frames counted from 1, a
// current frame that moves (Goto, NextFrame) apart from the decoded picture
// (DoFrame), and a clock of the movie's own, read from the engine clock, that
// says when the current frame is due (Wait). Decoding is platform's
// MovieDecoder; the sound track is the movie's own (render/movie_sound.h),
// which takes the volume kept here.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/rect.h"
#include "platform/video/frame_rate.h"

namespace platform {
class MovieDecoder;
}

class BinkHandle {
 public:
  // Null with `error` set when the file cannot be opened as a movie. The
  // movie starts on frame 1 with its clock running.
  static std::unique_ptr<BinkHandle> Open(const std::string& path, std::string& error);
  ~BinkHandle();
  BinkHandle(const BinkHandle&) = delete;
  BinkHandle& operator=(const BinkHandle&) = delete;

  // The movie file's path.
  const std::string& Path() const;
  // What is wrong with the file though it plays (cut short, damaged), with
  // its path; empty while nothing is known.
  const std::string& Damage() const;
  int32_t Width() const;
  int32_t Height() const;
  int32_t Frames() const;
  platform::FrameRate Rate() const;
  bool HasAlpha() const;
  // The current frame, 1 .. Frames().
  int32_t FrameNum() const { return frame_; }

  // Stops the clock, or lets it run with the current frame due at once.
  void Pause(bool paused);
  bool IsPaused() const { return paused_; }
  // Makes `frame` (clamped to 1 .. Frames()) the current frame.
  void Goto(int32_t frame);
  // The frame after the current one; after the last comes the first.
  void NextFrame();
  // Decodes the current frame into the picture that copies read. False, the
  // picture staying as it was, when the frame cannot be decoded.
  bool DoFrame();
  // The frame the picture holds.
  int32_t DecodedFrame() const;
  // True while it is too early to show the current frame: always while
  // paused; otherwise until one frame time after the previous frame was
  // shown. A movie that falls behind drops the lag instead of hurrying.
  bool Wait() const;
  // Copies `source` of the picture to `destination` (rows `pitch` bytes
  // apart). False when the rectangle does not lie inside the picture.
  bool CopyToBufferRect(const platform::IntRect& source, uint32_t* destination, int32_t pitch) const;

  // 0 .. 32768 (full).
  void SetVolume(int32_t volume);
  int32_t Volume() const { return volume_; }

 private:
  explicit BinkHandle(std::unique_ptr<platform::MovieDecoder> decoder);
  // The current frame is shown: the next one is due a frame time later.
  void FrameAdvanced();

  std::unique_ptr<platform::MovieDecoder> decoder_;
  int32_t frame_ = 1;
  bool paused_ = true;  // until Open starts the clock
  // When the current frame is due, in engine milliseconds times the rate's
  // numerator, so that frame times stay exact.
  uint64_t due_ = 0;
  int32_t volume_ = 32768;
};
