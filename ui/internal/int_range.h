#pragma once
// Rectangle edges moved or grown in wide arithmetic and held inside the int
// range: a control placed far away stays far away instead of overflowing.

#include <algorithm>
#include <cstdint>

#include "platform/os/rect.h"

namespace UI::internal {

inline int32_t ClampToInt(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// `rect` moved by (dx, dy).
inline platform::IntRect MovedRect(const platform::IntRect& rect, int64_t dx, int64_t dy) {
  return {ClampToInt(rect.left + dx), ClampToInt(rect.top + dy), ClampToInt(rect.right + dx),
          ClampToInt(rect.bottom + dy)};
}

}  // namespace UI::internal
