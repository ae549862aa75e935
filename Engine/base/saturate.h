#pragma once
// Wide integer arithmetic brought back to 32 bits: a value beyond the int32
// range becomes the nearest end of it instead of wrapping. For sums and
// differences of coordinates, frames and counts that scripts or files give.

#include <algorithm>
#include <cstdint>
#include <limits>

inline int32_t SaturateToInt32(int64_t value) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}
