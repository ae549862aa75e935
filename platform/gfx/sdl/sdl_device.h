#pragma once
// The drawing device over the SDL renderer. Everything drawn goes through
// SDL_RenderGeometry. With OpenGL in a window the back buffer is the
// window's own, and the presented frame is read from its front buffer when a
// screenshot asks; elsewhere the back buffer is a render target of the
// window's size, copied to the window by Present (so the presented frame
// stays readable). SDL's SDL_RENDER_TARGETS_RESET and
// SDL_RENDER_DEVICE_RESET events, whoever takes them from the queue, make the
// device need a reset.

#include <memory>
#include <string>

#include "platform/gfx/device.h"

struct SDL_Window;

namespace platform::gfx {

// A device drawing into `window` (whose video subsystem is up): SDL's OpenGL
// renderer where there is one, else another accelerated one, else the
// software renderer; the SDL_RENDER_DRIVER hint, when set, chooses instead.
// The window must outlive the device. Null, with `error` set when given, when
// no renderer can be made.
std::unique_ptr<Device> CreateWindowDevice(SDL_Window* window, bool verticalSync, std::string* error = nullptr);

// Whether CreateWindowDevice tries SDL's OpenGL renderer first: a window made
// for OpenGL then saves SDL making it again for that renderer.
bool WindowDeviceTriesOpenGl();

// A device without a window: SDL's software renderer drawing into memory of
// `size`. It needs no video subsystem (SDL_VIDEODRIVER=dummy is fine), so
// tests and headless runs use it; its presented frame is what a window would
// show.
std::unique_ptr<Device> CreateHeadlessDevice(Size size, std::string* error = nullptr);

}  // namespace platform::gfx
