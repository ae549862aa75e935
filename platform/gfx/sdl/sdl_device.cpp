#include "platform/gfx/sdl/sdl_device.h"

#include <SDL.h>
#include <SDL_opengl.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstring>
#include <unordered_map>
#include <optional>
#include <type_traits>
#include <vector>

#include "platform/gfx/geometry.h"

namespace platform::gfx {

namespace {

// Loss kinds, as bits of SdlDevice::pendingLoss_.
constexpr int kTargetsLost = 1;
constexpr int kDeviceLost = 2;

constexpr Color kBlack = 0xFF000000;

SDL_Color ToSdl(Color c) {
  return {static_cast<Uint8>(ColorRed(c)), static_cast<Uint8>(ColorGreen(c)), static_cast<Uint8>(ColorBlue(c)),
          static_cast<Uint8>(ColorAlpha(c))};
}

SDL_Rect ToSdl(const IntRect& r) { return {r.left, r.top, r.Width(), r.Height()}; }

SDL_ScaleMode ToSdl(Filter filter) { return filter == Filter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest; }

// 0..1, and 0 for NaN.
float UnitClamp(float v) { return v >= 0 ? (v <= 1 ? v : 1) : 0; }

void SetError(std::string* error, const std::string& what) {
  if (error) *error = what + ": " + SDL_GetError();
}

// Whether SDL's renderers on that video driver return from a present at once
// even when they report waiting for the display.
bool PresentsAtOnce(const char* videoDriver) {
  if (!videoDriver) return false;
  const std::string name = videoDriver;
  return name == "offscreen" || name == "dummy";
}

// Whether a present of the current OpenGL context is known to leave the frame
// in the back buffer, without trying one. SDL's offscreen driver draws into a
// pbuffer, which a swap leaves as it is; Mesa's software rasterisers on X
// through GLX keep the back buffer in memory and copy it into the window.
bool KnownToKeepFrame() {
  const char* video = SDL_GetCurrentVideoDriver();
  if (!video) return false;
  if (std::strcmp(video, "offscreen") == 0) return true;
  if (std::strcmp(video, "x11") != 0 || SDL_GetHintBoolean(SDL_HINT_VIDEO_X11_FORCE_EGL, SDL_FALSE)) return false;
  using GetString = const GLubyte*(APIENTRY*)(GLenum);
  const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
  const GLubyte* found = getString ? getString(GL_RENDERER) : nullptr;
  if (!found) return false;
  const std::string renderer = reinterpret_cast<const char*>(found);
  for (const char* software : {"llvmpipe", "softpipe"})
    if (renderer.starts_with(software)) return true;
  return false;
}

// The OpenGL calls that draw indexed triangles from buffers kept on the
// device, taken from the renderer's own library. SDL's renderer sends each
// draw's vertices anew, one vertex per index, which costs the software
// rasteriser several times more per triangle than indices into a buffer.
struct GlBufferCalls {
  void(APIENTRY* genBuffers)(GLsizei, GLuint*) = nullptr;
  void(APIENTRY* deleteBuffers)(GLsizei, const GLuint*) = nullptr;
  void(APIENTRY* bindBuffer)(GLenum, GLuint) = nullptr;
  void(APIENTRY* bufferData)(GLenum, GLsizeiptr, const void*, GLenum) = nullptr;
  void(APIENTRY* enableClientState)(GLenum) = nullptr;
  void(APIENTRY* disableClientState)(GLenum) = nullptr;
  void(APIENTRY* vertexPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
  void(APIENTRY* colorPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
  void(APIENTRY* texCoordPointer)(GLint, GLenum, GLsizei, const void*) = nullptr;
  void(APIENTRY* drawElements)(GLenum, GLsizei, GLenum, const void*) = nullptr;

  // False when one is missing.
  bool Load() {
    auto find = [](auto& call, const char* name, const char* other = nullptr) {
      void* found = SDL_GL_GetProcAddress(name);
      if (!found && other) found = SDL_GL_GetProcAddress(other);
      call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(found);
      return found != nullptr;
    };
    return find(genBuffers, "glGenBuffers", "glGenBuffersARB") &&
           find(deleteBuffers, "glDeleteBuffers", "glDeleteBuffersARB") &&
           find(bindBuffer, "glBindBuffer", "glBindBufferARB") &&
           find(bufferData, "glBufferData", "glBufferDataARB") && find(enableClientState, "glEnableClientState") &&
           find(disableClientState, "glDisableClientState") && find(vertexPointer, "glVertexPointer") &&
           find(colorPointer, "glColorPointer") && find(texCoordPointer, "glTexCoordPointer") &&
           find(drawElements, "glDrawElements");
  }
};

// Points the renderer at a target for the life of the object.
class TargetSwitch {
 public:
  TargetSwitch(SDL_Renderer* renderer, SDL_Texture* target)
      : renderer_(renderer), saved_(SDL_GetRenderTarget(renderer)) {
    SDL_SetRenderTarget(renderer_, target);
  }
  ~TargetSwitch() { SDL_SetRenderTarget(renderer_, saved_); }
  TargetSwitch(const TargetSwitch&) = delete;
  TargetSwitch& operator=(const TargetSwitch&) = delete;

 private:
  SDL_Renderer* renderer_;
  SDL_Texture* saved_;
};

class SdlDevice final : public Device {
 public:
  // Takes ownership of the renderer and of the surface (headless only).
  SdlDevice(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface, const SDL_RendererInfo& info)
      : Device(Size{info.max_texture_width > 0 ? info.max_texture_width : kLargestSide,
                    info.max_texture_height > 0 ? info.max_texture_height : kLargestSide}),
        renderer_(renderer),
        window_(window),
        surface_(surface),
        name_(info.name ? info.name : "unknown") {
    SDL_AddEventWatch(&SdlDevice::WatchEvents, this);
  }

  // OpenGL in a window draws straight into the window when its back buffer
  // still holds the frame after a present (a swap that copies, as Mesa's
  // software rasterisers do): a screenshot then reads the presented frame
  // from there before the next frame draws over it. Where the platform does
  // not tell, one present of a colour next to black does. Elsewhere (a swap
  // that flips, the software renderer's window surface) the frame is drawn
  // into a texture that is copied to the window, and the copy shown stays
  // readable.
  void ChooseDirectDrawing() {
    if (!window_ || name_ != "opengl") return;
    if (KnownToKeepFrame()) {
      direct_ = true;
      return;
    }
    constexpr Color kProbe = 0xFF010203;
    SDL_SetRenderTarget(renderer_, nullptr);
    ClearCurrent(kProbe);
    SDL_RenderPresent(renderer_);
    uint32_t kept = 0;
    const SDL_Rect corner{0, 0, 1, 1};
    direct_ = SDL_RenderReadPixels(renderer_, &corner, SDL_PIXELFORMAT_ARGB8888, &kept, 4) == 0 && kept == kProbe;
  }

  // On SDL's OpenGL renderer, indexed triangles are drawn from buffers of
  // the device's own (see DrawFromBuffers).
  void ChooseBufferDrawing() {
    if (name_ != "opengl" || !SDL_GL_GetCurrentContext()) return;
    GlBufferCalls calls;
    if (calls.Load()) gl_ = calls;
  }

  ~SdlDevice() override {
    SDL_DelEventWatch(&SdlDevice::WatchEvents, this);
    if (gl_ && (buffers_[0] || buffers_[1]) && SDL_GL_GetCurrentContext()) gl_->deleteBuffers(2, buffers_);
    for (Texture* texture : Textures()) DoDestroyTexture(*texture);
    if (back_) SDL_DestroyTexture(back_);
    if (front_) SDL_DestroyTexture(front_);
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
  }

  // Makes the back and front buffers; false with `error` set when it cannot.
  bool MakeBuffers(std::string* error) {
    SdlDrawing();
    if (back_) SDL_DestroyTexture(back_);
    if (front_) SDL_DestroyTexture(front_);
    back_ = front_ = nullptr;
    backSize_ = OutputSize();
    if (direct_) {
      SDL_SetRenderTarget(renderer_, nullptr);
      ClearCurrent(kBlack);
      SDL_SetRenderTarget(renderer_, RenderTarget() ? NativeOf(*RenderTarget()) : nullptr);
      return true;
    }
    back_ = NewTexture(backSize_, true, kBlack);
    front_ = NewTexture(backSize_, true, kBlack);
    if (!back_ || !front_) {
      SetError(error, "Could not create the back buffer");
      return false;
    }
    SDL_SetRenderTarget(renderer_, RenderTarget() ? NativeOf(*RenderTarget()) : back_);
    return true;
  }

  std::string Description() const override { return name_; }

 private:
  static int SDLCALL WatchEvents(void* data, SDL_Event* event) {
    auto* self = static_cast<SdlDevice*>(data);
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET) {
      self->pendingLoss_.fetch_or(event->type == SDL_RENDER_DEVICE_RESET ? kDeviceLost : kTargetsLost);
      self->MarkLost();
    }
    return 1;
  }

  static SDL_Texture* NativeOf(const Texture& texture) { return static_cast<SDL_Texture*>(Native(texture)); }

  // Called before anything but DrawFromBuffers goes through SDL: the state
  // SDL set for the last draw from the buffers may change.
  void SdlDrawing() { buffersState_.reset(); }

  // Draws queued on the renderer go out together, as long as texture and
  // blending stay the same; a flush ends that. Counting the flushes tells
  // whether a texture still has draws waiting.
  void Flush() {
    SDL_RenderFlush(renderer_);
    ++flushes_;
  }
  bool Queued(SDL_Texture* texture) const {
    const auto found = queuedSince_.find(texture);
    return found != queuedSince_.end() && found->second == flushes_;
  }
  void NoteQueued(SDL_Texture* texture) { queuedSince_[texture] = flushes_; }

  // A texture's filter takes effect on the renderer at once, also for draws
  // still queued: those go out first. A draw that samples the same with
  // either filter (`either`: texel for pixel) keeps the texture's filter
  // while draws of it wait, so that they stay one batch; otherwise it takes
  // the nearest texel, which is cheaper.
  void SetFilter(SDL_Texture* texture, Filter filter, bool either = false) {
    SDL_ScaleMode now;
    if (SDL_GetTextureScaleMode(texture, &now) == 0 && now == ToSdl(filter)) return;
    const bool queued = Queued(texture);
    if (either && queued) return;
    if (queued) Flush();
    SdlDrawing();
    SDL_SetTextureScaleMode(texture, ToSdl(filter));
  }

  Size OutputSize() const {
    if (surface_) return {surface_->w, surface_->h};
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {std::max(w, 1), std::max(h, 1)};
  }

  // A texture of the renderer's; render targets start filled with `fill`.
  SDL_Texture* NewTexture(Size size, bool renderTarget, Color fill) {
    SdlDrawing();
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          renderTarget ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC, size.width, size.height);
    if (texture && renderTarget) {
      TargetSwitch to(renderer_, texture);
      ClearCurrent(fill);
    }
    return texture;
  }

