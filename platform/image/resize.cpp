/*
 * Scales a picture by averaging the source area under each new pixel, one axis at a time. Taps
 * works out the shares for columns and rows; the first pass shrinks or stretches each source row
 * into a float buffer, the second combines those rows. Colours stay multiplied by alpha between
 * the passes and are divided and rounded only once, in ToArgb.
 */
#include "platform/image/resize.h"

#include <algorithm>
#include <cmath>

namespace platform::image {

namespace {

struct Tap {
  int32_t index;
  float weight;
};

// For each of `to` pixels, the `from` pixels it covers with the share of
// each; shares add up to 1.
std::vector<std::vector<Tap>> Taps(int32_t from, int32_t to) {
  // From 3 to 2 the scale is 1.5: pixel 0 spans 0 to 1.5 and takes column 0 with 1 / 1.5 and
  // column 1 with 0.5 / 1.5.
  std::vector<std::vector<Tap>> taps(static_cast<size_t>(to));
  const double scale = static_cast<double>(from) / to;
  for (int32_t d = 0; d < to; ++d) {
    const double start = d * scale, end = (d + 1) * scale;
    const auto first = static_cast<int32_t>(std::floor(start));
    // Capped at `from`, since rounding in `end` could otherwise yield an index past the last
    // pixel.
    const auto last = std::min(from, static_cast<int32_t>(std::ceil(end)));
    for (int32_t s = first; s < last; ++s) {
      const double covered = std::min(end, s + 1.0) - std::max(start, static_cast<double>(s));
      if (covered > 0) taps[static_cast<size_t>(d)].push_back({s, static_cast<float>(covered / (end - start))});
    }
  }
  return taps;
}

// A pixel with its colour multiplied by its alpha.
struct Weighted {
  float a = 0, r = 0, g = 0, b = 0;

  void Add(const Weighted& p, float w) {
    a += w * p.a;
    r += w * p.r;
    g += w * p.g;
    b += w * p.b;
  }
};

Weighted FromArgb(uint32_t c) {
  const float a = static_cast<float>(c >> 24);
  return {a, a * static_cast<float>((c >> 16) & 0xFF), a * static_cast<float>((c >> 8) & 0xFF),
          a * static_cast<float>(c & 0xFF)};
}

// Clamped because float shares may add up to slightly more than 1.
uint32_t Channel(float v) { return static_cast<uint32_t>(std::clamp(std::lround(v), 0L, 255L)); }

uint32_t ToArgb(const Weighted& p) {
  // Avoids dividing by zero; a fully transparent result loses its colour.
  if (p.a <= 0) return 0;
  return Channel(p.a) << 24 | Channel(p.r / p.a) << 16 | Channel(p.g / p.a) << 8 | Channel(p.b / p.a);
}

}  // namespace

Picture ResizePicture(const Picture& source, int32_t width, int32_t height) {
  // IsEmpty comes first so that both sides are positive before the casts. The count check keeps
  // the row indexing below inside `pixels`.
  if (source.IsEmpty() || !PictureSizeAllowed(width, height) ||
      source.pixels.size() != static_cast<size_t>(source.width) * static_cast<size_t>(source.height))
    return {};
  const auto across = Taps(source.width, width);
  const auto down = Taps(source.height, height);

  // Across every source row first, then down.
  std::vector<Weighted> rows(static_cast<size_t>(width) * static_cast<size_t>(source.height));
  for (int32_t y = 0; y < source.height; ++y) {
    const uint32_t* in = &source.pixels[static_cast<size_t>(y) * source.width];
    Weighted* out = &rows[static_cast<size_t>(y) * width];
    for (int32_t x = 0; x < width; ++x)
      for (const Tap& tap : across[static_cast<size_t>(x)]) out[x].Add(FromArgb(in[tap.index]), tap.weight);
  }
  Picture result;
  result.width = width;
  result.height = height;
  result.hasAlpha = source.hasAlpha;
  result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int32_t y = 0; y < height; ++y)
    for (int32_t x = 0; x < width; ++x) {
      Weighted sum;
      for (const Tap& tap : down[static_cast<size_t>(y)])
        sum.Add(rows[static_cast<size_t>(tap.index) * width + x], tap.weight);
      result.pixels[static_cast<size_t>(y) * width + x] = ToArgb(sum);
    }
  return result;
}

}  // namespace platform::image
