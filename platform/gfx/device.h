#pragma once
// The drawing device: textures in three pools, render targets, the sprite,
// untextured coloured primitives, indexed textured triangles, read-back and
// present, with the device's loss and reset. Backends: gfx/sdl (the SDL
// renderer, in a window or headless) and gfx/recording (tests).
//
// Coordinates are pixels of the current target, (0, 0) at the top-left
// corner of the top-left pixel; pixel (x, y) is the square from (x, y) to
// (x + 1, y + 1). A triangle covers the pixels whose centres lie inside it, so
// two triangles from (l, t) to (r, b) fill columns l..r-1 and rows t..b-1.
// (There is no half-pixel offset to subtract.)
//
// One thread uses a device. Every call that can fail answers false (or null)
// and leaves the device as it was.

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/geometry.h"
#include "platform/gfx/sprite.h"
#include "platform/gfx/texture.h"
#include "platform/gfx/types.h"
#include "platform/math/matrix.h"
#include "platform/os/rect.h"

namespace platform::gfx {

class Device {
 public:
  // Bounds for every texture whatever the device allows: no side above
  // kLargestSide, no more than kLargestArea pixels.
  static constexpr int32_t kLargestSide = 16384;
  static constexpr int64_t kLargestArea = int64_t{1} << 26;

  virtual ~Device();
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;

  // What draws, for the log: the SDL renderer's name ("opengl", "software"...)
  // or "recording".
  virtual std::string Description() const = 0;

  // --- Texture limits --------------------------------------------------------
  // The largest managed or default texture or render target the hardware
  // takes, and the limit in force (the hardware's until set).
  Size HardwareMaxTextureSize() const { return hardwareMax_; }
  Size MaxTextureSize() const { return max_; }
  // Lowers the limit for textures created afterwards; a side of 0 or less, or
  // above the hardware's, means the hardware's.
  void SetMaxTextureSize(Size limit);

  // --- Textures --------------------------------------------------------------
  // A texture whose pixels all start as 0. Null (with `error` set when given)
  // when a side is below 1 or above the limit (scratch textures: above
  // kLargestSide), the area exceeds kLargestArea, or the device refuses.
  std::unique_ptr<Texture> CreateTexture(Size size, Pool pool, std::string* error = nullptr);
  // A default-pool texture that can be drawn into (SetRenderTarget) and drawn
  // from. Its pixels stay from frame to frame until a device reset.
  std::unique_ptr<Texture> CreateRenderTarget(Size size, std::string* error = nullptr);

  // --- Render target ---------------------------------------------------------
  // The back buffer is what Present shows: the size of the window's drawable
  // area (of the surface when headless) as of creation or the last Reset.
  Size BackBufferSize() const { return DoBackBufferSize(); }
  // Directs drawing into a render target, or into the back buffer when null.
  // False for a texture that is not a render target of this device. A target
  // that is destroyed while current gives way to the back buffer. The clip
  // rectangle goes with the old target.
  bool SetRenderTarget(Texture* target);
  Texture* RenderTarget() const { return target_; }
  // Keeps drawing (Clear included) inside `rect` of the current target, or
  // lets it reach the whole target again (null). The rectangle is cut to the
  // target; one that misses it lets nothing through.
  void SetClipRect(const IntRect* rect);
  const IntRect* ClipRect() const { return clipped_ ? &clip_ : nullptr; }
  // Fills the current target with `color`, alpha included: the whole of it,
  // or the clip rectangle when one is set.
  void Clear(Color color);

  // --- Drawing ---------------------------------------------------------------
  Sprite& GetSprite() { return sprite_; }
  // How sprites and textured triangles sample textures (Point until set).
  Filter TextureFilter() const { return filter_; }
  void SetTextureFilter(Filter filter) { filter_ = filter; }

  // Untextured primitives in target pixels, blended by their vertices' alpha.
  // `vertices` must hold what `primitiveCount` primitives take (list: 3 per
  // triangle, 2 per line; strip and fan: count + 2; line strip: count + 1).
  // Line vertices name pixels: a segment lights one-pixel-wide steps from the
  // pixel at its first vertex up to, not including, the pixel at its last, so
  // a closed strip through the corners (l, t), (r, t), (r, b), (l, b), (l, t)
  // outlines columns l..r and rows t..b, each pixel once. Colours interpolate
  // along the primitive. False when the vertices are too few.
  bool DrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t primitiveCount);

