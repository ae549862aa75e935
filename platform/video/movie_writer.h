#pragma once
// Writes movies from BGRA pictures. The engine plays movies but never writes
// them; tests and the tools that build the sample game's movies do.

#include <cstdint>
#include <functional>
#include <string>

#include "platform/video/frame_rate.h"

namespace platform {

enum class MovieCodec {
  Mpeg4,  // lossy, key frames and predicted frames (and bidirectional ones on request)
  Ffv1,   // lossless; later frames of a group lean on the earlier ones' coding state
  Png,    // lossless, every frame a key frame
  Qtrle,  // lossless run lengths, later frames of a group keep what did not change
  Vp8,    // lossy, through libvpx; in WebM its alpha plane rides beside the picture
};

struct MovieFormat {
  int32_t width = 0;
  int32_t height = 0;
  FrameRate rate{15, 1};
  MovieCodec codec = MovieCodec::Ffv1;
  bool alpha = false;             // keep the alpha channel (all codecs but Mpeg4)
  int32_t keyFrameInterval = 12;  // frames from one key frame to the next
  int32_t bFrames = 0;            // Mpeg4: bidirectional frames between references
  // A sound track as long as the pictures, in 16-bit PCM, when `sound` is
  // set: soundChannels (1 or 2) samples per frame at soundRate frames per
  // second. `sound(first, count, samples)` fills `count` frames from frame
  // `first` on, channels interleaved.
  int32_t soundRate = 44100;
  int32_t soundChannels = 1;
  // Frames in each packet of the track (the last may hold fewer), 1 to 2^20;
  // 0: each picture's sound beside it, in packets of up to 1024 frames.
  int32_t soundPacketFrames = 0;
  std::function<void(int64_t first, int32_t count, int16_t* samples)> sound;
};

// Writes `frameCount` frames to `path`, in the container its extension names
// (.mkv, .webm, .avi, .mov, ...). `draw(number, pixels)` fills each frame,
// counted from 0: rows of width * 4 bytes, B, G, R, A each, top row first.
// False with `error` set when the movie cannot be written.
bool WriteMovie(const std::string& path, const MovieFormat& format, int32_t frameCount,
                const std::function<void(int32_t number, uint8_t* bgra)>& draw, std::string& error);

}  // namespace platform
