/*
 * Draws the scenes in their design size and brings the picture to its place in the window. A frame
 * lies between BeginRender and EndRender and goes either straight to the back buffer, when neither
 * scale nor offset applies, or into a target of the viewport's own that EndRender then copies to
 * the screen. The path taken is remembered, as EndRender and Capture depend on it. The scale and
 * offset from SetScreenRect also convert mouse points, and the device callbacks drop and remake
 * the target.
 */
#include "render/viewport.h"

#include <algorithm>
#include <vector>

#include "base/errors.h"
#include "platform/gfx/device.h"
#include "platform/gfx/geometry.h"
#include "qvui/lua/lua_glue.h"
#include "render/d3d9.h"

using platform::IntPoint;
using platform::IntRect;

namespace {

constexpr platform::gfx::Color kOpaqueBlack = 0xFF000000;
constexpr platform::gfx::Color kWhite = 0xFFFFFFFF;

// Truncated toward zero; NaN and values beyond the int range cannot slip
// through (a scale of 0 while the window is minimised gives infinities).
int32_t Trunc(double value) { return Lua::NumberToInt(value); }

}  // namespace

Viewport::Viewport(D3D9& renderer) : renderer_(renderer) {}

Viewport::~Viewport() = default;

void Viewport::SetLayout(const IntRect& location, const IntRect& designRect) {
  location_ = location;
  designRect_ = designRect;
  width_ = std::max(location.Width(), 0);
  height_ = std::max(location.Height(), 0);
  localRect_ = {0, 0, width_, height_};
  // Needs the location and design size stored above, from which it works out the scale.
  SetScreenRect(renderer_.GameRect());
  // A layout given once the device exists needs a target of its new size.
  if (renderer_.Device() && (!target_ || target_->GetSize() != platform::gfx::Size{width_, height_})) {
    // CreateTarget leaves target_ alone when the size is empty, so a target of the old size has to
    // go first.
    target_.reset();
    CreateTarget();
  }
}

// With a 640 x 480 design and a game rectangle (100, 0, 1380, 960) the scale is 2, and a location
// starting at x = 10 appears at 10 * 2 + 100 = 120. An empty design size gives scale 1 instead of
// a division by zero.
void Viewport::SetScreenRect(const IntRect& gameRect) {
  gameRect_ = gameRect;
  scaleX_ = designRect_.Width() > 0 ? static_cast<double>(gameRect.Width()) / designRect_.Width() : 1.0;
  scaleY_ = designRect_.Height() > 0 ? static_cast<double>(gameRect.Height()) / designRect_.Height() : 1.0;
  // Scaling comes first, so the offset stays in screen pixels.
  transform_ = platform::MatrixMultiply(
      platform::MatrixScaling(static_cast<float>(scaleX_), static_cast<float>(scaleY_), 1.0f),
      platform::MatrixTranslation(static_cast<float>(gameRect.left), static_cast<float>(gameRect.top), 0.0f));
  // Edges are converted, not sizes, so two areas that share an edge in the design share it on the
  // screen too.
  screenRect_ = {Trunc(location_.left * scaleX_ + gameRect.left), Trunc(location_.top * scaleY_ + gameRect.top),
                 Trunc(location_.right * scaleX_ + gameRect.left), Trunc(location_.bottom * scaleY_ + gameRect.top)};
}

// True when a scene coordinate is the same pixel in the back buffer, so no target is needed in
// between.
bool Viewport::DrawsStraight() const { return scaleX_ == 1.0 && scaleY_ == 1.0 && screenRect_ == localRect_; }

// screenRect_ would not do here: a left edge at 0.6 is truncated to 0 there and would seem to
// cover the first column.
bool Viewport::CoversBackBuffer() const {
  platform::gfx::Device* device = renderer_.Device();
  if (!device || !target_) return false;
  const platform::gfx::Size back = device->BackBufferSize();
  // The picture's edges as drawn, before any rounding.
  return location_.left * scaleX_ + gameRect_.left <= 0 && location_.top * scaleY_ + gameRect_.top <= 0 &&
         location_.right * scaleX_ + gameRect_.left >= back.width &&
         location_.bottom * scaleY_ + gameRect_.top >= back.height;
}

void Viewport::BeginRender() {
  platform::gfx::Device* device = renderer_.Device();
  D3D9Sprite* sprite = renderer_.Sprite();
  if (!device || !sprite || !target_) return;
  // Sprites still waiting belong to the target in use until now.
  sprite->Flush();
  savedTarget_ = device->RenderTarget();
  // A null saved target means the back buffer; inside another target the viewport always uses its
  // own.
  const bool straight = !savedTarget_ && DrawsStraight();
  if (straight) {
    // The scenes themselves are drawn next, so nothing beneath them needs keeping.
    device->KeepUnderDraws(nullptr);
    device->SetClipRect(&screenRect_);
  } else if (!device->SetRenderTarget(target_.get())) {
    return;
  }
  // Set only once drawing has somewhere to go; without it EndRender does nothing.
  rendering_ = true;
  drewStraight_ = straight;
  renderer_.BeginSpriteAlpha();
  renderer_.BeginSpriteOpaque();
  device->Clear(kOpaqueBlack);
}

