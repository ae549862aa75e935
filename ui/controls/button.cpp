/*
 * Turns a script table into a button with two elements, tracks a press from mouse messages and
 * draws the result. HandleMouse sets pressed_ on the way down and, on a release inside, calls the
 * virtual OnClick, which sends the click through the dialog; GetEventData supplies the data for
 * that event. Render reads the same pressed_ to choose state, rate and offset. Load comes first,
 * because Render and "setImage" work on the elements it makes.
 */
#include "qvui/controls/button.h"

#include <string>

#include "qvui/dialog/dialog.h"
#include "qvui/internal/int_range.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/render/renderer.h"
#include "qvui/values/lua_color.h"
#include "qvui/values/lua_point.h"

namespace UI {

namespace {
constexpr float kPressedRate = 0.25f, kRate = 0.75f;
}  // namespace

void Button::FillRenderStateDefaults(lua_State* L, int index) {
  // The pushes below would shift a relative index, so it is made absolute first: with 3 values on
  // the stack, -1 becomes 3 + 1 - 1 = 3.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  lua_getfield(L, index, "renderStates");
  if (lua_isnil(L, -1)) {
    lua_pop(L, 1);
    lua_newtable(L);
    // lua_setfield pops what it stores; the copy keeps the new table on top for the loop.
    lua_pushvalue(L, -1);
    lua_setfield(L, index, "renderStates");
  }
  // A value that is not a table is the element loader's to ignore.
  if (lua_istable(L, -1)) {
    const struct {
      const char* key;
      uint32_t color;
    } defaults[] = {{"normal", 0xFFC8C8C8}, {"disabled", 0xC8808080}, {"mouseOver", 0xFFFFFFFF}, {"pressed", 0xFF969696}};
    for (const auto& d : defaults) {
      lua_getfield(L, -1, d.key);
      // Tested before the pop, which brings "renderStates" back to -1. Just nil counts as absent,
      // so a value of another type stays as the script wrote it.
      const bool absent = lua_isnil(L, -1);
      lua_pop(L, 1);
      if (!absent) continue;
      Lua::Color::Push(L, d.color);
      lua_setfield(L, -2, d.key);
    }
  }
  lua_pop(L, 1);
}

bool Button::Load(lua_State* L, int index) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  // Has to precede LoadCommon, which builds element 0 from this same table and would otherwise
  // miss the added colours.
  FillRenderStateDefaults(L, index);
  LoadCommon(L, index);
  LoadOverlay(L, index, "foregroundOverlay");
  Lua::GetPointField(L, "pressedOffset", pressedOffset_, index);
  return true;
}

bool Button::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::ButtonClicked) return false;
  text = name_;
  value = id_;
  return true;
}

bool Button::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::AddText: AddText(context.GetText().c_str()); return true;
    case Action::SetText: SetText(context.GetText().c_str()); return true;
    case Action::SetValue: SetText(std::to_string(Lua::NumberToInt(context.GetValue())).c_str()); return true;
    case Action::SetImage:
      if (elements_.size() < 2 || !elements_[1]) return false;
      return DXResource::SetImage(context, *elements_[1]);
    default: return Control::HandleAction(context);
  }
}

bool Button::HandleMouse(uint32_t message, int32_t x, int32_t y) {
  if (!enabled_ || !visible_) return false;
  switch (message) {
    case Message::LButtonDown:
    case Message::LButtonDblClk:
      if (!ContainsPoint(x, y)) return false;
      pressed_ = true;
      if (!hasFocus_ && dialog_) dialog_->RequestFocus(this);
      return true;
    case Message::LButtonUp:
      if (!pressed_) return false;
      // Cleared before OnClick, so whatever handles the click already finds the button released.
      pressed_ = false;
      if (ContainsPoint(x, y)) OnClick();
      return true;
    default: return false;
  }
}

void Button::OnClick() {
  if (dialog_) dialog_->SendEvent(Event::ButtonClicked, this, true);
}

void Button::Render(const platform::Matrix& world, float elapsed) {
  DXRenderer* renderer = Renderer();
  if (!renderer) return;
  platform::IntRect r = boundingRect_;
  QVUI_CONTROL_STATE state = GetRenderState();
  if (!visible_) {
    state = QVUI_STATE_HIDDEN;
  } else if (!enabled_) {
    state = QVUI_STATE_DISABLED;
  } else if (pressed_) {
    state = QVUI_STATE_PRESSED;
    // Moves the local copy, not boundingRect_: (10, 10, 74, 42) with an offset of (2, 3) is drawn
    // at (12, 13, 76, 45).
    r = internal::MovedRect(r, pressedOffset_.x, pressedOffset_.y);
  } else if (mouseOver_) {
    state = QVUI_STATE_MOUSEOVER;
  }
  const float rate = pressed_ ? kPressedRate : kRate;
  // The face and its text, then the picture over it and the text again in
  // that element's colours: the picture never hides the text.
  for (size_t i = 0; i < elements_.size() && i < 2; ++i) {
    if (!elements_[i]) continue;
    FadeElement(i, state, elapsed, rate);
    renderer->DrawSprite(r, world, *elements_[i]);
    if (text_) renderer->DrawText(world, *text_, *elements_[i], r, shadow_);
  }
}

}  // namespace UI
