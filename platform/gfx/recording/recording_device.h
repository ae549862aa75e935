#pragma once
// A device for tests: it draws nothing, but records every call that reaches
// the backend (recorded_calls.h) for a test to inspect. Pixels are kept where
// no drawing is needed to know them: textures hold what was uploaded or
// written, Clear fills the current target, Present keeps the back buffer as
// the presented frame, and ReadPixels and ReadPresentedFrame answer from
// those. Loss and window size changes are simulated.

#include <map>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/recording/recorded_calls.h"

namespace platform::gfx::recording {

class RecordingDevice final : public Device {
 public:
  static constexpr Size kDefaultBackBuffer{800, 600};
  static constexpr Size kDefaultHardwareMax{4096, 4096};

  explicit RecordingDevice(Size backBuffer = kDefaultBackBuffer, Size hardwareMaxTextureSize = kDefaultHardwareMax);

  std::string Description() const override { return "recording"; }

  const std::vector<RecordedCall>& Calls() const { return calls_; }
  void ClearCalls() { calls_.clear(); }
  // The recorded calls of one kind, in order.
  template <class T>
  std::vector<T> CallsOf() const {
    std::vector<T> found;
    for (const RecordedCall& call : calls_)
      if (const T* match = std::get_if<T>(&call)) found.push_back(*match);
    return found;
  }

  // As the system reporting a lost device: NeedsReset turns true and Present
  // fails until Reset.
  void SimulateLoss() { MarkLost(); }
  // The window's drawable area, adopted by the next Reset.
  void SetWindowSize(Size size) { windowSize_ = size; }
  // The next texture or render target creation fails, as on a device out of
  // memory.
  void FailNextCreation() { failNextCreation_ = true; }
  // Every reset from now on fails, as on a device that cannot be restored.
  void FailResets() { failResets_ = true; }

 private:
  bool DoCreateTexture(Texture& texture, std::string* error) override;
  void DoDestroyTexture(Texture& texture) override;
  void DoUpload(Texture& texture, const IntRect& rect) override;
  void DoSetRenderTarget(Texture* target) override;
  void DoSetClipRect(const IntRect*) override {}
  void DoClear(Color color) override;
  void DoBeginSprite(SpriteMode mode) override;
  void DoEndSprite() override;
  bool DoDrawSprite(const SpriteDraw& draw) override;
  bool DoDrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t primitiveCount) override;
  bool DoDrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices, int32_t baseVertex,
                              std::span<const uint16_t> indices, const Matrix& transform) override;
  bool DoStretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect,
                     Filter filter) override;
  bool DoReadTarget(const Texture* target, const IntRect& rect, uint32_t* out) override;
  bool DoReadPresentedFrame(std::vector<uint32_t>& out, Size& size) override;
  bool DoPresent() override;
  void DoSetVerticalSync(bool) override {}
  bool DoReset() override;
  void DoDropContents(Texture& texture) override;
  Size DoBackBufferSize() const override { return backBuffer_; }

  uint32_t TargetId() const;
  // The pixels and size of a render target, or of the back buffer for null.
  std::vector<uint32_t>& TargetPixels(const Texture* target, Size& size);

  std::vector<RecordedCall> calls_;
  Size backBuffer_;
  Size windowSize_;
  std::vector<uint32_t> backPixels_;
  std::vector<uint32_t> presentedPixels_;
  std::map<uint32_t, std::vector<uint32_t>> targetPixels_;
  bool failNextCreation_ = false;
  bool failResets_ = false;
};

}  // namespace platform::gfx::recording
