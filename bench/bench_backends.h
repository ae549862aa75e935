#pragma once
// The drawing backends a benchmark compares on: SDL's software renderer,
// always, and its OpenGL renderer when a window with one can be made (under
// Xvfb, say). Each benchmark program registers its cases once per backend.

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "platform/gfx/device.h"
#include "platform/gfx/sdl/sdl_device.h"

namespace bench {

enum class Backend { Software, OpenGL };

constexpr int kWidth = 800, kHeight = 600;

// One OpenGL window for the whole program; null when none can be made.
inline SDL_Window* OpenGlWindow() {
  static SDL_Window* window = [] {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return static_cast<SDL_Window*>(nullptr);
    return SDL_CreateWindow("bench", 0, 0, kWidth, kHeight, SDL_WINDOW_OPENGL);
  }();
  return window;
}

inline std::unique_ptr<platform::gfx::Device> MakeDevice(Backend backend, std::string* error) {
  if (backend == Backend::Software) return platform::gfx::CreateHeadlessDevice({kWidth, kHeight}, error);
  SDL_SetHint(SDL_HINT_RENDER_DRIVER, "opengl");
  return platform::gfx::CreateWindowDevice(OpenGlWindow(), false, error);
}

// Whether the window's accelerated renderer is SDL's OpenGL one.
inline bool OpenGlAvailable() {
  SDL_Window* window = OpenGlWindow();
  if (!window) return false;
  SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED);
  if (!renderer) return false;
  SDL_RendererInfo info{};
  const bool opengl = SDL_GetRendererInfo(renderer, &info) == 0 && info.name && std::string(info.name) == "opengl";
  SDL_DestroyRenderer(renderer);
  return opengl;
}

// The program's main: `registerCases(suffix, backend)` for each backend
// there is ("/software", "/opengl"), then the benchmarks.
inline int RunOnEachBackend(int argc, char** argv, void (*registerCases)(const std::string& suffix, Backend)) {
  benchmark::Initialize(&argc, argv);
  registerCases("/software", Backend::Software);
  if (OpenGlAvailable())
    registerCases("/opengl", Backend::OpenGL);
  else
    std::fprintf(stderr, "OpenGL renderer not available: software only\n");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