  void ClearCurrent(Color color) {
    SdlDrawing();
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_RenderClear(renderer_);
  }

  bool MakeNative(Texture& texture, std::string* error) {
    SDL_Texture* native = NewTexture(texture.GetSize(), texture.IsRenderTarget(), 0);
    if (!native) {
      SetError(error, "Could not create a texture");
      return false;
    }
    SetNative(texture, native);
    if (!texture.IsRenderTarget()) DoUpload(texture, texture.Bounds());
    return true;
  }

  bool DoCreateTexture(Texture& texture, std::string* error) override { return MakeNative(texture, error); }

  void DoDestroyTexture(Texture& texture) override {
    SdlDrawing();
    if (SDL_Texture* native = NativeOf(texture)) {
      queuedSince_.erase(native);
      SDL_DestroyTexture(native);
    }
    SetNative(texture, nullptr);
  }

  void DoUpload(Texture& texture, const IntRect& rect) override {
    SdlDrawing();
    const SDL_Rect r = ToSdl(rect);
    const uint32_t* first = texture.Pixels() + static_cast<size_t>(rect.top) * texture.Width() + rect.left;
    SDL_UpdateTexture(NativeOf(texture), &r, first, texture.Width() * 4);
  }

  void DoSetRenderTarget(Texture* target) override {
    SdlDrawing();
    SDL_SetRenderTarget(renderer_, target ? NativeOf(*target) : back_);
  }

