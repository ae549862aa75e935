/*
 * Turns the window's mouse messages into clicks, wheel notches and a point that wait until they
 * are taken. A message from one button sets the other button's latch to Idle, so at most one latch
 * is away from Idle at a time. The held flags take another path: PollButtons asks the device,
 * using the key codes Reset chose, so a changed button swap counts only from the next Reset.
 */
#include "input/mouse_state.h"

#include <algorithm>
#include <limits>

#include "base/saturate.h"
#include "input/input_state.h"
#include "platform/window/virtual_keys.h"

namespace {

constexpr int32_t kWheelNotch = 120;

}  // namespace

bool MouseState::Reset(InputState& input) {
  leftLatch_ = rightLatch_ = MouseLatch::Idle;
  doubleClick_ = false;
  input.leftButtonHeld = input.rightButtonHeld = false;
  buttonsSwapped_ = device_ && device_->ButtonsSwapped();
  leftKey_ = buttonsSwapped_ ? platform::vk::kRightButton : platform::vk::kLeftButton;
  rightKey_ = buttonsSwapped_ ? platform::vk::kLeftButton : platform::vk::kRightButton;
  wheelSum_ = 0;
  return buttonsSwapped_;
}

void MouseState::OnLeftDown() {
  // Only an idle latch moves: a new press leaves a Released latch alone, so a finished click that
  // was not yet taken survives it.
  if (leftLatch_ == MouseLatch::Idle) leftLatch_ = MouseLatch::Pressed;
  rightLatch_ = MouseLatch::Idle;
}

void MouseState::OnLeftUp() {
  if (leftLatch_ == MouseLatch::Pressed) leftLatch_ = MouseLatch::Released;
  rightLatch_ = MouseLatch::Idle;
}

void MouseState::OnRightDown() {
  if (rightLatch_ == MouseLatch::Idle) rightLatch_ = MouseLatch::Pressed;
  leftLatch_ = MouseLatch::Idle;
}

void MouseState::OnRightUp() {
  if (rightLatch_ == MouseLatch::Pressed) rightLatch_ = MouseLatch::Released;
  leftLatch_ = MouseLatch::Idle;
}

void MouseState::OnLeftDoubleDown() {
  OnLeftDown();
  doubleClick_ = true;
}

void MouseState::OnMove(const platform::IntPoint& point) { point_ = point; }

void MouseState::OnWheel(int16_t delta) {
  // Saturates rather than wrapping when nobody takes the notches.
  int64_t sum = static_cast<int64_t>(wheelSum_) - delta;
  wheelSum_ = SaturateToInt32(sum);
}

bool MouseState::TakeLeftClick() {
  if (leftLatch_ != MouseLatch::Released) return false;
  leftLatch_ = MouseLatch::Idle;
  // The flag goes with the click, so a caller that needs DoubleClick() has to read it before
  // taking the click.
  doubleClick_ = false;
  return true;
}

bool MouseState::TakeRightClick() {
  if (rightLatch_ != MouseLatch::Released) return false;
  rightLatch_ = MouseLatch::Idle;
  return true;
}

int32_t MouseState::TakeWheelNotches() {
  int32_t notches = wheelSum_ / kWheelNotch;  // toward zero: the remainder keeps its sign
  // A sum of -200 gives -1 and leaves -80; another 40 forward makes it -120, the next whole notch.
  wheelSum_ -= notches * kWheelNotch;
  return notches;
}

void MouseState::PollButtons(InputState& input) const {
  input.leftButtonHeld = device_ && device_->IsButtonDown(leftKey_);
  input.rightButtonHeld = device_ && device_->IsButtonDown(rightKey_);
}

void MouseState::SetCursorPosition(const platform::IntPoint& point) {
  point_ = point;
  if (device_) device_->MoveCursor(point.x, point.y);
}