  // A triangle list: every three `indices` name vertices[baseVertex + index].
  // Each position (x, y, z, 1) goes through `transform` as a row vector and is
  // divided by w, giving target pixels; a triangle with a vertex at or behind
  // w = 0 is left out. The texture (none: the vertex colours alone) is
  // multiplied by the vertex colours and blended by alpha; texture
  // coordinates are clamped to 0..1. False when an index reaches past the
  // vertices, the index count is not a multiple of 3, baseVertex is negative,
  // or the texture cannot be drawn (see Sprite::Draw).
  bool DrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices, int32_t baseVertex,
                            std::span<const uint16_t> indices, const Matrix& transform);

  // Copies `sourceRect` of a texture onto `destRect` of the current target,
  // scaled with `filter`, without blending. False for an empty rectangle, a
  // source rectangle not inside the texture, or a texture that cannot be
  // drawn.
  bool StretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect, Filter filter);

  // --- Read-back -------------------------------------------------------------
  // The pixels of `rect` (rows top to bottom, Width() per row) of a texture,
  // or of the back buffer when `texture` is null: what was drawn into it
  // since the last Present, or, before anything was, the frame that Present
  // showed. False for an empty rectangle or one not inside. Reading makes the
  // device finish what it has queued: a read per frame costs the overlap of
  // drawing with the rest of the frame.
  bool ReadPixels(const Texture* texture, const IntRect& rect, std::vector<uint32_t>& out);
  // The frame the last Present showed (black before the first), for
  // screenshots. A device whose back buffer is the window's keeps that frame
  // only until the next frame draws: it answers false from then on.
  bool ReadPresentedFrame(std::vector<uint32_t>& out, Size& size);

  // --- Keeping what overlays cover -------------------------------------------
  // From now until the next Present, each drawing into the back buffer that
  // reaches into `area` first keeps the back buffer's pixels it is about to
  // cover there (a drawing wholly inside what was kept already keeps
  // nothing). With them the picture of `area` as it was before can be put
  // together from the frame drawn over it. Null stops keeping.
  void KeepUnderDraws(const IntRect* area);
  struct KeptPixels {
    IntRect rect;
    std::vector<uint32_t> pixels;  // rows top to bottom
    // What was drawn over `rect` since a fill covered it, up to the moment
    // the pixels were kept (drawsKnown false: not watched, or too much).
    // The next frame reuses `pixels` instead of reading them again when it
    // draws the same there.
    bool drawsKnown = false;
    std::vector<unsigned char> draws;
  };
  // How many times keeping read pixels back from the device (and did not
  // find them unchanged from the frame before), since the device was made.
  uint64_t KeptReads() const { return keptReads_; }
  // What was kept in the frame the back buffer holds (the one being drawn,
  // or, before anything is, the one presented last), in drawing order.
  const std::vector<KeptPixels>& KeptUnderDraws() const {
    return drawnSincePresent_ || !presented_ ? keptNow_ : keptPresented_;
  }

  // --- Present, loss and reset -----------------------------------------------
  // Shows the back buffer. False, showing nothing, while the device needs a
  // reset. The back buffer's contents are undefined afterwards.
  bool Present();
  bool VerticalSync() const { return verticalSync_; }
  void SetVerticalSync(bool on);

  // True once the device was lost (the system reset the renderer's targets or
  // the renderer itself) until Reset succeeds. The owner then tells its device
  // objects, releases or forgets what it must, and calls Reset.
  bool NeedsReset() const { return lost_.load(); }
  // Brings the device back, also after a window-mode switch (the back buffer
  // takes the window's new size). Default-pool textures and render targets
  // keep existing but their pixels become 0; managed and scratch textures
  // keep theirs. Drawing goes to the back buffer afterwards. False when the
  // device could not be restored (it still needs a reset).
  bool Reset();

 protected:
  explicit Device(Size hardwareMaxTextureSize);

  // Backends: called from any thread when the system reports a loss.
  void MarkLost() { lost_.store(true); }
  // Whether a Present came before: Present makes it true, Reset false.
  bool HasPresented() const { return presented_; }
  // Whether the back buffer was drawn into since the last Present.
  bool DrawnSincePresent() const { return drawnSincePresent_; }
  const std::vector<Texture*>& Textures() const { return textures_; }
  static void* Native(const Texture& texture) { return texture.native_; }
  static void SetNative(Texture& texture, void* native) { texture.native_ = native; }

  // What one sprite draw asks for, after checking: `source` lies inside the
  // texture and `position` moved by what was cut off.
  struct SpriteDraw {
    const Texture* texture = nullptr;
    IntRect source;
    Vec3 position;
    Matrix transform;
    Color color = 0;
    Filter filter = Filter::Point;
    SpriteMode mode = SpriteMode::Opaque;
    // The target's alpha is never written by the sprite.
    bool writesAlpha = false;
    // The quad in target pixels (BuildSpriteQuad); none when a corner lands
    // at or behind w = 0.
    bool hasCorners = false;
    std::array<QuadCorner, 4> corners;
  };

  // The backend's operations, called with arguments already checked. A
  // backend's destructor releases the native objects of Textures() that
  // still live (they outlive it as memory copies).
  // Creates the native object of a managed or default texture (its memory
  // pixels, all 0, included) or of a render target (cleared to 0).
  virtual bool DoCreateTexture(Texture& texture, std::string* error) = 0;
  virtual void DoDestroyTexture(Texture& texture) = 0;
  // Sends `rect` of the memory pixels to the native texture.
  virtual void DoUpload(Texture& texture, const IntRect& rect) = 0;
  virtual void DoSetRenderTarget(Texture* target) = 0;
  // The clip rectangle, already cut to the target, or none (null).
  virtual void DoSetClipRect(const IntRect* rect) = 0;
  // Fills the clip rectangle when there is one (ClipRect()), else the whole
  // current target.
  virtual void DoClear(Color color) = 0;
  virtual void DoBeginSprite(SpriteMode mode) = 0;
  virtual void DoEndSprite() = 0;
  virtual bool DoDrawSprite(const SpriteDraw& draw) = 0;
  // Quads of one texture, colour, transform and mode, in order, as
  // DoDrawSprite would draw them one by one (which it does unless the
  // backend draws them together). False when any was not drawn.
  virtual bool DoDrawSprites(std::span<const SpriteDraw> draws);
  virtual bool DoDrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices,
                                int32_t primitiveCount) = 0;
  virtual bool DoDrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices,
                                      int32_t baseVertex, std::span<const uint16_t> indices,
                                      const Matrix& transform) = 0;
  virtual bool DoStretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect,
                             Filter filter) = 0;
  // Reads `rect` of a render target, or of the back buffer when null, into
  // rect.Width() * rect.Height() pixels.
  virtual bool DoReadTarget(const Texture* target, const IntRect& rect, uint32_t* out) = 0;
  virtual bool DoReadPresentedFrame(std::vector<uint32_t>& out, Size& size) = 0;
  virtual bool DoPresent() = 0;
  virtual void DoSetVerticalSync(bool on) = 0;
  // Restores what the loss took and adopts the window's size; afterwards the
  // base drops the pixels of default-pool textures with DoDropContents.
  virtual bool DoReset() = 0;
  // The texture's memory pixels are 0 now; the native one must follow.
  virtual void DoDropContents(Texture& texture) = 0;
  virtual Size DoBackBufferSize() const = 0;

 private:
  friend class Texture;
  friend class Sprite;

  bool CanDraw(const Texture& texture) const;
  // Whether the reach of back-buffer drawings is wanted: for keeping what
  // they cover, or for watching what lands on what was kept last frame.
  bool WantsReach() const { return !target_ && (keeping_ || !watched_.empty()); }
  // Drawing into the back buffer begins a new frame there; drawing into a
  // render target changes its contents. `reach` is where the drawing may
  // land (in target pixels), for keeping what it covers and for watching;
  // `describe` appends what decides the drawing's pixels (see DrawnOver);
  // `fills` says it writes every pixel of its reach without reading them;
  // `describedBytes`, when known, is about what `describe` would append.
  template <class Describe>
  void NoteDrawing(const IntRect& reach, Describe&& describe, bool fills = false, size_t describedBytes = 0);
  // Keeps the back buffer's pixels where `reach` enters the kept area,
  // unless kept already this frame; read again only when what was drawn
  // there differs from the frame before.
  void Keep(const IntRect& reach);
  // The whole current target, or its clip rectangle.
  IntRect DrawableArea() const;
  bool DrawSprite(const Texture& texture, const IntRect* source, const Vec3& position, Color color);
  bool DrawSprites(const Texture& texture, std::span<const SpriteQuad> quads, Color color);
  void Forget(Texture& texture);
  bool UploadTexture(Texture& texture, const IntRect& rect);

  // What was drawn, since a fill covered it, over one of the rectangles kept
  // in the frame before: every call that could reach it, with what decides
  // its pixels (arguments, clip rectangle, textures by id and version).
  // Drawing is deterministic, so the same calls over the same fill give the
  // same pixels.
  struct DrawnOver {
    IntRect rect;
    bool filled = false;   // a fill covered the rectangle since Present
    bool tooMuch = false;  // more was drawn than is worth comparing
    std::vector<unsigned char> draws;
  };
  static constexpr size_t kMostWatchedBytes = 64 * 1024;

  Size hardwareMax_;
  Size max_;
  std::vector<Texture*> textures_;
  uint32_t nextId_ = 1;
  Texture* target_ = nullptr;
  IntRect clip_;
  bool clipped_ = false;
  bool drawnSincePresent_ = false;
  bool presented_ = false;
  bool keeping_ = false;
  IntRect keepArea_;
  std::vector<KeptPixels> keptNow_;
  std::vector<KeptPixels> keptPresented_;
  std::vector<DrawnOver> watched_;
  uint64_t keptReads_ = 0;
  Sprite sprite_{*this};
  std::vector<SpriteDraw> spriteBatch_;  // DrawSprites' draws, kept for the next call's
  Filter filter_ = Filter::Point;
  bool verticalSync_ = false;
  std::atomic<bool> lost_{false};
};

}  // namespace platform::gfx
