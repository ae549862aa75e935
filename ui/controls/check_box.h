#pragma once
// A button with a checked state: a box (element 0's picture at its source
// size) with the text to its right and the check mark (element 1) drawn in
// the box while checked. A click flips the state; the box and the text
// both take the mouse.

#include "qvui/controls/button.h"

namespace UI {

class CheckBox : public Button {
 public:
  explicit CheckBox(QVDialog* dialog) : CheckBox(dialog, kCheckBox) {}

  void Render(const platform::Matrix& world, float elapsed) override;
  Event::Type GetDefaultEvent() const override { return Event::Default; }
  // "checkboxChecked" / "checkboxUnchecked": the name and 1 or 0.
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // The common keys, "checkOverlay" (element 1), "initiallyChecked".
  bool Load(lua_State* L, int index) override;
  // "setText" replaces; "setValue" checks (not 0) or unchecks without
  // events; the common actions.
  bool HandleAction(const ActionContext& context) override;
  bool ContainsPoint(int32_t x, int32_t y) const override;
  void UpdateRects() override;
  void SetText(const char* text) override;

  // Flips the state as the user, then "buttonClicked".
  void OnClick() override;
  bool GetChecked() const override { return checked_; }
  // Sends "checkboxChecked" or "checkboxUnchecked" (heard only when byUser).
  void SetChecked(bool checked, bool byUser) override;

  const platform::IntRect& BoxRect() const { return boxRect_; }
  const platform::IntRect& TextRect() const { return textRect_; }

 protected:
  CheckBox(QVDialog* dialog, int32_t typeCode) : Button(dialog, typeCode) {}
  // The text's rectangle: the bounding rectangle less 1.25 box widths on
  // the left.
  platform::IntRect ComputeTextRect() const;

  bool checked_ = false;
  bool markColourSet_ = false;
  platform::IntRect boxRect_;
  platform::IntRect textRect_;
};

}  // namespace UI
