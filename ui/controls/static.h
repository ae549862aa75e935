#pragma once
// A label: element 0's picture with laid-out text over it. A label never
// contains a point, so it is never hot and never takes the mouse. Given a
// height of 0 it takes the height of its text (auto height).

#include <cstdint>
#include <memory>
#include <utility>

#include "platform/os/rect.h"
#include "qvui/controls/control.h"
#include "qvui/text/dx_font.h"

class DXRenderer;
class DXResourceCache;

namespace UI {

class Static : public Control {
 public:
  explicit Static(QVDialog* dialog) : Static(dialog, kStatic) {}

  void Render(const platform::Matrix& world, float elapsed) override;
  Event::Type GetDefaultEvent() const override { return Event::Default; }
  bool Load(lua_State* L, int index) override { return LoadCommon(L, index); }
  // "setText" (value 0 replaces, any other appends), "addText", "setValue"
  // (shown when not 0), "setImage" (element 0); the common actions.
  bool HandleAction(const ActionContext& context) override;

  // Lays the text out in the bounding rectangle in element 0's style, with
  // markup. Empty text clears the label (SetText) or changes nothing
  // (AddText).
  virtual void SetText(const char* text);
  virtual void AddText(const char* text);

  // A height of 0 turns auto height on; any other turns it off.
  void SetSize(int32_t width, int32_t height) override;
  std::pair<int32_t, int32_t> GetSize() const override;
  void UpdateRects() override;
  bool ContainsPoint(int32_t, int32_t) const override { return false; }

  // Element 0's source rectangle: a panel sizes its background by it.
  platform::IntRect GetSourceRect() const;
  bool AutoHeight() const { return autoHeight_; }
  // The laid-out text; null when the dialog has no resource cache.
  DXFont* TextBlock() const { return text_.get(); }

 protected:
  Static(QVDialog* dialog, int32_t typeCode);

  // Sets (replace) or appends the text laid out in `box`.
  void LayOut(const char* text, bool replace, const platform::IntRect& box);
  // Fades element `index` (image and text colours) and the text block
  // toward `state`.
  void FadeElement(size_t index, QVUI_CONTROL_STATE state, float elapsed, float rate);
  // The label's drawing: element 0 faded toward `state`, its picture in the
  // bounding rectangle, then the text.
  void DrawLabel(DXRenderer& renderer, const platform::Matrix& world, QVUI_CONTROL_STATE state, float elapsed);

  std::unique_ptr<DXFont> text_;
  bool autoHeight_ = false;
};

}  // namespace UI
