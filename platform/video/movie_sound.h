#pragma once
// The first sound track of a movie file, decoded as the mixer takes it:
// 44100 Hz, 16-bit signed, stereo (left, right interleaved), whatever the
// track's own rate, sample format and channels. Positions count such frames
// from the start of the movie.
//
// Reading goes on from where the last read or seek left off. A damaged packet
// is skipped; a track that cannot be decoded on ends there.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/video/movie_backend.h"

namespace platform {

class MovieSound {
 public:
  static constexpr int32_t kRate = 44100;
  static constexpr int32_t kChannels = 2;

  // The track of the movie at `path`, ready to read from its start. Null
  // with `error` empty when the movie has no sound track, null with `error`
  // set when the track cannot be decoded (or the movie not read).
  static std::unique_ptr<MovieSound> Open(const std::string& path, std::string& error);
  ~MovieSound();
  MovieSound(const MovieSound&) = delete;
  MovieSound& operator=(const MovieSound&) = delete;

  // Reading starts at `frame` next (0 or more); before the track's first
  // sound it gives silence. False with LastError() set when the file cannot
  // be positioned.
  bool SeekTo(int64_t frame);
  // Up to `frames` frames into `out` (2 samples each); fewer only at the
  // end of the track, 0 after it. -1 with LastError() set on an error that
  // ends the track.
  int64_t Read(int16_t* out, int64_t frames);
  const std::string& LastError() const;
  // The bytes of decoded sound kept between reads; tests use it to check
  // that a track's memory stays bounded whatever its packets hold.
  size_t DecodedBytesHeld() const;

 private:
  explicit MovieSound(std::unique_ptr<MovieSoundBackend> backend);
  std::unique_ptr<MovieSoundBackend> impl_;
};

}  // namespace platform
