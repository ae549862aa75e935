/*
 * Keeps a picture in one texture, or in a grid of tiles when it exceeds the context's tile size,
 * and draws and writes both forms in picture coordinates. Loading decodes the picture, sets size
 * and alpha, lets CreateEmptyTextures choose the form and then uploads the pixels. Surfaces from
 * Get are shared through the context's cache and counted there, while the other factories hand
 * ownership to the caller. When the device goes, the surface is only marked; Remake later rebuilds
 * it from the memory copies of its old textures.
 */
#include "render/surface.h"

#include <algorithm>
#include <optional>

#include "archive/archive_picture.h"
#include "archive/cif.h"
#include "base/errors.h"
#include "base/names.h"
#include "platform/gfx/device.h"
#include "platform/gfx/geometry.h"
#include "platform/image/decode.h"
#include "render/d3d9_sprite.h"

using platform::IntRect;
using platform::gfx::Color;
using platform::gfx::Pool;
using platform::gfx::Size;
using platform::gfx::SpriteMode;
using platform::gfx::Texture;

namespace {

constexpr uint32_t kOpaqueAlpha = 0xFF000000;

// The rectangle moved by (dx, dy).
IntRect Offset(const IntRect& r, int32_t dx, int32_t dy) {
  return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Negative sizes count as empty too.
bool IsEmptyRect(const IntRect& r) { return r.Width() <= 0 || r.Height() <= 0; }

}  // namespace

// A missing context is replaced by a new one, so the other methods can use context_ without a null
// check.
Surface::Surface(const SurfaceContextPtr& context, std::string name, Pool pool)
    : context_(context ? context : std::make_shared<SurfaceContext>()), name_(MakeUpperCopy(name)), pool_(pool) {}

Surface::~Surface() = default;

// The cache key is the upper-case file name alone: a later request naming another tree still gets
// the surface loaded first. Each hit adds a reference that Release must give back.
Surface* Surface::Get(const SurfaceContextPtr& context, Cif& archive, const std::string& file,
                      const std::string& tree, const std::string& askedBy) {
  Cache* cache = context ? context->cache : nullptr;
  if (!cache) return nullptr;
  const std::string name = MakeUpperCopy(file);
  if (Surface* cached = cache->AddRef(name)) {
    // Asked for while a new device is being announced, before its own notice.
    cached->Remake();
    return cached;
  }
  std::unique_ptr<Surface> surface(new Surface(context, name, Pool::Managed));
  surface->LoadFromTree(archive, file, tree, askedBy);  // a failed load is cached as an empty surface all the same
  surface->shared_ = true;
  // Taken beforehand, since Insert may move the surface out of the pointer. If it refuses, the
  // caller gets null.
  Surface* entered = surface.get();
  return cache->Insert(surface) ? entered : nullptr;
}

// A shared surface is only handed back to the cache and never deleted here. An unshared one is
// deleted, so it must not still be held by a unique_ptr.
void Surface::Release(Surface* surface) {
  if (!surface) return;
  Cache* cache = surface->context_->cache;
  if (surface->shared_ && cache && cache->Release(surface)) return;
  if (!surface->shared_) delete surface;
}

std::unique_ptr<Surface> Surface::Load(const SurfaceContextPtr& context, Cif& archive, const std::string& file,
                                       const std::string& tree) {
  // The scratch pool keeps the picture in a single texture whatever its size. A failed load gives
  // an empty surface, not null.
  std::unique_ptr<Surface> surface(new Surface(context, file, Pool::Scratch));
  surface->LoadFromTree(archive, file, tree);
  return surface;
}

std::unique_ptr<Surface> Surface::CreateEmpty(const SurfaceContextPtr& context, int32_t width, int32_t height,
                                              const std::string& name, bool hasAlpha, Pool pool) {
  std::unique_ptr<Surface> surface(new Surface(context, name, pool));
  surface->width_ = width;
  surface->height_ = height;
  surface->hasAlpha_ = hasAlpha;
  // Failure is fatal here, also for a width or height of zero or less, whereas LoadFromTree logs
  // it and returns false. CreateTiles sets divided_ before it makes a texture, so the message can
  // tell the two forms apart.
  if (!surface->CreateEmptyTextures())
    FatalError("CreateEmptySurface",
               surface->divided_ ? "Could not create divided texture" : "Could not create texture");
  return surface;
}

std::unique_ptr<Surface> Surface::CreateFromPixels(const SurfaceContextPtr& context, int32_t width, int32_t height,
                                                   const uint32_t* pixels, bool hasAlpha) {
  std::unique_ptr<Surface> surface = CreateEmpty(context, width, height, "Facade", hasAlpha, Pool::Managed);
  // Reads width * height pixels, row after row without padding.
  surface->Upload(pixels);
  return surface;
}

bool Surface::ReportUnreleased(const SurfaceContext& context) {
  Cache* cache = context.cache;
  if (!cache) return true;
  // Only with debug output on do leftover surfaces give a warning and false, and they then stay in
  // the cache. Otherwise the cache is cleared and the answer is true.
  if (ErrorReporting::DebugOutput() && !cache->Empty()) {
    std::string message = "The following surfaces were not released:\r\n";
    for (const std::string& name : cache->Names()) message += name + "\r\n";
    ReportWarning("Surface Cleanup", message);
    return false;
  }
  cache->Clear();
  return true;
}

bool Surface::LoadFromTree(Cif& archive, const std::string& file, const std::string& tree,
                           const std::string& askedBy) {
  // Clearing first means that a failed load leaves an empty surface, not the previous picture.
  Clear();
  std::optional<ArchivePicture> loaded = LoadArchivePicture(archive, file, tree, askedBy);
  if (!loaded) return false;
  const platform::image::Picture& picture = loaded->picture;
  width_ = picture.width;
  height_ = picture.height;
  // Must be set before Upload, which forces the pixels opaque when it is false.
  hasAlpha_ = loaded->hasAlpha;
  if (!CreateEmptyTextures()) {
    WriteDebugLog("Could not create the textures of surface " + name_);
    Clear();
    return false;
  }
  Upload(picture.pixels.data());
  return true;
}

std::unique_ptr<Texture> Surface::CreateTexture(Size size, std::string& error) {
  platform::gfx::Device* device = context_->device;
  if (!device) {
    error = "no device";
    return nullptr;
  }
  std::unique_ptr<Texture> texture = device->CreateTexture(size, pool_, &error);
  if (!texture && pool_ == Pool::Default) {
    texture = device->CreateTexture(size, Pool::Managed, &error);
    // The change holds for the whole surface: further tiles ask for the managed pool directly, and
    // OnResetDevice no longer marks the contents as lost.
    if (texture) pool_ = Pool::Managed;
  }
  return texture;
}

bool Surface::CreateEmptyTextures() {
  fullRect_ = {0, 0, width_, height_};
  if (width_ <= 0 || height_ <= 0) return false;
  const Size tile = context_->tileSize;
  // Scratch surfaces are never divided.
  const bool fits = pool_ == Pool::Scratch || (width_ <= tile.width && height_ <= tile.height);
  if (!fits) return CreateTiles();
  std::string error;
  texture_ = CreateTexture({width_, height_}, error);
  if (!texture_) WriteDebugLog("Surface " + name_ + ": " + error);
  return texture_ != nullptr;
}

// Lays out full tiles from the top left and gives what remains to a narrower last column and a
// lower last row. With tiles of 256, a 512 by 300 picture has two columns without a remainder and
// two rows, the second 44 high. On failure the tiles made so far stay in tiles_; LoadFromTree and
// Remake then clear them.
bool Surface::CreateTiles() {
  const Size tile = context_->tileSize;
  if (tile.width <= 0 || tile.height <= 0) return false;
  divided_ = true;
  const int32_t fullColumns = width_ / tile.width, fullRows = height_ / tile.height;
  remainderWidth_ = width_ % tile.width;
  remainderHeight_ = height_ % tile.height;
  columns_ = fullColumns + (remainderWidth_ > 0);
  rows_ = fullRows + (remainderHeight_ > 0);
  for (int32_t row = 0; row < rows_; ++row) {
    const int32_t top = row * tile.height;
    const int32_t bottom = row < fullRows ? top + tile.height : top + remainderHeight_;
    for (int32_t column = 0; column < columns_; ++column) {
      const int32_t left = column * tile.width;
      const int32_t right = column < fullColumns ? left + tile.width : left + remainderWidth_;
      std::string error;
      std::unique_ptr<Texture> texture = CreateTexture({right - left, bottom - top}, error);
      if (!texture) {
        WriteDebugLog("Surface " + name_ + ": " + error);
        return false;
      }
      tiles_.push_back({{left, top, right, bottom}, std::move(texture)});
    }
  }
  return true;
}

void Surface::Upload(const uint32_t* pixels) {
  std::vector<uint32_t> part;
  auto send = [&](Texture& texture, const IntRect& rect) {
    const size_t width = static_cast<size_t>(rect.Width());
    part.resize(width * static_cast<size_t>(rect.Height()));
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      // The source is the whole picture, so its rows are width_ apart even for a narrow tile,
      // while `part` is packed to the tile's own width.
      const uint32_t* from = pixels + static_cast<size_t>(y) * static_cast<size_t>(width_) + rect.left;
      uint32_t* to = part.data() + static_cast<size_t>(y - rect.top) * width;
      // An opaque surface samples as opaque whatever the file's alpha says.
      for (size_t x = 0; x < width; ++x) to[x] = hasAlpha_ ? from[x] : from[x] | kOpaqueAlpha;
    }
    texture.Upload(texture.Bounds(), part.data(), static_cast<int32_t>(width * 4));
  };
  if (texture_) send(*texture_, fullRect_);
  for (Tile& tile : tiles_) send(*tile.texture, tile.rect);
}

