#pragma once
// A panel's hover label: one line of white text on a dark box with a white
// outline. Its text arrives as "setText" (the answer to the panel's
// autotext request), after which it is exactly as large as its text. The
// switch that prevents every tooltip is shared by all tooltips of one UI
// (its owner keeps it); "setValue" 1.0 to any tooltip turns it on, any
// other value off.

#include <string>

#include "qvui/controls/static.h"

namespace UI {

class Tooltip : public Static {
 public:
  static constexpr uint32_t kFill = 0xFF10353C;
  static constexpr uint32_t kOutline = 0xFFFFFFFF;
  static constexpr const char* kFlagName = "PreventTooltips_FL";

  // Named `panelName` + "Tooltip"; hidden, in the font "UIFont", single
  // line. It keeps the request for the flag that prevents tooltips.
  Tooltip(QVDialog* dialog, const std::string& panelName, bool& tooltipsPrevented);

  void Render(const platform::Matrix& world, float elapsed) override;
  Event::Type GetDefaultEvent() const override { return Event::ShowObject; }
  // Nothing to read: true.
  bool Load(lua_State*, int) override { return true; }
  bool HandleAction(const ActionContext& context) override;

  bool Suppressed() const { return suppressed_; }
  void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
  bool Prevented() const { return prevented_; }
  double ShowDelay() const { return showDelay_; }
  double HideDelay() const { return hideDelay_; }
  const std::string& FlagName() const { return flagName_; }
  // The box drawn around the text: the bounding rectangle grown by 4 on the
  // left, 1 on top, 2 on the right and 2 at the bottom, kept inside the int
  // range.
  platform::IntRect FrameRect() const { return FrameAround(boundingRect_); }
  static platform::IntRect FrameAround(const platform::IntRect& text);

 private:
  bool& prevented_;
  bool suppressed_ = false;
  double showDelay_ = 1.0;
  double hideDelay_ = 10.0;
  std::string flagName_ = kFlagName;
};

}  // namespace UI
