#pragma once
// A decoded picture: 32-bit ARGB pixels (0xAARRGGBB, the layout of the
// drawing device's textures), rows top to bottom without padding.

#include <cstdint>
#include <vector>

namespace platform::image {

// No picture is decoded, encoded or made larger than this.
constexpr int32_t kMaxPictureSide = 16384;
constexpr int64_t kMaxPicturePixels = int64_t{1} << 26;

struct Picture {
  int32_t width = 0, height = 0;
  // The picture carries transparency (an alpha channel, a transparent colour
  // or palette entries). Without it every alpha is 0xFF.
  bool hasAlpha = false;
  std::vector<uint32_t> pixels;  // width * height

  bool IsEmpty() const { return width <= 0 || height <= 0; }
};

// 1..kMaxPictureSide on each side and at most kMaxPicturePixels in all.
inline bool PictureSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPictureSide && height <= kMaxPictureSide &&
         width * height <= kMaxPicturePixels;
}

}  // namespace platform::image