// The name, pool and shared_ stay, so the same object can be loaded again and still be released
// properly.
void Surface::Clear() {
  texture_.reset();
  tiles_.clear();
  width_ = height_ = 0;
  fullRect_ = {};
  hasAlpha_ = divided_ = false;
  columns_ = rows_ = remainderWidth_ = remainderHeight_ = 0;
}

bool Surface::Render(const IntRect& dest, const IntRect& source, const platform::Matrix& transform, Color color) {
  D3D9Sprite* sprite = context_->sprite;
  if (!sprite) return false;
  sprite->SetTransform(transform);
  // A see-through colour needs blending even on an opaque picture. The batch is left open here;
  // the caller ends it.
  sprite->Begin(hasAlpha_ || platform::gfx::ColorAlpha(color) < 0xFF ? SpriteMode::Alpha : SpriteMode::Opaque);
  if (dest.Width() != source.Width() || dest.Height() != source.Height())
    FatalError("Surface::Render",
               Format("In surface %s, source and dest rectangles are not the same size\r\nsource: %s\r\ndest: %s",
                      name_.c_str(), FormatRect(source).c_str(), FormatRect(dest).c_str()));
  if (texture_) return sprite->Draw(*texture_, &source, {float(dest.left), float(dest.top), 0}, color);
  bool drawn = false;
  for (const Tile& tile : tiles_) {
    // For source (240, 240, 280, 270) drawn at (100, 200), the tile starting at (256, 256)
    // supplies its own (0, 0, 24, 14), placed at (100 + 256 - 240, 200 + 256 - 240) = (116, 216).
    const IntRect part = platform::gfx::IntersectRects(source, tile.rect);
    if (IsEmptyRect(part)) continue;
    const IntRect inTile = Offset(part, -tile.rect.left, -tile.rect.top);
    const platform::Vec3 at{float(dest.left + part.left - source.left), float(dest.top + part.top - source.top), 0};
    // Draw stands first so that it runs for each tile; the other way round, the first success
    // would skip the rest.
    drawn = sprite->Draw(*tile.texture, &inTile, at, color) || drawn;
  }
  return drawn;
}

