/*
 * Keeps a label exactly as large as its text and draws it in a filled, outlined box. The
 * constructor prepares one hidden element and stores the request for the flag; a later SetText
 * measures the text, and Render draws nothing while that measure is 0 wide. SetValue writes
 * through a reference, so tooltips built on the same bool change together.
 */
#include "qvui/controls/tooltip.h"

#include <climits>

#include "qvui/internal/int_range.h"
#include "qvui/render/renderer.h"
#include "qvui/render/resource_cache.h"

namespace UI {

namespace {
constexpr int32_t kSingleLineLeftTop = 32;
}  // namespace

Tooltip::Tooltip(QVDialog* dialog, const std::string& panelName, bool& tooltipsPrevented)
    : Static(dialog, kStatic), prevented_(tooltipsPrevented) {
  // Has to come before the stored action below, which carries this name as its sender.
  name_ = panelName + "Tooltip";
  auto element = std::make_unique<DXResource>(Resources());
  element->format = kSingleLineLeftTop;
  if (DXResourceCache* cache = element->Cache()) {
    const FontEntry* font = cache->FindFontByName("UIFont");
    element->font = font ? font->id : -1;
  }
  element->fontColors.Set(0xFFFFFFFF, QVUIColorSet::kDisabledGrey, 0);
  elements_.push_back(std::move(element));
  visible_ = false;
  AddStoredAction(ActionContext(Action(Event::LoadObject, Action::GetValue, "Engine_Flags", name_.c_str()), flagName_));
}

bool Tooltip::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::SetText:
      // Laid out without a width limit first, so that no line wraps, then shrunk to what was
      // measured: "Open" ends at 32 by 16 in the tests.
      SetSize(INT32_MAX, 0);
      SetText(context.GetText().c_str());
      if (text_)
        SetSize(text_->GetMaxWidth(), text_->GetHeight());
      else
        SetSize(0, 0);
      return true;
    case Action::SetValue: prevented_ = context.GetValue() == 1.0; return true;
    default: return Static::HandleAction(context);
  }
}

platform::IntRect Tooltip::FrameAround(const platform::IntRect& text) {
  using internal::ClampToInt;
  return {ClampToInt(int64_t{text.left} - 4), ClampToInt(int64_t{text.top} - 1), ClampToInt(int64_t{text.right} + 2),
          ClampToInt(int64_t{text.bottom} + 2)};
}

void Tooltip::Render(const platform::Matrix& world, float elapsed) {
  DXRenderer* renderer = Renderer();
  // Without the width check an empty text would still show a box of 6 by 3, the margins alone.
  if (!renderer || !text_ || text_->GetMaxWidth() == 0) return;
  const platform::IntRect frame = FrameRect();
  // The fill goes first, as it would cover the text.
  renderer->DrawRect(frame, world, kFill, false);
  DrawLabel(*renderer, world, enabled_ ? GetRenderState() : QVUI_STATE_DISABLED, elapsed);
  renderer->DrawRect(frame, world, kOutline, true);
}

}  // namespace UI
