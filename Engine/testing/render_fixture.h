#pragma once
// A renderer for tests: pictures packed into a CIFTREE of a temporary folder,
// and a D3D9 made on the recording device or on SDL's software renderer
// drawing into memory.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "archive/cif.h"
#include "cif_writer.h"
#include "fatal_trap.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/gfx/sdl/sdl_device.h"
#include "platform/image/encode.h"
#include "platform/image/test_pictures.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "temp_folder.h"

class RenderFixture : public ::testing::Test {
 protected:
  using Picture = platform::image::Picture;

  // A picture file as cifpack packs it: the header says the picture's size
  // and alpha flag unless told otherwise.
  static cifpack::PackedFile PictureFile(const std::string& name, const Picture& picture) {
    cifpack::PackedFile file;
    file.name = name;
    file.header = {Cif::kPictureKind, static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height),
                   picture.hasAlpha ? 1u : 0u, 0};
    EXPECT_TRUE(platform::image::EncodePng(picture, file.data));
    return file;
  }

  // Writes `files` as the tree `treeName` (the file "<treeName>.DAT") and opens it.
  void PackTree(const std::vector<cifpack::PackedFile>& files, const std::string& treeName = "CIFTREE") {
    const std::string path = (temp / (treeName + ".DAT")).string();
    std::string error;
    ASSERT_TRUE(cifpack::WriteTree(path, files, error)) << error;
    ASSERT_TRUE(archive.LoadTree(path, true));
  }

  // Pixels of the back buffer.
  std::vector<uint32_t> Read(const platform::IntRect& rect) {
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(renderer.Device()->ReadPixels(nullptr, rect, pixels));
    return pixels;
  }

  // `rect` of a picture's pixels.
  static std::vector<uint32_t> Part(const Picture& picture, const platform::IntRect& rect) {
    std::vector<uint32_t> pixels;
    for (int32_t y = rect.top; y < rect.bottom; ++y)
      for (int32_t x = rect.left; x < rect.right; ++x) pixels.push_back(picture.pixels[size_t(y) * picture.width + x]);
    return pixels;
  }

  // The renderer on a recording device with a back buffer of `backBuffer`.
  platform::gfx::recording::RecordingDevice& InitRecording(RendererConfig config = {}, bool windowed = true,
                                                           platform::gfx::Size backBuffer = {800, 600}) {
    renderer.Configure(config);
    // The renderer keeps the factory to make the device again.
    renderer.Init(
        [this, backBuffer](std::string*) {
          auto device = std::make_unique<platform::gfx::recording::RecordingDevice>(backBuffer);
          ++devicesMade;
          lastRecording = device.get();
          return device;
        },
        windowed, cache);
    return *lastRecording;
  }

  // The renderer on SDL's software renderer drawing into memory.
  platform::gfx::Device& InitSoftware(RendererConfig config = {}, bool windowed = true,
                                      platform::gfx::Size backBuffer = {800, 600}) {
    renderer.Configure(config);
    renderer.Init(
        [this, backBuffer](std::string* error) {
          ++devicesMade;
          return platform::gfx::CreateHeadlessDevice(backBuffer, error);
        },
        windowed, cache);
    return *renderer.Device();
  }

  // How many devices the renderer's factory made, and the last recording one.
  int devicesMade = 0;
  platform::gfx::recording::RecordingDevice* lastRecording = nullptr;

  FatalTrap trap;
  TempFolder temp{"qv_render"};
  Cif archive;
  // Device objects leave the renderer's list when they go: it goes last.
  D3D9 renderer;
  D3D9::SurfaceCache cache;
};
