#pragma once
// One picture of the drawing device: a texture in one of the pools, or a
// render target. Pixels are 32-bit ARGB (see types.h).
//
// Textures other than render targets keep their pixels in memory as well:
// that copy is what locks write into, what survives a device reset (managed
// pool) and what scratch textures consist of. Render targets live on the
// device only and are read back through Device::ReadPixels.

#include <cstdint>
#include <vector>

#include "platform/gfx/types.h"
#include "platform/os/rect.h"

namespace platform::gfx {

class Device;

class Texture {
 public:
  // A texture may outlive its device; it then keeps only its memory copy.
  ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  // Unique per device, counting from 1 (0 names the back buffer in records).
  uint32_t Id() const { return id_; }
  int32_t Width() const { return size_.width; }
  int32_t Height() const { return size_.height; }
  Size GetSize() const { return size_; }
  IntRect Bounds() const { return {0, 0, size_.width, size_.height}; }
  Pool GetPool() const { return pool_; }
  bool IsRenderTarget() const { return renderTarget_; }
  // Changes whenever the device's copy of the pixels may have changed (an
  // upload, an unlock, drawing into a render target, a reset).
  uint64_t Version() const { return version_; }

  // Copies rect.Width() x rect.Height() pixels into `rect`; `pixels` holds
  // rows `pitch` bytes apart. False (nothing copied) for render targets, a
  // locked texture, or a rectangle that is empty or not inside the texture.
  bool Upload(const IntRect& rect, const void* pixels, int32_t pitch);

  struct LockedRect {
    uint32_t* bits = nullptr;  // the rectangle's top-left pixel
    int32_t pitch = 0;         // bytes from one row to the next
  };
  // Opens `rect` for writing; the pixels hold the texture's current contents.
  // Null bits when refused: render target, already locked, rectangle empty or
  // not inside the texture. One lock at a time.
  LockedRect Lock(const IntRect& rect);
  // Sends what was written to the device. False when not locked.
  bool Unlock();
  bool IsLocked() const { return locked_; }

  // The memory copy, Width() x Height() pixels, rows top to bottom without
  // padding; null for render targets.
  const uint32_t* Pixels() const { return renderTarget_ ? nullptr : pixels_.data(); }

 private:
  friend class Device;
  Texture(Device* device, uint32_t id, Size size, Pool pool, bool renderTarget);

  Device* device_;
  uint32_t id_;
  Size size_;
  Pool pool_;
  bool renderTarget_;
  std::vector<uint32_t> pixels_;
  bool locked_ = false;
  IntRect lockedRect_;
  void* native_ = nullptr;  // the backend's object for it
  uint64_t version_ = 0;
};

}  // namespace platform::gfx
