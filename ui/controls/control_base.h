#pragma once
// The input and geometry base of every control: what the dialog drives
// (mouse, keys, focus, hot state), its rectangle in dialog space, its
// drawable elements, the actions it sends when its events fire, and the
// flashing that the kinds fold into their choice of render state.

#include <climits>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "qvui/actions/action_context.h"
#include "qvui/render/color_set.h"
#include "qvui/render/dx_resource.h"

class DXRenderer;
class DXResourceCache;

namespace UI {

class QVDialog;

class ControlBase {
 public:
  // The kinds' type codes.
  static constexpr int32_t kButton = 0;
  static constexpr int32_t kStatic = 1;
  static constexpr int32_t kCheckBox = 2;
  static constexpr int32_t kRadioButton = 4;
  static constexpr int32_t kSlider = 6;
  static constexpr int32_t kEditBox = 7;
  static constexpr int32_t kListBox = 8;
  static constexpr int32_t kScrollBar = 9;
  // A flash count that lasts until "endFlash".
  static constexpr int32_t kFlashForever = INT_MAX;

  // The dialog owns the control's place, not the control.
  ControlBase(QVDialog* dialog, int32_t typeCode) : dialog_(dialog), typeCode_(typeCode) {}
  ControlBase(const ControlBase&) = delete;
  ControlBase& operator=(const ControlBase&) = delete;
  virtual ~ControlBase();

  virtual int32_t OnInit() { return 0; }
  virtual void Render(const platform::Matrix& world, float elapsed) = 0;
  virtual bool HandleChar(uint32_t) { return false; }
  virtual bool HandleKeyboard(uint32_t, uint32_t, int64_t) { return false; }
  // x, y in dialog space.
  virtual bool HandleMouse(uint32_t, int32_t, int32_t) { return false; }
  virtual bool HandleMouseWheel(int32_t) { return false; }
  // The rectangles again, then the dialog's hot control.
  virtual void Refresh();
  virtual bool CanHaveFocus() const { return visible_ && enabled_; }
  virtual void OnFocusIn() { hasFocus_ = true; }
  virtual void OnFocusOut() { hasFocus_ = false; }
  virtual void OnMouseEnter() { mouseOver_ = true; }
  virtual void OnMouseLeave() { mouseOver_ = false; }
  virtual bool ContainsPoint(int32_t x, int32_t y) const;
  // Disabling or hiding a control that holds the focus (itself or through
  // a control it embeds) clears the focus.
  virtual void SetEnabled(bool enabled);
  virtual bool GetEnabled() const { return enabled_; }
  virtual void SetVisible(bool visible);
  virtual bool GetVisible() const { return visible_; }
  virtual bool IsDefault() const { return isDefault_; }
  virtual void SetDefault(bool isDefault) { isDefault_ = isDefault; }
  virtual QVDialog* GetDialog() const { return dialog_; }
  virtual int32_t GetIndex() const { return index_; }
  virtual void SetIndex(int32_t index) { index_ = index; }
  virtual void SetSize(int32_t width, int32_t height);
  virtual std::pair<int32_t, int32_t> GetSize() const { return {width_, height_}; }
  virtual void UpdateRects();

  // Radio buttons and check boxes: their group and checked state. A quiet
  // change sends no events.
  virtual const std::string& GetGroupName() const;
  virtual bool GetChecked() const { return false; }
  virtual void SetChecked(bool, bool /*fireEvents*/) {}

  // The control that embeds this one and answers for it (a list box's own
  // scroll bar): it loads, lays out, draws and feeds it, and the dialog's
  // map does not hold it. Null for a control of the map.
  ControlBase* Owner() const { return owner_; }
  void SetOwner(ControlBase* owner) { owner_ = owner; }
  // This control when it is one of the map's, else the one of the map that
  // embeds it: what the dialog draws, cycles and hit-tests in its stead.
  ControlBase& Outermost();
  // Whether the process focus lies with this control or one it embeds.
  bool HoldsFocus() const;

  // (x, y, x + width, y + height), computed now, without overflow.
  platform::IntRect GetBoundingRect() const;
  const platform::IntRect& BoundingRect() const { return boundingRect_; }
  void SetLocation(int32_t x, int32_t y) {
    x_ = x;
    y_ = y;
  }

  // "beginFlash" (begin, its value) and "endFlash" (not begin).
  void SetFlash(bool begin, double value);
  // The flash part of the kinds' render state: disabled in a disabled
  // dialog; while flashing, mouseOver until element 0's colour reaches its
  // mouseOver colour, then disabled until it reaches its disabled colour
  // (one cycle done).
  QVUI_CONTROL_STATE GetRenderState();

  int32_t GetId() const { return id_; }
  void SetId(int32_t id) { id_ = id; }
  int32_t GetTypeCode() const { return typeCode_; }
  bool HasFocus() const { return hasFocus_; }
  bool IsMouseOver() const { return mouseOver_; }
  bool GetShadow() const { return shadow_; }
  void SetShadow(bool shadow) { shadow_ = shadow; }
  bool FlashPhase() const { return flashPhase_; }
  int32_t FlashCount() const { return flashCount_; }

  std::vector<std::unique_ptr<DXResource>>& Elements() { return elements_; }
  const std::vector<std::unique_ptr<DXResource>>& Elements() const { return elements_; }
  const std::vector<ActionContext>& StoredActions() const { return storedActions_; }
  void AddStoredAction(ActionContext action) { storedActions_.push_back(std::move(action)); }

 protected:
  bool enabled_ = true;
  bool visible_ = true;
  bool mouseOver_ = false;
  bool hasFocus_ = false;
  bool isDefault_ = false;
  bool shadow_ = false;
  bool flashPhase_ = true;
  int32_t flashCount_ = 0;
  int32_t x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  QVDialog* dialog_;
  ControlBase* owner_ = nullptr;
  int32_t index_ = 0;
  int32_t id_ = 0;
  int32_t typeCode_;
  platform::IntRect boundingRect_;
  std::vector<std::unique_ptr<DXResource>> elements_;
  std::vector<ActionContext> storedActions_;

 protected:
  // The dialog host's resource cache, and the renderer, which in the program
  // is that cache; null without them (tests without a device: the control
  // then only keeps its state).
  DXResourceCache* Resources() const;
  DXRenderer* Renderer() const;
};

}  // namespace UI
