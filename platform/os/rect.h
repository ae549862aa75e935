#pragma once
// A rectangle of 32-bit integer edges, right and bottom exclusive: the
// rectangle the engine's files, messages and scripts exchange.

#include <algorithm>
#include <cstdint>
#include <limits>

namespace platform {

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  // Edges far apart (a script may give any two ints) have a distance beyond
  // 32 bits: it is computed wide and ends at the nearest end of the int32
  // range instead of overflowing.
  int32_t Width() const { return Distance(left, right); }
  int32_t Height() const { return Distance(top, bottom); }
  bool operator==(const IntRect&) const = default;

 private:
  static int32_t Distance(int32_t from, int32_t to) {
    return static_cast<int32_t>(std::clamp<int64_t>(int64_t{to} - from, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
  }
};

}  // namespace platform
