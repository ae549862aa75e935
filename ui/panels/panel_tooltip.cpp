// A panel's tooltip: it follows the hovered control, asks for its text and
// shows it after a delay, placed near the mouse.
#include "qvui/panels/panel.h"

#include <algorithm>

#include "qvui/dialog/ui_time.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace UI {

// Ties the tooltip to the hovered control in two halves. A change of hovered control restarts the
// clock, then either asks the manager for the new control's text or hides the tooltip. The update
// step shows it while the time since that change lies between the two delay limits, and hides it
// otherwise. The halves share hoverStart_ and tooltipSuppressed_: once that flag is set, the
// tooltip stays down until a request with text or HideTooltip clears it.
void Panel::TrackTooltip() {
  if (!tooltip_ || Hot() == hoverControl_) return;
  hoverStart_ = GetTime();
  hoverControl_ = Hot();
  const Control* hovered = nullptr;
  for (const auto& [id, control] : owned_)
    if (control.get() == hoverControl_) hovered = control.get();
  if (hovered && hovered->GetVisible()) {
    // The part of the content the panel shows.
    const int32_t scroll = GetScrollOffset();
    const platform::IntRect shown{0, scroll, GetWidth(), scroll + GetHeight()};
    const platform::IntRect box = hovered->GetBoundingRect();
    if (box.left >= shown.left && box.top >= shown.top && box.right <= shown.right && box.bottom <= shown.bottom) {
      RequestTooltipText(*hovered);
      return;
    }
  }
  HideTooltip();
}

void Panel::RequestTooltipText(const Control& control) {
  layout_.Suspend();
  if (control.TooltipText().empty()) {
    tooltipSuppressed_ = true;
  } else {
    tooltipSuppressed_ = false;
    manager_.TakeAction(ActionContext(
        Action(Event::ShowObject, Action::GetText, "Engine_Autotext", tooltip_->GetName().c_str()),
        control.TooltipText()));
  }
  layout_.Resume(false);
}

void Panel::HideTooltip() {
  if (!tooltip_) return;
  layout_.Suspend();
  tooltipSuppressed_ = false;
  tooltip_->SetVisible(false);
  const std::string& name = tooltip_->GetName();
  // The empty text goes out along with the hiding, so the last control's text is not what the
  // tooltip holds next.
  tooltip_->TakeAction(ActionContext(Action(Event::Default, Action::SetText, name.c_str(), name.c_str()), 0.0,
                                     std::string()));
  layout_.Resume(false);
}

bool Panel::UpdateTooltip() {
  if (!tooltip_ || retired_) return false;
  layout_.Suspend();
  const std::string name = tooltip_->GetName();
  manager_.TakeAction(
      ActionContext(Action(Event::Default, Action::GetValue, "Engine_Flags", name.c_str()), "PreventTooltips_FL"));
  bool drawn = false;
  const double t = GetTime() - hoverStart_;
  const bool prevented = manager_.TooltipsPrevented();
  // Both limits are strict. Past the upper one the else branch hides the tooltip, and since the
  // clock restarts only on a hover change, it does not come back by itself.
  if (t > kTooltipShowDelay && t < kTooltipHideDelay && !tooltipSuppressed_ && !prevented) {
    bool shown = tooltip_->GetVisible();
    if (!shown) {
      const auto [w, h] = tooltip_->GetSize();
      if (w == 0 || h == 0) {
        // With no width or height there is nothing to place, so the flag stops later updates from
        // trying again.
        tooltipSuppressed_ = true;
      } else {
        const platform::IntPoint m = LastPoint();
        const int64_t s = GetScrollOffset();
        const ManagerImpl::Size design = manager_.GetDesignSize();
        // With a design width of 800, a tooltip 100 wide and the mouse at 750, the limit 693 wins
        // over 770. The upper limit is applied last, so a tooltip too wide for the area gets a
        // left edge below 5.
        const int64_t x = std::min<int64_t>(int64_t{design.width} - 2 - w - 5, std::max<int64_t>(int64_t{m.x} + 20, 5));
        // Right of the mouse and just above it (in the panel's content
        // space, as the tooltip's place is), kept 5 pixels inside the design
        // area.
        const int64_t y =
            std::min<int64_t>(int64_t{design.height} - 2 - h - 5, std::max<int64_t>(int64_t{m.y} + s - 2 - 16, 5));
        tooltip_->SetLocation(Lua::NumberToInt(static_cast<double>(x - rect_.left)),
                              Lua::NumberToInt(static_cast<double>(y - rect_.top)));
        // The hit test below reads the bounding rectangle, so it is brought up to date right after
        // the move.
        tooltip_->UpdateRects();
        tooltip_->SetVisible(true);
        shown = true;
      }
    }
    if (shown) {
      // The mouse over the tooltip hides it (both in the panel's content space).
      const platform::IntPoint mouse = ToDialogSpace(LastPoint());
      const platform::IntRect box = tooltip_->GetBoundingRect();
      if (mouse.x >= box.left && mouse.x < box.right && mouse.y >= box.top && mouse.y < box.bottom) {
        // Hiding alone would let the next update show it again under the same mouse position.
        tooltipSuppressed_ = true;
        tooltip_->SetVisible(false);
      } else {
        drawn = true;
      }
    }
  } else if (tooltip_->GetVisible()) {
    tooltip_->SetVisible(false);
  }
  layout_.Resume(false);
  return drawn;
}

}  // namespace UI
