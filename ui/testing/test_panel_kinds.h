/*
 * Gives panel tests small working controls, handed to a panel as a table of factories keyed by the
 * script's adder names. A mouse press and release run through the button's HandleMouse, which ends
 * in the virtual OnClick; the check box and radio button override that to change their state
 * first. State changes and clicks leave through the dialog's SendEvent, and whoever receives an
 * event can ask the control for its text and value with GetEventData. Drawing and key presses are
 * noted in one log shared by all the kinds.
 */
#pragma once
// Control kinds for tests of panels: a label that never takes the mouse, a
// tooltip that sizes itself to its text, a push button, a check box and a
// radio button with the events a panel dispatches, and a control that takes
// the keyboard focus. Each logs what it is told to `log` when one is given.

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "qvui/controls/control.h"
#include "qvui/dialog/dialog.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/manager/manager_impl.h"
#include "qvui/panels/panel.h"

namespace UI::testing {

// One pointer for the whole program and not an owner. PanelFixture aims it at its own vector and
// sets it back to null in its destructor, since controls that logged later would otherwise write
// to a dead vector.
inline std::vector<std::string>* g_kindLog = nullptr;

inline void NoteKind(const std::string& line) {
  if (g_kindLog) g_kindLog->push_back(line);
}

class TestLabel : public UI::Control {
 public:
  explicit TestLabel(UI::QVDialog* dialog, int32_t typeCode = kStatic) : Control(dialog, typeCode) {}
  void Render(const platform::Matrix&, float) override { NoteKind("draw " + name_); }
  UI::Event::Type GetDefaultEvent() const override { return UI::Event::Default; }
  bool Load(lua_State* L, int index) override { return LoadCommon(L, index); }
  bool ContainsPoint(int32_t, int32_t) const override { return false; }
  bool HandleAction(const UI::ActionContext& context) override {
    if (context.GetType() == UI::Action::SetText) {
      text = context.GetText();
      return true;
    }
    return Control::HandleAction(context);
  }
  std::string text;
};

// 7 by 12 pixels a character, one line.
class TestTooltip final : public TestLabel {
 public:
  // The flag is bound by reference to the manager's own, so this tooltip reads and writes manager
  // state and must not outlive the manager. The name derives from the panel's: a panel "Bag" gets
  // "BagTooltip".
  explicit TestTooltip(UI::Panel& panel) : TestLabel(&panel), prevented_(panel.Manager().TooltipsPrevented()) {
    name_ = panel.Name() + "Tooltip";
  }
  UI::Event::Type GetDefaultEvent() const override { return UI::Event::ShowObject; }
  bool HandleAction(const UI::ActionContext& context) override {
    switch (context.GetType()) {
      case UI::Action::SetText:
        text = context.GetText();
        // "Hello" becomes 35 by 12, and an empty text collapses to 0 by 0. The length counts
        // bytes, so a multi-byte character widens the tooltip by more than 7.
        SetSize(static_cast<int32_t>(text.size()) * 7, text.empty() ? 0 : 12);
        return true;
      // Exactly 1 prevents tooltips; any other value allows them again, for the manager as a
      // whole.
      case UI::Action::SetValue: prevented_ = context.GetValue() == 1.0; return true;
      // Goes straight to Control, past TestLabel, which loses nothing because the label adds only
      // SetText and that is handled above.
      default: return Control::HandleAction(context);
    }
  }

