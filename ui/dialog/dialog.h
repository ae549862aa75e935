#pragma once
// The container every panel is built on: its controls by identifier (the
// order of hit tests, drawing and Tab cycling), the control under the mouse,
// points turned from the handler tree's space into the dialog's own, the
// routing of mouse, wheel and keys to the controls, radio groups, and one
// callback that tells the owner about control events.
//
// Dialog space: a point of the handler tree, through the inverse of the
// dialog's world transform, less the rectangle's top left, plus the scroll
// offset. Control rectangles are in dialog space.

#include <cstdint>
#include <map>
#include <string>

#include "platform/math/matrix.h"
#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "platform/window/virtual_keys.h"
#include "qvui/actions/event.h"

namespace UI {

class ControlBase;
class DialogHost;
class QVFocus;
class Static;

// Messages the dialog hands its controls.
namespace Message {
constexpr uint32_t KeyDown = 0x100;
constexpr uint32_t KeyUp = 0x101;
constexpr uint32_t MouseMove = 0x200;
constexpr uint32_t LButtonDown = 0x201;
constexpr uint32_t LButtonUp = 0x202;
constexpr uint32_t LButtonDblClk = 0x203;
}  // namespace Message

class QVDialog {
 public:
  using Callback = void (*)(QVDialog* dialog, Event::Type event, int32_t controlId, ControlBase* control,
                            void* userData);

  // The host must outlive the dialog.
  explicit QVDialog(DialogHost& host);
  QVDialog(const QVDialog&) = delete;
  QVDialog& operator=(const QVDialog&) = delete;
  // Forgets its controls (their owner deletes them) and gives up the focus's
  // reference; a focused control of this dialog loses the focus.
  virtual ~QVDialog();

  virtual void SetCallback(Callback callback, void* userData);
  // Calls the callback with the control's identifier (0 without a control).
  // False without a callback or when not caused by the user.
  virtual bool SendEvent(Event::Type event, ControlBase* control, bool byUser);

  // Identifier 1 is the default control. An identifier already in use is
  // refused (false).
  virtual bool AddControl(ControlBase* control, int32_t id);
  // The control's index is the number of controls now; then its OnInit.
  virtual bool InitControl(ControlBase* control);
  // Before a control goes: it loses the focus and stops being hot. It also
  // leaves the map when it is in it. True.
  virtual bool RemoveControlRefs(ControlBase* control);
  // The first enabled, visible control containing the point (dialog space).
  virtual ControlBase* GetControlAtPoint(const platform::IntPoint& point) const;
  // Unchecks, without events, every radio button of the group (any case).
  virtual void ClearRadioButtonGroup(const std::string& group);
  // How many radio buttons (of any group) come before the group's checked
  // one; -1 when none of the group is checked.
  virtual int32_t GetRadioGroupIndex(const std::string& group) const;

  virtual bool FocusDefaultControl(int32_t flag);
  virtual bool RequestFocus(ControlBase* control);
  virtual void ClearFocus();
  virtual void ClearFocusIfMine();
  virtual void CycleFocus(bool forward);

  virtual bool GetVisible() const { return visible_; }
  virtual void SetVisible(bool visible);
  virtual bool GetEnabled() const { return enabled_; }
  virtual void SetEnabled(bool enabled);
  virtual void SetBackgroundColor(uint32_t argb) { backgroundColor_ = argb; }
  virtual platform::IntPoint GetLocation() const { return {rect_.left, rect_.top}; }
  virtual const platform::IntRect& GetRect() const { return rect_; }
  virtual void SetRect(const platform::IntRect& rect);
  virtual int32_t GetWidth() const { return rect_.Width(); }
  virtual int32_t GetHeight() const { return rect_.Height(); }
  virtual void SetCaptureClicks(bool capture) { captureClicks_ = capture; }
  virtual void SetScrollOffset(int32_t offset) { scrollOffset_ = offset; }
  virtual int32_t GetScrollOffset() const { return scrollOffset_; }

  // The last mouse point lies inside the rectangle.
  virtual bool IsMouseInside() const;
  virtual bool OnMouseMove(const platform::IntPoint& point, const platform::Matrix& world);
  virtual bool OnLButtonDown(const platform::IntPoint& point, const platform::Matrix& world);
  virtual bool OnLButtonDblClk(const platform::IntPoint& point, const platform::Matrix& world);
  virtual bool OnLButtonUp(const platform::IntPoint& point, const platform::Matrix& world);
  virtual bool OnRButtonDown() { return false; }
  virtual bool OnRButtonUp() { return false; }
  virtual bool OnMouseScroll(const platform::IntPoint& point, const platform::Matrix& world, int32_t delta);
  virtual bool OnKeyDown(uint32_t key, int64_t lparam);
  virtual bool OnKey(uint32_t key, int64_t lparam);
  virtual bool OnKeyUp(uint32_t key, int64_t lparam);
  virtual bool OnChar(uint32_t character, int64_t lparam);
  // Hidden or disabled: nothing is hot and the last point is forgotten.
  // Otherwise the hot control follows the last point.
  virtual bool UpdateMouseOver();

  // The point in the dialog's parent space (the inverse world transform,
  // truncated toward zero), and that point in dialog space.
  static platform::IntPoint ToParentSpace(const platform::IntPoint& point, const platform::Matrix& world);
  platform::IntPoint ToDialogSpace(const platform::IntPoint& parentPoint) const;

  const std::map<int32_t, ControlBase*>& Controls() const { return controls_; }
  ControlBase* Hot() const { return hot_; }
  platform::IntPoint LastPoint() const { return lastPoint_; }
  uint32_t BackgroundColor() const { return backgroundColor_; }
  const std::string& Title() const { return title_; }
  void SetTitle(std::string title) { title_ = std::move(title); }
  Static* Background() const { return background_; }
  void SetBackground(Static* background) { background_ = background; }
  DialogHost* Host() const { return host_; }
  // Whether the focused control is one of this dialog's.
  bool HasFocusedControl() const;

 protected:
  // The hot control becomes the one at the point (dialog space), with the
  // leave and enter notices.
  void SetHotControl(const platform::IntPoint& point);

 private:
  // Offers a mouse message to the focused control when it is this dialog's
  // and enabled.
  bool MouseToFocused(uint32_t message, const platform::IntPoint& point);
  ControlBase* EnabledFocused() const;
  ControlBase* EnabledAt(const platform::IntPoint& point) const;
  bool Routable() const { return visible_ && enabled_; }
  void Track(const platform::IntPoint& point, const platform::Matrix& world);

  std::map<int32_t, ControlBase*> controls_;
  Static* background_ = nullptr;
  QVFocus* focus_;
  ControlBase* hot_ = nullptr;
  bool visible_ = true;
  bool enabled_ = true;
  bool captureClicks_ = false;
  std::string title_;
  platform::IntRect rect_;
  int32_t scrollOffset_ = 0;
  platform::IntPoint lastPoint_{-1, -1};
  uint32_t backgroundColor_ = 0;
  Callback callback_ = nullptr;
  void* userData_ = nullptr;
  DialogHost* host_;
};

}  // namespace UI
