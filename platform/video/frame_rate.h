#pragma once
// A movie's frame rate as a fraction, so that rates such as 30000/1001 stay
// exact.

#include <cstdint>

namespace platform {

struct FrameRate {
  int32_t numerator = 0;
  int32_t denominator = 1;

  double PerSecond() const { return denominator > 0 ? double(numerator) / denominator : 0.0; }
  bool operator==(const FrameRate&) const = default;
};

}  // namespace platform