  void DoSetClipRect(const IntRect* rect) override {
    SdlDrawing();
    if (!rect) {
      SDL_RenderSetClipRect(renderer_, nullptr);
      return;
    }
    // SDL takes an empty rectangle for none: one pixel off the target lets nothing through.
    const SDL_Rect r = rect->Width() > 0 && rect->Height() > 0 ? ToSdl(*rect) : SDL_Rect{-1, -1, 1, 1};
    SDL_RenderSetClipRect(renderer_, &r);
  }

  void DoClear(Color color) override {
    SdlDrawing();
    const IntRect* clip = ClipRect();
    const Size size = RenderTarget() ? RenderTarget()->GetSize() : backSize_;
    if (!clip || *clip == IntRect{0, 0, size.width, size.height}) {
      ClearCurrent(color);  // the renderer's own clear is far cheaper than filling
      return;
    }
    // A clear fills the whole target whatever the clip: fill the rectangle instead.
    const SDL_Color c = ToSdl(color);
    SDL_SetRenderDrawColor(renderer_, c.r, c.g, c.b, c.a);
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    const SDL_Rect r = ToSdl(*clip);
    if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
  }

  // A sprite quad's two triangles: a fan from its top-left corner, which
  // SDL's software renderer copies as a rectangle when it is one.
  static constexpr int kFan[6] = {0, 1, 2, 0, 2, 3};