// Calls the writer once for each texture that `rect` touches, so one call can run it several
// times, each with its own memory and its part in picture coordinates. A failure stops at that
// tile, and the tiles before it keep what was written.
bool Surface::WriteInto(const IntRect& rect, const Writer& writer) {
  auto write = [&](Texture& texture, const IntRect& textureRect) {
    const IntRect part = platform::gfx::IntersectRects(rect, textureRect);
    if (IsEmptyRect(part)) return true;
    Texture::LockedRect locked = texture.Lock(Offset(part, -textureRect.left, -textureRect.top));
    if (!locked.bits) return false;
    writer({locked.bits, locked.pitch, part, textureRect});
    if (!hasAlpha_)
      for (int32_t y = 0; y < part.Height(); ++y) {
        // Rows are stepped by the pitch in bytes, which need not equal the part's width times
        // four.
        uint32_t* line = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(locked.bits) + int64_t{y} * locked.pitch);
        for (int32_t x = 0; x < part.Width(); ++x) line[x] |= kOpaqueAlpha;
      }
    return texture.Unlock();
  };
  if (texture_ && !write(*texture_, fullRect_)) return false;
  for (Tile& tile : tiles_)
    if (!write(*tile.texture, tile.rect)) return false;
  contentsLost_ = false;
  return true;
}

void Surface::Remake() {
  if (!deviceGone_ || !context_->device) return;
  // Cleared at once, so when both Get and the device notice call this, only the first rebuilds.
  deviceGone_ = false;
  // The picture from the memory copies, whatever the tiles were.
  std::vector<uint32_t> pixels(static_cast<size_t>(width_) * static_cast<size_t>(height_));
  auto take = [&](const Texture& texture, const IntRect& rect) {
    const uint32_t* from = texture.Pixels();
    // Without a memory copy this area stays zero: transparent black, or opaque black after Upload
    // if the surface has no alpha.
    if (!from) return;
    for (int32_t y = 0; y < rect.Height(); ++y)
      std::copy(from + static_cast<size_t>(y) * rect.Width(), from + static_cast<size_t>(y + 1) * rect.Width(),
                pixels.begin() + static_cast<size_t>(rect.top + y) * width_ + rect.left);
  };
  if (texture_) take(*texture_, fullRect_);
  for (const Tile& tile : tiles_) take(*tile.texture, tile.rect);
  // The old textures may go only now that their pixels are gathered. The layout is worked out
  // afresh, since the tile size may differ by now.
  texture_.reset();
  tiles_.clear();
  divided_ = false;
  columns_ = rows_ = remainderWidth_ = remainderHeight_ = 0;
  if (!CreateEmptyTextures()) {
    WriteDebugLog("Could not make the textures of surface " + name_ + " again");
    Clear();
    return;
  }
  Upload(pixels.data());
}

bool Surface::OnCreateDevice(platform::gfx::Device&, D3D9Sprite&) {
  Remake();
  return true;
}

bool Surface::OnDestroyDevice() {
  // The textures are kept, because Remake still reads their memory copies.
  if (!IsEmpty()) deviceGone_ = true;
  return true;
}

bool Surface::OnResetDevice() {
  // The device keeps default-pool textures across a reset but drops their pixels.
  if (pool_ == Pool::Default && !IsEmpty()) contentsLost_ = true;
  return true;
}
