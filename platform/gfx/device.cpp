#include "platform/gfx/device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "platform/gfx/geometry.h"

namespace platform::gfx {

namespace {

void SetError(std::string* error, std::string message) {
  if (error) *error = std::move(message);
}

// The whole pixels that points spread over can touch, from the floor of the
// smallest to the ceiling of the largest; empty for no point.
IntRect PixelBounds(const float* x, const float* y, size_t count) {
  if (count == 0) return {};
  float left = x[0], right = x[0], top = y[0], bottom = y[0];
  for (size_t i = 1; i < count; ++i) {
    left = std::min(left, x[i]);
    right = std::max(right, x[i]);
    top = std::min(top, y[i]);
    bottom = std::max(bottom, y[i]);
  }
  // Far beyond any target: cut before converting.
  constexpr float kFar = 1 << 24;
  auto whole = [&](float v, bool up) {
    if (std::isnan(v)) return 0;
    v = std::clamp(up ? std::ceil(v) : std::floor(v), -kFar, kFar);
    return static_cast<int32_t>(v);
  };
  return {whole(left, false), whole(top, false), whole(right, true), whole(bottom, true)};
}

std::string SizeText(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

}  // namespace

Device::Device(Size hardwareMaxTextureSize)
    : hardwareMax_{std::clamp(hardwareMaxTextureSize.width, 1, kLargestSide),
                   std::clamp(hardwareMaxTextureSize.height, 1, kLargestSide)},
      max_(hardwareMax_) {}

Device::~Device() {
  // The backend has released the native objects; what is left are memory copies.
  for (Texture* texture : textures_) texture->device_ = nullptr;
}

void Device::SetMaxTextureSize(Size limit) {
  max_.width = limit.width <= 0 || limit.width > hardwareMax_.width ? hardwareMax_.width : limit.width;
  max_.height = limit.height <= 0 || limit.height > hardwareMax_.height ? hardwareMax_.height : limit.height;
}

std::unique_ptr<Texture> Device::CreateTexture(Size size, Pool pool, std::string* error) {
  const Size limit = pool == Pool::Scratch ? Size{kLargestSide, kLargestSide} : max_;
  if (size.width < 1 || size.height < 1 || size.width > limit.width || size.height > limit.height ||
      int64_t{size.width} * size.height > kLargestArea) {
    SetError(error, "Texture size " + SizeText(size) + " is outside 1 x 1 to " + SizeText(limit));
    return nullptr;
  }
  std::unique_ptr<Texture> texture(new Texture(this, nextId_, size, pool, false));
  if (pool != Pool::Scratch && !DoCreateTexture(*texture, error)) {
    texture->device_ = nullptr;
    return nullptr;
  }
  ++nextId_;
  textures_.push_back(texture.get());
  return texture;
}

std::unique_ptr<Texture> Device::CreateRenderTarget(Size size, std::string* error) {
  if (size.width < 1 || size.height < 1 || size.width > max_.width || size.height > max_.height ||
      int64_t{size.width} * size.height > kLargestArea) {
    SetError(error, "Render target size " + SizeText(size) + " is outside 1 x 1 to " + SizeText(max_));
    return nullptr;
  }
  std::unique_ptr<Texture> texture(new Texture(this, nextId_, size, Pool::Default, true));
  if (!DoCreateTexture(*texture, error)) {
    texture->device_ = nullptr;
    return nullptr;
  }
  ++nextId_;
  textures_.push_back(texture.get());
  return texture;
}

void Device::Forget(Texture& texture) {
  if (target_ == &texture) {
    target_ = nullptr;
    DoSetRenderTarget(nullptr);
  }
  if (texture.pool_ != Pool::Scratch) DoDestroyTexture(texture);
  textures_.erase(std::find(textures_.begin(), textures_.end(), &texture));
}

bool Device::UploadTexture(Texture& texture, const IntRect& rect) {
  if (texture.pool_ != Pool::Scratch) DoUpload(texture, rect);
  return true;
}

bool Device::SetRenderTarget(Texture* target) {
  if (target && (target->device_ != this || !target->renderTarget_)) return false;
  target_ = target;
  clipped_ = false;
  DoSetRenderTarget(target);
  DoSetClipRect(nullptr);
  return true;
}

void Device::SetClipRect(const IntRect* rect) {
  clipped_ = rect != nullptr;
  if (!rect) {
    DoSetClipRect(nullptr);
    return;
  }
  const Size bounds = target_ ? target_->size_ : BackBufferSize();
  clip_ = IntersectRects(*rect, {0, 0, bounds.width, bounds.height});
  if (clip_.Width() <= 0 || clip_.Height() <= 0) clip_ = {0, 0, 0, 0};
  DoSetClipRect(&clip_);
}

IntRect Device::DrawableArea() const {
  if (clipped_) return clip_;
  const Size bounds = target_ ? target_->size_ : BackBufferSize();
  return {0, 0, bounds.width, bounds.height};
}

void Device::KeepUnderDraws(const IntRect* area) {
  keeping_ = area != nullptr;
  if (area) keepArea_ = *area;
}

void Device::NoteDrawing(const IntRect& reach) {
  if (target_) return;
  drawnSincePresent_ = true;
  if (!keeping_) return;
  const IntRect wanted = IntersectRects(IntersectRects(reach, keepArea_), DrawableArea());
  if (wanted.Width() <= 0 || wanted.Height() <= 0) return;
  for (const KeptPixels& kept : keptNow_)
    if (IntersectRects(wanted, kept.rect) == wanted) return;
  KeptPixels kept;
  kept.rect = wanted;
  kept.pixels.resize(static_cast<size_t>(wanted.Width()) * static_cast<size_t>(wanted.Height()));
  if (DoReadTarget(nullptr, wanted, kept.pixels.data())) keptNow_.push_back(std::move(kept));
}

void Device::Clear(Color color) {
  NoteDrawing(DrawableArea());
  DoClear(color);
}

bool Device::CanDraw(const Texture& texture) const {
  return texture.device_ == this && texture.pool_ != Pool::Scratch && &texture != target_;
}

bool Device::DrawSprite(const Texture& texture, const IntRect* source, const Vec3& position, Color color) {
  if (!CanDraw(texture)) return false;
  const IntRect wanted = source ? *source : texture.Bounds();
  const IntRect cut = IntersectRects(wanted, texture.Bounds());
  if (cut.Width() <= 0 || cut.Height() <= 0) return false;
  SpriteDraw draw;
  draw.texture = &texture;
  draw.source = cut;
  draw.position = {position.x + static_cast<float>(cut.left - wanted.left),
                   position.y + static_cast<float>(cut.top - wanted.top), position.z};
  draw.transform = sprite_.Transform();
  draw.color = color;
  draw.filter = filter_;
  draw.mode = sprite_.Mode();
  if (!target_) {
    IntRect reach;
    std::array<QuadCorner, 4> corners;
    if (keeping_ && BuildSpriteQuad(draw.source, texture.size_, draw.position, draw.transform, corners)) {
      float x[4], y[4];
      for (size_t i = 0; i < 4; ++i) x[i] = corners[i].x, y[i] = corners[i].y;
      reach = PixelBounds(x, y, 4);
    }
    NoteDrawing(reach);
  }
  return DoDrawSprite(draw);
}

bool Device::DrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t primitiveCount) {
  if (primitiveCount < 0) return false;
  if (primitiveCount == 0) return true;
  if (VerticesNeeded(type, primitiveCount) > static_cast<int64_t>(vertices.size())) return false;
  if (!target_) {
    IntRect reach;
    if (keeping_) {
      const size_t used = static_cast<size_t>(VerticesNeeded(type, primitiveCount));
      std::vector<float> x(used), y(used);
      for (size_t i = 0; i < used; ++i) x[i] = vertices[i].x, y[i] = vertices[i].y;
      reach = PixelBounds(x.data(), y.data(), used);
      // A line lights the pixel at its vertex, which reaches one pixel further.
      ++reach.right;
      ++reach.bottom;
    }
    NoteDrawing(reach);
  }
  return DoDrawPrimitives(type, vertices, primitiveCount);
}

bool Device::DrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices,
                                  int32_t baseVertex, std::span<const uint16_t> indices, const Matrix& transform) {
  if (baseVertex < 0 || indices.size() % 3 != 0) return false;
  if (texture && !CanDraw(*texture)) return false;
  for (uint16_t index : indices)
    if (int64_t{baseVertex} + index >= static_cast<int64_t>(vertices.size())) return false;
  if (indices.empty()) return true;
  if (!target_) {
    IntRect reach;
    if (keeping_) {
      std::vector<float> x, y;
      for (uint16_t index : indices) {
        const TexturedVertex& v = vertices[static_cast<size_t>(baseVertex) + index];
        float px, py;
        if (ToTargetPixels({v.x, v.y, v.z}, transform, px, py)) x.push_back(px), y.push_back(py);
      }
      reach = PixelBounds(x.data(), y.data(), x.size());
    }
    NoteDrawing(reach);
  }
  return DoDrawIndexedTriangles(texture, vertices, baseVertex, indices, transform);
}

