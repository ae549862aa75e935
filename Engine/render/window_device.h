#pragma once
// The drawing device of the main window.

#include "render/d3d9.h"

namespace platform {
class Window;
}

// Makes a device that draws into the window. When the window cannot carry a
// renderer (a headless video driver without a framebuffer), the device draws
// into memory of the window's size instead, so headless runs still draw and
// take screenshots.
D3D9::DeviceFactory WindowDeviceFactory(platform::Window& window, bool verticalSync);
