#pragma once
// The desktop's pointer as the engine's mouse state reads and moves it. The
// main window is one; tests use a fake.

#include <cstdint>

namespace platform {

class MouseDevice {
 public:
  virtual ~MouseDevice() = default;
  // Whether the user swapped the primary and secondary buttons.
  virtual bool ButtonsSwapped() const = 0;
  // The physical button state: vk::kLeftButton or vk::kRightButton.
  virtual bool IsButtonDown(uint32_t virtualKey) const = 0;
  // Moves the pointer to a point of the window's client area (pixels).
  virtual void MoveCursor(int32_t x, int32_t y) = 0;
};

}  // namespace platform
