#pragma once
// One picture on the drawing device: a texture, or, when the picture is
// larger than the renderer's maximum texture size, a grid of tiles, each its
// own texture. Pictures come from the archive (shared by file name through
// the surface cache with use counts) or are made empty (movie frames, save
// thumbnails). All pixels are 32-bit; a surface without alpha samples with
// alpha 255.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/texture.h"
#include "platform/math/matrix.h"
#include "platform/os/rect.h"
#include "qvui/render/named_registry.h"
#include "render/device_object.h"

class Cif;
class Surface;

// What every surface of one renderer loads and draws with: the device, the
// sprite, the tile size and the shared surface cache. The renderer owns it
// and keeps it current, all null while it has no device; surfaces share it,
// so one that outlives its renderer finds it empty.
struct SurfaceContext {
  platform::gfx::Device* device = nullptr;
  D3D9Sprite* sprite = nullptr;
  NamedRegistry<Surface>* cache = nullptr;
  platform::gfx::Size tileSize;
};
using SurfaceContextPtr = std::shared_ptr<SurfaceContext>;

class Surface : public DeviceObject {
 public:
  using Cache = NamedRegistry<Surface>;

  struct Tile {
    platform::IntRect rect;  // in picture coordinates
    std::unique_ptr<platform::gfx::Texture> texture;
  };

  // One part of the picture opened for writing: `bits` is the part's
  // top-left pixel, rows `pitch` bytes apart.
  struct LockedPart {
    uint32_t* bits = nullptr;
    int32_t pitch = 0;
    platform::IntRect rect;      // the part, in picture coordinates
    platform::IntRect tileRect;  // the texture it lies in, in picture coordinates
  };
  using Writer = std::function<void(const LockedPart& part)>;

  // Each surface is made in a renderer's context (a null one counts as a
  // context without device and cache).

  // The shared surface of a file: the cached one with its count raised (the
  // tree is not compared), else loaded from the tree ("CIFTREE" when empty)
  // into the managed pool and cached with count 1, also when loading failed.
  // Null only without a cache.
  // A picture that cannot be loaded is a warning ending with `askedBy`.
  static Surface* Get(const SurfaceContextPtr& context, Cif& archive, const std::string& file,
                      const std::string& tree, const std::string& askedBy = {});
  // Gives back a surface: a shared one's count falls (deleted at 0), any
  // other is deleted. Null does nothing.
  static void Release(Surface* surface);
  // A surface of its own in the scratch pool, whose pixels can be read.
  static std::unique_ptr<Surface> Load(const SurfaceContextPtr& context, Cif& archive, const std::string& file,
                                       const std::string& tree);
  // A surface with empty textures. Failing to make them is fatal.
  static std::unique_ptr<Surface> CreateEmpty(const SurfaceContextPtr& context, int32_t width, int32_t height,
                                              const std::string& name, bool hasAlpha, platform::gfx::Pool pool);
  // A managed copy of pixels (rows top to bottom), named "FACADE".
  static std::unique_ptr<Surface> CreateFromPixels(const SurfaceContextPtr& context, int32_t width, int32_t height,
                                                   const uint32_t* pixels, bool hasAlpha);
  // At exit: without "DebugOutput", or with no surface left, every cached
  // surface is deleted (true). With it, the names left are reported and the
  // surfaces kept (false).
  static bool ReportUnreleased(const SurfaceContext& context);

  ~Surface() override;

  // Draws `source` of the picture with its top-left corner at `dest`'s,
  // through the sprite's `transform`, tinted by `color`; blended when the
  // picture has alpha or the colour is not opaque. The two rectangles must
  // have the same size (fatal otherwise). True when something was drawn.
  bool Render(const platform::IntRect& dest, const platform::IntRect& source, const platform::Matrix& transform,
              platform::gfx::Color color);
  // Opens every texture part that `rect` covers and calls the writer once for
  // each; afterwards a surface without alpha has alpha 255 there again. False
  // when a lock fails; success clears contentsLost.
  bool WriteInto(const platform::IntRect& rect, const Writer& writer);

  const std::string& GetName() const { return name_; }
  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  const platform::IntRect& FullRect() const { return fullRect_; }
  bool HasAlpha() const { return hasAlpha_; }
  bool IsShared() const { return shared_; }
  bool IsDivided() const { return divided_; }
  bool IsEmpty() const { return !texture_ && tiles_.empty(); }
  bool ContentsLost() const { return contentsLost_; }
  platform::gfx::Pool GetPool() const { return pool_; }
  // The one texture of an undivided surface; null when divided or empty.
  platform::gfx::Texture* GetTexture() const { return texture_.get(); }
  const std::vector<Tile>& Tiles() const { return tiles_; }
  int32_t Columns() const { return columns_; }
  int32_t Rows() const { return rows_; }

  // Device object: a default-pool surface comes back from a reset with its
  // pixels dropped and contentsLost set. When the device is released the
  // textures keep only their memory copies; on the device made next the
  // surface makes them again from those, in its context's tile size.
  bool OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite) override;
  bool OnResetDevice() override;
  bool OnDestroyDevice() override;

 private:
  Surface(const SurfaceContextPtr& context, std::string name, platform::gfx::Pool pool);

  bool LoadFromTree(Cif& archive, const std::string& file, const std::string& tree, const std::string& askedBy = {});
  // One texture of the surface's pool; a default-pool texture that cannot be
  // made is tried in the managed pool, which the surface then keeps.
  std::unique_ptr<platform::gfx::Texture> CreateTexture(platform::gfx::Size size, std::string& error);
  // The grid of tiles of the surface's size; false when a texture fails.
  bool CreateTiles();
  bool CreateEmptyTextures();
  // Sends the picture's pixels (alpha 255 unless the surface has alpha).
  void Upload(const uint32_t* pixels);
  void Clear();
  // Makes the textures again on the context's device after the one they
  // were made on was released; nothing unless that happened.
  void Remake();

  SurfaceContextPtr context_;
  std::string name_;
  platform::gfx::Pool pool_;
  std::unique_ptr<platform::gfx::Texture> texture_;
  std::vector<Tile> tiles_;
  int32_t width_ = 0, height_ = 0;
  platform::IntRect fullRect_;
  bool hasAlpha_ = false;
  bool divided_ = false;
  int32_t columns_ = 0, rows_ = 0;
  int32_t remainderWidth_ = 0, remainderHeight_ = 0;
  bool contentsLost_ = false;
  bool shared_ = false;
  // The device of the textures was released: they are memory copies only.
  bool deviceGone_ = false;
};
