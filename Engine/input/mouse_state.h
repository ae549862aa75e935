#pragma once
// What the mouse did since the cursor last looked. The main window records
// its mouse messages here; once a frame the cursor takes a completed click,
// the wheel notches and the point. A click is one press and release of the
// same button with no press of the other in between.

#include <cstdint>

#include "platform/os/point.h"
#include "platform/window/mouse_device.h"
#include "platform/window/virtual_keys.h"

class InputState;

enum class MouseLatch : int32_t { Idle = 0, Pressed = 1, Released = 2 };

class MouseState {
 public:
  // Where the buttons are polled and the pointer is moved; null until the
  // main window exists (buttons then read as up).
  void SetDevice(platform::MouseDevice* device) { device_ = device; }

  // Idle latches, no double click, no wheel, the input state's held buttons
  // up; reads the button swap. Answers whether the buttons are swapped.
  bool Reset(InputState& input);

  void OnLeftDown();
  void OnLeftUp();
  void OnRightDown();
  void OnRightUp();
  void OnLeftDoubleDown();
  void OnMove(const platform::IntPoint& point);
  // `delta`: 120 per notch, forward positive.
  void OnWheel(int16_t delta);

  bool TakeLeftClick();
  bool TakeRightClick();
  // Whole notches of the wheel, forward negative; the rest stays for later.
  int32_t TakeWheelNotches();

  // The physical buttons into the input state's held flags.
  void PollButtons(InputState& input) const;
  // The point, and the system pointer moved there (client pixels).
  void SetCursorPosition(const platform::IntPoint& point);

  bool DoubleClick() const { return doubleClick_; }
  MouseLatch LeftLatch() const { return leftLatch_; }
  MouseLatch RightLatch() const { return rightLatch_; }
  bool ButtonsSwapped() const { return buttonsSwapped_; }
  // The last client point of a move, or where the cursor was last put.
  const platform::IntPoint& Point() const { return point_; }
  int32_t WheelSum() const { return wheelSum_; }

 private:
  bool doubleClick_ = false;
  MouseLatch leftLatch_ = MouseLatch::Idle;
  MouseLatch rightLatch_ = MouseLatch::Idle;
  bool buttonsSwapped_ = false;
  platform::IntPoint point_;
  int32_t wheelSum_ = 0;  // negated deltas not yet taken
  uint32_t leftKey_ = platform::vk::kLeftButton;  // polled for the held flags
  uint32_t rightKey_ = platform::vk::kRightButton;
  platform::MouseDevice* device_ = nullptr;
};
