/*
 * Applies changes to a texture's memory copy and then hands the changed rectangle to the device.
 * Upload copies rows in and sends them at once; Lock gives out a pointer into the copy, and Unlock
 * sends the rectangle remembered since Lock. While a lock is open, Upload and a second Lock are
 * refused.
 */
#include "platform/gfx/texture.h"

#include <cstring>

#include "platform/gfx/device.h"
#include "platform/gfx/geometry.h"

namespace platform::gfx {

Texture::Texture(Device* device, uint32_t id, Size size, Pool pool, bool renderTarget)
    : device_(device), id_(id), size_(size), pool_(pool), renderTarget_(renderTarget) {
  if (!renderTarget_) pixels_.assign(static_cast<size_t>(size.width) * static_cast<size_t>(size.height), 0);
}

Texture::~Texture() {
  if (device_) device_->Forget(*this);
}

bool Texture::Upload(const IntRect& rect, const void* pixels, int32_t pitch) {
  if (renderTarget_ || locked_ || !pixels || !RectInside(rect, size_)) return false;
  const auto rowBytes = static_cast<size_t>(rect.Width()) * 4;
  if (pitch < 0 || static_cast<size_t>(pitch) < rowBytes) return false;
  const auto* from = static_cast<const unsigned char*>(pixels);
  for (int32_t y = rect.top; y < rect.bottom; ++y, from += pitch)
    std::memcpy(&pixels_[static_cast<size_t>(y) * size_.width + rect.left], from, rowBytes);
  if (device_) return device_->UploadTexture(*this, rect);
  return true;
}

Texture::LockedRect Texture::Lock(const IntRect& rect) {
  if (renderTarget_ || locked_ || !RectInside(rect, size_)) return {};
  locked_ = true;
  lockedRect_ = rect;
  // In a texture 8 pixels wide, a rectangle at left 2, top 3 starts at pixel 3 * 8 + 2 = 26, and
  // its pitch is the whole texture's row, 32 bytes.
  return {&pixels_[static_cast<size_t>(rect.top) * size_.width + rect.left], size_.width * 4};
}

bool Texture::Unlock() {
  if (!locked_) return false;
  locked_ = false;
  if (device_) return device_->UploadTexture(*this, lockedRect_);
  return true;
}

}  // namespace platform::gfx
