#pragma once
// A running scene that draws on the recording device, with pictures packed
// into the main tree and movies written into the video folder: for the kinds
// of scene object that draw.
//
//   Pack({Picture("STRIP", 40, 10)});
//   StartScene("strip = AR:AnimOverlay{ ... }");
//   std::vector<SpriteDrawn> draws = DrawCalls<SpriteDrawn>();

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "base/settings.h"
#include "movie_fixture.h"
#include "platform/gfx/recording/recording_device.h"
#include "platform/image/test_pictures.h"
#include "render/d3d9.h"
#include "render/movie_processor.h"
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
    surfaceContext = renderer.Surfaces();
    settings.hdVideoPath = (temp / "Video").string() + "/";
    std::filesystem::create_directories(settings.hdVideoPath);
    Scene::ContextHost host = MakeHost();
    host.movieProcessor = [this] { return &movies; };
    stack = std::make_unique<Stack>(std::make_unique<Scene::ScriptedContextFactory>(host), &loadSave);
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

  // Writes the movie `name`.
  void MakeMovie(const std::string& name, const movie_testing::MovieSpec& spec) {
    movie_testing::WriteNumberedMovie(settings, name, spec, temp / "written.mov");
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
  // Movies hold surfaces: they go before the renderer.
  Settings settings;
  CMovieProcessor movies{settings, renderer.Surfaces()};

 private:
  // Only to reach RenderFixture's packing of picture files.
  struct Pictures : RenderFixture {
    using RenderFixture::PictureFile;
  };
};
