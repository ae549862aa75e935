#pragma once
// A point of 32-bit integer coordinates: the mouse points the engine's
// messages, handlers and scripts exchange.

#include <cstdint>

namespace platform {

struct IntPoint {
  int32_t x = 0, y = 0;

  bool operator==(const IntPoint&) const = default;
};

}  // namespace platform
