/*
 * Keeps a panel's controls in identifier order and routes mouse, wheel and keys to them. A mouse
 * message is first stored as the last point, in the parent's space, then converted to dialog space
 * for the hit test; whether the focused control or the one under the pointer is asked first
 * depends on the message. Keys go to the focused control alone. The focus may lie in another
 * dialog, so routing first checks whose control it is. A hidden or disabled dialog takes no input
 * and has its hot control cleared.
 */
#include "qvui/dialog/dialog.h"

#include <strings.h>

#include "platform/math/vector_transform.h"
#include "qvui/controls/control_base.h"
#include "qvui/dialog/dialog_host.h"
#include "qvui/dialog/focus.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

QVDialog::QVDialog(DialogHost& host) : focus_(QVFocus::Acquire()), host_(&host) {}

QVDialog::~QVDialog() {
  // The controls die with their owner: a focus or capture left on one would
  // point at freed memory.
  ClearFocusIfMine();
  hot_ = nullptr;
  callback_ = nullptr;
  // Comes last, because ClearFocusIfMine above still works through focus_.
  QVFocus::Release();
}

void QVDialog::SetCallback(Callback callback, void* userData) {
  callback_ = callback;
  userData_ = userData;
}

bool QVDialog::SendEvent(Event::Type event, ControlBase* control, bool byUser) {
  if (!callback_ || !byUser) return false;
  callback_(this, event, control ? control->GetId() : 0, control, userData_);
  return true;
}

bool QVDialog::AddControl(ControlBase* control, int32_t id) {
  // When the identifier is taken, emplace changes nothing, and the refused control is neither
  // renumbered nor made the default.
  if (!control || !controls_.emplace(id, control).second) return false;
  control->SetId(id);
  if (id == 1) control->SetDefault(true);
  return true;
}

bool QVDialog::InitControl(ControlBase* control) {
  if (!control) return false;
  // The count is taken at this moment: if the first control is already in the map, its index is 1,
  // not 0. It is set before OnInit, so OnInit can rely on it.
  control->SetIndex(static_cast<int32_t>(controls_.size()));
  control->OnInit();
  return true;
}

bool QVDialog::RemoveControlRefs(ControlBase* control) {
  if (!control) return false;
  if (control->HoldsFocus()) focus_->ClearFocus();
  if (hot_ == control) {
    // Cleared before the notice, so a handler that asks for the hot control no longer finds the
    // one that is going.
    hot_ = nullptr;
    control->OnMouseLeave();
  }
  // Searched by pointer, not by identifier: a control outside the map may carry the identifier of
  // one inside it, which must stay. The loop has to end at the erase, which makes the iterator
  // invalid.
  for (auto it = controls_.begin(); it != controls_.end(); ++it) {
    if (it->second == control) {
      controls_.erase(it);
      break;
    }
  }
  return true;
}

ControlBase* QVDialog::GetControlAtPoint(const platform::IntPoint& point) const {
  // The map runs from the lowest identifier, so where controls 3 and 7 overlap, 3 is found. A
  // hidden or disabled control does not cover the ones after it.
  for (const auto& [id, control] : controls_)
    if (control->ContainsPoint(point.x, point.y) && control->GetEnabled() && control->GetVisible()) return control;
  return nullptr;
}

void QVDialog::ClearRadioButtonGroup(const std::string& group) {
  for (const auto& [id, control] : controls_)
    if (control->GetTypeCode() == ControlBase::kRadioButton &&
        strcasecmp(control->GetGroupName().c_str(), group.c_str()) == 0)
      control->SetChecked(false, false);
}

// Buttons of other groups count too. With A1, A2, B1 and B2 in identifier order and B2 checked,
// group B gives 3, not 1.
int32_t QVDialog::GetRadioGroupIndex(const std::string& group) const {
  int32_t before = 0;
  for (const auto& [id, control] : controls_) {
    if (control->GetTypeCode() != ControlBase::kRadioButton) continue;
    if (control->GetChecked() && strcasecmp(control->GetGroupName().c_str(), group.c_str()) == 0) return before;
    ++before;
  }
  return -1;
}

bool QVDialog::FocusDefaultControl(int32_t flag) {
  if (flag != 0) return false;
  for (const auto& [id, control] : controls_) {
    // A default control that cannot take the focus is passed over, and a later default one may get
    // it.
    if (control->IsDefault() && control->CanHaveFocus()) {
      QVFocus::SetFocusTo(control);
      return true;
    }
  }
  return false;
}

bool QVDialog::RequestFocus(ControlBase* control) {
  // False means that the focus did not move, which includes a control that already has it.
  // CycleFocus relies on this to go on to the next control.
  if (!control || control == focus_->Focused() || !control->CanHaveFocus()) return false;
  QVFocus::SetFocusTo(control);
  return true;
}

// Takes the focus from whichever control has it, even one of another dialog; ClearFocusIfMine is
// the one that checks.
void QVDialog::ClearFocus() { focus_->ClearFocus(); }