  // SDL draws at once; the sprite keeps no state on the renderer.
  void DoBeginSprite(SpriteMode) override {}
  void DoEndSprite() override {}

  bool DoDrawSprite(const SpriteDraw& draw) override {
    if (!draw.hasCorners) return false;
    SdlDrawing();
    const std::array<QuadCorner, 4>& corners = draw.corners;
    const SDL_Color color = ToSdl(draw.color);
    SDL_Vertex quad[4];
    for (size_t i = 0; i < 4; ++i) quad[i] = {{corners[i].x, corners[i].y}, color, {corners[i].u, corners[i].v}};
    SDL_Texture* texture = NativeOf(*draw.texture);
    SetSpriteBlending(texture, draw.mode);
    // Texel for pixel, the nearest texel is the same picture, and cheaper.
    const bool oneToOne = MapsTexelsOneToOne(corners, draw.source);
    SetFilter(texture, oneToOne ? Filter::Point : draw.filter, oneToOne);
    NoteQueued(texture);
    return SDL_RenderGeometry(renderer_, texture, quad, 4, kFan, 6) == 0;
  }

  // On OpenGL, quads that all map texel for pixel (a text's glyphs) are one
  // draw from the device's buffers: the same triangles, corners and state as
  // DoDrawSprite gives each, without SDL's work per call. Otherwise one by one.
  bool DoDrawSprites(std::span<const SpriteDraw> draws) override {
    const auto texelForPixel = [](const SpriteDraw& draw) {
      return draw.hasCorners && MapsTexelsOneToOne(draw.corners, draw.source);
    };
    if (!gl_ || draws.size() < 2 || !std::all_of(draws.begin(), draws.end(), texelForPixel))
      return Device::DoDrawSprites(draws);
    SDL_Texture* texture = NativeOf(*draws.front().texture);
    SetSpriteBlending(texture, draws.front().mode);
    SetFilter(texture, Filter::Point, true);
    const SDL_Color color = ToSdl(draws.front().color);
    // 16-bit indices reach this many quads' corners.
    constexpr size_t kQuadsPerDraw = 65536 / 4;
    for (size_t first = 0; first < draws.size(); first += kQuadsPerDraw) {
      const size_t count = std::min(kQuadsPerDraw, draws.size() - first);
      vertices_.resize(count * 4);
      indices16_.resize(count * 6);
      for (size_t q = 0; q < count; ++q) {
        const std::array<QuadCorner, 4>& corners = draws[first + q].corners;
        for (size_t i = 0; i < 4; ++i)
          vertices_[q * 4 + i] = {{corners[i].x, corners[i].y}, color, {corners[i].u, corners[i].v}};
        const auto corner = static_cast<uint16_t>(q * 4);
        for (size_t i = 0; i < 6; ++i) indices16_[q * 6 + i] = static_cast<uint16_t>(corner + kFan[i]);
      }
      // False: this renderer's textures take other coordinates; one by one through SDL.
      if (!DrawFromBuffers(texture, count * 4, indices16_.data(), indices16_.size(), GL_UNSIGNED_SHORT))
        return Device::DoDrawSprites(draws.subspan(first));
    }
    return true;
  }

  // A sprite's blending: red, green and blue only (SpriteDraw::writesAlpha
  // is never set); a renderer that takes no composed mode (the software
  // one) writes alpha too.
  static void SetSpriteBlending(SDL_Texture* texture, SpriteMode mode) {
    const bool alpha = mode == SpriteMode::Alpha;
    const SDL_BlendFactor source = alpha ? SDL_BLENDFACTOR_SRC_ALPHA : SDL_BLENDFACTOR_ONE;
    const SDL_BlendFactor dest = alpha ? SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA : SDL_BLENDFACTOR_ZERO;
    if (SDL_SetTextureBlendMode(texture, SDL_ComposeCustomBlendMode(source, dest, SDL_BLENDOPERATION_ADD,
                                                                    SDL_BLENDFACTOR_ZERO, SDL_BLENDFACTOR_ONE,
                                                                    SDL_BLENDOPERATION_ADD)) != 0)
      SDL_SetTextureBlendMode(texture, alpha ? SDL_BLENDMODE_BLEND : SDL_BLENDMODE_NONE);
  }

  bool DoDrawPrimitives(PrimitiveType type, std::span<const ColoredVertex> vertices,
                        int32_t primitiveCount) override {
    BuildPrimitiveTriangles(type, vertices, primitiveCount, primitiveVertices_, indices_);
    if (indices_.empty()) return true;
    SdlDrawing();
    vertices_.clear();
    for (const ColoredVertex& v : primitiveVertices_) vertices_.push_back({{v.x, v.y}, ToSdl(v.color), {0, 0}});
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    return SDL_RenderGeometry(renderer_, nullptr, vertices_.data(), static_cast<int>(vertices_.size()),
                              indices_.data(), static_cast<int>(indices_.size())) == 0;
  }