void Viewport::EndRender(const platform::Matrix& letterbox) {
  if (!rendering_) return;
  rendering_ = false;
  platform::gfx::Device* device = renderer_.Device();
  D3D9Sprite* sprite = renderer_.Sprite();
  // Sends the last scene draws out while their target or clip rectangle is still set.
  sprite->End();
  if (drewStraight_) {
    device->SetClipRect(nullptr);
    // What panels and the cursor draw over the scenes is kept for Capture.
    device->KeepUnderDraws(&screenRect_);
    renderer_.BeginSpriteAlpha();
    return;
  }
  device->SetRenderTarget(savedTarget_);
  savedTarget_ = nullptr;
  // As a texture the target is drawn in design coordinates and `letterbox` scales it; as a plain
  // surface it is stretched to the finished screenRect_.
  if (renderer_.Settings().textureRenderTarget) {
    sprite->SetTransform(letterbox);
    renderer_.BeginSpriteOpaque();
    sprite->Draw(*target_, &localRect_, {static_cast<float>(location_.left), static_cast<float>(location_.top), 0.0f},
                 kWhite);
    sprite->End();
    // Later sprites must not inherit the letterbox.
    sprite->SetTransform(platform::MatrixIdentity());
  } else {
    device->StretchRect(*target_, localRect_, screenRect_, renderer_.Settings().stretchRectFilter);
  }
  renderer_.BeginSpriteAlpha();
}

// With scale 2, offset 100 and location 10, screen x = 141 gives 41 / 2 - 10 = 10.5, cut to 10.
// ViewportToScreen turns that into 140, so a round trip can lose a pixel.
IntPoint Viewport::ScreenToViewport(IntPoint screen) const {
  return {Trunc((screen.x - gameRect_.left) / scaleX_ - location_.left),
          Trunc((screen.y - gameRect_.top) / scaleY_ - location_.top)};
}

IntPoint Viewport::ViewportToScreen(IntPoint point) const {
  return {Trunc((point.x + location_.left) * scaleX_ + gameRect_.left),
          Trunc((point.y + location_.top) * scaleY_ + gameRect_.top)};
}

void Viewport::SetMousePoint(IntPoint screen) {
  mousePoint_ = ScreenToViewport(screen);
  // Right and bottom are outside: a width of 640 accepts 0 to 639.
  mouseInside_ = mousePoint_.x >= localRect_.left && mousePoint_.x < localRect_.right &&
                 mousePoint_.y >= localRect_.top && mousePoint_.y < localRect_.bottom;
}

// Requires DrawsStraight(), as rows of `pixels` are width_ long only while screenRect_ equals
// localRect_.
bool Viewport::ReadStraightPicture(std::vector<uint32_t>& pixels) const {
  platform::gfx::Device& device = *renderer_.Device();
  if (!device.ReadPixels(nullptr, screenRect_, pixels)) return false;
  // Back to front: where drawings overlapped, the first one kept the scenes.
  const std::vector<platform::gfx::Device::KeptPixels>& kept = device.KeptUnderDraws();
  // If the cursor was drawn over a panel, its patch holds panel pixels; the panel's older patch,
  // copied last, puts the scene back.
  for (auto patch = kept.rbegin(); patch != kept.rend(); ++patch) {
    const IntRect& r = patch->rect;
    if (platform::gfx::IntersectRects(r, screenRect_) != r) continue;  // kept for an earlier layout
    for (int32_t y = r.top; y < r.bottom; ++y) {
      const uint32_t* from = &patch->pixels[size_t(y - r.top) * size_t(r.Width())];
      std::copy(from, from + r.Width(),
                &pixels[size_t(y - screenRect_.top) * size_t(width_) + size_t(r.left - screenRect_.left)]);
    }
  }
  return true;
}

std::optional<CapturedImage> Viewport::Capture() {
  if (!target_ || !renderer_.Device()) return std::nullopt;
  std::vector<uint32_t> pixels;
  // The last frame must have been drawn straight and the layout must still allow it; otherwise the
  // picture comes from the target.
  if (drewStraight_ && DrawsStraight()) {
    if (!ReadStraightPicture(pixels)) return std::nullopt;
  } else if (!renderer_.Device()->ReadPixels(target_.get(), localRect_, pixels)) {
    // A lost device is brought back (in the mode it is in) and asked once more.
    if (!renderer_.Device()->NeedsReset() || !renderer_.OnResetDevice(renderer_.Settings().windowed) || !target_ ||
        !renderer_.Device()->ReadPixels(target_.get(), localRect_, pixels))
      return std::nullopt;
  }
  CapturedImage image;
  image.width = width_;
  image.height = height_;
  image.pixels.reserve(pixels.size() * 4);
  // Bytes go out lowest first, as blue, green, red, alpha: 0x00112233 becomes 33 22 11 FF.
  for (uint32_t pixel : pixels) {
    // The target's alpha is whatever opaque draws left there; a picture of the screen is opaque.
    image.pixels.insert(image.pixels.end(), {static_cast<uint8_t>(pixel), static_cast<uint8_t>(pixel >> 8),
                                             static_cast<uint8_t>(pixel >> 16), 0xFF});
  }
  return image;
}

bool Viewport::CreateTarget() {
  platform::gfx::Device* device = renderer_.Device();
  if (!device || width_ <= 0 || height_ <= 0) return false;
  std::string error;
  target_ = device->CreateRenderTarget({width_, height_}, &error);
  if (!target_) {
    WriteDebugLog("Viewport render target not created: " + error);
    return false;
  }
  WriteDebugLog(renderer_.Settings().textureRenderTarget ? "Viewport created render target as texture"
                                                         : "Viewport creating render target as plain surface");
  return true;
}

bool Viewport::OnResetDevice() {
  // The game rectangle may differ after a reset, so scale and transform are renewed even when the
  // target is kept.
  SetScreenRect(renderer_.GameRect());
  return target_ || CreateTarget();
}

// Also abandons a frame in progress: EndRender then returns early and does not restore a target of
// the lost device, and Capture no longer takes the straight path.
bool Viewport::OnLostDevice() {
  rendering_ = false;
  drewStraight_ = false;
  savedTarget_ = nullptr;
  target_.reset();
  return true;
}

bool Viewport::OnDestroyDevice() { return OnLostDevice(); }
