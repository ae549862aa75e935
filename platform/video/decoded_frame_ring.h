#pragma once
// The last few decoded frames of a movie, already converted to BGRA, so that
// stepping back to a frame decoded a moment ago costs no decoding at all.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class DecodedFrameRing {
 public:
  // Holds at most `capacity` (at least 2) frames of width * height BGRA pixels.
  // Buffers are allocated as frames are stored.
  DecodedFrameRing(int32_t width, int32_t height, size_t capacity);

  size_t Capacity() const { return capacity_; }
  // The pixels of frame `number`, or null when the ring does not hold it.
  const uint8_t* Find(int64_t number) const;
  // The buffer to fill with frame `number`: its own entry when it is held,
  // else a free one, else the one stored longest ago other than `keep` (the
  // frame whose pixels callers may still be reading).
  uint8_t* Store(int64_t number, int64_t keep);
  // Drops frame `number`, whose buffer could not be filled.
  void Forget(int64_t number);

 private:
  static constexpr int64_t kNoFrame = INT64_MIN;
  struct Entry {
    int64_t number = kNoFrame;
    uint64_t storedAt = 0;
    std::vector<uint8_t> pixels;
  };
  size_t frameBytes_;
  size_t capacity_;
  uint64_t clock_ = 0;
  std::vector<Entry> entries_;
};

}  // namespace platform