  bool DoDrawIndexedTriangles(const Texture* texture, std::span<const TexturedVertex> vertices, int32_t baseVertex,
                              std::span<const uint16_t> indices, const Matrix& transform) override {
    // Only the vertices the indices reach are transformed.
    const auto [low, high] = std::minmax_element(indices.begin(), indices.end());
    const size_t first = static_cast<size_t>(baseVertex) + *low;
    const size_t count = static_cast<size_t>(*high) - *low + 1;
    vertices_.resize(count);
    usable_.assign(count, 0);
    bool allUsable = true;
    for (size_t i = 0; i < count; ++i) {
      const TexturedVertex& v = vertices[first + i];
      SDL_Vertex& out = vertices_[i];
      usable_[i] = ToTargetPixels({v.x, v.y, v.z}, transform, out.position.x, out.position.y);
      out.color = ToSdl(v.color);
      // SDL refuses the whole draw for a coordinate outside 0..1.
      out.tex_coord = {UnitClamp(v.u), UnitClamp(v.v)};
      if (!usable_[i]) out.position = {0, 0}, allUsable = false;
    }
    SDL_Texture* native = texture ? NativeOf(*texture) : nullptr;
    if (gl_ && allUsable) {
      // Every triangle is drawn: the caller's 16-bit indices go to the
      // buffer as they are, counted from the first vertex kept.
      std::span<const uint16_t> local = indices;
      if (*low != 0) {
        indices16_.assign(indices.begin(), indices.end());
        for (uint16_t& index : indices16_) index = static_cast<uint16_t>(index - *low);
        local = indices16_;
      }
      SetTrianglesState(native);
      if (DrawFromBuffers(native, count, local.data(), local.size(), GL_UNSIGNED_SHORT)) return true;
    }
    indices_.clear();
    for (size_t t = 0; t + 2 < indices.size(); t += 3) {
      const int a = indices[t] - *low, b = indices[t + 1] - *low, c = indices[t + 2] - *low;
      if (!usable_[a] || !usable_[b] || !usable_[c]) continue;
      indices_.insert(indices_.end(), {a, b, c});
    }
    if (indices_.empty()) return true;
    if (name_ == "software") OrderRectanglesForCopy();
    SetTrianglesState(native);
    if (gl_ && !allUsable && DrawFromBuffers(native, count, indices_.data(), indices_.size(), GL_UNSIGNED_INT))
      return true;
    SdlDrawing();
    return SDL_RenderGeometry(renderer_, native, vertices_.data(), static_cast<int>(count), indices_.data(),
                              static_cast<int>(indices_.size())) == 0;
  }

  // Blending, and the texture's filter, for indexed triangles.
  void SetTrianglesState(SDL_Texture* native) {
    if (native) {
      SDL_SetTextureBlendMode(native, SDL_BLENDMODE_BLEND);
      SetFilter(native, TextureFilter());
      NoteQueued(native);
    } else {
      SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    }
  }

  // SDL's software renderer copies two triangles that make an upright
  // rectangle as a rectangle, taking the source rectangle from their
  // corners, and gets it wrong for some orders of the corners: the pair
  // (0, 1, 2), (2, 1, 3) of a quad whose corner 0 is the top-left one (a
  // particle in a space whose y points up) comes out as the top-left texel
  // over the whole rectangle. The fan from the top-left corner, as sprites
  // come, it copies right; each such pair is put in that order. The pixels
  // the pair covers and the texels they take stay the same.
  void OrderRectanglesForCopy() {
    for (size_t t = 0; t + 5 < indices_.size(); t += 6) {
      int* pair = &indices_[t];
      int corners[4];
      int found = 0;
      for (int k = 0; k < 6 && found <= 4; ++k) {
        if (std::find(corners, corners + found, pair[k]) != corners + found) continue;
        if (found == 4) {
          found = 5;
          break;
        }
        corners[found++] = pair[k];
      }
      if (found != 4) continue;
      const auto& p0 = vertices_[static_cast<size_t>(corners[0])].position;
      float left = p0.x, right = p0.x, top = p0.y, bottom = p0.y;
      for (int k = 1; k < 4; ++k) {
        const auto& p = vertices_[static_cast<size_t>(corners[k])].position;
        left = std::min(left, p.x), right = std::max(right, p.x);
        top = std::min(top, p.y), bottom = std::max(bottom, p.y);
      }
      int topLeft = -1, topRight = -1, bottomRight = -1, bottomLeft = -1;
      for (int k = 0; k < 4; ++k) {
        const auto& p = vertices_[static_cast<size_t>(corners[k])].position;
        int* slot = p.y == top ? (p.x == left ? &topLeft : p.x == right ? &topRight : nullptr)
                    : p.y == bottom ? (p.x == left ? &bottomLeft : p.x == right ? &bottomRight : nullptr)
                                    : nullptr;
        if (slot) *slot = corners[k];
      }
      if (topLeft < 0 || topRight < 0 || bottomRight < 0 || bottomLeft < 0) continue;
      // The pair must cover the rectangle: its diagonal joins opposite corners.
      const auto shared = [&](int corner) {
        return std::count(pair, pair + 3, corner) + std::count(pair + 3, pair + 6, corner) == 2;
      };
      if (!(shared(topLeft) && shared(bottomRight)) && !(shared(topRight) && shared(bottomLeft))) continue;
      const int fan[6] = {topLeft, topRight, bottomRight, topLeft, bottomRight, bottomLeft};
      std::copy(fan, fan + 6, pair);
    }
  }

