// A scroll panel: its content scrolls in whole steps, driven by a named
// scroll bar and the mouse wheel.
#include "qvui/panels/panel.h"

#include <algorithm>
#include <stdexcept>

#include "qvui/controls/scroll_bar.h"
#include "qvui/internal/same_name.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"

namespace UI {

// Scrolls a panel's content in steps of scrollPixels_ and works with a scroll bar known only by
// name. Load must run first: it reads the name and the step, and ties two background events to the
// bar. GetBackgroundEventData adjusts the values of those events, while a SetValue action naming
// the panel sets the rounded offset and goes on to the bar.
ScrollPanel::ScrollPanel(ManagerImpl& manager, DialogHost& host, std::shared_ptr<const PanelKinds> kinds,
                         lua_State* L)
    : Panel(manager, host, std::move(kinds), L) {
  GetLayoutDialog().SetScrolling(true);
}

bool ScrollPanel::Load(lua_State* L) {
  Panel::Load(L);
  const int table = lua_gettop(L);
  if (!Lua::GetStringField(L, "scrollBarName", scrollBarName_, table))
    throw std::runtime_error("Scroll panel creation must specify scrollBarName");
  lua_getfield(L, table, "scrollPixels");
  // The type is tested strictly, so a numeric string such as "16" is refused although Lua could
  // convert it.
  const bool isNumber = lua_type(L, -1) == LUA_TNUMBER;
  const int pixels = isNumber ? Lua::ToInteger(L, -1) : 0;
  lua_pop(L, 1);
  // A step below one pixel would divide by zero.
  if (!isNumber || pixels < 1) throw std::runtime_error("Scroll panel creation must specify scrollPixels");
  scrollPixels_ = pixels;
  if (Control* background = GetBackgroundControl()) {
    background->AddAction(Event::DialogLayoutChanged, Action::Expand, scrollBarName_.c_str(), "");
    background->AddAction(Event::ScrollBarValueChanged, ScrollBar::kScrollBy, scrollBarName_.c_str(), "");
  }
  return true;
}

bool ScrollPanel::GetBackgroundEventData(Event::Type event, double& value, std::string& text) {
  switch (event) {
    case Event::DialogLayoutChanged: {
      if (!GetVisible()) return false;
      text = name_;
      // The content height grows to whole steps past the panel's bottom.
      const int64_t r = (int64_t{rect_.top} + Lua::NumberToInt(value) - rect_.bottom) % scrollPixels_;
      // With top 0, bottom 100, step 16 and value 130, the overshoot is 30 and r is 14, so value
      // becomes 132, two whole steps past the bottom. Content ending above the bottom gives r of 0
      // or less and keeps its value.
      if (r > 0) value += static_cast<double>(scrollPixels_ - r);
      return true;
    }
    case Event::ScrollBarValueChanged:
      if (!GetVisible()) return false;
      text = name_;
      value *= scrollPixels_;
      return true;
    default:
      return Panel::GetBackgroundEventData(event, value, text);
  }
}

int32_t ScrollPanel::RoundOffset(double value, int32_t scrollPixels) {
  const int64_t step = std::max(scrollPixels, 1);
  // Adding half a step rounds to the nearest one: with step 16, 23 gives 16 and 24 gives 32.
  const int64_t rounded = ((int64_t{Lua::NumberToInt(value)} + step / 2) / step) * step;
  // Far values stop at the last whole step inside the int range.
  return static_cast<int32_t>(std::clamp<int64_t>(rounded, INT32_MIN / step * step, INT32_MAX / step * step));
}

bool ScrollPanel::TakeAction(const ActionContext& context) {
  if (!Retired() && context.GetType() == Action::SetValue && internal::SameName(name_, context.GetVictim())) {
    SetScrollOffset(RoundOffset(context.GetValue(), scrollPixels_));
    // A value that came from the bar is not sent back to it, which would start an echo. Others are
    // forwarded unrounded.
    if (scrollBarName_ != context.GetSender())
      Manager().TakeAction(Action::SetValue, scrollBarName_.c_str(), context.GetValue());
    return true;
  }
  return Panel::TakeAction(context);
}

bool ScrollPanel::OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) {
  // The base class goes first, and a wheel turn it handles does not scroll this panel as well.
  if (Panel::OnMouseScroll(point, inViewport, delta)) return true;
  if (Retired() || !GetVisible() || !GetEnabled() || !Contains(point)) return false;
  Dispatch dispatch(*this);
  return GetLayoutDialog().Scroll(-delta);
}

}  // namespace UI
