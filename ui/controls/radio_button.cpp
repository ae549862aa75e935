/*
 * Checks one button of a named group by having the dialog clear the group and then setting its own
 * flag; a click takes the same path as a user change. The group's index is asked of the dialog
 * when the event is read.
 */
#include "qvui/controls/radio_button.h"

#include <stdexcept>

#include "qvui/dialog/dialog.h"
#include "qvui/lua/lua_glue.h"

namespace UI {

bool RadioButton::Load(lua_State* L, int index) {
  // Made absolute first, because a negative index points elsewhere once something is pushed.
  if (index < 0) index = lua_gettop(L) + 1 + index;
  LoadCommon(L, index);
  if (!Lua::GetStringField(L, "groupName", groupName_, index))
    throw std::runtime_error("Radio button must have a groupName field");
  LoadOverlay(L, index, "radioOverlay");
  return true;
}

bool RadioButton::GetEventData(Event::Type event, double& value, std::string& text) {
  if (event != Event::RadioButtonChanged) return false;
  text = name_;
  value = dialog_ ? dialog_->GetRadioGroupIndex(groupName_) : -1;
  return true;
}

void RadioButton::OnClick() { SetChecked(true, true); }

void RadioButton::SetChecked(bool checked, bool byUser) {
  if (checked && dialog_) dialog_->ClearRadioButtonGroup(groupName_);
  checked_ = checked;
  if (dialog_) dialog_->SendEvent(Event::RadioButtonChanged, this, byUser);
}

}  // namespace UI
