// What the renderer really draws, on SDL's software renderer.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "qvui/handlers/event_handler.h"
#include "render/frame_source.h"
#include "render/surface.h"
#include "render/viewport.h"
#include "render_fixture.h"

namespace {

using platform::IntRect;
using platform::image::testing::MakePicture;

const platform::Matrix kIdentity;

using RenderPixelsTest = RenderFixture;

TEST_F(RenderPixelsTest, IdentityTransformCopiesThePicturePixelForPixel) {
  const Picture picture = MakePicture(64, 48, false);
  PackTree({PictureFile("PLAIN", picture)});
  InitSoftware();
  // A known background lets the last check tell an untouched pixel from a drawn one.
  renderer.Device()->Clear(0xFF000000);
  renderer.BeginSpriteAlpha();
  ASSERT_TRUE(Surface::Get(renderer.Surfaces(), archive, "PLAIN", "")->Render({5, 9, 69, 57}, {0, 0, 64, 48}, kIdentity, 0xFFFFFFFF));
  // The sprite batch is closed before the pixels are read back.
  renderer.Sprite()->End();
  EXPECT_EQ(Read({5, 9, 69, 57}), picture.pixels);
  EXPECT_EQ(Read({4, 9, 5, 10}), std::vector<uint32_t>{0xFF000000}) << "nothing left of it";
}

TEST_F(RenderPixelsTest, TiledPictureDrawsWithoutSeams) {
  const Picture picture = MakePicture(600, 300, false);
  PackTree({PictureFile("WIDE", picture)});
  InitSoftware({.maxTextureDimension = 256});
  Surface* surface = Surface::Get(renderer.Surfaces(), archive, "WIDE", "");
  // 600 by 300 in tiles of at most 256 makes three columns (256, 256, 88) and two rows (256, 44).
  ASSERT_EQ(surface->Tiles().size(), 6u);

  // The whole picture, a small part that crosses both tile edges at 256, and the whole picture
  // shifted by (7, 3), so that the tile edges fall elsewhere on the screen. Source and dest have
  // equal sizes in each case, as Render demands.
  struct Case {
    IntRect dest, source;
  } cases[] = {
      {{0, 0, 600, 300}, {0, 0, 600, 300}},
      {{100, 200, 140, 230}, {240, 240, 280, 270}},  // the corner where four tiles meet
      {{7, 3, 607, 303}, {0, 0, 600, 300}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.dest));
    renderer.Device()->Clear(0xFF000000);
    renderer.BeginSpriteOpaque();
    ASSERT_TRUE(surface->Render(c.dest, c.source, kIdentity, 0xFFFFFFFF));
    renderer.Sprite()->End();
    EXPECT_EQ(Read(c.dest), Part(picture, c.source));
  }
}

// The scene stack's viewport roots and one scene, drawn by RenderFrame.
class LetterboxSource : public FrameSource {
 public:
  // Keeps references only: the viewport and the surface must outlive the source.
  LetterboxSource(Viewport& viewport, Surface& scene) : viewport_(viewport), scene_(scene) {}
  uint32_t CurrentTick() override { return 0; }
  void RenderHandlerTree() override {
    viewport_.BeginRender();
    // Drawn unscaled in the 800 by 600 layout; fitting it to the screen is left to the viewport's
    // transform, passed to EndRender.
    scene_.Render({0, 0, 800, 600}, {0, 0, 800, 600}, kIdentity, 0xFFFFFFFF);
    viewport_.EndRender(viewport_.Transform());
  }
  // With diagnostics off, no text covers the pixels the test reads.
  bool DiagnosticsShown() override { return false; }
  DiagnosticsInfo Diagnostics() override { return {}; }
  int32_t WriteDiagnosticsLine(const std::string&, int32_t, int32_t, const IntRect&, bool) override { return 0; }

 private:
  Viewport& viewport_;
  Surface& scene_;
};

// The scale is 1080 / 600 = 1.8, so the scene becomes 800 * 1.8 = 1440 wide and each bar (1920 -
// 1440) / 2 = 240. The scene therefore fills columns 240 to 1679.
TEST_F(RenderPixelsTest, FullScreenLetterboxLeavesTheBarsInTheBackgroundColour) {
  constexpr uint32_t kBackground = 0xFF102030, kScene = 0xFFC08040;
  Picture scene;
  scene.width = 800;
  scene.height = 600;
  // One flat colour, unlike the background, keeps the expected value the same wherever scaling
  // samples the scene.
  scene.pixels.assign(800 * 600, kScene);
  PackTree({PictureFile("SCENE", scene)});
  Viewport viewport(renderer);
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  InitSoftware({.clearColor = kBackground}, false, {1920, 1080});
  ASSERT_EQ(renderer.GameRect(), (IntRect{240, 0, 1680, 1080}));
  // The game rectangle follows from the output size, so it is handed to the viewport only after
  // InitSoftware.
  viewport.SetScreenRect(renderer.GameRect());

  LetterboxSource source(viewport, *Surface::Get(renderer.Surfaces(), archive, "SCENE", ""));
  ASSERT_TRUE(renderer.RenderFrame(source));
  std::vector<uint32_t> frame;
  platform::gfx::Size size;
  ASSERT_TRUE(renderer.Device()->ReadPresentedFrame(frame, size));
  ASSERT_EQ(size, (platform::gfx::Size{1920, 1080}));
  // Top, middle and bottom rows show that the bars run the full height and that no bar lies above
  // or below the scene.
  for (int32_t y : {0, 540, 1079}) {
    SCOPED_TRACE(y);
    auto at = [&](int32_t x) { return frame[size_t(y) * 1920 + x]; };
    EXPECT_EQ(at(0), kBackground);
    // Columns 239 and 240, then 1679 and 1680, are the neighbours on either side of each edge, so
    // a shift of one pixel fails.
    EXPECT_EQ(at(239), kBackground);
    EXPECT_EQ(at(240), kScene);
    EXPECT_EQ(at(960), kScene);
    EXPECT_EQ(at(1679), kScene);
    EXPECT_EQ(at(1680), kBackground);
  }
}

}  // namespace