void QVDialog::ClearFocusIfMine() {
  if (HasFocusedControl()) focus_->ClearFocus();
}

bool QVDialog::HasFocusedControl() const {
  const ControlBase* focused = focus_->Focused();
  return focused && focused->GetDialog() == this;
}

void QVDialog::CycleFocus(bool forward) {
  if (!HasFocusedControl() || controls_.empty()) return;
  // An embedded control's place in the order is its owner's.
  ControlBase* focused = &focus_->Focused()->Outermost();
  auto start = controls_.find(focused->GetId());
  // The identifier may be missing from the map or belong to a different control there. The loop
  // below needs a real starting entry, both to step from and to know where to stop.
  if (start == controls_.end() || start->second != focused) return;
  auto it = start;
  // Goes round the map until a control accepts the focus or the start comes up again. With
  // controls 1, 4 and 9 and the focus on 9, forward tries 1, then 4, and then gives up with the
  // focus unchanged.
  for (;;) {
    if (forward) {
      if (++it == controls_.end()) it = controls_.begin();
    } else {
      // The first entry cannot be stepped back from, so the wrap to the end comes before the
      // decrement.
      if (it == controls_.begin()) it = controls_.end();
      --it;
    }
    if (it == start || RequestFocus(it->second)) return;
  }
}

void QVDialog::SetVisible(bool visible) {
  visible_ = visible;
  // Hiding the dialog must end the hover now, as a hidden dialog ignores the mouse moves that
  // would otherwise do it.
  UpdateMouseOver();
}

void QVDialog::SetEnabled(bool enabled) {
  enabled_ = enabled;
  UpdateMouseOver();
}

void QVDialog::SetRect(const platform::IntRect& rect) {
  rect_ = rect;
  // The last point stays put while the rectangle moves under it, so a different control may now be
  // hot.
  UpdateMouseOver();
}

bool QVDialog::IsMouseInside() const {
  // The right and bottom edges are outside: from 0 to 10 the points 0 to 9 count. Both the point
  // and the rectangle are in parent space, so the scroll offset plays no part.
  return lastPoint_.x >= rect_.left && lastPoint_.x < rect_.right && lastPoint_.y >= rect_.top &&
         lastPoint_.y < rect_.bottom;
}

platform::IntPoint QVDialog::ToParentSpace(const platform::IntPoint& point, const platform::Matrix& world) {
  const platform::Matrix inverse = platform::MatrixInverse(world);
  const platform::Vec2 q = platform::Vec2TransformCoord(
      {static_cast<float>(point.x), static_cast<float>(point.y)}, inverse);
  // NaN and far points clamp instead of overflowing the cast.
  return {Lua::NumberToInt(q.x), Lua::NumberToInt(q.y)};
}

platform::IntPoint QVDialog::ToDialogSpace(const platform::IntPoint& parentPoint) const {
  // Wide arithmetic: a clamped far point must not overflow.
  const int64_t x = int64_t{parentPoint.x} - rect_.left;
  // With the top at 50 and a scroll offset of 30, a parent y of 70 becomes 50 in the dialog.
  const int64_t y = int64_t{parentPoint.y} - rect_.top + scrollOffset_;
  return {Lua::NumberToInt(static_cast<lua_Number>(x)), Lua::NumberToInt(static_cast<lua_Number>(y))};
}

void QVDialog::Track(const platform::IntPoint& point, const platform::Matrix& world) {
  // Stored even when the point is outside. The mouse handlers must call this before IsMouseInside,
  // which reads it.
  lastPoint_ = ToParentSpace(point, world);
}

ControlBase* QVDialog::EnabledFocused() const {
  if (!HasFocusedControl()) return nullptr;
  ControlBase* focused = focus_->Focused();
  return focused->GetEnabled() ? focused : nullptr;
}

ControlBase* QVDialog::EnabledAt(const platform::IntPoint& point) const { return GetControlAtPoint(point); }

bool QVDialog::MouseToFocused(uint32_t message, const platform::IntPoint& point) {
  ControlBase* focused = EnabledFocused();
  return focused && focused->HandleMouse(message, point.x, point.y);
}

void QVDialog::SetHotControl(const platform::IntPoint& point) {
  ControlBase* now = GetControlAtPoint(point);
  if (now == hot_) return;
  ControlBase* old = hot_;
  // Changed before either notice, so both handlers see the new hot control; the old one hears of
  // leaving before the new one hears of entering.
  hot_ = now;
  if (old) old->OnMouseLeave();
  if (now) now->OnMouseEnter();
}

bool QVDialog::UpdateMouseOver() {
  if (!visible_ || !enabled_) {
    // If the old point were kept, showing the dialog again would make hot whatever lies there,
    // wherever the mouse had gone meanwhile.
    lastPoint_ = {-1, -1};
    ControlBase* old = hot_;
    hot_ = nullptr;
    if (old) old->OnMouseLeave();
    return false;
  }
  SetHotControl(ToDialogSpace(lastPoint_));
  return true;
}

