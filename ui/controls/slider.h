#pragma once
// A horizontal control holding an integer value in [min, max], moved by
// dragging its handle, pressing its track, or the keyboard. A panel also
// keeps one, never drawn, to carry its content height.
//
// Elements: 0 the track ("overlay"), 1 the handle ("handleOverlay"), 2 the
// fill drawn from the track's left up to the handle ("fillOverlay").

#include <cstdint>

#include "platform/os/rect.h"
#include "qvui/controls/control.h"

namespace UI {

class Slider : public Control {
 public:
  explicit Slider(QVDialog* dialog) : Slider(dialog, kSlider) {}

  // value := v clamped into the range; the rectangles follow; a changed
  // value sends "sliderValueChanged" when caused by the user.
  virtual void SetValue(int32_t value, bool byUser);
  virtual void GetRange(int32_t& min, int32_t& max) const;
  // Nothing when both are unchanged; else the new range, the value clamped
  // into it (without an event).
  virtual void SetRange(int32_t min, int32_t max);
  // The value's offset from the track's start: 0 for an empty range.
  virtual int32_t ValueToPixel(int32_t value) const;
  // The value at an offset from the track's start (clamped to the track);
  // min for a track without length.
  virtual int32_t PixelToValue(int32_t pixel) const;

  Event::Type GetDefaultEvent() const override { return Event::SliderValueChanged; }
  // "sliderValueChanged" and "sliderReleased": the name and the value.
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, "handleOverlay", "fillOverlay" (with element 0's
  // picture colours), "min", "max" (swapped when max < min) and
  // "initialValue" (clamped; set without an event).
  bool Load(lua_State* L, int index) override;
  // "setValue": the value truncated, -1 meaning the initial value.
  bool HandleAction(const ActionContext& context) override;

  void Render(const platform::Matrix& world, float elapsed) override;
  // Home, End, the arrows; each sends "sliderReleased".
  bool HandleKeyboard(uint32_t message, uint32_t key, int64_t lparam) override;
  // A press on the track or handle takes the focus and the mouse and starts
  // a drag (a press on the track away from the handle jumps there first);
  // moves drag; the release ends the drag with "sliderReleased".
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override;
  // Losing the focus ends a drag.
  void OnFocusOut() override;
  // The handle, which may stand out of the bounding rectangle, or that.
  bool ContainsPoint(int32_t x, int32_t y) const override;
  void UpdateRects() override;

  int32_t GetValue() const { return value_; }
  int32_t GetInitialValue() const { return initialValue_; }
  bool IsDragging() const { return dragging_; }
  const platform::IntRect& HandleRect() const { return handleRect_; }
  const platform::IntRect& TrackRect() const { return trackRect_; }

 protected:
  Slider(QVDialog* dialog, int32_t typeCode) : Control(dialog, typeCode) {}

  // v clamped into [min, max]; min wins should the range ever be inverted.
  int32_t Clamp(int64_t v) const;
  // The offset of a dialog-space point along the axis from the bounding
  // rectangle's start.
  int32_t AxisOffset(int32_t x, int32_t y) const;
  // Home, End and the arrows: the new value, or false for another key.
  bool KeyTarget(uint32_t key, int64_t& target) const;
  // The slider's share of the mouse, used by the scroll bar too.
  bool SliderMouse(uint32_t message, int32_t x, int32_t y);
  // Along the axis.
  int64_t TrackLength() const;
  // (value - min) / (max - min) of `length`, rounded; 0 for an empty range.
  int64_t Scale(int32_t value, int64_t length) const;
  // The value a fraction f (clamped to [0, 1]) of the range from min,
  // rounded to the nearest.
  int32_t ValueAt(double f) const;

  bool horizontal_ = true;
  int32_t min_ = 0, max_ = 100;
  int32_t value_ = 0;
  int32_t initialValue_ = 0;
  platform::IntRect handleRect_{0, 0, 1, 1};
  platform::IntRect trackRect_{0, 0, 1, 1};
  bool dragging_ = false;
};

}  // namespace UI