  // Draws vertices_[0, count) by `indices` (`indexCount` of `indexType`)
  // with the renderer's own state for the texture: a triangle of no area
  // through SDL sets texture, blending, shader, projection and clip as SDL's
  // own draw would, then the buffers draw with them, and everything SDL does
  // not expect is put back (client arrays off, no buffer bound). While
  // nothing else has gone through SDL since the last such draw of the same
  // texture and blending (batches of one emitter, a text's glyphs), that state
  // still holds and the triangle is skipped. False, having drawn nothing, when
  // the texture's coordinates are not plain 0..1 on this renderer.
  bool DrawFromBuffers(SDL_Texture* native, size_t count, const void* indices, size_t indexCount, GLenum indexType) {
    SDL_BlendMode blending = SDL_BLENDMODE_NONE;
    if (native)
      SDL_GetTextureBlendMode(native, &blending);
    else
      SDL_GetRenderDrawBlendMode(renderer_, &blending);
    const BuffersState state{native, blending};
    if (buffersState_ != state) {
      SdlDrawing();
      const SDL_Vertex none[3] = {vertices_[0], vertices_[0], vertices_[0]};
      if (SDL_RenderGeometry(renderer_, native, none, 3, nullptr, 0) != 0) return false;
      Flush();
      if (native) {
        float width = 0, height = 0;
        // Binds what the triangle above bound already; answers the texture's extent in coordinates.
        if (SDL_GL_BindTexture(native, &width, &height) != 0 || width != 1.0f || height != 1.0f) return false;
      }
      buffersState_ = state;
    }
    if (!buffers_[0]) gl_->genBuffers(2, buffers_);
    constexpr GLsizei kStride = sizeof(SDL_Vertex);
    gl_->bindBuffer(GL_ARRAY_BUFFER, buffers_[0]);
    gl_->bufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(count * sizeof(SDL_Vertex)), vertices_.data(),
                    GL_STREAM_DRAW);
    gl_->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers_[1]);
    const size_t indexSize = indexType == GL_UNSIGNED_SHORT ? sizeof(uint16_t) : sizeof(int);
    gl_->bufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indexCount * indexSize), indices, GL_STREAM_DRAW);
    gl_->enableClientState(GL_VERTEX_ARRAY);
    gl_->vertexPointer(2, GL_FLOAT, kStride, reinterpret_cast<const void*>(offsetof(SDL_Vertex, position)));
    gl_->enableClientState(GL_COLOR_ARRAY);
    gl_->colorPointer(4, GL_UNSIGNED_BYTE, kStride, reinterpret_cast<const void*>(offsetof(SDL_Vertex, color)));
    if (native) {
      gl_->enableClientState(GL_TEXTURE_COORD_ARRAY);
      gl_->texCoordPointer(2, GL_FLOAT, kStride, reinterpret_cast<const void*>(offsetof(SDL_Vertex, tex_coord)));
    }
    gl_->drawElements(GL_TRIANGLES, static_cast<GLsizei>(indexCount), indexType, nullptr);
    if (native) gl_->disableClientState(GL_TEXTURE_COORD_ARRAY);
    gl_->disableClientState(GL_COLOR_ARRAY);
    gl_->disableClientState(GL_VERTEX_ARRAY);
    gl_->bindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    gl_->bindBuffer(GL_ARRAY_BUFFER, 0);
    return true;
  }

  bool DoStretchRect(const Texture& source, const IntRect& sourceRect, const IntRect& destRect,
                     Filter filter) override {
    SdlDrawing();
    SDL_Texture* texture = NativeOf(source);
    const SDL_Rect from = ToSdl(sourceRect), to = ToSdl(destRect);
    // A plain copy: no blending and no tint left over from the sprite.
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(texture, 255, 255, 255);
    SDL_SetTextureAlphaMod(texture, 255);
    const bool unscaled = from.w == to.w && from.h == to.h;
    SetFilter(texture, unscaled ? Filter::Point : filter, unscaled);
    NoteQueued(texture);
    return SDL_RenderCopy(renderer_, texture, &from, &to) == 0;
  }

  bool ReadCurrent(const IntRect& rect, uint32_t* out) {
    SdlDrawing();
    const SDL_Rect r = ToSdl(rect);
    ++flushes_;  // reading sends what is queued first
    return SDL_RenderReadPixels(renderer_, &r, SDL_PIXELFORMAT_ARGB8888, out, rect.Width() * 4) == 0;
  }

  bool DoReadTarget(const Texture* target, const IntRect& rect, uint32_t* out) override {
    SdlDrawing();
    TargetSwitch to(renderer_, target ? NativeOf(*target) : back_);
    return ReadCurrent(rect, out);
  }

  bool DoReadPresentedFrame(std::vector<uint32_t>& out, Size& size) override {
    SdlDrawing();
    out.resize(static_cast<size_t>(backSize_.width) * static_cast<size_t>(backSize_.height));
    size = backSize_;
    if (direct_) {
      if (!HasPresented()) {
        std::fill(out.begin(), out.end(), kBlack);
        return true;
      }
      // The next frame has begun drawing over it.
      if (DrawnSincePresent()) return false;
      TargetSwitch to(renderer_, nullptr);
      return ReadCurrent({0, 0, backSize_.width, backSize_.height}, out.data());
    }
    TargetSwitch to(renderer_, front_);
    return ReadCurrent({0, 0, backSize_.width, backSize_.height}, out.data());
  }

  bool DoPresent() override {
    SdlDrawing();
    if (direct_) {
      SDL_SetRenderTarget(renderer_, nullptr);
      SDL_RenderPresent(renderer_);
      ++flushes_;
      PaceWithoutVerticalSync();
      SDL_SetRenderTarget(renderer_, RenderTarget() ? NativeOf(*RenderTarget()) : nullptr);
      return true;
    }
    SDL_SetRenderTarget(renderer_, nullptr);
    SDL_SetTextureBlendMode(back_, SDL_BLENDMODE_NONE);
    // A window resized without a reset still gets the whole frame, smoothed;
    // at its own size the frame is copied texel for pixel.
    SDL_SetTextureScaleMode(back_, OutputSize() == backSize_ ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
    const bool copied = SDL_RenderCopy(renderer_, back_, nullptr, nullptr) == 0;
    SDL_RenderPresent(renderer_);
    ++flushes_;
    PaceWithoutVerticalSync();
    // What was shown stays readable; the next frame draws into the other buffer.
    std::swap(back_, front_);
    SDL_SetRenderTarget(renderer_, RenderTarget() ? NativeOf(*RenderTarget()) : back_);
    return copied;
  }

  void DoSetVerticalSync(bool on) override {
    SdlDrawing();
    // Not every renderer can change it (the software one cannot); drawing goes on regardless.
    if (window_) SDL_RenderSetVSync(renderer_, on ? 1 : 0);
  }

  bool DoReset() override {
    SdlDrawing();
    const int loss = pendingLoss_.exchange(0);
    if (loss & kDeviceLost) {
      buffers_[0] = buffers_[1] = 0;  // went with the renderer's context
      // The renderer's textures are gone: make them again from the memory copies.
      for (Texture* texture : Textures()) {
        DoDestroyTexture(*texture);
        if (!MakeNative(*texture, nullptr)) {
          pendingLoss_.fetch_or(loss);
          return false;
        }
      }
    }
    if ((loss & kDeviceLost) || OutputSize() != backSize_) {
      if (!MakeBuffers(nullptr)) {
        pendingLoss_.fetch_or(loss);
        return false;
      }
    }
    return true;
  }

  void DoDropContents(Texture& texture) override {
    SdlDrawing();
    if (!texture.IsRenderTarget()) {
      DoUpload(texture, texture.Bounds());
      return;
    }
    TargetSwitch to(renderer_, NativeOf(texture));
    ClearCurrent(0);
  }

  Size DoBackBufferSize() const override { return backSize_; }

  // A renderer that cannot wait for the display (the software one, the dummy
  // video driver) would draw as fast as it can and take a whole core: when
  // the caller asked to wait for the display, wait a refresh's time instead.
  // The offscreen driver's renderer claims to wait but presents at once.
  void PaceWithoutVerticalSync() {
    if (!window_ || !VerticalSync()) return;
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_PRESENTVSYNC) &&
        !PresentsAtOnce(SDL_GetCurrentVideoDriver()))
      return;
    constexpr uint32_t kRefreshMs = 16;
    const uint32_t now = SDL_GetTicks();
    const uint32_t spent = now - lastPresentMs_;  // unsigned: the tick may wrap
    if (spent < kRefreshMs) SDL_Delay(kRefreshMs - spent);
    lastPresentMs_ = SDL_GetTicks();
  }

  SDL_Renderer* renderer_;
  SDL_Window* window_;
  bool direct_ = false;
  SDL_Surface* surface_;
  std::string name_;
  SDL_Texture* back_ = nullptr;
  SDL_Texture* front_ = nullptr;
  uint32_t lastPresentMs_ = 0;
  Size backSize_;
  std::atomic<int> pendingLoss_{0};
  std::optional<GlBufferCalls> gl_;
  GLuint buffers_[2] = {0, 0};  // vertices, indices
  // Flushes so far, and the count at which each texture was last queued.
  uint64_t flushes_ = 0;
  std::unordered_map<SDL_Texture*, uint64_t> queuedSince_;
  // Reused from draw to draw.
  std::vector<SDL_Vertex> vertices_;
  std::vector<int> indices_;
  std::vector<uint16_t> indices16_;
  // The texture (null: none) whose state SDL set for the last draw from the
  // buffers, while nothing else has gone through SDL since (SdlDrawing).
  struct BuffersState {
    SDL_Texture* texture;
    SDL_BlendMode blending;
    bool operator==(const BuffersState&) const = default;
  };
  std::optional<BuffersState> buffersState_;
  std::vector<char> usable_;
  std::vector<ColoredVertex> primitiveVertices_;
};

