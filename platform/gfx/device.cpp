/*
 * Checks texture, target and drawing calls, keeps the state behind them and passes what is
 * accepted to the backend's Do methods. A drawing goes through NoteDrawing before the backend gets
 * it: with a texture as target this only raises the texture's version; on the back buffer it can
 * save the pixels about to be covered and records what lands on watched rectangles. Present makes
 * the rectangles saved in one frame the watched ones of the next. When the same drawings then lie
 * over the same fill, Keep takes over the earlier pixels instead of reading the target again.
 */
#include "platform/gfx/device.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <type_traits>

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
  // Far beyond any target: cut before converting. A point that is not a
  // number may land anywhere.
  constexpr float kFar = 1 << 24;
  auto whole = [&](float v, bool up) {
    if (std::isnan(v)) v = up ? kFar : -kFar;
    // The cut comes before the cast because converting a float beyond int32_t's range is
    // undefined; 2^24 fits both types exactly.
    v = std::clamp(up ? std::ceil(v) : std::floor(v), -kFar, kFar);
    return static_cast<int32_t>(v);
  };
  // Left and top round down, right and bottom up: points from 10.2 to 20.5 span 10 to 21.
  return {whole(left, false), whole(top, false), whole(right, true), whole(bottom, true)};
}

std::string SizeText(Size size) { return std::to_string(size.width) + " x " + std::to_string(size.height); }

// Appends what decides a drawing's pixels as bytes, field by field (no
// padding), so that two drawings compare equal exactly when they are the same.
class DrawBytes {
 public:
  explicit DrawBytes(std::vector<unsigned char>& out) : out_(out) {}
  // Only numbers and enums are taken whole; structs need an overload that writes their fields, or
  // padding would get into the comparison.
  template <class T>
    requires(std::is_arithmetic_v<T> || std::is_enum_v<T>)
  DrawBytes& operator<<(T value) {
    // Compares by bits, not by value: 0.0 and -0.0 count as different, which costs at most a match
    // that could have been made.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&value);
    out_.insert(out_.end(), bytes, bytes + sizeof(T));
    return *this;
  }
  DrawBytes& operator<<(const IntRect& r) { return *this << r.left << r.top << r.right << r.bottom; }
  DrawBytes& operator<<(const Vec3& v) { return *this << v.x << v.y << v.z; }
  DrawBytes& operator<<(const Matrix& m) {
    for (const auto& row : m.m)
      for (float v : row) *this << v;
    return *this;
  }
  // A texture by identity and contents; none is 0.
  DrawBytes& operator<<(const Texture* texture) {
    // Uploads and drawings into a texture raise its version, so the same texture with new contents
    // makes a different description.
    return texture ? *this << texture->Id() << texture->Version() : *this << uint32_t{0} << uint64_t{0};
  }

 private:
  std::vector<unsigned char>& out_;
};

// Where indexed triangles can land. A transform that keeps w the same for
// every point (no perspective) maps the box around the vertices the indices
// reach onto a box around where they land: its eight corners are enough.
IntRect TrianglesReach(std::span<const TexturedVertex> vertices, int32_t baseVertex, std::span<const uint16_t> indices,
                       const Matrix& transform) {
  const auto& m = transform.m;
  std::vector<float> x, y;
  // Points are rows multiplied from the left, so the fourth column makes w; with its first three
  // entries 0, w is m[3][3] everywhere.
  if (m[0][3] == 0 && m[1][3] == 0 && m[2][3] == 0) {
    // The indices must not be empty and must all lie within the vertices; DrawIndexedTriangles
    // sees to both before it calls this.
    const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
    const TexturedVertex* first = &vertices[static_cast<size_t>(baseVertex) + *low];
    Vec3 least{first->x, first->y, first->z}, most = least;
    // Takes in every vertex between the lowest and the highest index, even one no triangle uses.
    // That can only make the box larger, never too small.
    for (const TexturedVertex* v = first; v <= first + (*high - *low); ++v) {
      least = {std::min(least.x, v->x), std::min(least.y, v->y), std::min(least.z, v->z)};
      most = {std::max(most.x, v->x), std::max(most.y, v->y), std::max(most.z, v->z)};
    }
    for (int corner = 0; corner < 8; ++corner) {
      // Each bit of the number picks one axis: corner 5 (binary 101) is the largest x, the
      // smallest y and the largest z.
      const Vec3 p{corner & 1 ? most.x : least.x, corner & 2 ? most.y : least.y, corner & 4 ? most.z : least.z};
      float px, py;
      if (!ToTargetPixels(p, transform, px, py)) {
        if (m[3][3] <= 0) return {};  // every vertex lies behind w = 0: nothing is drawn
        constexpr int32_t kFar = 1 << 24;  // a corner beyond what floats hold: anywhere
        return {-kFar, -kFar, kFar, kFar};
      }
      x.push_back(px), y.push_back(py);
    }
  } else {
    for (uint16_t index : indices) {
      const TexturedVertex& v = vertices[static_cast<size_t>(baseVertex) + index];
      float px, py;
      if (ToTargetPixels({v.x, v.y, v.z}, transform, px, py)) x.push_back(px), y.push_back(py);
    }
  }
  return PixelBounds(x.data(), y.data(), x.size());
}

