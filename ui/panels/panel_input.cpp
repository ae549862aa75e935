// A panel's input from the handler tree, handed on to its dialog; one user
// action delivered twice acts once.
#include "qvui/panels/panel.h"

#include "qvui/manager/manager_impl.h"

namespace UI {

// Right and bottom edges are outside: with left 10 and right 110, x = 10 and x = 109 are in, x =
// 110 is not. Panels that share an edge therefore never both claim a point on it.
bool Panel::Contains(const platform::IntPoint& point) const {
  const platform::IntPoint p = ToParentSpace(point, GetTransform());
  const platform::IntRect& r = GetRect();
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Being enabled is not asked for: a disabled panel that is visible still keeps clicks from what
// lies beneath.
bool Panel::Captures(const platform::IntPoint& point) const {
  return captureClicks_ && GetVisible() && !retired_ && Contains(point);
}

bool Panel::UpdateMouseOver() {
  layout_.Relayout();
  return GetVisible() && GetEnabled();
}

// The dialog goes first, because the tooltip follows the hot control it finds. A callback may
// retire the panel on the way; that also hides it, so the manager is not notified then.
void Panel::OnMouseMove(const platform::IntPoint& point, bool) {
  if (retired_) return;
  Dispatch dispatch(*this);
  QVDialog::OnMouseMove(point, GetTransform());
  if (GetVisible() && IsMouseInside()) manager_.NotifyMouseOverPanel();
  TrackTooltip();
}

// On false the cursor is left untouched. With setCursor_ off, the panel still sets it over a hot
// control.
bool Panel::ChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex& cursor) {
  if (retired_ || !GetVisible() || !IsMouseInside()) return false;
  const bool hovered = Hot() != nullptr;
  if (!setCursor_ && !hovered) return false;
  cursor.hot = hovered;
  cursor.name = cursorName_;
  return true;
}

bool Panel::OnLeftClick(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  const uint64_t before = eventsFired_;
  const bool handled = QVDialog::OnLButtonUp(point, GetTransform());
  // The same release comes again as a button-up: it must not act twice,
  // even when what it fired was taken by nobody.
  leftClickLatch_ = handled || eventsFired_ != before;
  // The answer is kept for the second delivery, so both report the same, even if the panel has
  // moved or gone since.
  leftClickResult_ = handled || Captures(point);
  return leftClickResult_;
}

// The latch is read before retired_: a click that retired its panel still gets its first answer
// for the same release. It serves once; the next release reaches the dialog.
bool Panel::OnLButtonUp(const platform::IntPoint& point, bool) {
  if (leftClickLatch_) {
    leftClickLatch_ = false;
    return leftClickResult_;
  }
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonUp(point, GetTransform());
}

// The controls get the press first. A press none of them takes is still swallowed when the panel
// captures it.
bool Panel::OnLButtonDown(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonDown(point, GetTransform()) || Captures(point);
}

bool Panel::OnLButtonDoubleDown(const platform::IntPoint& point, bool) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnLButtonDblClk(point, GetTransform()) || Captures(point);
}

// Right clicks and presses are only captured, not passed to the dialog; the release is left to
// others.
bool Panel::OnRightClick(const platform::IntPoint& point, bool) { return Captures(point); }
bool Panel::OnRButtonDown(const platform::IntPoint& point, bool) { return Captures(point); }
bool Panel::OnRButtonUp(const platform::IntPoint&, bool) { return false; }

// Unlike clicks, the wheel is not captured: if the dialog does not use it, others may.
bool Panel::OnMouseScroll(const platform::IntPoint& point, bool, int delta) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnMouseScroll(point, GetTransform(), delta);
}

// Each press sets the latch anew, so an untaken one also clears what an earlier press left.
bool Panel::OnKeyDown(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  keyLatch_ = QVDialog::OnKeyDown(key, keyData);
  return keyLatch_;
}

// A key already taken as a key-down is answered once here without reaching the dialog again.
bool Panel::OnKey(uint32_t key, intptr_t keyData) {
  if (keyLatch_) {
    keyLatch_ = false;
    return true;
  }
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnKey(key, keyData);
}

bool Panel::OnKeyUp(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnKeyUp(key, keyData);
}

bool Panel::OnChar(uint32_t key, intptr_t keyData) {
  if (retired_) return false;
  Dispatch dispatch(*this);
  return QVDialog::OnChar(key, keyData);
}

}  // namespace UI
