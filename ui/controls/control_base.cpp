/*
 * Holds a control's rectangle, focus and flashing, and passes changes on to the dialog it belongs
 * to. Position and size are the source values and boundingRect_ is derived from them, so
 * ContainsPoint answers for the old place until UpdateRects or Refresh has run. Focus questions
 * follow owner_ upwards, since the process focus may lie with an embedded control.
 */
#include "qvui/controls/control_base.h"

#include <algorithm>

#include "qvui/dialog/dialog.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/dialog/focus.h"
#include "qvui/internal/int_range.h"
#include "qvui/render/renderer.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

namespace {
// x + size clamped to the int range: a far rectangle stays a rectangle.
int32_t FarEdge(int32_t from, int32_t size) {
  // The sum is made in 64 bits before clamping: from 2147483000 with size 1000 gives 2147483647,
  // where an int sum would overflow.
  return internal::ClampToInt(int64_t{from} + size);
}
}  // namespace

ControlBase::~ControlBase() {
  // The process focus must never point at a dead control.
  if (QVFocus::GetFocusedControl() == this) QVFocus::ClearFocusStatic();
}

DXResourceCache* ControlBase::Resources() const {
  DialogHost* host = dialog_ ? dialog_->Host() : nullptr;
  return host ? host->Resources() : nullptr;
}

DXRenderer* ControlBase::Renderer() const { return dynamic_cast<DXRenderer*>(Resources()); }

void ControlBase::Refresh() {
  UpdateRects();
  if (dialog_) dialog_->UpdateMouseOver();
}

bool ControlBase::ContainsPoint(int32_t x, int32_t y) const {
  return x >= boundingRect_.left && x < boundingRect_.right && y >= boundingRect_.top && y < boundingRect_.bottom;
}

ControlBase& ControlBase::Outermost() {
  ControlBase* outer = this;
  while (outer->owner_) outer = outer->owner_;
  return *outer;
}

bool ControlBase::HoldsFocus() const {
  for (const ControlBase* c = QVFocus::GetFocusedControl(); c; c = c->owner_)
    if (c == this) return true;
  return false;
}

void ControlBase::SetEnabled(bool enabled) {
  const bool wasFocused = hasFocus_ || HoldsFocus();
  enabled_ = enabled;
  if (!enabled && wasFocused && dialog_) dialog_->ClearFocus();
}

void ControlBase::SetVisible(bool visible) {
  const bool wasFocused = hasFocus_ || HoldsFocus();
  visible_ = visible;
  if (!dialog_) return;
  if (!visible && wasFocused) dialog_->ClearFocus();
  // Showing or hiding can change which control lies under a mouse that has not moved.
  dialog_->UpdateMouseOver();
}

void ControlBase::SetSize(int32_t width, int32_t height) {
  width_ = width;
  height_ = height;
  Refresh();
}

void ControlBase::UpdateRects() { boundingRect_ = GetBoundingRect(); }

platform::IntRect ControlBase::GetBoundingRect() const { return {x_, y_, FarEdge(x_, width_), FarEdge(y_, height_)}; }

const std::string& ControlBase::GetGroupName() const {
  static const std::string none;
  return none;
}

void ControlBase::SetFlash(bool begin, double value) {
  if (!begin) {
    flashCount_ = 0;
    return;
  }
  // The phase restarts only when no flash is running. A value of 1.9 counts one cycle; 0 and
  // negative values flash until ended.
  if (flashCount_ <= 0) flashPhase_ = true;
  flashCount_ = Lua::NumberToInt(value);
  if (flashCount_ <= 0) flashCount_ = kFlashForever;
}

QVUI_CONTROL_STATE ControlBase::GetRenderState() {
  if (dialog_ && !dialog_->GetEnabled()) return QVUI_STATE_DISABLED;
  if (flashCount_ < 1 || elements_.empty() || !elements_[0]) return QVUI_STATE_NORMAL;
  const QVUIColorSet& colors = elements_[0]->imageColors;
  const uint32_t current = colors.GetCurrent().ToArgb();
  if (flashPhase_) {
    // The phase turns on an exact colour match, so a colour that merely comes close keeps it
    // waiting; this call still answers mouseOver and the next one disabled.
    if (current == colors.GetByState(QVUI_STATE_MOUSEOVER)) flashPhase_ = false;
    return QVUI_STATE_MOUSEOVER;
  }
  if (current == colors.GetByState(QVUI_STATE_DISABLED)) {
    // The forever count never runs down.
    if (flashCount_ != kFlashForever) --flashCount_;
    flashPhase_ = true;
  }
  return QVUI_STATE_DISABLED;
}

}  // namespace UI