// What kind of call a description is of.
enum class DrawKind : uint8_t { Clear = 1, Sprite, Primitives, Triangles, Stretch };

}  // namespace

// Both sides are forced into 1 to kLargestSide, so a reported size of 0 becomes 1. The starting
// limit is copied from hardwareMax_, which must therefore stay declared before max_.
Device::Device(Size hardwareMaxTextureSize)
    : hardwareMax_{std::clamp(hardwareMaxTextureSize.width, 1, kLargestSide),
                   std::clamp(hardwareMaxTextureSize.height, 1, kLargestSide)},
      max_(hardwareMax_) {}

Device::~Device() {
  // The backend has released the native objects; what is left are memory copies.
  for (Texture* texture : textures_) texture->device_ = nullptr;
}

// Each side is judged alone, and 0, a negative number or more than the hardware takes means the
// hardware's limit: 1024 x 0 on 4096 x 4096 hardware gives 1024 x 4096. Textures already made are
// not touched.
void Device::SetMaxTextureSize(Size limit) {
  max_.width = limit.width <= 0 || limit.width > hardwareMax_.width ? hardwareMax_.width : limit.width;
  max_.height = limit.height <= 0 || limit.height > hardwareMax_.height ? hardwareMax_.height : limit.height;
}

std::unique_ptr<Texture> Device::CreateTexture(Size size, Pool pool, std::string* error) {
  // Scratch textures never reach the backend, so the device's own limit does not bind them.
  const Size limit = pool == Pool::Scratch ? Size{kLargestSide, kLargestSide} : max_;
  // The area is worked out in 64 bits, because two sides that are each allowed could overflow 32
  // bits when multiplied.
  if (size.width < 1 || size.height < 1 || size.width > limit.width || size.height > limit.height ||
      int64_t{size.width} * size.height > kLargestArea) {
    SetError(error, "Texture size " + SizeText(size) + " is outside 1 x 1 to " + SizeText(limit));
    return nullptr;
  }
  std::unique_ptr<Texture> texture(new Texture(this, nextId_, size, pool, false));
  if (pool != Pool::Scratch && !DoCreateTexture(*texture, error)) {
    // This texture was never entered in textures_, and Forget expects to find its entry there, so
    // it is cut loose from the device before it goes.
    texture->device_ = nullptr;
    return nullptr;
  }
  // Moves on only after success and never goes back, so a recorded description of a destroyed
  // texture cannot match a newer one.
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
  // Render targets are always in the default pool, so Reset empties them.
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
  // A texture that is still the target is unbound first, so the backend never has a destroyed one
  // bound.
  if (target_ == &texture) {
    target_ = nullptr;
    DoSetRenderTarget(nullptr);
  }
  if (texture.pool_ != Pool::Scratch) DoDestroyTexture(texture);
  textures_.erase(std::find(textures_.begin(), textures_.end(), &texture));
}

