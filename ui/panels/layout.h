#pragma once
// A panel's layout: its controls flowed in rows (left to right or right to
// left; the other kinds leave every control where its table put it), the
// order in which they flow, a counter that holds relayouts back while
// controls are being added, and an undrawn value carrier through which the
// content height and wheel steps reach the panel as events of its own.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "qvui/controls/control_base.h"

namespace UI {

class QVDialog;

class Layout {
 public:
  enum Kind : int32_t { Manual = 0, LeftToRight = 1, RightToLeft = 2, TopToBottom = 3, BottomToTop = 4, Centered = 5 };

  virtual ~Layout() = default;

  // The kind named by a word of a panel table (any case); any other word is
  // Manual.
  static int32_t KindFromName(const std::string& name);

  // Flows the visible controls of the order. Only the row kinds move
  // controls; hidden controls keep their places and take no room. Afterwards
  // rowBottom is the content height (Manual keeps the last one).
  void Arrange();

  int32_t primaryOrder = Manual;
  int32_t secondaryOrder = Manual;  // kept, never used
  int32_t rowBottom = 0;
  platform::IntPoint offset;        // gap between controls (x) and rows (y)
  platform::IntRect border;         // inner margins: left, top, right, bottom
  platform::IntRect area;           // (0, 0, panel width, panel height)
  std::vector<ControlBase*> order;  // not owned
};

// The carrier of the layout's numbers: a control of the panel that is never
// drawn, never in its control map (identifier 0), holding a value in
// [-100000, 100000].
class HeightCarrier final : public ControlBase {
 public:
  static constexpr int32_t kMin = -100000;
  static constexpr int32_t kMax = 100000;

  explicit HeightCarrier(QVDialog* dialog) : ControlBase(dialog, kSlider) {}
  void Render(const platform::Matrix&, float) override {}
  bool CanHaveFocus() const override { return false; }
  bool ContainsPoint(int32_t, int32_t) const override { return false; }
  // Clamped into the range; no event.
  void SetValue(int64_t value);
  int32_t GetValue() const { return value_; }

 private:
  int32_t value_ = 0;
};

class LayoutDialog {
 public:
  // `dialog` is the panel that owns this layout.
  explicit LayoutDialog(QVDialog& dialog) : dialog_(dialog), heightCarrier_(&dialog) {}
  virtual ~LayoutDialog() = default;
  LayoutDialog(const LayoutDialog&) = delete;
  LayoutDialog& operator=(const LayoutDialog&) = delete;

  // Unless suspended: arranges, carries the content height and tells the
  // panel ("dialogLayoutChanged"). Always then the dialog's hot control.
  virtual void Relayout();
  // Scrolling layouts carry the wheel's delta to the panel
  // ("scrollBarValueChanged"); answers whether this one scrolls.
  virtual bool Scroll(int32_t delta);

  void AddControl(ControlBase* control) { layout_.order.push_back(control); }
  void RemoveControl(ControlBase* control);
  // With more than one control in the order: the control goes first.
  void MoveToFront(ControlBase* control);

  // Held while controls are added or tooltip text is asked for. Resuming
  // after an addition relayouts when the count reaches 0; resuming without
  // a relayout only counts down (never below 0).
  void Suspend() { ++suspendCount_; }
  void Resume(bool relayout);
  int32_t SuspendCount() const { return suspendCount_; }

  void SetScrolling(bool scrolling) { scrolling_ = scrolling; }
  bool Scrolling() const { return scrolling_; }
  UI::Layout& GetLayout() { return layout_; }
  const UI::Layout& GetLayout() const { return layout_; }
  HeightCarrier& Carrier() { return heightCarrier_; }

 private:
  UI::Layout layout_;
  int32_t suspendCount_ = 0;
  bool scrolling_ = false;
  QVDialog& dialog_;
  HeightCarrier heightCarrier_;
};

}  // namespace UI