 private:
  bool& prevented_;
};

// Pressed by a left press inside, clicked by the release inside.
class TestButton : public UI::Control {
 public:
  explicit TestButton(UI::QVDialog* dialog, int32_t typeCode = kButton) : Control(dialog, typeCode) {}
  void Render(const platform::Matrix&, float) override { NoteKind("draw " + name_); }
  UI::Event::Type GetDefaultEvent() const override { return UI::Event::ButtonClicked; }
  bool Load(lua_State* L, int index) override { return LoadCommon(L, index); }
  bool GetEventData(UI::Event::Type event, double& value, std::string& text) override {
    if (event != UI::Event::ButtonClicked) return false;
    // The value is the button's id: a button "Ok" with id 3 reports "Ok" and 3.
    text = name_;
    value = GetId();
    return true;
  }
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override {
    if (!GetEnabled() || !GetVisible()) return false;
    // A double click counts as a press, so the second press of a quick pair also leads to a click
    // on its release.
    if (message == UI::Message::LButtonDown || message == UI::Message::LButtonDblClk) {
      if (!ContainsPoint(x, y)) return false;
      pressed = true;
      if (!HasFocus()) dialog_->RequestFocus(this);
      return true;
    }
    if (message == UI::Message::LButtonUp && pressed) {
      // Cleared before OnClick, so code reached by the event already sees the button up. A release
      // outside is still taken but clicks nothing, and one without an earlier press falls through
      // to false.
      pressed = false;
      if (ContainsPoint(x, y)) OnClick();
      return true;
    }
    return false;
  }
  bool HandleKeyboard(uint32_t, uint32_t key, int64_t) override {
    NoteKind("key " + std::to_string(key) + " " + name_);
    // Every key is logged, but only the space bar is reported as handled.
    return key == ' ';
  }
  virtual void OnClick() { dialog_->SendEvent(UI::Event::ButtonClicked, this, true); }
  bool pressed = false;
};

class TestCheckBox : public TestButton {
 public:
  explicit TestCheckBox(UI::QVDialog* dialog, int32_t typeCode = kCheckBox) : TestButton(dialog, typeCode) {}
  UI::Event::Type GetDefaultEvent() const override { return UI::Event::Default; }
  bool GetEventData(UI::Event::Type event, double& value, std::string& text) override {
    // The ButtonClicked event that a click also sends gets no data here, unlike on a plain button.
    if (event != UI::Event::CheckboxChecked && event != UI::Event::CheckboxUnchecked) return false;
    text = name_;
    value = checked ? 1.0 : 0.0;
    return true;
  }
  void OnClick() override {
    // The state changes first, so a click sends CheckboxChecked or CheckboxUnchecked and then
    // ButtonClicked.
    SetChecked(!checked, true);
    dialog_->SendEvent(UI::Event::ButtonClicked, this, true);
  }
  bool GetChecked() const override { return checked; }
  void SetChecked(bool value, bool byUser) override {
    checked = value;
    // Sent even when the value stays the same, and for changes not made by the user; byUser tells
    // the two apart.
    dialog_->SendEvent(value ? UI::Event::CheckboxChecked : UI::Event::CheckboxUnchecked, this, byUser);
  }
  bool checked = false;
};

class TestRadioButton final : public TestCheckBox {
 public:
  explicit TestRadioButton(UI::QVDialog* dialog) : TestCheckBox(dialog, kRadioButton) {}
  UI::Event::Type GetDefaultEvent() const override { return UI::Event::RadioButtonChanged; }
  bool Load(lua_State* L, int index) override {
    LoadCommon(L, index);
    Lua::GetStringField(L, "groupName", group, index);
    return true;
  }
  bool GetEventData(UI::Event::Type event, double& value, std::string& text) override {
    if (event != UI::Event::RadioButtonChanged) return false;
    text = name_;
    // Reports the group's index as the dialog gives it, not this button's own checked flag.
    value = dialog_->GetRadioGroupIndex(group);
    return true;
  }
  // A click only ever checks; clicking a checked button sends RadioButtonChanged again. No
  // ButtonClicked follows, unlike the check box.
  void OnClick() override { SetChecked(true, true); }
  const std::string& GetGroupName() const override { return group; }
  void SetChecked(bool value, bool byUser) override {
    // Clearing comes before setting the own flag, so this button ends up checked even if the clear
    // touches it as well. Unchecking skips the clear and leaves the rest of the group alone.
    if (value) dialog_->ClearRadioButtonGroup(group);
    checked = value;
    dialog_->SendEvent(UI::Event::RadioButtonChanged, this, byUser);
  }
  std::string group;
};

// The kinds under the adder names scripts use.
inline UI::PanelKinds TestPanelKinds() {
  UI::PanelKinds kinds;
  kinds.background = [](UI::Panel& panel) -> std::unique_ptr<UI::Control> { return std::make_unique<TestLabel>(&panel); };
  // The tooltip takes the panel itself rather than a dialog pointer, because it needs the panel's
  // name and manager.
  kinds.tooltip = [](UI::Panel& panel) -> std::unique_ptr<UI::Control> {
    return std::make_unique<TestTooltip>(panel);
  };
  kinds.adders = {
      {"AddStatic", [](UI::Panel& panel) -> std::unique_ptr<UI::Control> { return std::make_unique<TestLabel>(&panel); }},
      {"AddButton", [](UI::Panel& panel) -> std::unique_ptr<UI::Control> { return std::make_unique<TestButton>(&panel); }},
      {"AddCheckBox",
       [](UI::Panel& panel) -> std::unique_ptr<UI::Control> { return std::make_unique<TestCheckBox>(&panel); }},
      {"AddRadioButton",
       [](UI::Panel& panel) -> std::unique_ptr<UI::Control> { return std::make_unique<TestRadioButton>(&panel); }},
  };
  return kinds;
}

}  // namespace UI::testing