bool Device::UploadTexture(Texture& texture, const IntRect& rect) {
  // The version goes up for scratch textures too, though the backend gets nothing for them.
  ++texture.version_;
  if (texture.pool_ != Pool::Scratch) DoUpload(texture, rect);
  return true;
}

bool Device::SetRenderTarget(Texture* target) {
  // A texture of another device, or one not made as a render target, is refused and the current
  // target stays. Null selects the back buffer.
  if (target && (target->device_ != this || !target->renderTarget_)) return false;
  target_ = target;
  // The clip was cut to the old target's bounds, so it is dropped with that target; callers set it
  // again after changing targets.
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
  // Cut to the target: -10, -10 to 50, 50 becomes 0, 0 to 50, 50.
  clip_ = IntersectRects(*rect, {0, 0, bounds.width, bounds.height});
  // A clip with nothing left of it is stored as zeros while clipped_ stays true, so the drawable
  // area is empty rather than the whole target.
  if (clip_.Width() <= 0 || clip_.Height() <= 0) clip_ = {0, 0, 0, 0};
  DoSetClipRect(&clip_);
}

IntRect Device::DrawableArea() const {
  if (clipped_) return clip_;
  const Size bounds = target_ ? target_->size_ : BackBufferSize();
  return {0, 0, bounds.width, bounds.height};
}

// The area is copied, so the caller's rectangle need not live on. Null turns keeping off, and so
// does Present: it has to be asked for anew each frame.
void Device::KeepUnderDraws(const IntRect* area) {
  keeping_ = area != nullptr;
  if (area) keepArea_ = *area;
}

// Must run before the backend draws. `reach` bounds where the drawing can land, `describe` writes
// what decides its pixels, and `fills` says that it covers all of its reach regardless of what was
// there. `describedBytes` is an estimate with which a large drawing is given up before its
// description is built.
template <class Describe>
void Device::NoteDrawing(const IntRect& reach, Describe&& describe, bool fills, size_t describedBytes) {
  if (target_) {
    ++target_->version_;
    return;
  }
  drawnSincePresent_ = true;
  // Comes before the watches are updated: the saved pixels and the record that goes with them must
  // both leave out the drawing now being noted.
  if (keeping_) Keep(reach);
  if (watched_.empty()) return;
  const IntRect area = DrawableArea();
  const IntRect landing = IntersectRects(reach, area);
  if (landing.Width() <= 0 || landing.Height() <= 0) return;
  // Built at the first watch that needs it and then shared by the others the drawing hits.
  std::vector<unsigned char> bytes;
  for (DrawnOver& watch : watched_) {
    const IntRect hit = IntersectRects(landing, watch.rect);
    if (hit.Width() <= 0 || hit.Height() <= 0) continue;
    if (fills && hit == watch.rect) {
      // Every pixel there is this drawing's now, whatever came before.
      watch.filled = true;
      watch.tooMuch = false;
      watch.draws.clear();
    }
    // Until a fill has covered the whole rectangle, what lies beneath is unknown, so equal
    // drawings would not prove equal pixels. After tooMuch, recording starts again only with
    // another such fill.
    if (!watch.filled || watch.tooMuch) continue;
    if (describedBytes > kMostWatchedBytes) {
      watch.tooMuch = true;
      watch.draws.clear();
      continue;
    }
    if (bytes.empty()) {
      DrawBytes out(bytes);
      // The drawable area is part of the description, because the same sprite under another clip
      // leaves other pixels.
      out << area;
      describe(out);
    }
    if (watch.draws.size() + bytes.size() > kMostWatchedBytes) {
      watch.tooMuch = true;
      watch.draws.clear();
      continue;
    }
    watch.draws.insert(watch.draws.end(), bytes.begin(), bytes.end());
  }
}

