#pragma once
// A clickable label. A left press inside it presses it (and asks the focus
// for it); the release ends the press and, inside it, clicks it. Element 1
// is the picture drawn over it ("foregroundOverlay"); while pressed its
// drawing moves by "pressedOffset".

#include "platform/os/point.h"
#include "qvui/controls/static.h"

namespace UI {

class Button : public Static {
 public:
  explicit Button(QVDialog* dialog) : Button(dialog, kButton) {}

  void Render(const platform::Matrix& world, float elapsed) override;
  Event::Type GetDefaultEvent() const override { return Event::ButtonClicked; }
  // "buttonClicked": the name and the identifier.
  bool GetEventData(Event::Type event, double& value, std::string& text) override;
  // Fills the table's "renderStates" with the button colours it lacks, then
  // the common keys, "foregroundOverlay" (element 1) and "pressedOffset".
  bool Load(lua_State* L, int index) override;
  // "addText", "setText" (any value replaces), "setValue" (the number as an
  // integer text), "setImage" (element 1); the common actions.
  bool HandleAction(const ActionContext& context) override;
  bool HandleMouse(uint32_t message, int32_t x, int32_t y) override;
  bool ContainsPoint(int32_t x, int32_t y) const override { return ControlBase::ContainsPoint(x, y); }

  virtual void OnClick();

  // Fills "renderStates" of the table at `index` (made when missing) with
  // the button colours where it has none: normal 0xFFC8C8C8, disabled
  // 0xC8808080, mouseOver 0xFFFFFFFF, pressed 0xFF969696. The script's
  // table is changed.
  static void FillRenderStateDefaults(lua_State* L, int index);

  bool Pressed() const { return pressed_; }
  platform::IntPoint PressedOffset() const { return pressedOffset_; }

 protected:
  Button(QVDialog* dialog, int32_t typeCode) : Static(dialog, typeCode) {}

  bool pressed_ = false;
  platform::IntPoint pressedOffset_{0, 0};
};

}  // namespace UI