std::unique_ptr<Device> Finish(SDL_Renderer* renderer, SDL_Window* window, SDL_Surface* surface, bool verticalSync,
                               std::string* error) {
  SDL_RendererInfo info{};
  if (SDL_GetRendererInfo(renderer, &info) != 0 || !(info.flags & SDL_RENDERER_TARGETTEXTURE)) {
    SetError(error, "The renderer cannot draw into textures");
    SDL_DestroyRenderer(renderer);
    if (surface) SDL_FreeSurface(surface);
    return nullptr;
  }
  auto device = std::make_unique<SdlDevice>(renderer, window, surface, info);
  device->ChooseDirectDrawing();
  device->ChooseBufferDrawing();
  if (!device->MakeBuffers(error)) return nullptr;
  device->SetVerticalSync(verticalSync);
  return device;
}

int FindDriver(const char* name) {
  const int count = SDL_GetNumRenderDrivers();
  for (int i = 0; i < count; ++i) {
    SDL_RendererInfo info{};
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && info.name && std::strcmp(info.name, name) == 0) return i;
  }
  return -1;
}

}  // namespace

bool WindowDeviceTriesOpenGl() {
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (chosen && *chosen) return std::strcmp(chosen, "opengl") == 0;
  return FindDriver("opengl") >= 0;
}

