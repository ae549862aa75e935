/*
 * Holds an integer inside a range and lets the mouse, the keyboard, script actions and loaded
 * settings change it. Each change goes through SetValue, which clamps, recomputes the rectangles
 * and sends an event if the value differs. The handle and fill follow from the value through
 * ValueToPixel, while a press or drag takes the opposite path through AxisOffset and PixelToValue.
 * One flag ties the mouse messages together: a press sets it, moves need it, and a release or a
 * loss of focus clears it.
 */
#include "qvui/controls/slider.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "qvui/controls/control_support.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/focus.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

using internal::ClampToInt;

int32_t Slider::Clamp(int64_t v) const {
  // The argument is 64-bit so that a step past the int32_t limits is clamped instead of wrapping:
  // INT_MAX + 1 with max_ at INT_MAX gives INT_MAX.
  return ClampToInt(std::max<int64_t>(min_, std::min<int64_t>(v, max_)));
}

void Slider::SetValue(int32_t value, bool byUser) {
  const int32_t old = value_;
  value_ = Clamp(value);
  // The rectangles move before the event goes out, so a handler that reads them finds the new
  // position.
  UpdateRects();
  // The clamped value is compared, so asking for 500 when already at a maximum of 100 sends
  // nothing.
  if (value_ != old && dialog_) dialog_->SendEvent(Event::SliderValueChanged, this, byUser);
}

void Slider::GetRange(int32_t& min, int32_t& max) const {
  min = min_;
  max = max_;
}

void Slider::SetRange(int32_t min, int32_t max) {
  if (min == min_ && max == max_) return;
  min_ = min;
  max_ = max;
  // Needs both new limits in place, because SetValue clamps against them: a value of 80 becomes 50
  // when the range shrinks to 0..50.
  SetValue(value_, false);
  UpdateRects();
}

int64_t Slider::Scale(int32_t value, int64_t length) const {
  // Widened before subtracting, since INT_MIN..INT_MAX spans 4294967295, which int32_t cannot
  // hold.
  const int64_t range = int64_t{max_} - min_;
  if (range == 0) return 0;
  // Adding 0.5 makes the truncating cast round: value 1 of 0..100 over 250 pixels is 2.5 and
  // becomes 3.
  return static_cast<int64_t>(
      static_cast<double>(int64_t{value} - min_) * static_cast<double>(length) / static_cast<double>(range) + 0.5);
}

int64_t Slider::TrackLength() const { return horizontal_ ? WidthOf(trackRect_) : HeightOf(trackRect_); }

int32_t Slider::ValueToPixel(int32_t value) const { return ClampToInt(Scale(value, TrackLength())); }

int32_t Slider::ValueAt(double f) const {
  // NaN is caught first because std::clamp would pass it through, and converting it to an integer
  // is undefined.
  f = std::isnan(f) ? 0.0 : std::clamp(f, 0.0, 1.0);
  // Rounded as a distance from min, so that negative values round to the
  // nearest too and every pixel maps back to the value drawn there.
  const double distance = std::floor(static_cast<double>(int64_t{max_} - min_) * f + 0.5);
  return Clamp(int64_t{min_} + static_cast<int64_t>(distance));
}

int32_t Slider::PixelToValue(int32_t pixel) const {
  const int64_t length = TrackLength();
  // A track without length (a zero-width slider) has only its start.
  if (length <= 0) return min_;
  // Offsets off the track need no check here: -30 on 200 pixels is -0.15, which ValueAt clamps to
  // 0 and so to min_.
  return ValueAt(static_cast<double>(pixel) / static_cast<double>(length));
}

bool Slider::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::SliderValueChanged && event != Event::SliderReleased) return false;
  value = value_;
  text = name_;
  return true;
}

bool Slider::Load(lua_State* L, int index) {
  // Made absolute so that it still names the table after further pushes: -1 with five entries
  // becomes 5.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  LoadCommon(L, index);
  LoadOverlay(L, index, "handleOverlay");
  LoadOverlay(L, index, "fillOverlay");
  for (size_t i = 1; i < elements_.size(); ++i) elements_[i]->imageColors = elements_[0]->imageColors;
  int32_t min = 0, max = 100, initial = 0;
  Lua::GetIntegerField(L, "min", min, index);
  Lua::GetIntegerField(L, "max", max, index);
  Lua::GetIntegerField(L, "initialValue", initial, index);
  // The limits must be in order before Clamp uses them: min 10, max 0 and initial 50 give the
  // range 0..10 and the initial value 10.
  if (max < min) std::swap(min, max);
  min_ = min;
  max_ = max;
  initialValue_ = Clamp(initial);
  SetValue(initialValue_, false);
  UpdateRects();
  return true;
}

bool Slider::HandleAction(const ActionContext& context) {
  if (context.GetType() != Action::SetValue) return Control::HandleAction(context);
  const int32_t v = Lua::NumberToInt(context.GetValue());
  // The test for -1 comes before clamping, so it restores the initial value even in a range that
  // contains -1.
  SetValue(v == -1 ? initialValue_ : v, false);
  return true;
}