void Device::Keep(const IntRect& reach) {
  // The part that is reached, asked for and drawable: a reach of x 0 to 100 with a keep area of 50
  // to 200 leaves 50 to 100.
  const IntRect wanted = IntersectRects(IntersectRects(reach, keepArea_), DrawableArea());
  if (wanted.Width() <= 0 || wanted.Height() <= 0) return;
  // Pixels already saved this frame show what was there before the earlier drawing; a second read
  // would pick that drawing up. A rectangle covered only in part is saved again whole.
  for (const KeptPixels& kept : keptNow_)
    if (IntersectRects(wanted, kept.rect) == wanted) return;
  KeptPixels kept;
  kept.rect = wanted;
  for (DrawnOver& watch : watched_) {
    if (watch.rect != wanted || !watch.filled || watch.tooMuch) continue;
    // What lands there later is drawn over what is kept now, and the
    // rectangle is kept once a frame: the watch is done with.
    kept.drawsKnown = true;
    kept.draws = std::move(watch.draws);
    watch.tooMuch = true;
    break;
  }
  if (kept.drawsKnown) {
    // The same drawings over the same fill as in the frame before: the same
    // pixels, taken over from that frame (nothing reads its kept pixels once
    // this one draws, and no other rectangle of this frame matches them).
    for (KeptPixels& before : keptPresented_) {
      if (!before.drawsKnown || before.rect != wanted || before.draws != kept.draws) continue;
      kept.pixels = std::move(before.pixels);
      // Its pixels have been moved out, so this entry must not match a second time.
      before.drawsKnown = false;
      keptNow_.push_back(std::move(kept));
      return;
    }
  }
  kept.pixels.resize(static_cast<size_t>(wanted.Width()) * static_cast<size_t>(wanted.Height()));
  ++keptReads_;
  // A failed read adds no entry, though keptReads_ has counted the attempt.
  if (DoReadTarget(nullptr, wanted, kept.pixels.data())) keptNow_.push_back(std::move(kept));
}

void Device::Clear(Color color) {
  // A clear fills all it can reach, which makes it the drawing that lets a watch start recording.
  // Under a clip it does so only for rectangles wholly inside the clip.
  NoteDrawing(
      DrawableArea(), [&](DrawBytes& out) { out << DrawKind::Clear << color; }, true);
  DoClear(color);
}

// A texture can be drawn from only if this device made it, the backend knows it, and it is not the
// target being drawn into.
bool Device::CanDraw(const Texture& texture) const {
  return texture.device_ == this && texture.pool_ != Pool::Scratch && &texture != target_;
}

bool Device::DrawSprite(const Texture& texture, const IntRect* source, const Vec3& position, Color color) {
  const SpriteQuad quad{source ? *source : texture.Bounds(), position};
  return DrawSprites(texture, {&quad, 1}, color);
}

