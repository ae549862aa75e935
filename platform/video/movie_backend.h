#pragma once
// What the movie library (libqvvideo.so, FFmpeg behind it) gives the decoder
// front in this library: one decoder behind an interface, made by a function
// looked up by name when the first movie opens. Programs that never open a
// movie never load FFmpeg.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video/frame_rate.h"

namespace platform {

// Larger movies are refused when opened, before anything is decoded or
// allocated for their pictures: a frame of 4096 x 4096 already takes 64 MiB
// converted, and the decoder keeps at least two.
inline constexpr int32_t kMaxMovieSide = 4096;

// See MovieDecoder for what each operation does.
class MovieBackend {
 public:
  virtual ~MovieBackend() = default;
  virtual const std::string& Path() const = 0;
  virtual int32_t Width() const = 0;
  virtual int32_t Height() const = 0;
  virtual int32_t FrameCount() const = 0;
  virtual FrameRate Rate() const = 0;
  virtual bool HasAlpha() const = 0;
  virtual bool SeekTo(int32_t number) = 0;
  virtual int32_t CurrentFrame() const = 0;
  virtual const uint8_t* Pixels() const = 0;
  virtual const std::string& LastError() const = 0;
  virtual const std::string& Damage() const = 0;
  virtual int64_t DecodedFrameCount() const = 0;
  virtual int64_t PacketsReadCount() const = 0;
  virtual void SetRewindOnEverySeekForTesting(bool rewind) = 0;
  virtual void SetPacketStoreBytesForTesting(size_t bytes) = 0;
};

// See MovieSound for what each operation does.
class MovieSoundBackend {
 public:
  virtual ~MovieSoundBackend() = default;
  virtual bool SeekTo(int64_t frame) = 0;
  virtual int64_t Read(int16_t* out, int64_t frames) = 0;
  virtual const std::string& LastError() const = 0;
  virtual size_t DecodedBytesHeld() const = 0;
};

// The library's entry point for sound: the movie's first sound track ready
// to decode from its start, or null with `error` set (empty when the movie
// has no sound track).
using OpenMovieSoundFunction = MovieSoundBackend* (*)(const char* path, std::string* error);
inline constexpr char kOpenMovieSoundSymbol[] = "qv_open_movie_sound";

// The library's entry point: a decoder with its first frame decoded, or null
// with `error` set.
using OpenMovieBackendFunction = MovieBackend* (*)(const char* path, std::string* error);
inline constexpr char kOpenMovieBackendSymbol[] = "qv_open_movie_backend";
inline constexpr char kMovieLibraryName[] = "libqvvideo.so";

}  // namespace platform
