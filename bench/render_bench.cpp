// N sprites a frame drawn three ways on the same SDL backend: through the
// engine (D3D9::RenderFrame, Surface::Render and the sprite wrapper), through
// the platform device's sprite, and as the same quads sent straight to
// SDL_RenderGeometry. The ratios between them are the layers' overhead.
//
// The software renderer always runs; the OpenGL one when a window with an
// OpenGL renderer can be made (under Xvfb, say).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_backends.h"
#include "platform/os/rect.h"
#include "render/d3d9.h"
#include "render/frame_source.h"
#include "render/surface.h"

namespace {

using bench::Backend;
using bench::MakeDevice;

using bench::kHeight;
using bench::kWidth;
constexpr int kSide = 64;
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Where sprite i goes; the same for every way of drawing.
platform::IntRect Place(int i) {
  // The remainders keep the whole quad inside the target, since x stays below kWidth - kSide and y
  // below kHeight - kSide; both sizes must therefore exceed 64. The differing strides spread the
  // sprites out: until a remainder wraps, sprite 3 lands at (111, 159).
  const int x = (i * 37) % (kWidth - kSide), y = (i * 53) % (kHeight - kSide);
  return {x, y, x + kSide, y + kSide};
}

// A picture with alpha, so that every way blends.
std::vector<uint32_t> SpritePixels() {
  std::vector<uint32_t> pixels;
  // Rows go in the outer loop, so the pixels lie row by row and an upload takes a pitch of kSide *
  // 4 = 256 bytes. Alpha climbs from 0 at the left to 252 at the right; x = 10, y = 20 gives alpha
  // 40, red 30, green 60 and blue 64, or 0x281E3C40.
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x)
      pixels.push_back(uint32_t((x * 4) & 0xFF) << 24 | uint32_t(x * 3) << 16 | uint32_t(y * 3) << 8 | 0x40);
  return pixels;
}

// Supplies the engine's frame with nothing but sprites. It keeps a reference to the surface, which
// must live as long as frames are rendered from it.
class SpritesSource : public FrameSource {
 public:
  SpritesSource(Surface& surface, int count) : surface_(surface), count_(count) {}
  // A constant tick keeps every frame the same, whatever the time.
  uint32_t CurrentTick() override { return 0; }
  void RenderHandlerTree() override {
    const platform::IntRect source{0, 0, kSide, kSide};
    for (int i = 0; i < count_; ++i) surface_.Render(Place(i), source, identity_, kWhite);
  }
  bool DiagnosticsShown() override { return false; }
  DiagnosticsInfo Diagnostics() override { return {}; }
  int32_t WriteDiagnosticsLine(const std::string&, int32_t, int32_t, const platform::IntRect&, bool) override {
    return 0;
  }

 private:
  Surface& surface_;
  int count_;
  platform::Matrix identity_;
};

void ThroughTheEngine(benchmark::State& state, Backend backend) {
  D3D9 renderer;
  D3D9::SurfaceCache cache;
  // With vertical sync on, the timing would show the display's refresh rate instead of the drawing
  // cost.
  renderer.Configure({.verticalSync = false});
  std::string error;
  bool made = false;
  renderer.Init(
      [&](std::string* e) {
        auto device = MakeDevice(backend, e);
        // Noted before the device is handed over, because the local pointer is gone once the
        // lambda returns.
        made = device != nullptr;
        return device;
      },
      true, cache);
  if (!made) return state.SkipWithError("no device");
  const std::vector<uint32_t> pixels = SpritePixels();
  std::unique_ptr<Surface> surface = Surface::CreateFromPixels(renderer.Surfaces(), kSide, kSide, pixels.data(), true);
  SpritesSource source(*surface, static_cast<int>(state.range(0)));
  for (auto _ : state) renderer.RenderFrame(source);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The source still refers to this surface, so no frame may be rendered from here on.
  surface.reset();
}

void ThroughThePlatformSprite(benchmark::State& state, Backend backend) {
  std::string error;
  std::unique_ptr<platform::gfx::Device> device = MakeDevice(backend, &error);
  if (!device) return state.SkipWithError(error.c_str());
  device->SetTextureFilter(platform::gfx::Filter::Linear);
  // Declared after the device, so it is destroyed before it.
  std::unique_ptr<platform::gfx::Texture> texture =
      device->CreateTexture({kSide, kSide}, platform::gfx::Pool::Managed, &error);
  const std::vector<uint32_t> pixels = SpritePixels();
  texture->Upload(texture->Bounds(), pixels.data(), kSide * 4);
  platform::gfx::Sprite& sprite = device->GetSprite();
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    device->SetRenderTarget(nullptr);
    device->Clear(0xFF000000);
    sprite.Begin(platform::gfx::SpriteMode::Alpha);
    for (int i = 0; i < count; ++i) {
      const platform::IntRect at = Place(i);
      // Only the top left corner is passed; the 64 by 64 size comes from the texture.
      sprite.Draw(*texture, nullptr, {float(at.left), float(at.top), 0}, kWhite);
    }
    sprite.End();
    device->Present();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void StraightToSdl(benchmark::State& state, Backend backend) {
  SDL_Surface* target = nullptr;
  SDL_Renderer* renderer = nullptr;
  // The software renderer draws into a surface in memory, which has to outlive it.
  if (backend == Backend::Software) {
    target = SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_ARGB8888);
    renderer = SDL_CreateSoftwareRenderer(target);
  } else if (SDL_Window* window = bench::OpenGlWindow()) {
    // SDL reads this hint while creating the renderer, so it has to be set first.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  }
  // A missing window also ends up here, as it leaves the renderer null.
  if (!renderer) return state.SkipWithError("no renderer");
  SDL_Texture* texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, kSide, kSide);
  const std::vector<uint32_t> pixels = SpritePixels();
  SDL_UpdateTexture(texture, nullptr, pixels.data(), kSide * 4);
  SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
  // Two triangles, 0-1-2 and 0-2-3, share the diagonal from top left to bottom right, so four
  // corners serve six indices.
  static constexpr int kFan[6] = {0, 1, 2, 0, 2, 3};
  const int count = static_cast<int>(state.range(0));
  for (auto _ : state) {
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    for (int i = 0; i < count; ++i) {
      const platform::IntRect at = Place(i);
      const float l = float(at.left), t = float(at.top), r = float(at.right), b = float(at.bottom);
      const SDL_Color white{255, 255, 255, 255};
      const SDL_Vertex quad[4] = {
          {{l, t}, white, {0, 0}}, {{r, t}, white, {1, 0}}, {{r, b}, white, {1, 1}}, {{l, b}, white, {0, 1}}};
      SDL_RenderGeometry(renderer, texture, quad, 4, kFan, 6);
    }
    SDL_RenderPresent(renderer);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
  // The texture belongs to the renderer and the renderer draws into the surface, so they go in
  // that order.
  SDL_DestroyTexture(texture);
  SDL_DestroyRenderer(renderer);
  if (target) SDL_FreeSurface(target);
}

// Adds nine benchmarks per call, three ways of drawing at three sprite counts. The functions must
// share one signature for the list to have a single element type.
void Register(const std::string& suffix, Backend backend) {
  for (auto [name, function] :
       {std::pair{"Engine", &ThroughTheEngine}, std::pair{"PlatformSprite", &ThroughThePlatformSprite},
        std::pair{"SdlRenderGeometry", &StraightToSdl}})
    benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, backend)
        ->Arg(100)
        ->Arg(1000)
        ->Arg(4000)
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunOnEachBackend(argc, argv, &Register); }