void Slider::UpdateRects() {
  ControlBase::UpdateRects();
  // Must be set before the handle is placed, because ValueToPixel measures the track through
  // trackRect_.
  trackRect_ = boundingRect_;
  if (elements_.size() >= 2) {
    const int64_t width = WidthOf(elements_[1]->source);
    // Centres the handle on the value's pixel: left 100, width 10 and value 50 of 0..100 on 200
    // pixels give 100 - 5 + 100 = 195.
    const int64_t left = int64_t{boundingRect_.left} - width / 2 + ValueToPixel(value_);
    handleRect_ = {ClampToInt(left), boundingRect_.top, ClampToInt(left + width),
                   boundingRect_.bottom};
  }
  if (elements_.size() >= 3) {
    platform::IntRect& fill = elements_[2]->source;
    // Cuts the source to the width shown, so the fill is uncovered rather than stretched: 4 + 195
    // - 100 = 99.
    fill.right = ClampToInt(int64_t{fill.left} + handleRect_.left - boundingRect_.left);
  }
}

bool Slider::ContainsPoint(int32_t x, int32_t y) const {
  return InRect(handleRect_, x, y) || InRect(boundingRect_, x, y);
}

int32_t Slider::AxisOffset(int32_t x, int32_t y) const {
  return ClampToInt(horizontal_ ? int64_t{x} - boundingRect_.left : int64_t{y} - boundingRect_.top);
}

bool Slider::SliderMouse(uint32_t message, int32_t x, int32_t y) {
  switch (message) {
    case Message::LButtonDown:
    case Message::LButtonDblClk: {
      const bool onHandle = InRect(handleRect_, x, y);
      if (!onHandle && !InRect(trackRect_, x, y)) return false;
      if (dialog_) dialog_->RequestFocus(this);
      if (QVFocus* focus = QVFocus::Instance()) focus->CaptureMouse(this);
      dragging_ = true;
      // Jumping from a press on the handle would nudge the value: 2 pixels right of the centre at
      // 50 would give 51.
      if (!onHandle) SetValue(PixelToValue(AxisOffset(x, y)), true);
      return true;
    }
    case Message::MouseMove:
      if (!dragging_) return false;
      // No hit test here: a drag goes on outside the slider, and offsets past the ends clamp.
      SetValue(PixelToValue(AxisOffset(x, y)), true);
      return true;
    case Message::LButtonUp:
      if (!dragging_) return false;
      // Cleared before the event, so a handler already sees the drag as over.
      dragging_ = false;
      if (QVFocus* focus = QVFocus::Instance()) focus->ReleaseMouse();
      if (dialog_) dialog_->SendEvent(Event::SliderReleased, this, true);
      return true;
    default: return false;
  }
}

bool Slider::HandleMouse(uint32_t message, int32_t x, int32_t y) {
  if (!enabled_ || !visible_) return false;
  return SliderMouse(message, x, y);
}

void Slider::OnFocusOut() {
  Control::OnFocusOut();
  // The value reached so far stays, and no SliderReleased is sent from here.
  dragging_ = false;
}

bool Slider::KeyTarget(uint32_t key, int64_t& target) const {
  switch (key) {
    case platform::vk::kHome: target = min_; return true;
    case platform::vk::kEnd: target = max_; return true;
    case platform::vk::kLeft:
    // Widened first so that stepping from an int32_t limit cannot overflow; HandleKeyboard clamps
    // the result.
    case platform::vk::kDown: target = int64_t{value_} - 1; return true;
    case platform::vk::kRight:
    case platform::vk::kUp: target = int64_t{value_} + 1; return true;
    default: return false;
  }
}

bool Slider::HandleKeyboard(uint32_t message, uint32_t key, int64_t) {
  if (message != Message::KeyDown || !enabled_ || !visible_) return false;
  int64_t target = 0;
  if (!KeyTarget(key, target)) return false;
  SetValue(Clamp(target), true);
  // Sent even if the value stayed, as with the left arrow at the minimum.
  if (dialog_) dialog_->SendEvent(Event::SliderReleased, this, true);
  return true;
}

void Slider::Render(const platform::Matrix& world, float elapsed) {
  QVUI_CONTROL_STATE state = GetRenderState();
  float rate = 0.75f;
  // The first match wins, so a disabled slider under the mouse looks disabled and a dragged one
  // looks pressed, not hot.
  if (!visible_) {
    state = QVUI_STATE_HIDDEN;
  } else if (!enabled_) {
    state = QVUI_STATE_DISABLED;
  } else if (dragging_) {
    state = QVUI_STATE_PRESSED;
    rate = 0.25f;
  } else if (mouseOver_) {
    state = QVUI_STATE_MOUSEOVER;
  } else if (hasFocus_) {
    state = QVUI_STATE_FOCUS;
  }
  // Runs ahead of the renderer check, so the colours advance even when nothing can be drawn.
  for (auto& element : elements_) element->imageColors.Fade(state, elapsed, rate);
  DXRenderer* renderer = Renderer();
  if (!renderer || elements_.empty()) return;
  renderer->DrawSprite(boundingRect_, world, *elements_[0]);
  // Near the start the handle's left edge lies left of the track's: no fill
  // then, rather than one drawn backward.
  if (elements_.size() >= 3 && handleRect_.left > boundingRect_.left)
    renderer->DrawSprite({boundingRect_.left, boundingRect_.top, handleRect_.left, boundingRect_.bottom}, world,
                         *elements_[2]);
  if (elements_.size() >= 2) renderer->DrawSprite(handleRect_, world, *elements_[1]);
}

}  // namespace UI
