/*
 * Keeps a value between the minimum and the content size less one page, and lays out arrows, track
 * and thumb from it. Arrow presses, the wheel, the keys handled here and the actions that move the
 * value end in SetValue, which clamps, lays out and then sends the event. A press on an arrow sets
 * a held flag and a timer, each Render lets Repeat step while the flag stands, and the release
 * clears it. Presses off the arrows go to the slider's own mouse handling.
 */
#include "qvui/controls/scroll_bar.h"

#include <algorithm>

#include "qvui/controls/control_support.h"
#include "qvui/dialog/dialog.h"
#include "qvui/dialog/ui_time.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

using internal::ClampToInt;

namespace {
// The order counts: the overlays are loaded in it, after the track's, and UpdateRects and Render
// pick elements by position.
constexpr const char* kParts[] = {"upArrow", "downArrow", "handle"};

// The name of the "font" table of the table at `index` becomes empty; the
// table is made when missing. Anything else under "font" is left: the
// element loader ignores it too.
void ClearFontName(lua_State* L, int index) {
  lua_getfield(L, index, "font");
  const bool other = !lua_isnil(L, -1) && !lua_istable(L, -1);
  lua_pop(L, 1);
  if (other) return;
  PushTableField(L, index, "font");
  lua_pushstring(L, "");
  lua_setfield(L, -2, "name");
  lua_pop(L, 1);
}
}  // namespace

ScrollBar::ScrollBar(QVDialog* dialog) : Slider(dialog, kScrollBar) { horizontal_ = false; }

void ScrollBar::SetValue(int32_t value, bool) {
  value_ = Clamp(value);
  // Laid out before the event goes out, so a receiver that asks for the rectangles gets those of
  // the new value.
  UpdateRects();
  if (dialog_) dialog_->SendEvent(Event::ScrollBarValueChanged, this, true);
}

void ScrollBar::SetRange(int32_t min, int32_t max) {
  if (max == contentSize_ && min == min_) return;
  contentSize_ = max;
  // Worked in 64 bits so that the subtraction cannot wrap. Content 500 with page 100 gives a
  // maximum of 400; content 40 would give -60 and is raised to the minimum.
  Slider::SetRange(min, ClampToInt(std::max<int64_t>(int64_t{max} - pageSize_, min)));
}

void ScrollBar::SetPageSize(int32_t pageSize) {
  pageSize_ = pageSize;
  // Calls the slider's version directly, because the override would take this reduced maximum for
  // a new content size.
  Slider::SetRange(min_, ClampToInt(std::max<int64_t>(int64_t{contentSize_} - pageSize, min_)));
  UpdateRects();
}

// With page 5 and value 6, rows 6 to 10 show; row 11 gives 11 - 5 + 1 = 7. A result past the range
// is clamped by SetValue.
void ScrollBar::ShowItem(int32_t index) {
  if (index < value_)
    SetValue(index, false);
  else if (int64_t{index} >= int64_t{value_} + pageSize_)
    SetValue(ClampToInt(int64_t{index} - pageSize_ + 1), false);
}

bool ScrollBar::CanScroll() const { return enabled_ && pageSize_ < contentSize_; }

int32_t ScrollBar::ThumbLength() const {
  const int64_t track = std::max<int64_t>(0, HeightOf(trackRect_));
  const int64_t content = int64_t{contentSize_} - min_;
  // All of the content fits (or there is none): the thumb fills the track.
  int64_t length = track;
  // A track of 160 with page 100 and content 500 gives 32; adding 0.5 rounds to the nearest pixel.
  if (content > 0)
    length = static_cast<int64_t>(static_cast<double>(track) * pageSize_ / static_cast<double>(content) + 0.5);
  // The track's limit is applied last, so a track shorter than 8 pixels still holds its thumb.
  return ClampToInt(std::min<int64_t>(std::max<int64_t>(length, 8), track));
}