bool QVDialog::OnMouseMove(const platform::IntPoint& point, const platform::Matrix& world) {
  if (!Routable()) return false;
  Track(point, world);
  const platform::IntPoint local = ToDialogSpace(lastPoint_);
  // The focused control comes first and is asked even with the pointer outside the rectangle, so
  // it can follow a movement that leaves the dialog.
  if (MouseToFocused(Message::MouseMove, local)) return true;
  if (IsMouseInside()) {
    ControlBase* under = EnabledAt(local);
    if (under && under->HandleMouse(Message::MouseMove, local.x, local.y)) return true;
  }
  // Reached only when no control took the move; a move that was taken leaves the hot control as it
  // was. It also runs outside the rectangle, so that a control the pointer has left can be told.
  SetHotControl(local);
  return false;
}

bool QVDialog::OnLButtonDown(const platform::IntPoint& point, const platform::Matrix& world) {
  if (!Routable()) return false;
  Track(point, world);
  if (!IsMouseInside()) return false;
  const platform::IntPoint local = ToDialogSpace(lastPoint_);
  ControlBase* under = EnabledAt(local);
  // A press goes to the control under the pointer before the focused one, the reverse of moves and
  // releases. Otherwise a focused control that took every press would keep the others from being
  // clicked.
  if (under && under->HandleMouse(Message::LButtonDown, local.x, local.y)) return true;
  return MouseToFocused(Message::LButtonDown, local);
}

bool QVDialog::OnLButtonDblClk(const platform::IntPoint& point, const platform::Matrix& world) {
  if (!Routable()) return false;
  Track(point, world);
  if (!IsMouseInside()) return false;
  const platform::IntPoint local = ToDialogSpace(lastPoint_);
  ControlBase* under = EnabledAt(local);
  if (under && under->HandleMouse(Message::LButtonDblClk, local.x, local.y)) return true;
  return MouseToFocused(Message::LButtonDown, local);
}

bool QVDialog::OnLButtonUp(const platform::IntPoint& point, const platform::Matrix& world) {
  if (!Routable()) return false;
  Track(point, world);
  const bool inside = IsMouseInside();
  // With the focus here, a release outside still counts, since the focused control may be waiting
  // for the end of a press.
  if (!inside && !HasFocusedControl()) return false;
  const platform::IntPoint local = ToDialogSpace(lastPoint_);
  if (MouseToFocused(Message::LButtonUp, local)) return true;
  if (inside) {
    ControlBase* under = EnabledAt(local);
    if (under && under->HandleMouse(Message::LButtonUp, local.x, local.y)) return true;
  }
  // An enabled, visible control lies here, so although it declined the release this was no click
  // on the bare dialog.
  if (GetControlAtPoint(local)) return false;
  // The bare dialog was clicked, or, the focus being here, somewhere outside
  // it: the owner hears of both; only a click inside is the dialog's to keep.
  SendEvent(Event::ButtonClicked, nullptr, true);
  return captureClicks_ && inside;
}

bool QVDialog::OnMouseScroll(const platform::IntPoint& point, const platform::Matrix& world, int32_t delta) {
  if (!Routable()) return false;
  Track(point, world);
  if (!IsMouseInside()) return false;
  // An enabled focused control has the only say: if it declines the wheel, the control under the
  // pointer is not asked.
  if (ControlBase* focused = EnabledFocused()) return focused->HandleMouseWheel(delta);
  ControlBase* under = EnabledAt(ToDialogSpace(lastPoint_));
  return under && under->HandleMouseWheel(delta);
}

bool QVDialog::OnKeyDown(uint32_t key, int64_t lparam) {
  if (!Routable()) return false;
  ControlBase* focused = EnabledFocused();
  return focused && focused->HandleKeyboard(Message::KeyDown, key, lparam);
}

bool QVDialog::OnKey(uint32_t key, int64_t lparam) {
  if (!Routable() || !HasFocusedControl()) return false;
  // Tested before the control is asked, so Tab never reaches it and also leads away from a focused
  // control that is disabled. The key counts as handled even when the focus finds nowhere to go.
  if (key == platform::vk::kTab) {
    CycleFocus(!host_->ShiftHeld());
    return true;
  }
  ControlBase* focused = EnabledFocused();
  return focused && focused->HandleKeyboard(Message::KeyDown, key, lparam);
}

bool QVDialog::OnKeyUp(uint32_t key, int64_t lparam) {
  if (!Routable()) return false;
  // The focus is looked up afresh, so after Tab has moved it the key's release goes to the newly
  // focused control.
  ControlBase* focused = EnabledFocused();
  return focused && focused->HandleKeyboard(Message::KeyUp, key, lparam);
}

bool QVDialog::OnChar(uint32_t character, int64_t) {
  if (!Routable()) return false;
  ControlBase* focused = EnabledFocused();
  return focused && focused->HandleChar(character);
}

}  // namespace UI
