/*
 * Implements the backend hooks of Device by appending a record to calls_ and, where the result is
 * known without drawing, updating pixel arrays. Clears write to the back buffer or to a render
 * target's entry in targetPixels_, both found through TargetPixels, and reads come from the same
 * place. Presenting copies the back buffer into a separate frame. Draw hooks leave pixels alone
 * and only record their arguments.
 */
#include "platform/gfx/recording/recording_device.h"

#include <algorithm>

#include "platform/gfx/geometry.h"

namespace platform::gfx::recording {

namespace {

constexpr Color kBlack = 0xFF000000;

// Widens before multiplying, so the product is not computed in 32-bit signed arithmetic.
size_t PixelCount(Size size) { return static_cast<size_t>(size.width) * static_cast<size_t>(size.height); }

}  // namespace

// The window starts at the back buffer's size, so a reset without SetWindowSize in between keeps
// the pixels. The back buffer starts as zeros, the presented frame as opaque black.
RecordingDevice::RecordingDevice(Size backBuffer, Size hardwareMaxTextureSize)
    : Device(hardwareMaxTextureSize),
      backBuffer_(backBuffer),
      windowSize_(backBuffer),
      backPixels_(PixelCount(backBuffer), 0),
      presentedPixels_(PixelCount(backBuffer), kBlack) {}

uint32_t RecordingDevice::TargetId() const { return RenderTarget() ? RenderTarget()->Id() : 0; }

// For a texture, the map lookup inserts an empty array when the id is unknown. Callers that index
// the result therefore need a render target that DoCreateTexture has sized.
std::vector<uint32_t>& RecordingDevice::TargetPixels(const Texture* target, Size& size) {
  if (!target) {
    size = backBuffer_;
    return backPixels_;
  }
  size = target->GetSize();
  return targetPixels_[target->Id()];
}

bool RecordingDevice::DoCreateTexture(Texture& texture, std::string* error) {
  // The failure is used up by one creation and returns before anything is stored or recorded, so
  // CallsOf<TextureCreated> lists successes only.
  if (failNextCreation_) {
    failNextCreation_ = false;
    if (error) *error = "The recording device was told to fail this creation";
    return false;
  }
  if (texture.IsRenderTarget()) targetPixels_[texture.Id()].assign(PixelCount(texture.GetSize()), 0);
  calls_.push_back(TextureCreated{texture.Id(), texture.GetSize(), texture.GetPool(), texture.IsRenderTarget()});
  return true;
}

void RecordingDevice::DoDestroyTexture(Texture& texture) {
  // Plain textures have no entry here, and erasing a missing key does nothing.
  targetPixels_.erase(texture.Id());
  calls_.push_back(TextureDestroyed{texture.Id()});
}

void RecordingDevice::DoUpload(Texture& texture, const IntRect& rect) {
  calls_.push_back(TextureUploaded{texture.Id(), rect});
}

void RecordingDevice::DoSetRenderTarget(Texture* target) { calls_.push_back(TargetSet{target ? target->Id() : 0}); }

void RecordingDevice::DoClear(Color color) {
  Size size;
  std::vector<uint32_t>& pixels = TargetPixels(RenderTarget(), size);
  // The clip rectangle is used as it stands, so it must lie within the current target; the fill
  // below does no clamping.
  const IntRect area = ClipRect() ? *ClipRect() : IntRect{0, 0, size.width, size.height};
  for (int32_t y = area.top; y < area.bottom; ++y) {
    // Rows are packed without padding: in a target 800 wide, row 2 starts at element 1600.
    const auto row = pixels.begin() + static_cast<ptrdiff_t>(y) * size.width;
    std::fill(row + area.left, row + area.right, color);
  }
  calls_.push_back(Cleared{TargetId(), color, area});
}

void RecordingDevice::DoBeginSprite(SpriteMode mode) { calls_.push_back(SpriteBegun{mode}); }

void RecordingDevice::DoEndSprite() { calls_.push_back(SpriteEnded{}); }

bool RecordingDevice::DoDrawSprite(const SpriteDraw& draw) {
  calls_.push_back(SpriteDrawn{TargetId(), draw.texture->Id(), draw.source, draw.position, draw.transform, draw.color,
                               draw.filter, draw.mode, draw.writesAlpha});
  return true;
}

bool RecordingDevice::DoDrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices,
                                       int32_t primitiveCount) {
  // Copies just the vertices the primitives use, so a longer span leaves no trace: 3 strip
  // triangles record 5 vertices. The record owns its copy and outlives the caller's span.
  const auto used = static_cast<size_t>(VerticesNeeded(type, primitiveCount));
  calls_.push_back(PrimitivesDrawn{TargetId(), type, primitiveCount, {vertices.begin(), vertices.begin() + used}});
  return true;
}

bool RecordingDevice::DoDrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices,
                                             int32_t baseVertex, std::span<const uint16_t> indices,
                                             const Matrix& transform) {
  // Unlike DoDrawPrimitives, this keeps both spans whole, and baseVertex is recorded beside the
  // indices without being added to them.
  calls_.push_back(TrianglesDrawn{TargetId(),
                                  texture ? texture->Id() : 0,
                                  {vertices.begin(), vertices.end()},
                                  baseVertex,
                                  {indices.begin(), indices.end()},
                                  transform,
                                  TextureFilter()});
  return true;
}

bool RecordingDevice::DoStretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect,
                                    Filter filter) {
  calls_.push_back(RectStretched{TargetId(), source.Id(), sourceRect, destRect, filter});
  return true;
}

bool RecordingDevice::DoReadTarget(const Texture* target, const IntRect& rect, uint32_t* out) {
  Size size;
  const std::vector<uint32_t>& pixels = TargetPixels(target, size);
  // Output rows are packed to the width of `rect`, not of the target: reading columns 2 to 6
  // advances `out` by 4 per row. The caller provides room for width times height pixels.
  for (int32_t y = rect.top; y < rect.bottom; ++y, out += rect.Width()) {
    const uint32_t* row = &pixels[static_cast<size_t>(y) * size.width];
    std::copy(row + rect.left, row + rect.right, out);
  }
  return true;
}

bool RecordingDevice::DoReadPresentedFrame(std::vector<uint32_t>& out, Size& size) {
  out = presentedPixels_;
  // The back buffer's size also fits the presented frame, because DoReset resizes both together.
  size = backBuffer_;
  return true;
}

bool RecordingDevice::DoPresent() {
  // A copy, not a swap: the back buffer keeps its contents after presenting, and later clears
  // don't alter the presented frame.
  presentedPixels_ = backPixels_;
  calls_.push_back(Presented{VerticalSync()});
  return true;
}

bool RecordingDevice::DoReset() {
  // Fails before touching sizes, pixels or calls_, so a refused reset leaves no record.
  if (failResets_) return false;
  // Pixels are thrown away only when the size changes; at the same size both arrays survive the
  // reset.
  if (windowSize_ != backBuffer_) {
    backBuffer_ = windowSize_;
    backPixels_.assign(PixelCount(backBuffer_), 0);
    presentedPixels_.assign(PixelCount(backBuffer_), kBlack);
  }
  calls_.push_back(DeviceReset{backBuffer_});
  return true;
}

void RecordingDevice::DoDropContents(Texture& texture) {
  if (texture.IsRenderTarget()) {
    std::vector<uint32_t>& pixels = targetPixels_[texture.Id()];
    // Zeroes in place and keeps the array's length, so the target can still be cleared and read
    // afterwards.
    std::fill(pixels.begin(), pixels.end(), 0u);
  }
}

}  // namespace platform::gfx::recording
