#include "qvui/dialog/ui_time.h"

#include <cstdint>

#include "platform/os/clock.h"

namespace UI {

namespace {
bool started = false;
uint32_t first = 0;
}  // namespace

float GetTime() {
  if (!started) {
    first = platform::MonotonicMilliseconds();
    started = true;
  }
  // Unsigned subtraction stays right when the millisecond counter wraps.
  const uint32_t elapsed = platform::MonotonicMilliseconds() - first;
  return static_cast<float>(static_cast<double>(elapsed) / 1000.0);
}

void RestartTimeForTesting() { started = false; }

}  // namespace UI
