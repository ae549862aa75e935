/*
 * Flows a panel's controls into rows and reports the resulting height to the panel. Relayout runs
 * Arrange, which places the controls and updates rowBottom, then copies that height into the
 * carrier and sends an event with it. Scroll sends a wheel step through the same carrier,
 * replacing the height held there. While the suspend count is above zero, Relayout only refreshes
 * the mouse-over state.
 */
#include "qvui/panels/layout.h"

#include <strings.h>

#include <algorithm>

#include "qvui/dialog/dialog.h"
#include "qvui/internal/int_range.h"

namespace UI {

using internal::ClampToInt;

int32_t Layout::KindFromName(const std::string& name) {
  static constexpr struct {
    const char* name;
    Kind kind;
  } kKinds[] = {{"manual", Manual},           {"leftToRight", LeftToRight}, {"rightToLeft", RightToLeft},
                {"topToBottom", TopToBottom}, {"bottomToTop", BottomToTop}, {"centered", Centered}};
  for (const auto& entry : kKinds)
    if (strcasecmp(entry.name, name.c_str()) == 0) return entry.kind;
  return Manual;
}

void Layout::Arrange() {
  if (primaryOrder == Manual) return;
  // Wide arithmetic: huge sizes and margins from a script must not overflow.
  const int64_t rowEnd = int64_t{area.right} - border.right - area.left;
  int64_t y = border.top;
  int64_t bottom = border.top;
  int64_t x = primaryOrder == RightToLeft ? rowEnd : int64_t{border.left};
  for (ControlBase* control : order) {
    if (!control->GetVisible()) continue;
    const auto [width, height] = control->GetSize();
    if (primaryOrder == LeftToRight) {
      // With the row end at 190 and x at 180, an 80 wide control would reach 260, so it moves
      // below the tallest control so far. One wider than the whole row wraps even when it comes
      // first.
      if (rowEnd < x + width) {
        y = bottom + offset.y;
        x = border.left;
      }
      control->SetLocation(ClampToInt(x), ClampToInt(y));
      control->UpdateRects();
      bottom = std::max(bottom, y + height);
      x += int64_t{width} + offset.x;
    } else if (primaryOrder == RightToLeft) {
      if (x - width < border.left) {
        y = bottom + offset.y;
        x = rowEnd;
      }
      control->SetLocation(ClampToInt(x - width), ClampToInt(y));
      control->UpdateRects();
      bottom = std::max(bottom, y + height);
      x -= int64_t{width} + offset.x;
    }
  }
  rowBottom = ClampToInt(bottom);
}

// Content taller than kMax reaches the panel as 100000, while rowBottom keeps the larger number.
void HeightCarrier::SetValue(int64_t value) { value_ = static_cast<int32_t>(std::clamp<int64_t>(value, kMin, kMax)); }

void LayoutDialog::Relayout() {
  if (suspendCount_ == 0) {
    layout_.Arrange();
    heightCarrier_.SetValue(layout_.rowBottom);
    dialog_.SendEvent(Event::DialogLayoutChanged, &heightCarrier_, true);
  }
  // The dialog's own update: the panel's would lay out again.
  dialog_.QVDialog::UpdateMouseOver();
}

bool LayoutDialog::Scroll(int32_t delta) {
  if (scrolling_) {
    heightCarrier_.SetValue(delta);
    dialog_.SendEvent(Event::ScrollBarValueChanged, &heightCarrier_, true);
  }
  return scrolling_;
}

void LayoutDialog::RemoveControl(ControlBase* control) { std::erase(layout_.order, control); }

void LayoutDialog::MoveToFront(ControlBase* control) {
  std::vector<ControlBase*>& order = layout_.order;
  if (order.size() < 2) return;
  auto found = std::find(order.begin(), order.end(), control);
  if (found == order.end()) return;
  // With c found in [a, b, c] the order becomes [c, a, b]; the others keep their sequence.
  std::rotate(order.begin(), found, found + 1);
}

// An unmatched Resume(true) at count 0 still lays out.
void LayoutDialog::Resume(bool relayout) {
  if (suspendCount_ > 0) --suspendCount_;
  if (relayout && suspendCount_ == 0) Relayout();
}

}  // namespace UI
