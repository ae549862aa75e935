/*
 * Builds a factory that tries a window device first and falls back to memory. The window is
 * captured by reference and must outlive the factory.
 */
#include "render/window_device.h"

#include "base/errors.h"
#include "platform/gfx/sdl/sdl_device.h"
#include "platform/window/window.h"

D3D9::DeviceFactory WindowDeviceFactory(platform::Window& window, bool verticalSync) {
  return [&window, verticalSync](std::string* error) -> std::unique_ptr<platform::gfx::Device> {
    std::string windowError;
    if (auto device = platform::gfx::CreateWindowDevice(window.SdlWindow(), verticalSync, &windowError)) return device;
    WriteDebugLog("No renderer for the window (" + windowError + "); drawing into memory");
    // Measured when the factory runs, so the memory device gets the window's size at that moment.
    // The caller's error is passed only to this second attempt; the first failure goes to the log.
    const platform::IntRect client = window.ClientRect();
    return platform::gfx::CreateHeadlessDevice({client.Width(), client.Height()}, error);
  };
}
