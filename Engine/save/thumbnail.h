#pragma once
// The picture in a save header: the viewport scaled to fit 256 x 256, kept
// as 24-bit rows bottom-up (blue, green, red), packed without padding, at the
// start of a fixed 256 x 256 x 3 area.

#include <cstdint>
#include <vector>

struct CapturedImage;

struct Thumbnail {
  static constexpr int32_t kSide = 256;
  static constexpr uint32_t kAreaBytes = kSide * kSide * 3;

  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels = std::vector<uint8_t>(kAreaBytes, 0);  // always kAreaBytes

  uint32_t ImageBytes() const { return static_cast<uint32_t>(width) * static_cast<uint32_t>(height) * 3; }

  // The size a capture is scaled to: scale = min(256 / width, 256 / height)
  // in single precision, each side truncated and kept within 256 (800 x 480
  // gives 256 x 153, 800 x 600 gives 256 x 192).
  static void FitSize(int32_t width, int32_t height, int32_t& fitWidth, int32_t& fitHeight);
  // The capture scaled with a box filter (nearest pixel when enlarging). An
  // empty or malformed capture gives an empty (0 x 0) thumbnail.
  static Thumbnail FromCapture(const CapturedImage& capture);
  // The picture as a capture (rows top-down, opaque); empty when the size is
  // not positive or does not fit the area (a damaged header).
  CapturedImage ToImage() const;
};