int32_t ScrollBar::PixelToValue(int32_t pixel) const {
  const int64_t thumb = ThumbLength();
  const int64_t free = HeightOf(trackRect_) - thumb;
  // Without this a thumb as long as the track would make the division below one by zero.
  // Otherwise, with thumb 32, track 160 and up arrow 20, pixel 100 gives (100 - 16 - 20) / 128 =
  // 0.5, the middle of the range.
  if (free <= 0) return min_;
  return ValueAt(static_cast<double>(int64_t{pixel} - thumb / 2 - HeightOf(upRect_)) / static_cast<double>(free));
}

void ScrollBar::UpdateRects() {
  ControlBase::UpdateRects();
  // The layout reads both arrows' pictures, so before Load has made those elements only the base's
  // part is done.
  if (elements_.size() < 3) return;
  const platform::IntRect& b = boundingRect_;
  upRect_ = {b.left, b.top, b.right, ClampToInt(int64_t{b.top} + HeightOf(elements_[1]->source))};
  downRect_ = {b.left, ClampToInt(int64_t{b.bottom} - HeightOf(elements_[2]->source)), b.right, b.bottom};
  trackRect_ = {upRect_.left, upRect_.bottom, downRect_.right, downRect_.top};
  // A page size of 0 is replaced by the range of this moment and stored, so a later change of
  // range does not alter it.
  if (pageSize_ == 0) pageSize_ = ClampToInt(int64_t{max_} - min_);
  // Also keeps the division from being by zero. For value 200 of 0 to 400, track 20 to 180 and
  // thumb 32, the top is 20 + 0.5 * 128 = 84. An empty range gets an empty thumb.
  if (min_ < max_) {
    const int64_t thumb = ThumbLength();
    const double f = static_cast<double>(int64_t{value_} - min_) / static_cast<double>(int64_t{max_} - min_);
    const int64_t top =
        trackRect_.top + static_cast<int64_t>(f * static_cast<double>(HeightOf(trackRect_) - thumb) + 0.5);
    handleRect_ = {upRect_.left, ClampToInt(top), upRect_.right, ClampToInt(top + thumb)};
  } else {
    handleRect_ = {};
  }
}

bool ScrollBar::GetEventData(Event::Type event, double& value, std::string&) {
  if (event != Event::ScrollBarValueChanged) return false;
  value = value_;
  return true;
}

bool ScrollBar::Load(lua_State* L, int index) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  // The font names must be empty before LoadCommon reads the tables.
  ClearFontName(L, index);
  for (const char* part : kParts) {
    PushTableField(L, index, part);
    ClearFontName(L, lua_gettop(L));
    lua_pop(L, 1);
  }
  LoadCommon(L, index);
  for (const char* part : kParts) {
    lua_getfield(L, index, part);
    try {
      LoadOverlay(L, lua_gettop(L), "overlay");
    } catch (...) {
      // Takes the part's table off before passing the error on, so the caller finds the Lua stack
      // as deep as it was.
      lua_pop(L, 1);
      throw;
    }
    lua_pop(L, 1);
  }
  Lua::GetIntegerField(L, "pixelsToScroll", pageSize_, index);
  UpdateRects();
  return true;
}

bool ScrollBar::HandleAction(const ActionContext& context) {
  const int32_t v = Lua::NumberToInt(context.GetValue());
  // Scrolling by is an action code of its own, outside the common ones.
  switch (static_cast<int32_t>(context.GetType())) {
    case Action::Expand: SetRange(0, v); return true;
    case Action::SetValue: SetValue(v, true); return true;
    case kScrollBy: SetValue(Clamp(int64_t{value_} - v), true); return true;
    default: return Control::HandleAction(context);
  }
}

void ScrollBar::StepBy(int64_t delta) { SetValue(Clamp(int64_t{value_} + delta), false); }

