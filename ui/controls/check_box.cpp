/*
 * Loads, lays out, toggles and draws a check box on top of the button's mouse handling. A click
 * arrives at OnClick, which flips checked_ through SetChecked and then reports the click itself.
 * UpdateRects derives boxRect_ and textRect_ from the control's position and element 0;
 * ContainsPoint and Render read the box from there. Render fades box, text and mark towards
 * colours chosen from checked_ and the control's state.
 */
#include "qvui/controls/check_box.h"

#include <cmath>

#include "qvui/dialog/dialog.h"
#include "qvui/internal/int_range.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/render/renderer.h"

namespace UI {

namespace {
constexpr float kPressedRate = 0.25f, kRate = 0.75f;

bool In(const platform::IntRect& r, int32_t x, int32_t y) {
  // Right and bottom edges are outside: a rectangle from x 10 to 90 holds 10 to 89, and an empty
  // one holds no point.
  return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}
}  // namespace

bool CheckBox::Load(lua_State* L, int index) {
  if (index < 0) index = lua_gettop(L) + 1 + index;
  LoadCommon(L, index);
  LoadOverlay(L, index, "checkOverlay");
  Lua::GetBoolField(L, "initiallyChecked", checked_, index);
  return true;
}

bool CheckBox::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::CheckboxChecked && event != Event::CheckboxUnchecked) return false;
  text = name_;
  value = checked_ ? 1.0 : 0.0;
  return true;
}

bool CheckBox::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::SetText: SetText(context.GetText().c_str()); return true;
    case Action::SetValue: SetChecked(context.GetValue() != 0.0, false); return true;
    // Goes past Button::HandleAction to Control, so "addText" and "setImage" are refused here.
    default: return Control::HandleAction(context);
  }
}

bool CheckBox::ContainsPoint(int32_t x, int32_t y) const { return In(boundingRect_, x, y) || In(boxRect_, x, y); }

platform::IntRect CheckBox::ComputeTextRect() const {
  platform::IntRect r = GetBoundingRect();
  const int32_t boxWidth = elements_.empty() || !elements_[0] ? 0 : elements_[0]->source.Width();
  // A box 16 wide moves the text by 20, one 5 wide by 6 (6.25 cut). The sum is made in 64 bits and
  // then clamped, so an extreme left edge cannot wrap.
  r.left = internal::ClampToInt(int64_t{r.left} + static_cast<int64_t>(std::trunc(boxWidth * 1.25)));
  return r;
}

void CheckBox::UpdateRects() {
  Static::UpdateRects();
  platform::IntRect source;
  int32_t fontHeight = 0;
  if (!elements_.empty() && elements_[0]) {
    source = elements_[0]->source;
    if (DXResourceCache* cache = elements_[0]->Cache()) fontHeight = cache->GetFontHeight(elements_[0]->font);
  }
  const int64_t sw = int64_t{source.right} - source.left, sh = int64_t{source.bottom} - source.top;
  // With a font the box sits a quarter of its height down. Otherwise it is centred: a control 30
  // high with a box 20 high gives 5, and one 10 high with a box 30 high gives -10, above the
  // control.
  const int64_t f = fontHeight > 0 ? static_cast<int64_t>(std::trunc(fontHeight * 0.25)) : (int64_t{height_} - sh) / 2;
  boxRect_ = {x_, internal::ClampToInt(y_ + f), internal::ClampToInt(x_ + sw), internal::ClampToInt(y_ + f + sh)};
  textRect_ = ComputeTextRect();
}

void CheckBox::SetText(const char* text) {
  textRect_ = ComputeTextRect();
  LayOut(text, true, textRect_);
}

void CheckBox::OnClick() {
  SetChecked(!checked_, true);
  if (dialog_) dialog_->SendEvent(Event::ButtonClicked, this, true);
}

void CheckBox::SetChecked(bool checked, bool byUser) {
  // Stored before sending because GetEventData reads checked_. The event is sent even when the
  // state does not change.
  checked_ = checked;
  if (dialog_) dialog_->SendEvent(checked ? Event::CheckboxChecked : Event::CheckboxUnchecked, this, byUser);
}

void CheckBox::Render(const platform::Matrix& world, float elapsed) {
  DXRenderer* renderer = Renderer();
  if (!renderer || elements_.empty() || !elements_[0]) return;
  DXResource* mark = elements_.size() > 1 ? elements_[1].get() : nullptr;
  // Happens at the first drawing and not in Load, so a "setValue" sent in between still counts;
  // later changes fade.
  if (!markColourSet_ && mark) {
    // The mark starts where it belongs, without a fade from white.
    mark->imageColors.SetCurrent(
        ColorValue::FromArgb(mark->imageColors.GetByState(checked_ ? QVUI_STATE_PRESSED : QVUI_STATE_HIDDEN)));
    markColourSet_ = true;
  }
  QVUI_CONTROL_STATE state = GetRenderState();
  float rate = kRate;
  if (!visible_) {
    state = QVUI_STATE_HIDDEN;
  } else if (!enabled_) {
    state = QVUI_STATE_DISABLED;
  } else if (pressed_ || checked_) {
    state = QVUI_STATE_PRESSED;
    rate = kPressedRate;
  } else if (mouseOver_) {
    state = QVUI_STATE_MOUSEOVER;
  }
  DXResource& box = *elements_[0];
  box.imageColors.Fade(state, elapsed, rate);
  box.fontColors.Fade(state, elapsed, rate);
  renderer->DrawSprite(boxRect_, world, box);
  if (text_) {
    text_->Fade(state, elapsed, rate);
    renderer->DrawText(world, *text_, box, textRect_, shadow_);
  }
  if (mark) {
    // An unchecked mark is still drawn, fading to its hidden colour, and stays hidden while the
    // box is merely pressed.
    mark->imageColors.Fade(checked_ ? state : QVUI_STATE_HIDDEN, elapsed, rate);
    renderer->DrawSprite(boxRect_, world, *mark);
  }
}

}  // namespace UI
