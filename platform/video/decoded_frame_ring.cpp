/*
 * Once the ring is full, a new frame overwrites the entry with the lowest stamp from a running
 * counter, so pixel buffers are reused. Store hands back a buffer still to be filled. Find already
 * reports that number, so a failed fill needs Forget.
 */
#include "platform/video/decoded_frame_ring.h"

#include <algorithm>

namespace platform {

DecodedFrameRing::DecodedFrameRing(int32_t width, int32_t height, size_t capacity)
    : frameBytes_(size_t(width) * size_t(height) * 4), capacity_(std::max<size_t>(capacity, 2)) {
  entries_.reserve(capacity_);
}

const uint8_t* DecodedFrameRing::Find(int64_t number) const {
  for (const Entry& e : entries_)
    if (e.number == number) return e.pixels.data();
  return nullptr;
}

uint8_t* DecodedFrameRing::Store(int64_t number, int64_t keep) {
  Entry* chosen = nullptr;
  for (Entry& e : entries_)
    if (e.number == number) chosen = &e;
  if (!chosen && entries_.size() < capacity_) {
    chosen = &entries_.emplace_back();
    chosen->pixels.resize(frameBytes_);
  }
  if (!chosen) {
    // With two or more entries, one is left to choose even when `keep` is held.
    for (Entry& e : entries_)
      if (e.number != keep && (!chosen || e.storedAt < chosen->storedAt)) chosen = &e;
  }
  chosen->number = number;
  chosen->storedAt = ++clock_;
  return chosen->pixels.data();
}

void DecodedFrameRing::Forget(int64_t number) {
  for (Entry& e : entries_)
    if (e.number == number) {
      e.number = kNoFrame;
      // Live stamps start at 1, so zero makes this entry the next one replaced.
      e.storedAt = 0;
    }
}

}  // namespace platform