std::unique_ptr<Device> CreateWindowDevice(SDL_Window* window, bool verticalSync, std::string* error) {
  if (!window) {
    if (error) *error = "No window to draw into";
    return nullptr;
  }
  SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
  // Vertical sync is switched on once the device is made (Finish), after the
  // look at how the window presents, which should not wait for the display.
  const Uint32 flags = SDL_RENDERER_TARGETTEXTURE;
  SDL_Renderer* renderer = nullptr;
  const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
  if (!chosen || !*chosen) {
    const int opengl = FindDriver("opengl");
    if (opengl >= 0) renderer = SDL_CreateRenderer(window, opengl, flags | SDL_RENDERER_ACCELERATED);
  }
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
  if (!renderer) renderer = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_SOFTWARE);
  if (!renderer) {
    SetError(error, "Could not create a renderer for the window");
    return nullptr;
  }
  return Finish(renderer, window, nullptr, verticalSync, error);
}

std::unique_ptr<Device> CreateHeadlessDevice(Size size, std::string* error) {
  if (size.width < 1 || size.height < 1 || size.width > Device::kLargestSide || size.height > Device::kLargestSide) {
    if (error) *error = "Headless size out of range";
    return nullptr;
  }
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, size.width, size.height, 32, SDL_PIXELFORMAT_ARGB8888);
  if (!surface) {
    SetError(error, "Could not create the headless surface");
    return nullptr;
  }
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface);
  if (!renderer) {
    SetError(error, "Could not create the software renderer");
    SDL_FreeSurface(surface);
    return nullptr;
  }
  return Finish(renderer, nullptr, surface, false, error);
}

}  // namespace platform::gfx
