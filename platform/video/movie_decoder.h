#pragma once
// One open movie file, decoded frame by frame into BGRA pixels.
//
// Frame numbers count from 0 (the first frame) to FrameCount() - 1. A frame's
// number is its presentation time times the frame rate, so a frame missing
// from the stream shows the frame before it, as a player would.
//
// The pictures only: MovieSound decodes the sound track. Any format the
// system's FFmpeg reads will do.
//
// Cost of moving between frames:
// - SeekTo(current + 1) decodes one frame: the decoder stays positioned.
// - The last few frames decoded are kept converted (a ring of at most 16
//   frames and about 32 MiB, at least 2 frames): going back to one of them
//   decodes nothing.
// - Any other frame is decoded from the key frame at or before it, found in
//   the file's index or among the key frames already read, so it costs at
//   most the distance to that key frame, never a decode from the start of a
//   long movie. A step back that misses the ring refills it with the frames
//   before the asked one, so the following steps back are free again.
//   The compressed packets of the last key-frame groups read (up to 8 MiB)
//   stay in memory, so a step back into them replays them and reads nothing
//   from the file. Elsewhere, where the container cannot seek to a key frame
//   (some formats always rewind to the start), the packets before the key
//   frame are read but skipped, not decoded.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/rect.h"
#include "platform/video/movie_backend.h"
#include "platform/video/frame_rate.h"

namespace platform {

class MovieDecoder {
 public:
  // Opens the movie at `path` (a file system path, no URL) and decodes its
  // first frame. Null with `error` set when the file is missing, unreadable,
  // not a movie, has no video, is larger than kMaxMovieSide on a side or its
  // first frame cannot be decoded.
  // The first call loads the movie library (not before: a game that shows
  // no movie never loads FFmpeg); an error names it when it cannot be
  // loaded.
  static std::unique_ptr<MovieDecoder> Open(const std::string& path, std::string& error);
  ~MovieDecoder();
  MovieDecoder(const MovieDecoder&) = delete;
  MovieDecoder& operator=(const MovieDecoder&) = delete;

  const std::string& Path() const;
  int32_t Width() const;
  int32_t Height() const;
  int32_t FrameCount() const;
  FrameRate Rate() const;
  // True when the movie's pictures carry an alpha plane; otherwise every
  // pixel's alpha is 255.
  bool HasAlpha() const;

  // Makes frame `number` the current frame. False with LastError() set when
  // the number lies outside 0..FrameCount() - 1 or the frame cannot be
  // decoded; the current frame then stays as it was.
  bool SeekTo(int32_t number);
  int32_t CurrentFrame() const;
  // The current frame: Height() rows of Width() pixels, B, G, R, A bytes each
  // (0xAARRGGBB as a little-endian 32-bit value), pitch Width() * 4. Valid
  // until the next SeekTo.
  const uint8_t* Pixels() const;
  int32_t Pitch() const { return Width() * 4; }
  // Copies `source` of the current frame to `destination`, whose rows lie
  // `destinationPitch` bytes apart. False when `source` is empty or does not
  // lie inside the frame, or the pitch is too small for a row.
  bool CopyRect(const IntRect& source, uint8_t* destination, int32_t destinationPitch) const;

  const std::string& LastError() const;
  // What is wrong with the file though it plays, naming it: cut short (the
  // frames it holds end before the end it declares, or FFmpeg found its end
  // too soon) or damaged (FFmpeg found fault with it as it read). Set once,
  // by the open or by the reading that finds it; empty while nothing is known.
  const std::string& Damage() const;

  // Frames the decoder has produced since the movie was opened; tests use it
  // to check what a seek cost.
  int64_t DecodedFrameCount() const;
  // Packets read from the file since the movie was opened, for the same.
  int64_t PacketsReadCount() const;
  // Makes every reposition land on the first frame, as some containers do,
  // so that tests can check that seeks step forward from wherever they land.
  void SetRewindOnEverySeekForTesting(bool rewind);
  // Bounds the compressed packets kept for steps back (8 MiB otherwise).
  void SetPacketStoreBytesForTesting(size_t bytes);

 private:
  explicit MovieDecoder(std::unique_ptr<MovieBackend> backend);
  std::unique_ptr<MovieBackend> impl_;
};

}  // namespace platform
