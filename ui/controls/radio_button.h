#pragma once
// A check box of a named group: checking one unchecks the others of its
// group in the dialog, without events. A click checks it.

#include <string>

#include "qvui/controls/check_box.h"

namespace UI {

class RadioButton : public CheckBox {
 public:
  explicit RadioButton(QVDialog* dialog) : CheckBox(dialog, kRadioButton) {}

  Event::Type GetDefaultEvent() const override { return Event::RadioButtonChanged; }
  // "radioButtonChanged": the name and the dialog's index of the group.
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, "groupName" (required), "radioOverlay" (element 1).
  bool Load(lua_State* L, int index) override;

  void OnClick() override;
  // Checking clears the group first; "radioButtonChanged" either way.
  void SetChecked(bool checked, bool byUser) override;
  const std::string& GetGroupName() const override { return groupName_; }

 private:
  std::string groupName_;
};

}  // namespace UI
