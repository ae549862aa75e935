#pragma once
// Small picture files built byte by byte for the image tests.

#include <cstdint>
#include <string>

#include "platform/image/picture.h"

namespace platform::image::testing {

inline void PutLe(std::string& s, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A picture whose pixels all differ, opaque unless `alpha`.
inline Picture MakePicture(int32_t width, int32_t height, bool alpha) {
  Picture p;
  p.width = width;
  p.height = height;
  p.hasAlpha = alpha;
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      const uint32_t a = alpha ? static_cast<uint32_t>((x * 37 + y * 11) & 0xFF) : 0xFF;
      p.pixels.push_back(a << 24 | static_cast<uint32_t>(x * 5 & 0xFF) << 16 | static_cast<uint32_t>(y * 7 & 0xFF) << 8 |
                         0x5A);
    }
  return p;
}

// An uncompressed 24-bit TGA, rows bottom to top.
inline std::string MakeTga(const Picture& p) {
  std::string s(2, '\0');
  s.push_back(2);  // true colour
  s.append(9, '\0');
  PutLe(s, p.width, 2);
  PutLe(s, p.height, 2);
  s.push_back(24);
  s.push_back(0);
  for (int32_t y = p.height - 1; y >= 0; --y)
    for (int32_t x = 0; x < p.width; ++x) PutLe(s, p.pixels[static_cast<size_t>(y) * p.width + x], 3);
  return s;
}

// A 24-bit BMP with the usual 40-byte header, rows bottom to top, padded.
inline std::string MakeBmp(const Picture& p) {
  const uint32_t rowBytes = (static_cast<uint32_t>(p.width) * 3 + 3) & ~3u;
  std::string s = "BM";
  PutLe(s, 54 + rowBytes * p.height, 4);
  PutLe(s, 0, 4);
  PutLe(s, 54, 4);
  PutLe(s, 40, 4);
  PutLe(s, p.width, 4);
  PutLe(s, p.height, 4);
  PutLe(s, 1, 2);
  PutLe(s, 24, 2);
  s.append(24, '\0');
  for (int32_t y = p.height - 1; y >= 0; --y) {
    for (int32_t x = 0; x < p.width; ++x) PutLe(s, p.pixels[static_cast<size_t>(y) * p.width + x], 3);
    s.append(rowBytes - p.width * 3, '\0');
  }
  return s;
}

// One transparent pixel in a 1 x 1 GIF (palette white and black, index 0
// transparent).
inline std::string TinyGif() {
  static const unsigned char bytes[] = {'G', 'I', 'F', '8', '9', 'a', 1,    0,    1, 0, 0x80, 0, 0, 0xFF, 0xFF,
                                        0xFF, 0,   0,   0,   0x21, 0xF9, 4,    1,    0, 0, 0,    0, 0x2C, 0, 0,
                                        0,    0,   1,   0,   1,    0,    0,    2,    2, 0x44, 1, 0, 0x3B};
  return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes);
}

}  // namespace platform::image::testing
