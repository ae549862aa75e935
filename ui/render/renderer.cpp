/*
 * Turns draws given in panel coordinates into sprite, primitive and font calls. BeginDialog sets
 * the clip and scroll that later draws use to place their rectangles, and notes the sprite's
 * state; EndDialog puts that state back, so the two belong in pairs. Pictures and plain rectangles
 * are tested against the clip after placing but before the transform, while laid-out text receives
 * the clip and is cut by it. A draw without a sprite fails and changes nothing.
 */
#include "qvui/render/renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/gfx/device.h"
#include "platform/math/vector_transform.h"
#include "platform/text/font.h"
#include "qvui/internal/int_range.h"
#include "qvui/render/sprite_glyphs.h"
#include "qvui/text/dx_font.h"

using platform::IntRect;
using platform::Matrix;
using platform::gfx::SpriteMode;

namespace {

// Halves go up for positive values: 110.5 becomes 111 and 70.4 becomes 70.
int32_t Round(float v) { return static_cast<int32_t>(std::trunc(v + 0.5f)); }

// Edges may coincide, so a rectangle that fills the clip exactly is inside.
bool Inside(const IntRect& rect, const IntRect& clip) {
  return rect.left >= clip.left && rect.top >= clip.top && rect.right <= clip.right && rect.bottom <= clip.bottom;
}

}  // namespace

IntRect DXRenderer::Offset(const IntRect& rect) const {
  // The subtraction is done in 64 bits so that it cannot overflow. With the clip at (100, 50) and
  // a scroll of 10, (0, 10) moves to (100, 50).
  return UI::internal::MovedRect(rect, clip_.left, int64_t{clip_.top} - scrollY_);
}

void DXRenderer::BeginDialog(int32_t scrollY, const Matrix& transform, const IntRect& panel, uint32_t background) {
  clip_ = panel;
  scrollY_ = scrollY;
  Render::SpriteBackend* sprite = Sprite();
  if (!sprite) return;
  // There is one set of these fields, so a second BeginDialog before EndDialog would replace the
  // state to be restored.
  wasBegun_ = sprite->IsBegun();
  alphaBlendWasOn_ = wasBegun_ && sprite->Mode() == SpriteMode::Alpha;
  sprite->Begin(SpriteMode::Alpha);
  // The rectangle starts at scrollY because placing it subtracts the scroll again, so the fill
  // lands exactly on the panel however far it is scrolled.
  if ((background >> 24) != 0)
    DrawRect({0, scrollY, panel.Width(), scrollY + panel.Height()}, transform, background, false);
}

bool DXRenderer::EndDialog() {
  Render::SpriteBackend* sprite = Sprite();
  if (!sprite) return true;
  sprite->SetTransform(Matrix{});
  if (!wasBegun_)
    sprite->End();
  else
    sprite->Begin(alphaBlendWasOn_ ? SpriteMode::Alpha : SpriteMode::Opaque);
  return true;
}

bool DXRenderer::IsRectVisible(const IntRect& rect) const { return !clipping_ || Inside(rect, clip_); }

bool DXRenderer::DrawSprite(const IntRect& rect, const Matrix& transform, const DXResource& element) {
  Render::SpriteBackend* sprite = Sprite();
  // An entry can be there without a texture, for instance after the device is gone or when the
  // picture was not found.
  if (!sprite || !element.texture || !element.texture->texture || rect.Width() == 0 || rect.Height() == 0) return false;
  const IntRect placed = Offset(rect);
  if (!IsRectVisible(placed)) return false;
  const platform::gfx::Texture& texture = *element.texture->texture;
  IntRect source = element.source;
  // Also keeps the divisions below from dividing by zero.
  if (source.Width() == 0 || source.Height() == 0) source = texture.Bounds();
  const float scaleX = static_cast<float>(placed.Width()) / static_cast<float>(source.Width());
  const float scaleY = static_cast<float>(placed.Height()) / static_cast<float>(source.Height());
  sprite->SetTransform(platform::MatrixMultiply(platform::MatrixScaling(scaleX, scaleY, 1.0f), transform));
  // The scaling in the transform applies to the position too, so it is divided out first. A 64 x
  // 32 texture drawn 128 x 16 has scales 2 and 0.5: the corner (100, 50) is passed as (50, 100)
  // and lands on (100, 50).
  const platform::Vec3 position{static_cast<float>(placed.left) / scaleX, static_cast<float>(placed.top) / scaleY, 0};
  return sprite->Draw(texture, &source, position, element.imageColors.GetCurrent().ToArgb());
}