bool Device::DrawSprites(const Texture& texture, std::span<const SpriteQuad> quads, Color color) {
  if (!CanDraw(texture)) return false;
  bool all = true;
  spriteBatch_.clear();
  float x[4], y[4];
  // Starts inside out, so the first quad's bounds replace it. If no quad has corners it stays that
  // way and is turned into an empty rectangle below.
  IntRect reach{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
  const bool wantsReach = WantsReach();
  for (const SpriteQuad& quad : quads) {
    const IntRect cut = IntersectRects(quad.source, texture.Bounds());
    if (cut.Width() <= 0 || cut.Height() <= 0) {
      // A quad with nothing left of its source is skipped and makes the result false, but the
      // others are still drawn.
      all = false;
      continue;
    }
    SpriteDraw& draw = spriteBatch_.emplace_back();
    draw.texture = &texture;
    draw.source = cut;
    // Moves the sprite by what was cut off at the left and top, so the rest stays in place: a
    // source starting at -4 is cut to 0 and goes 4 to the right.
    draw.position = {quad.position.x + static_cast<float>(cut.left - quad.source.left),
                     quad.position.y + static_cast<float>(cut.top - quad.source.top), quad.position.z};
    draw.transform = sprite_.Transform();
    draw.color = color;
    draw.filter = filter_;
    draw.mode = sprite_.Mode();
    draw.hasCorners = BuildSpriteQuad(draw.source, texture.size_, draw.position, draw.transform, draw.corners);
    if (wantsReach && draw.hasCorners) {
      for (size_t i = 0; i < 4; ++i) x[i] = draw.corners[i].x, y[i] = draw.corners[i].y;
      const IntRect bounds = PixelBounds(x, y, 4);
      reach = {std::min(reach.left, bounds.left), std::min(reach.top, bounds.top), std::max(reach.right, bounds.right),
               std::max(reach.bottom, bounds.bottom)};
    }
  }
  if (spriteBatch_.empty()) return all;
  // The quads go out together: where they may land is where any of them does.
  if (reach.right < reach.left) reach = {};
  constexpr size_t kDescribedSprite = 128;  // about what one quad's description takes
  // Ten quads are estimated at 1280 bytes. A single one passes 0 and is held only to the limit on
  // its real description.
  NoteDrawing(
      reach,
      [&](DrawBytes& out) {
        for (const SpriteDraw& draw : spriteBatch_)
          out << DrawKind::Sprite << draw.texture << draw.source << draw.position << draw.transform << draw.color
              << draw.filter << draw.mode << draw.writesAlpha;
      },
      false, spriteBatch_.size() > 1 ? spriteBatch_.size() * kDescribedSprite : 0);
  // The backend call stands first so that it runs even when a quad was skipped.
  return DoDrawSprites(spriteBatch_) && all;
}

bool Device::DoDrawSprites(std::span<const SpriteDraw> draws) {
  bool drawn = true;
  // The call comes before the earlier result here too: one failed sprite does not keep the rest
  // from being drawn.
  for (const SpriteDraw& draw : draws) drawn = DoDrawSprite(draw) && drawn;
  return drawn;
}

bool Device::DrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices, int32_t primitiveCount) {
  if (primitiveCount < 0) return false;
  if (primitiveCount == 0) return true;
  if (VerticesNeeded(type, primitiveCount) > static_cast<int64_t>(vertices.size())) return false;
  // Vertices beyond those the primitives use are allowed, and count neither for the reach nor for
  // the description.
  const size_t used = static_cast<size_t>(VerticesNeeded(type, primitiveCount));
  IntRect reach;
  if (WantsReach()) {
    std::vector<float> x(used), y(used);
    for (size_t i = 0; i < used; ++i) x[i] = vertices[i].x, y[i] = vertices[i].y;
    // A single vertex at x = 10 gives 10 to 10, a width of nothing; the step below makes it 10 to
    // 11.
    reach = PixelBounds(x.data(), y.data(), used);
    // A line lights the pixel at its vertex, which reaches one pixel further.
    ++reach.right;
    ++reach.bottom;
  }
  NoteDrawing(reach, [&](DrawBytes& out) {
    out << DrawKind::Primitives << type << primitiveCount;
    for (size_t i = 0; i < used; ++i) out << vertices[i].x << vertices[i].y << vertices[i].color;
  });
  return DoDrawPrimitives(type, vertices, primitiveCount);
}

bool Device::DrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices,
                                  int32_t baseVertex, std::span<const uint16_t> indices, const Matrix& transform) {
  if (baseVertex < 0 || indices.size() % 3 != 0) return false;
  if (texture && !CanDraw(*texture)) return false;
  // Checks every index up front, as the reach and the description read the vertices without
  // checking. The sum is 64-bit so a large base cannot overflow; base 10 with index 5 needs at
  // least 16 vertices.
  for (uint16_t index : indices)
    if (int64_t{baseVertex} + index >= static_cast<int64_t>(vertices.size())) return false;
  if (indices.empty()) return true;
  const IntRect reach = WantsReach() ? TrianglesReach(vertices, baseVertex, indices, transform) : IntRect{};
  NoteDrawing(
      reach,
      [&](DrawBytes& out) {
        out << DrawKind::Triangles << texture << filter_ << transform << indices.size();
        // Writes the vertices in drawing order instead of the index values, so the same triangles
        // placed elsewhere in a vertex buffer still compare equal.
        for (uint16_t index : indices) {
          const TexturedVertex& v = vertices[static_cast<size_t>(baseVertex) + index];
          out << v.x << v.y << v.z << v.color << v.u << v.v;
        }
      },
      false, indices.size() * sizeof(TexturedVertex));
  return DoDrawIndexedTriangles(texture, vertices, baseVertex, indices, transform);
}

