#pragma once
// A running scene that draws on the recording device, with pictures packed
// into the main tree: for the kinds of scene object that draw.
//
//   Pack({Picture("STRIP", 40, 10)});
//   StartScene("strip = AR:AnimOverlay{ ... }");
//   std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/recording/recording_device.h"
#include "platform/image/test_pictures.h"
#include "render/d3d9.h"
#include "render/surface.h"
#include "render_fixture.h"
#include "scene_fixture.h"

class DrawingSceneFixture : public SceneFixture {
 protected:
  DrawingSceneFixture() {
    renderer.Init(
        [this](std::string*) {
          auto made = std::make_unique<platform::gfx::recording::RecordingDevice>();
          device = made.get();
          return made;
        },
        true, cache);
  }
  // The scenes, and the pictures their objects hold, go before the renderer.
  ~DrawingSceneFixture() override { stack.reset(); }

  // A plain picture of the given size.
  static cifpack::PackedFile Picture(const std::string& name, int32_t width, int32_t height) {
    return Pictures::PictureFile(name, platform::image::testing::MakePicture(width, height, false));
  }
  void Pack(const std::vector<cifpack::PackedFile>& files) {
    const std::string path = (temp / "CIFTREE.DAT").string();
    std::string error;
    ASSERT_TRUE(cifpack::WriteTree(path, files, error)) << error;
    ASSERT_TRUE(cif.LoadTree(path, true));
  }

  // Runs a scene of the Summary and `body` for its first frame.
  void StartScene(const std::string& body) {
    WriteScene("s1", "summary = AR:Summary{ env = 'x' }\n" + body);
    Begin("MainStream", "s1");
  }

  // The calls of kind Call of one drawing of the scene stack.
  template <class Call>
  std::vector<Call> DrawCalls() {
    device->ClearCalls();
    stack->RenderAll();
    return device->CallsOf<Call>();
  }

  // Device objects leave the renderer's list when they go: it goes last.
  D3D9 renderer;
  D3D9::SurfaceCache cache;
  platform::gfx::recording::RecordingDevice* device = nullptr;

 private:
  // Only to reach RenderFixture's packing of picture files.
  struct Pictures : RenderFixture {
    using RenderFixture::PictureFile;
  };
};
