#pragma once
// The viewport: scenes draw in the game's design resolution into an
// off-screen render target, which is then scaled into the letterboxed game
// rectangle of the back buffer; panels and the cursor draw over it directly.
// When the viewport lies on the back buffer at its own size and place, the
// scenes draw straight into the back buffer instead, kept inside the
// viewport's rectangle, and what the panels and the cursor cover there is
// kept as they draw, so that the picture of the scenes alone can be copied
// from the frame. The scene stack's Z -1 root begins it and its Z 99 root
// ends it. It maps mouse points between screen and viewport, and copies its
// picture for save thumbnails and facades.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/math/matrix.h"
#include "platform/os/point.h"
#include "platform/os/rect.h"
#include "render/device_object.h"
#include "render/viewport_target.h"
#include "save/captured_image.h"

class D3D9;

class Viewport : public DeviceObject, public ViewportTarget {
 public:
  explicit Viewport(D3D9& renderer);
  // The renderer it draws with.
  D3D9& Renderer() const { return renderer_; }
  ~Viewport() override;

  // From "ViewportInit": where the viewport lies in design coordinates and
  // the design resolution; then the mapping onto the renderer's game
  // rectangle.
  void SetLayout(const platform::IntRect& location, const platform::IntRect& designRect);
  // The game rectangle changed: new scale, transform and screen rectangle.
  void SetScreenRect(const platform::IntRect& gameRect);

  // Drawing goes into the viewport's target, or the viewport's rectangle of
  // the back buffer (see DrawsStraight), cleared to opaque black, with the
  // sprite restarted opaque.
  void BeginRender() override;
  // The target lands on what was drawn into before (the back buffer):
  // through `letterbox` (the viewport's Transform(), which the Z 99 root
  // carries), or stretched onto the screen rectangle when the renderer does
  // not compose with the sprite. The sprite is left begun with alpha
  // blending. Nothing happens unless BeginRender switched to the target.
  void EndRender(const platform::Matrix& letterbox) override;

  platform::IntPoint ScreenToViewport(platform::IntPoint screen) const;
  platform::IntPoint ViewportToScreen(platform::IntPoint point) const;
  // The mouse's screen point, kept in viewport coordinates.
  void SetMousePoint(platform::IntPoint screen);

  // The picture of the scenes as drawn last, opaque; nothing when there is
  // no target or it cannot be read.
  std::optional<CapturedImage> Capture();

  // Whether scenes draw straight into the back buffer: the viewport's
  // rectangle there is its own, unscaled.
  bool DrawsStraight() const;
  // Whether the viewport's picture covers the whole back buffer, so that
  // nothing of a clear before it would show.
  bool CoversBackBuffer() const;

  const platform::IntRect& Location() const { return location_; }
  const platform::IntRect& ScreenRect() const { return screenRect_; }
  const platform::IntRect& LocalRect() const { return localRect_; }
  const platform::IntRect& DesignRect() const { return designRect_; }
  const platform::Matrix& Transform() const { return transform_; }
  platform::IntPoint MousePoint() const override { return mousePoint_; }
  bool MouseInside() const { return mouseInside_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  platform::gfx::Texture* Target() const { return target_.get(); }

  bool OnResetDevice() override;
  bool OnLostDevice() override;
  bool OnDestroyDevice() override;

 private:
  bool CreateTarget();
  // The scenes' picture from the back buffer, with what was drawn over them
  // taken away again.
  bool ReadStraightPicture(std::vector<uint32_t>& pixels) const;

  D3D9& renderer_;
  platform::IntRect location_;
  platform::IntRect screenRect_;
  platform::IntRect localRect_;
  platform::IntRect designRect_;
  platform::IntRect gameRect_;
  platform::IntPoint mousePoint_;
  int32_t width_ = 0, height_ = 0;
  double scaleX_ = 1.0, scaleY_ = 1.0;
  platform::Matrix transform_;
  std::unique_ptr<platform::gfx::Texture> target_;
  platform::gfx::Texture* savedTarget_ = nullptr;
  bool rendering_ = false;
  // The scenes were drawn last straight into the back buffer.
  bool drewStraight_ = false;
  bool mouseInside_ = false;
};