bool Device::StretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect, Filter filter) {
  if (!CanDraw(source) || !RectInside(sourceRect, source.size_)) return false;
  if (destRect.Width() <= 0 || destRect.Height() <= 0) return false;
  NoteDrawing(destRect);
  return DoStretchRect(source, sourceRect, destRect, filter);
}

bool Device::ReadPixels(const Texture* texture, const IntRect& rect, std::vector<uint32_t>& out) {
  if (texture && texture->device_ != this) return false;
  if (!RectInside(rect, texture ? texture->size_ : BackBufferSize())) return false;
  out.resize(static_cast<size_t>(rect.Width()) * static_cast<size_t>(rect.Height()));
  if (!texture && presented_ && !drawnSincePresent_) {
    // Nothing drawn since Present: the back buffer is the frame it showed,
    // which a device that swaps buffers keeps only as its front buffer.
    std::vector<uint32_t> frame;
    Size size;
    if (!DoReadPresentedFrame(frame, size) || !RectInside(rect, size)) return false;
    auto* to = out.data();
    for (int32_t y = rect.top; y < rect.bottom; ++y, to += rect.Width()) {
      const auto* row = &frame[static_cast<size_t>(y) * size.width];
      std::copy(row + rect.left, row + rect.right, to);
    }
    return true;
  }
  if (texture && !texture->renderTarget_) {
    auto* to = out.data();
    for (int32_t y = rect.top; y < rect.bottom; ++y, to += rect.Width()) {
      const auto* row = &texture->pixels_[static_cast<size_t>(y) * texture->size_.width];
      std::copy(row + rect.left, row + rect.right, to);
    }
    return true;
  }
  return DoReadTarget(texture, rect, out.data());
}

bool Device::ReadPresentedFrame(std::vector<uint32_t>& out, Size& size) { return DoReadPresentedFrame(out, size); }

bool Device::Present() {
  if (lost_.load()) return false;
  const bool shown = DoPresent();
  presented_ = true;
  drawnSincePresent_ = false;
  keeping_ = false;
  keptPresented_.swap(keptNow_);
  keptNow_.clear();
  return shown;
}

void Device::SetVerticalSync(bool on) {
  verticalSync_ = on;
  DoSetVerticalSync(on);
}

bool Device::Reset() {
  lost_.store(true);
  if (!DoReset()) return false;
  target_ = nullptr;
  clipped_ = false;
  presented_ = false;
  keeping_ = false;
  keptNow_.clear();
  keptPresented_.clear();
  DoSetRenderTarget(nullptr);
  DoSetClipRect(nullptr);
  for (Texture* texture : textures_) {
    if (texture->pool_ != Pool::Default) continue;
    std::fill(texture->pixels_.begin(), texture->pixels_.end(), 0u);
    DoDropContents(*texture);
  }
  lost_.store(false);
  return true;
}

}  // namespace platform::gfx