bool ScrollBar::HandleMouse(uint32_t message, int32_t x, int32_t y) {
  if (!enabled_ || !visible_) return false;
  switch (message) {
    case Message::LButtonDown:
    case Message::LButtonDblClk:
      if (InRect(downRect_, x, y)) {
        StepBy(1);
        downHeld_ = true;
      } else if (InRect(upRect_, x, y)) {
        StepBy(-1);
        upHeld_ = true;
      } else {
        return SliderMouse(message, x, y);
      }
      // The press has already stepped once; timing starts here, so Repeat waits the longer first
      // delay before the next step.
      repeatTimer_ = GetTime();
      if (dialog_) dialog_->RequestFocus(this);
      return true;
    case Message::LButtonUp:
      if (downHeld_ || upHeld_ || repeating_) {
        downHeld_ = upHeld_ = repeating_ = false;
        if (dialog_) {
          dialog_->SendEvent(Event::ScrollBarValueChanged, this, true);
          dialog_->ClearFocus();
        }
      }
      return SliderMouse(message, x, y);
    default: return SliderMouse(message, x, y);
  }
}

bool ScrollBar::HandleMouseWheel(int32_t delta) {
  // A positive delta moves toward the end here, whereas kScrollBy subtracts its value.
  if (min_ >= max_) return false;
  StepBy(delta);
  return true;
}

bool ScrollBar::HandleKeyboard(uint32_t message, uint32_t key, int64_t lparam) {
  if (message != Message::KeyDown || !enabled_ || !visible_) return false;
  int64_t target = 0;
  switch (key) {
    case platform::vk::kPrior: target = std::max<int64_t>(int64_t{value_} - pageSize_, min_); break;
    case platform::vk::kNext: target = std::min<int64_t>(int64_t{value_} + pageSize_, max_); break;
    // The bar's values grow downward: Up moves the thumb up.
    case platform::vk::kUp: target = int64_t{value_} - 1; break;
    case platform::vk::kDown: target = int64_t{value_} + 1; break;
    default: return Slider::HandleKeyboard(message, key, lparam);
  }
  SetValue(Clamp(target), true);
  // A key counts as a finished move, so this follows even when the value was already at its limit.
  if (dialog_) dialog_->SendEvent(Event::SliderReleased, this, true);
  return true;
}

void ScrollBar::Repeat() {
  if (!(downHeld_ || upHeld_) || !dialog_) return;
  // Where the mouse is now: the dialog's last point, in its own space.
  const platform::IntPoint p = dialog_->ToDialogSpace(dialog_->LastPoint());
  int32_t step = 0;
  if (downHeld_ && InRect(downRect_, p.x, p.y))
    step = 1;
  else if (upHeld_ && InRect(upRect_, p.x, p.y))
    step = -1;
  // Leaves the timer alone, so a mouse that comes back to the arrow after the delay has passed
  // steps at once.
  if (step == 0) return;
  const float now = GetTime();
  if (now - repeatTimer_ > (repeating_ ? kRepeatInterval : kRepeatDelay)) {
    StepBy(step);
    repeating_ = true;
    // Restarted from now: a late frame makes one step, and the time beyond the delay is not made
    // up.
    repeatTimer_ = now;
  }
}

void ScrollBar::Render(const platform::Matrix& world, float elapsed) {
  // Comes first so that this frame already draws the stepped thumb, and runs without a renderer
  // too.
  Repeat();
  QVUI_CONTROL_STATE state = GetRenderState();
  float rate = 0.8f;
  if (!visible_) {
    state = QVUI_STATE_HIDDEN;
  } else if (state != QVUI_STATE_NORMAL) {
    if (state == QVUI_STATE_PRESSED) rate = 0.3f;
  } else if (!CanScroll()) {
    state = QVUI_STATE_DISABLED;
  } else if (mouseOver_) {
    state = QVUI_STATE_MOUSEOVER;
  } else if (hasFocus_) {
    state = QVUI_STATE_FOCUS;
  }
  for (auto& element : elements_) element->imageColors.Fade(state, elapsed, rate);
  DXRenderer* renderer = Renderer();
  if (!renderer) return;
  // In the order of the elements: track, up arrow, down arrow, thumb.
  const platform::IntRect* rects[] = {&trackRect_, &upRect_, &downRect_, &handleRect_};
  for (size_t i = 0; i < elements_.size() && i < 4; ++i) renderer->DrawSprite(*rects[i], world, *elements_[i]);
}

}  // namespace UI
