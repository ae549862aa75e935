#pragma once
// A picture taken from the screen: rows top-down, 4 bytes per pixel in the
// order blue, green, red, alpha, rows packed without padding.

#include <cstdint>
#include <vector>

struct CapturedImage {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  // True when the size is positive and the pixels hold exactly that many.
  bool IsWhole() const {
    return width > 0 && height > 0 && pixels.size() == uint64_t(width) * uint64_t(height) * 4;
  }
};
