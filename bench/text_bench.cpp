// A frame of 2,000 characters of marked-up text that does not change (laid
// out once, drawn each frame from the fonts' glyph atlases) against a frame
// of as many plain sprite quads of a glyph's size, on the same device. The
// text must cost at most twice the quads. Both run in one process, their
// rounds interleaved; the CPU column is the whole process's (the OpenGL
// rasteriser runs on threads of its own).
//
//   xvfb-run -s "-screen 0 1024x768x24" build/bench/text_bench --benchmark_repetitions=5
//       --benchmark_enable_random_interleaving=true   (one line)
//
// The software renderer always runs; the OpenGL one when a window with an
// OpenGL renderer can be made.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "bench_backends.h"
#include "platform/text/ttf/ttf_font_system.h"
#include "qvui/render/renderer.h"
#include "qvui/testing/recording_sprite_backend.h"
#include "qvui/text/dx_font.h"

namespace {

using bench::Backend;
using bench::MakeDevice;

using bench::kHeight;
using bench::kWidth;
constexpr int kCharacters = 2000;
constexpr int kGlyphWidth = 8, kGlyphHeight = 14;

// kCharacters characters of text outside the tags, with bold, colour,
// underline and line tags along the way.
std::string MarkedUpText(int* drawnCharacters) {
  const std::string phrases[] = {"The keeper <b>climbs<c2> the stair ", "and <u>lights<u> the lamp<c1> tonight; ",
                                 "ships pass the rock in the dark.<n>"};
  std::string text;
  int characters = 0;
  for (size_t i = 0; characters < kCharacters; ++i) {
    const std::string& phrase = phrases[i % 3];
    for (size_t c = 0; c < phrase.size() && characters < kCharacters; ++c) {
      if (phrase[c] == '<') {
        const size_t end = phrase.find('>', c);
        text += phrase.substr(c, end - c + 1);
        c = end;
        continue;
      }
      text += phrase[c];
      ++characters;
    }
  }
  *drawnCharacters = characters;
  return text;
}

void MarkedUp(benchmark::State& state, Backend backend) {
  std::string error;
  std::unique_ptr<platform::gfx::Device> device = MakeDevice(backend, &error);
  if (!device) return state.SkipWithError(error.c_str());
  device->SetTextureFilter(platform::gfx::Filter::Linear);
  platform::text::ttf::TtfFontSystem fonts;
  UITesting::DeviceSpriteBackend sprite(*device);
  DXRenderer renderer(fonts);
  renderer.OnCreateDevice(sprite, nullptr);
  renderer.AddFont(1, "Body", "DejaVu Sans", 12, 400, false);
  renderer.AddColorSet(1, 0xFFFFE060, 0xFFFFE060, 0xFFFFE060, 0xFFFFE060);
  renderer.AddColorSet(2, 0xFF80C0FF, 0xFF80C0FF, 0xFF80C0FF, 0xFF80C0FF);
  DXFont text(renderer);
  text.SetFormat(1, 1, {0, 0, kWidth - 20, kHeight - 20}, false, 16);
  int characters = 0;
  if (!text.SetText(MarkedUpText(&characters), true)) return state.SkipWithError("layout stopped");
  const platform::IntRect at{10, 10, kWidth - 10, kHeight - 10};
  for (auto _ : state) {
    device->SetRenderTarget(nullptr);
    device->Clear(0xFF000000);
    sprite.Begin(platform::gfx::SpriteMode::Alpha);
    text.Render(renderer, {}, nullptr, &at, nullptr, 0, false);
    sprite.End();
    device->Present();
  }
  state.counters["characters"] = characters;
  state.counters["parts"] = static_cast<double>(text.Parts().size());
  state.counters["height"] = text.GetHeight();
}

void PlainQuads(benchmark::State& state, Backend backend) {
  std::string error;
  std::unique_ptr<platform::gfx::Device> device = MakeDevice(backend, &error);
  if (!device) return state.SkipWithError(error.c_str());
  device->SetTextureFilter(platform::gfx::Filter::Linear);
  auto texture = device->CreateTexture({kGlyphWidth, kGlyphHeight}, platform::gfx::Pool::Managed, &error);
  std::vector<uint32_t> pixels(kGlyphWidth * kGlyphHeight);
  for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = (i % 3 == 0) ? 0xFFFFFFFF : 0x40FFFFFF;
  texture->Upload(texture->Bounds(), pixels.data(), kGlyphWidth * 4);
  platform::gfx::Sprite& sprite = device->GetSprite();
  const int perLine = (kWidth - 20) / kGlyphWidth;
  for (auto _ : state) {
    device->SetRenderTarget(nullptr);
    device->Clear(0xFF000000);
    sprite.Begin(platform::gfx::SpriteMode::Alpha);
    for (int i = 0; i < kCharacters; ++i) {
      const float x = float(10 + (i % perLine) * kGlyphWidth), y = float(10 + (i / perLine) * kGlyphHeight);
      sprite.Draw(*texture, nullptr, {x, y, 0}, 0xFFFFE060);
    }
    sprite.End();
    device->Present();
  }
  state.counters["characters"] = kCharacters;
}

void Register(const std::string& suffix, Backend backend) {
  for (auto [name, function] : {std::pair{"MarkedUpText", &MarkedUp}, std::pair{"PlainQuads", &PlainQuads}})
    benchmark::RegisterBenchmark((std::string(name) + suffix).c_str(), function, backend)
        ->MeasureProcessCPUTime()
        ->UseRealTime()
        ->Unit(benchmark::kMillisecond);
}

}  // namespace

int main(int argc, char** argv) { return bench::RunOnEachBackend(argc, argv, &Register); }
