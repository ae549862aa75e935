#pragma once
// A rectangle of 32-bit integer edges, right and bottom exclusive: the
// rectangle the engine's files, messages and scripts exchange.

#include <cstdint>

namespace platform {

struct IntRect {
  int32_t left = 0, top = 0, right = 0, bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const IntRect&) const = default;
};

}  // namespace platform
