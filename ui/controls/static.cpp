/*
 * Lays out a label's text and draws it over the picture of element 0, with script actions to
 * change text, visibility and picture. SetText and AddText meet in LayOut, which gives the text
 * block its style and box before the text. With auto height on, UpdateRects takes the height from
 * the text block before the base class computes the rectangles.
 */
#include "qvui/controls/static.h"

#include "qvui/dialog/dialog.h"
#include "qvui/render/renderer.h"

namespace UI {

namespace {
constexpr float kLabelRate = 0.7f;
}  // namespace

Static::Static(QVDialog* dialog, int32_t typeCode) : Control(dialog, typeCode) {
  if (DXResourceCache* cache = Resources()) text_ = std::make_unique<DXFont>(*cache);
}

bool Static::HandleAction(const ActionContext& context) {
  switch (context.GetType()) {
    case Action::SetText:
      if (context.GetValue() == 0.0)
        SetText(context.GetText().c_str());
      else
        AddText(context.GetText().c_str());
      return true;
    case Action::AddText: AddText(context.GetText().c_str()); return true;
    case Action::SetValue: SetVisible(context.GetValue() != 0.0); return true;
    case Action::SetImage:
      if (elements_.empty() || !elements_[0]) return false;
      return DXResource::SetImage(context, *elements_[0]);
    default: return Control::HandleAction(context);
  }
}

void Static::LayOut(const char* text, bool replace, const platform::IntRect& box) {
  if (text_) {
    if (text && *text) {
      text_->SetPart(elements_.empty() ? nullptr : elements_[0].get(), box);
      if (replace)
        text_->SetText(text, true);
      else
        text_->AddText(text, true);
    } else if (replace) {
      // Reached with empty text, which clears only when replacing; an append leaves the block
      // alone.
      text_->Clear();
    }
  }
  Refresh();
}

void Static::SetText(const char* text) { LayOut(text, true, GetBoundingRect()); }

void Static::AddText(const char* text) {
  // Returning here also skips the Refresh that LayOut would do.
  if (!text || !*text) return;
  LayOut(text, false, GetBoundingRect());
}

void Static::SetSize(int32_t width, int32_t height) {
  // Set before the base call, so a rectangle update made there already follows the new mode.
  autoHeight_ = height == 0;
  Control::SetSize(width, height);
}

std::pair<int32_t, int32_t> Static::GetSize() const {
  // Asks the text block rather than height_, which is only brought up to date in UpdateRects.
  if (autoHeight_ && text_) return {width_, text_->GetHeight()};
  return Control::GetSize();
}

void Static::UpdateRects() {
  if (autoHeight_) height_ = text_ ? text_->GetHeight() : 0;
  Control::UpdateRects();
}

platform::IntRect Static::GetSourceRect() const {
  return elements_.empty() || !elements_[0] ? platform::IntRect{} : elements_[0]->source;
}

void Static::FadeElement(size_t index, QVUI_CONTROL_STATE state, float elapsed, float rate) {
  if (index >= elements_.size() || !elements_[index]) return;
  elements_[index]->imageColors.Fade(state, elapsed, rate);
  elements_[index]->fontColors.Fade(state, elapsed, rate);
  // The text block fades on each call whatever the index, so fading two elements advances it
  // twice.
  if (text_) text_->Fade(state, elapsed, rate);
}

void Static::DrawLabel(DXRenderer& renderer, const platform::Matrix& world, QVUI_CONTROL_STATE state,
                       float elapsed) {
  if (elements_.empty() || !elements_[0]) return;
  // Fades first, so this frame is drawn with the colours just reached.
  FadeElement(0, state, elapsed, kLabelRate);
  renderer.DrawSprite(boundingRect_, world, *elements_[0]);
  if (text_) renderer.DrawText(world, *text_, *elements_[0], boundingRect_, shadow_);
}

void Static::Render(const platform::Matrix& world, float elapsed) {
  DXRenderer* renderer = Renderer();
  if (!renderer) return;
  DrawLabel(*renderer, world, enabled_ ? GetRenderState() : QVUI_STATE_DISABLED, elapsed);
}

}  // namespace UI
