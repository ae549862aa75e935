/*
 * Turns a captured viewport into the small picture of a save and back. FromCapture takes its size
 * from FitSize and averages a block of source pixels per target pixel; ToImage undoes the row
 * order but not the scaling. Both answer an empty result for input they cannot use.
 */
#include "save/thumbnail.h"

#include <algorithm>

#include "save/captured_image.h"

void Thumbnail::FitSize(int32_t width, int32_t height, int32_t& fitWidth, int32_t& fitHeight) {
  fitWidth = fitHeight = 0;
  if (width <= 0 || height <= 0) return;
  // Single precision on purpose: 800 x 0.32f rounds to exactly 256.
  const float scale = std::min(float(kSide) / float(width), float(kSide) / float(height));
  const float scaledWidth = float(width) * scale;
  const float scaledHeight = float(height) * scale;
  fitWidth = std::min(kSide, static_cast<int32_t>(scaledWidth));
  // Truncation turns 480 x 0.32 = 153.6 into 153, and a 10000 x 10 capture into 256 x 0, for which
  // the loops in FromCapture never run.
  fitHeight = std::min(kSide, static_cast<int32_t>(scaledHeight));
}

Thumbnail Thumbnail::FromCapture(const CapturedImage& capture) {
  Thumbnail thumb;
  if (!capture.IsWhole()) return thumb;
  FitSize(capture.width, capture.height, thumb.width, thumb.height);
  const int64_t sourceWidth = capture.width, sourceHeight = capture.height;
  for (int32_t y = 0; y < thumb.height; ++y) {
    // The source rows that fall into this row; at least one.
    const int64_t y0 = y * sourceHeight / thumb.height;
    // For 480 rows into 153, row 0 takes source rows 0 to 2; for 2 rows into 256 both bounds come
    // to 0, and the max still leaves one row.
    const int64_t y1 = std::max(y0 + 1, (y + 1) * sourceHeight / thumb.height);
    uint8_t* row = thumb.pixels.data() + size_t(thumb.height - 1 - y) * size_t(thumb.width) * 3;  // bottom-up
    for (int32_t x = 0; x < thumb.width; ++x) {
      const int64_t x0 = x * sourceWidth / thumb.width;
      const int64_t x1 = std::max(x0 + 1, (x + 1) * sourceWidth / thumb.width);
      uint64_t sum[3] = {0, 0, 0};
      for (int64_t sy = y0; sy < y1; ++sy) {
        const uint8_t* pixel = capture.pixels.data() + size_t((sy * sourceWidth + x0) * 4);
        for (int64_t sx = x0; sx < x1; ++sx, pixel += 4)
          for (int c = 0; c < 3; ++c) sum[c] += pixel[c];
      }
      const uint64_t count = uint64_t(y1 - y0) * uint64_t(x1 - x0);
      // Half of count is added to round: 510 over 4 pixels gives 512 / 4 = 128, not 127.
      for (int c = 0; c < 3; ++c) row[x * 3 + c] = static_cast<uint8_t>((sum[c] + count / 2) / count);
    }
  }
  return thumb;
}

CapturedImage Thumbnail::ToImage() const {
  CapturedImage image;
  // The sides are tested before ImageBytes, whose unsigned product could wrap for negative or huge
  // ones.
  if (width <= 0 || height <= 0 || width > kSide || height > kSide || pixels.size() < ImageBytes()) return image;
  image.width = width;
  image.height = height;
  image.pixels.resize(size_t(width) * size_t(height) * 4);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = pixels.data() + size_t(height - 1 - y) * size_t(width) * 3;  // bottom-up
    uint8_t* to = image.pixels.data() + size_t(y) * size_t(width) * 4;
    for (int32_t x = 0; x < width; ++x, from += 3, to += 4) {
      to[0] = from[0];
      to[1] = from[1];
      to[2] = from[2];
      to[3] = 0xFF;
    }
  }
  return image;
}
