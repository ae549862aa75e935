#include "qvui/dialog/ui_time.h"

#include <cstdint>

#include "platform/os/clock.h"

namespace UI {

float GetTime() {
  static const uint32_t first = platform::MonotonicMilliseconds();
  // Unsigned subtraction stays right when the millisecond counter wraps.
  const uint32_t elapsed = platform::MonotonicMilliseconds() - first;
  return static_cast<float>(static_cast<double>(elapsed) / 1000.0);
}

}  // namespace UI