bool DXRenderer::DrawRect(const IntRect& rect, const Matrix& transform, uint32_t color, bool outline) {
  Render::SpriteBackend* sprite = Sprite();
  if (!sprite) return false;
  const IntRect placed = Offset(rect);
  if (!IsRectVisible(placed)) return false;
  const IntRect r = TransformRect(placed, transform);
  const auto x0 = static_cast<float>(r.left), y0 = static_cast<float>(r.top);
  const auto x1 = static_cast<float>(r.right), y1 = static_cast<float>(r.bottom);
  using platform::gfx::ColoredVertex;
  using platform::gfx::PrimitiveType;
  if (outline) {
    // Line vertices name pixels: the last column and row are r.right - 1 and
    // r.bottom - 1.
    const ColoredVertex around[5] = {
        {x0, y0, color}, {x1 - 1, y0, color}, {x1 - 1, y1 - 1, color}, {x0, y1 - 1, color}, {x0, y0, color}};
    // Five vertices make four lines; the last repeats the first to close the outline.
    return sprite->DrawPrimitives(PrimitiveType::LineStrip, around, 4);
  }
  const ColoredVertex fan[4] = {{x0, y0, color}, {x1, y0, color}, {x1, y1, color}, {x0, y1, color}};
  return sprite->DrawPrimitives(PrimitiveType::TriangleFan, fan, 2);
}

bool DXRenderer::DrawString(const Matrix& transform, const std::string& text, const DXResource& element,
                            const IntRect& rect, bool shadow, int32_t length) {
  Render::SpriteBackend* sprite = Sprite();
  platform::text::Font* font = element.GetD3DXFont();
  if (!sprite || !font) return false;
  std::string_view shown(text);
  // A length beyond the end of the text is harmless, since substr stops there.
  if (length >= 0) shown = shown.substr(0, static_cast<size_t>(length));
  sprite->SetTransform(transform);
  Render::SpriteGlyphs glyphs(*sprite);
  const IntRect placed = Offset(rect);
  const uint32_t color = element.fontColors.GetCurrent().ToArgb();
  bool drawn = true;
  if (shadow) {
    const IntRect moved = UI::internal::MovedRect(placed, 1, 1);
    drawn = font->Draw(glyphs, shown, moved, static_cast<uint32_t>(static_cast<int32_t>(element.format)),
                       color & 0xFF000000);
  }
  // `drawn` is tested last so that the text is drawn even when its shadow failed.
  return font->Draw(glyphs, shown, placed, static_cast<uint32_t>(static_cast<int32_t>(element.format)), color) && drawn;
}

bool DXRenderer::DrawText(const Matrix& transform, DXFont& text, const DXResource& element, const IntRect& rect,
                          bool shadow) {
  const IntRect placed = Offset(rect);
  const IntRect* clip = clipping_ ? &clip_ : nullptr;
  bool drawn = true;
  if (shadow) {
    // A copy, so that blackening leaves the caller's colours alone; it holds its own use of the
    // picture until the block ends.
    DXResource black(element);
    UI::ColorValue color = black.fontColors.GetCurrent();
    color.r = color.g = color.b = 0;
    black.fontColors.SetCurrent(color);
    const IntRect moved = UI::internal::MovedRect(placed, 1, 1);
    drawn = text.Render(*this, transform, &black, &moved, clip, 0, true);
  }
  return text.Render(*this, transform, &element, &placed, clip, 0, false) && drawn;
}

IntRect DXRenderer::TransformRect(const IntRect& rect, const Matrix& matrix) {
  // Two opposite corners describe the result as long as the matrix just scales and moves.
  const platform::Vec2 a =
      platform::Vec2TransformCoord({static_cast<float>(rect.left), static_cast<float>(rect.top)}, matrix);
  const platform::Vec2 b =
      platform::Vec2TransformCoord({static_cast<float>(rect.right), static_cast<float>(rect.bottom)}, matrix);
  return {Round(a.x), Round(a.y), Round(b.x), Round(b.y)};
}
