#pragma once
// A vertical slider with up and down arrows (held, they repeat), a page size
// and a content size: its value is the first visible unit of the content,
// from 0 to the content size less one page, and its thumb is as long as the
// visible share of the track. It scrolls scroll panels and list boxes.
//
// Elements: 0 the track ("overlay"), 1 the up arrow, 2 the down arrow, 3 the
// thumb (the "overlay" of the "upArrow", "downArrow" and "handle" tables).

#include <cstdint>

#include "platform/os/rect.h"
#include "qvui/controls/slider.h"

namespace UI {

class ScrollBar : public Slider {
 public:
  // The action that moves the value back by its value: a scroll panel sends
  // it with the wheel's steps. It has no script name.
  static constexpr Action::Type kScrollBy = static_cast<Action::Type>(14);
  // A held arrow steps again after the first delay, then after each repeat
  // delay (seconds of the UI clock).
  static constexpr float kRepeatDelay = 0.33f;
  static constexpr float kRepeatInterval = 0.05f;

  explicit ScrollBar(QVDialog* dialog);

  // Clamps, lays out, and always sends "scrollBarValueChanged", changed or
  // not, caused by the user or not.
  void SetValue(int32_t value, bool byUser) override;
  // Nothing when both are unchanged; else the content size becomes `max`
  // and the range (min, max less a page, at least min).
  void SetRange(int32_t min, int32_t max) override;
  // An offset along the bar, the thumb's centre and the up arrow accounted;
  // min when the thumb fills the track.
  int32_t PixelToValue(int32_t pixel) const override;
  // Enabled, with more content than one page.
  virtual bool CanScroll() const;

  // The page size; the range follows the content size less a page.
  void SetPageSize(int32_t pageSize);
  // Scrolls the least that makes `index` visible: as the first visible row
  // when above, as the last when below.
  void ShowItem(int32_t index);
  // The thumb's length: the track's visible share, at least 8 pixels and at
  // most the track.
  int32_t ThumbLength() const;

  Event::Type GetDefaultEvent() const override { return Event::ScrollBarValueChanged; }
  // "scrollBarValueChanged": the value, no text.
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, then the "upArrow", "downArrow" and "handle" tables'
  // overlays, and "pixelsToScroll" as the page size. Fonts are taken from
  // none of the tables: the name of the "font" table in each becomes empty
  // (in the script's tables, made where missing).
  bool Load(lua_State* L, int index) override;
  // "expand" (the content size), "setValue", and scroll-by.
  bool HandleAction(const ActionContext& context) override;

  // Also repeats a held arrow while the mouse stays on it.
  void Render(const platform::Matrix& world, float elapsed) override;
  // Page Up and Page Down a page at a time, Up and Down a step toward the
  // start and the end; the other keys as the slider's.
  bool HandleKeyboard(uint32_t message, uint32_t key, int64_t lparam) override;
  // A press on an arrow steps and holds it; the release ends it, reports
  // the value and gives up the focus. Elsewhere the slider's dragging.
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override;
  // By the wheel's steps; false when there is nothing to scroll.
  bool HandleMouseWheel(int32_t delta) override;
  void UpdateRects() override;

  int32_t PageSize() const { return pageSize_; }
  int32_t ContentSize() const { return contentSize_; }
  const platform::IntRect& UpRect() const { return upRect_; }
  const platform::IntRect& DownRect() const { return downRect_; }
  bool IsArrowHeld() const { return upHeld_ || downHeld_; }
  bool IsRepeating() const { return repeating_; }

 private:
  // value + delta, clamped, without the user's cause.
  void StepBy(int64_t delta);
  // One step of a held arrow while the mouse stays on it, timed by the UI
  // clock.
  void Repeat();

  int32_t pageSize_ = 100;
  int32_t contentSize_ = 100;
  float repeatTimer_ = 0;
  bool downHeld_ = false, upHeld_ = false, repeating_ = false;
  platform::IntRect upRect_, downRect_;
};

}  // namespace UI