bool Device::StretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect, Filter filter) {
  // Unlike a sprite's, a source that sticks out of the texture is refused, not cut.
  if (!CanDraw(source) || !RectInside(sourceRect, source.size_)) return false;
  if (destRect.Width() <= 0 || destRect.Height() <= 0) return false;
  NoteDrawing(destRect, [&](DrawBytes& out) {
    // The address selects the texture overload, which writes id and version rather than the
    // pointer.
    out << DrawKind::Stretch << &source << sourceRect << destRect << filter;
  });
  return DoStretchRect(source, sourceRect, destRect, filter);
}

bool Device::ReadPixels(const Texture* texture, const IntRect& rect, std::vector<uint32_t>& out) {
  if (texture && texture->device_ != this) return false;
  if (!RectInside(rect, texture ? texture->size_ : BackBufferSize())) return false;
  // Sized before any read, so after a failed read `out` has the right length but not the pixels
  // asked for.
  out.resize(static_cast<size_t>(rect.Width()) * static_cast<size_t>(rect.Height()));
  if (!texture && presented_ && !drawnSincePresent_) {
    // Nothing drawn since Present: the back buffer is the frame it showed,
    // which a device that swaps buffers keeps only as its front buffer.
    std::vector<uint32_t> frame;
    Size size;
    // The presented frame reports its own size, so the rectangle is checked once more before rows
    // are copied from it.
    if (!DoReadPresentedFrame(frame, size) || !RectInside(rect, size)) return false;
    auto* to = out.data();
    for (int32_t y = rect.top; y < rect.bottom; ++y, to += rect.Width()) {
      const auto* row = &frame[static_cast<size_t>(y) * size.width];
      std::copy(row + rect.left, row + rect.right, to);
    }
    return true;
  }
  // Ordinary textures are read from their copy in memory, without the backend; render targets and
  // the back buffer need DoReadTarget.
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
  // While the device is lost nothing changes, so what was saved and watched stays as it was.
  if (lost_.load()) return false;
  const bool shown = DoPresent();
  // The frame is closed even when the backend reports failure; only the return value tells.
  presented_ = true;
  drawnSincePresent_ = false;
  keeping_ = false;
  // This frame's saved pixels become the ones the next frame may take over, and those of the frame
  // before are dropped.
  keptPresented_.swap(keptNow_);
  keptNow_.clear();
  // The next frame watches what lands on what this one kept.
  watched_.clear();
  for (const KeptPixels& kept : keptPresented_) {
    const bool known = std::any_of(watched_.begin(), watched_.end(),
                                   [&](const DrawnOver& watch) { return watch.rect == kept.rect; });
    // A new watch starts unfilled, so it records nothing until a drawing of the next frame fills
    // its rectangle.
    if (!known) watched_.push_back({kept.rect, false, false, {}});
  }
  return shown;
}

void Device::SetVerticalSync(bool on) {
  verticalSync_ = on;
  DoSetVerticalSync(on);
}

bool Device::Reset() {
  // Set before the attempt and cleared only at the very end, so after a failed reset Present keeps
  // refusing until a later one succeeds.
  lost_.store(true);
  if (!DoReset()) return false;
  target_ = nullptr;
  clipped_ = false;
  // There is no presented frame any more, so ReadPixels must go to the back buffer itself.
  presented_ = false;
  keeping_ = false;
  keptNow_.clear();
  // Pixels and watches from before the reset must not be matched against new frames.
  keptPresented_.clear();
  watched_.clear();
  DoSetRenderTarget(nullptr);
  DoSetClipRect(nullptr);
  for (Texture* texture : textures_) {
    // Only default-pool textures lose their contents. Their memory copies are zeroed as well, and
    // the raised version keeps old descriptions from matching.
    if (texture->pool_ != Pool::Default) continue;
    std::fill(texture->pixels_.begin(), texture->pixels_.end(), 0u);
    ++texture->version_;
    DoDropContents(*texture);
  }
  lost_.store(false);
  return true;
}

}  // namespace platform::gfx
