// A panel read from its script's tables: the panel's own, the background's
// and each control's, added as the script calls the panel's methods.
#include "qvui/panels/panel.h"

#include <stdexcept>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_point.h"
#include "qvui/values/lua_rect.h"

namespace UI {

namespace {

// The key in the script's table and also in the panel's own object table, so storing and fetching
// must both use it.
constexpr const char* kCreateObject = "createObject";

// t[name] at index when it is a "QV.Color"; anything else leaves out alone.
void ReadColour(lua_State* L, const char* name, uint32_t& out, int index) {
  // The metatable is checked before the cast, since another kind of userdata would be read as a
  // colour. lua_getmetatable pushes nothing when there is none.
  lua_getfield(L, index, name);
  if (lua_isuserdata(L, -1) && lua_getmetatable(L, -1)) {
    if (Lua::IsMetatable(L, Lua::Color::kMetatable)) out = *static_cast<const uint32_t*>(lua_touserdata(L, -1));
  }
  lua_pop(L, 1);
}

}  // namespace

// Much of what is read only waits in members: AddBackground later applies colour, click capture,
// offset and border, so this has to run before it.
bool Panel::Load(lua_State* L) {
  const int table = lua_gettop(L);
  initialState_ = Control::ReadInitialState(L, table);
  if (initialState_ == Control::Disabled) QVDialog::SetEnabled(false);
  if (initialState_ == Control::Hidden) QVDialog::SetVisible(false);
  std::string word;
  lua_getfield(L, table, "layout");
  if (lua_istable(L, -1)) {
    const int layout = lua_gettop(L);
    UI::Layout& flow = layout_.GetLayout();
    // The order changes only when the table names one; otherwise the layout keeps its own.
    if (Lua::GetStringField(L, "primaryOrder", word, layout)) flow.primaryOrder = UI::Layout::KindFromName(word);
    if (Lua::GetStringField(L, "secondaryOrder", word, layout)) flow.secondaryOrder = UI::Layout::KindFromName(word);
    Lua::GetPointField(L, "offset", offset_, layout);
    Lua::GetRectField(L, "border", border_, layout);
  }
  lua_pop(L, 1);
  bool keyboard = false;
  Lua::GetBoolField(L, "enableKeyboard", keyboard, table);  // read; nothing depends on it
  ReadColour(L, "color", colour_, table);
  Lua::GetBoolField(L, "save", save_, table);
  Lua::GetBoolField(L, "captureClicks", captureClicks_, table);
  Lua::GetBoolField(L, "setCursor", setCursor_, table);
  lua_getfield(L, table, kCreateObject);
  // Both branches take the field off the stack, SetCreateFunction doing so itself. A missing field
  // is fine, any other non-function is a script error.
  if (lua_isfunction(L, -1)) {
    SetCreateFunction(L);
  } else {
    const bool absent = lua_isnil(L, -1);
    lua_pop(L, 1);
    if (!absent) throw std::runtime_error(std::string("Field ") + kCreateObject + " must be a function");
  }
  double z = 0.0;
  if (Lua::GetNumberField(L, "z", z, table)) RangeCheckZ(z);
  // Leaves the panel's table on top, as it was on entry.
  lua_settop(L, table);
  return true;
}

// Without a script state there is nothing to call the function in, so it is dropped. The flag set
// at the end also tells ReleaseScripts that there is an object table to release.
void Panel::SetCreateFunction(lua_State* L) {
  if (!state_) {
    lua_pop(L, 1);
    return;
  }
  Lua::SetObjectField(L, kCreateObject, this);
  hasCreateObject_ = true;
}

// On success the function is left on top of the returned state for the caller to use up; on null
// nothing stays pushed.
lua_State* Panel::PushCreateFunction() {
  if (!hasCreateObject_ || !state_) return nullptr;
  Lua::GetObjectField(state_, kCreateObject, this);
  if (lua_isfunction(state_, -1)) return state_;
  lua_pop(state_, 1);
  return nullptr;
}

// The label gives the panel its name, rectangle and size, hence the demand that it come before the
// controls. A panel whose kinds make no background fails here too.
void Panel::AddBackground(lua_State* L, int index) {
  Dispatch dispatch(*this);  // "load" may destroy the panel
  if (!owned_.empty()) throw std::runtime_error("Background static control must be added before any other control");
  if (!background_ || !background_->Load(L, index)) throw std::runtime_error("Background control failed to load");
  FireEvent(Event::LoadObject, background_.get(), background_->GetName(), false, 0.0);
  // A retired panel has already released its scripts and must not be set up or shown again.
  if (retired_) return;
  name_ = background_->GetName();
  // The label's place on screen becomes the panel's, and must be read before the label moves to
  // the panel's own origin. A label at (40, 30, 240, 130) gives that rectangle to the panel and a
  // layout area of (0, 0, 200, 100).
  rect_ = background_->OnScreen();
  background_->SetLocation(0, 0);
  // The label takes the size of its first element's source image; with no elements it becomes 0 by
  // 0.
  const platform::IntRect source =
      background_->Elements().empty() ? platform::IntRect{} : background_->Elements()[0]->source;
  background_->SetSize(source.Width(), source.Height());
  // Comes after name_ is set, because the tooltip's maker reads it. The tooltip starts hidden.
  if (kinds_->tooltip) {
    tooltip_ = kinds_->tooltip(*this);
    if (tooltip_) tooltip_->SetVisible(false);
  }
  SetCallback(&Panel::Callback, this);
  SetBackgroundColor(colour_);
  QVDialog::SetVisible(initialState_ != Control::Hidden);
  SetCaptureClicks(captureClicks_);
  SetRect(rect_);
  UI::Layout& flow = layout_.GetLayout();
  flow.offset = offset_;
  flow.border = border_;
  flow.area = {0, 0, rect_.Width(), rect_.Height()};
}

// An empty name means that AddBackground has not finished. The identifier is noted early because
// AddControl moves nextId_ on, and the control may be gone by the time it is looked up.
void Panel::AddFromTable(PanelKinds::Maker maker, lua_State* L, int index) {
  if (name_.empty()) throw std::runtime_error("Must add background to panel before adding a control");
  Dispatch dispatch(*this);  // "load" may destroy the panel
  const int32_t id = nextId_;  // the control's, once added
  {
    // Held from the load on: the control sizing itself must not lay the
    // panel out before it is in.
    struct Hold {
      // The destructor resumes the layout even when the load throws; added is then still false.
      LayoutDialog& layout;
      bool added = false;
      ~Hold() { layout.Resume(added); }
    } hold{layout_};
    layout_.Suspend();
    std::unique_ptr<Control> control = maker ? maker(*this) : nullptr;
    if (!control || !control->Load(L, index)) throw std::runtime_error("Control failed to load");
    AddControl(std::move(control));
    hold.added = true;
  }
  // Where the layout put it; its "load" may have destroyed it or the panel.
  if (const Control* added = retired_ ? nullptr : FindControl(id)) ReportIfOutside(*added, Lua::CallerPlace(L));
}

void Panel::ReportIfOutside(const Control& control, const std::string& place) const {
  // Measured from the panel's top left corner, edges included: in a panel 200 wide, a right edge
  // of 200 fits and 210 is reported.
  const platform::IntRect r = control.GetBoundingRect();
  // A scroll panel's content goes on below its bottom edge.
  const bool inside = r.left >= 0 && r.top >= 0 && r.right <= rect_.Width() &&
                      (layout_.Scrolling() || r.bottom <= rect_.Height());
  if (inside) return;
  // Without a known place the brackets are left out altogether.
  const std::string where = place.empty() ? "" : " (" + place + ")";
  const std::string at = "(" + std::to_string(r.left) + ", " + std::to_string(r.top) + ", " + std::to_string(r.right) +
                         ", " + std::to_string(r.bottom) + ")";
  const std::string size = "(" + std::to_string(rect_.Width()) + " x " + std::to_string(rect_.Height()) + ")";
  // Only a report: the control stays in the panel. It reads like: Control "Ok" at (150, 10, 210,
  // 30) sticks out of panel "Menu" (200 x 100): it is not drawn.
  manager_.ReportPanelMistake("Control \"" + control.GetName() + "\"" + where + " at " + at +
                              " sticks out of panel \"" + name_ + "\" " + size + ": it is not drawn");
}

}  // namespace UI
