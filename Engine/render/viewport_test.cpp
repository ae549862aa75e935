#include "render/viewport.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "lua_script.h"
#include "render/frame_source.h"
#include "render/surface.h"
#include "render_fixture.h"
#include "scene/values/matrix.h"
#include "scene/values/rect_script.h"
#include "scene/viewport_init.h"
#include "scene/viewport_script.h"
#include "script/script_state.h"

namespace {

using platform::IntPoint;
using platform::IntRect;
using platform::gfx::recording::RecordingDevice;

class ViewportTest : public RenderFixture {
 protected:
  Viewport viewport{renderer};
};

TEST_F(ViewportTest, MapsPointsBetweenScreenAndViewport) {
  struct Case {
    IntRect location, design, game;
    IntRect screenRect;
    IntPoint screen, inViewport;
    bool inside;
  } cases[] = {
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {1140, 540}, {500, 300}, true},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {100, 540}, {-77, 300}, false},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {1680, 0}, {800, 0}, false},
      // A viewport that covers part of the design space.
      {{100, 50, 700, 450}, {0, 0, 800, 600}, {0, 0, 800, 600}, {100, 50, 700, 450}, {100, 50}, {0, 0}, true},
      {{100, 50, 700, 450}, {0, 0, 800, 600}, {0, 0, 1600, 1200}, {200, 100, 1400, 900}, {1398, 898}, {599, 399}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.location) + " on " + FormatRect(c.game) + " at " + std::to_string(c.screen.x));
    viewport.SetLayout(c.location, c.design);
    viewport.SetScreenRect(c.game);
    EXPECT_EQ(viewport.ScreenRect(), c.screenRect);
    EXPECT_EQ(viewport.LocalRect(), (IntRect{0, 0, c.location.Width(), c.location.Height()}));
    EXPECT_EQ(viewport.ScreenToViewport(c.screen), c.inViewport);
    viewport.SetMousePoint(c.screen);
    EXPECT_EQ(viewport.MousePoint(), c.inViewport);
    EXPECT_EQ(viewport.MouseInside(), c.inside);
  }
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  viewport.SetScreenRect({240, 0, 1680, 1080});
  EXPECT_EQ(viewport.ViewportToScreen({500, 300}), (IntPoint{1140, 540}));
  EXPECT_FLOAT_EQ(viewport.Transform().m[0][0], 1.8f);
  EXPECT_FLOAT_EQ(viewport.Transform().m[1][1], 1.8f);
  EXPECT_FLOAT_EQ(viewport.Transform().m[3][0], 240.0f);
}

TEST_F(ViewportTest, EmptyRectanglesNeverDivideByZero) {
  // No layout yet, or a minimised window (an empty game rectangle).
  viewport.SetScreenRect({0, 0, 800, 600});
  EXPECT_EQ(viewport.ScreenToViewport({10, 20}), (IntPoint{10, 20}));
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  viewport.SetScreenRect({0, 0, 0, 0});
  EXPECT_EQ(viewport.ScreenToViewport({10, 20}), (IntPoint{INT32_MAX, INT32_MAX}));
  EXPECT_EQ(viewport.ScreenToViewport({0, 0}), (IntPoint{0, 0}));
  viewport.SetMousePoint({10, 20});
  EXPECT_FALSE(viewport.MouseInside());
}

TEST_F(ViewportTest, CaptureIsTheTargetAsDrawnAndOpaque) {
  EXPECT_FALSE(viewport.Capture()) << "no target before the device";
  viewport.SetLayout({0, 0, 4, 2}, {0, 0, 800, 600});
  RecordingDevice& device = InitRecording();
  viewport.BeginRender();
  device.Clear(0x80123456);  // as a scene that wrote alpha into the target
  viewport.EndRender(viewport.Transform());
  std::optional<CapturedImage> image = viewport.Capture();
  ASSERT_TRUE(image);
  EXPECT_TRUE(image->IsWhole());
  EXPECT_EQ(image->width, 4);
  EXPECT_EQ(image->height, 2);
  for (size_t i = 0; i < image->pixels.size(); i += 4)
    EXPECT_EQ((std::vector<uint8_t>(image->pixels.begin() + i, image->pixels.begin() + i + 4)),
              (std::vector<uint8_t>{0x56, 0x34, 0x12, 0xFF}));
}

// A frame as the scene stack draws it: the viewport's roots around a scene
// that reaches beyond the viewport, then a cursor over the viewport's corner.
class OverlaidSceneSource : public FrameSource {
 public:
  OverlaidSceneSource(Viewport& viewport, Surface& scene, Surface& cursor)
      : viewport_(viewport), scene_(scene), cursor_(cursor) {}
  uint32_t CurrentTick() override { return 0; }
  void RenderHandlerTree() override {
    viewport_.BeginRender();
    scene_.Render({-8, -8, 312, 232}, {0, 0, 320, 240}, platform::Matrix{}, 0xFFFFFFFF);
    scene_.Render({100, 60, 164, 108}, {0, 0, 64, 48}, platform::Matrix{}, 0x80FFFFFF);  // blended
    viewport_.EndRender(viewport_.Transform());
    const IntPoint corner = viewport_.ViewportToScreen({280, 200});
    cursor_.Render({corner.x, corner.y, corner.x + 32, corner.y + 32}, {0, 0, 32, 32}, platform::Matrix{},
                   0xFFFFFFFF);
  }
  bool DiagnosticsShown() override { return false; }
  DiagnosticsInfo Diagnostics() override { return {}; }
  int32_t WriteDiagnosticsLine(const std::string&, int32_t, int32_t, const IntRect&, bool) override { return 0; }
  bool PaintsWholeBackBuffer() override { return viewport_.CoversBackBuffer(); }

 private:
  Viewport& viewport_;
  Surface& scene_;
  Surface& cursor_;
};

TEST_F(ViewportTest, CaptureIsTheScenesAloneWhetherDrawnStraightOrThroughTheTarget) {
  using platform::image::testing::MakePicture;
  PackTree({PictureFile("SCENE", MakePicture(320, 240, false)), PictureFile("CURSOR", MakePicture(32, 32, true))});
  struct Case {
    const char* name;
    IntRect location;
    bool straight;
  } cases[] = {
      {"at its own place", {0, 0, 300, 220}, true},
      {"moved into the screen", {50, 30, 350, 250}, false},
  };
  InitSoftware({.clearColor = 0xFF336699});
  Surface* scene = Surface::Get(renderer.Surfaces(), archive, "SCENE", "");
  Surface* cursor = Surface::Get(renderer.Surfaces(), archive, "CURSOR", "");
  std::vector<std::vector<uint8_t>> captures;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    viewport.SetLayout(c.location, {0, 0, 800, 600});
    ASSERT_EQ(viewport.DrawsStraight(), c.straight);
    OverlaidSceneSource source(viewport, *scene, *cursor);
    ASSERT_TRUE(renderer.RenderFrame(source));

    std::vector<uint32_t> frame;
    platform::gfx::Size size;
    ASSERT_TRUE(renderer.Device()->ReadPresentedFrame(frame, size));
    const IntRect screen = viewport.ScreenRect();
    auto shown = [&](int32_t x, int32_t y) { return frame[size_t(screen.top + y) * 800 + size_t(screen.left + x)]; };
    EXPECT_EQ(frame[0] == 0xFF336699, !c.straight) << "the background colour only around a viewport that moved";

    std::optional<CapturedImage> image = viewport.Capture();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 300);
    ASSERT_EQ(image->height, 220);
    auto captured = [&](int32_t x, int32_t y) {
      const uint8_t* p = &image->pixels[(size_t(y) * 300 + size_t(x)) * 4];
      return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // The cursor shows on the screen, not in the picture; elsewhere they agree.
    int differ = 0;
    for (int32_t y = 0; y < 220; ++y)
      for (int32_t x = 0; x < 300; ++x) differ += captured(x, y) != shown(x, y);
    EXPECT_GT(differ, 0) << "the cursor covers part of the viewport";
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 280; ++x) ASSERT_EQ(captured(x, y), shown(x, y)) << x << ", " << y;
    captures.push_back(image->pixels);

    // A second frame: the picture is that frame's, with the cursor left out again.
    ASSERT_TRUE(renderer.RenderFrame(source));
    ASSERT_TRUE(viewport.Capture());
    EXPECT_EQ(viewport.Capture()->pixels, captures.back());
  }
  EXPECT_EQ(captures[0], captures[1]) << "the same picture either way";
  Surface::Release(scene);
  Surface::Release(cursor);
}

TEST_F(ViewportTest, OnlyAViewportThatFillsTheBackBufferSparesTheClear) {
  struct Case {
    IntRect location, design, game;
    bool covers;
  } cases[] = {
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0, 800, 600}, true},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0, 1000, 600}, true},       // stretched to a wide window
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {0, 0, 799, 600}, false},       // a scale that falls short
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, false},   // letterboxed
      {{0, 0, 800, 500}, {0, 0, 800, 600}, {0, 0, 800, 600}, false},       // a strip below
      {{10, 0, 810, 600}, {0, 0, 800, 600}, {-10, 0, 790, 600}, true},
  };
  RecordingDevice& device = InitRecording({}, true, {800, 600});
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.location) + " on " + FormatRect(c.game));
    viewport.SetLayout(c.location, c.design);
    viewport.SetScreenRect(c.game);
    EXPECT_EQ(viewport.CoversBackBuffer(), c.covers);
  }
  renderer.ReleaseDevice();
  EXPECT_FALSE(viewport.CoversBackBuffer()) << "no device, no picture";
  (void)device;
}

TEST_F(ViewportTest, TargetIsMadeWithTheDeviceAndAgainAfterEveryReset) {
  viewport.SetLayout({0, 0, 640, 480}, {0, 0, 800, 600});
  RecordingDevice& device = InitRecording();
  ASSERT_NE(viewport.Target(), nullptr);
  EXPECT_EQ(viewport.Target()->GetSize(), (platform::gfx::Size{640, 480}));
  device.SimulateLoss();
  ASSERT_TRUE(renderer.TestCooperativeLevel());
  ASSERT_NE(viewport.Target(), nullptr);
  // A layout that changes once the device exists gets a target of its size.
  viewport.SetLayout({0, 0, 320, 200}, {0, 0, 800, 600});
  EXPECT_EQ(viewport.Target()->GetSize(), (platform::gfx::Size{320, 200}));
  renderer.ReleaseDevice();
  EXPECT_EQ(viewport.Target(), nullptr);
  viewport.BeginRender();  // nothing to draw into: nothing happens
  viewport.EndRender(viewport.Transform());
}

// The script objects, in a state of the boot script's kind.
class ViewportScriptTest : public ViewportTest {
 protected:
  std::string Run(const std::string& code) { return RunLua(state.L, code); }
  std::string Eval(const std::string& expression) { return EvalLua(state.L, expression); }

  Lua::RectHelper rects;
  Lua::MatrixHelper matrices;
  Lua::Viewport global{viewport};
  Lua::ViewportInit init{"Boot_SC"};
  ScopedLuaState state{Lua::State::CreateAndInit(false, "Boot_SC")};
};

TEST_F(ViewportScriptTest, ViewportAnswersItsSizeLocationAndTransform) {
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  viewport.SetScreenRect({240, 0, 1680, 1080});
  EXPECT_EQ(Eval("tostring(Viewport.size)"), Eval("tostring(Rect:New(0, 0, 800, 600))"));
  EXPECT_EQ(Eval("tostring(Viewport.location)"), Eval("tostring(Rect:New(240, 0, 1680, 1080))"));
  EXPECT_EQ(Eval("Viewport.transform[4].x .. ' ' .. Viewport.transform[1].x"), "240 1.7999999523163");
  EXPECT_EQ(Eval("getmetatable(Viewport)"), "QV.Viewport");
  EXPECT_NE(Run("local x = Viewport.width").find("QV.Viewport does not have field 'width'"), std::string::npos);
}

TEST_F(ViewportScriptTest, ViewportInitTakesFiveRectangles) {
  const std::string hotspots =
      "leftNodeHotspot = Rect:New(0, 100, 40, 500), rightNodeHotspot = Rect:New(760, 100, 800, 500), "
      "uturnNodeHotspot = Rect:New(300, 560, 500, 600)";
  struct Case {
    std::string table;
    const char* error;  // empty: accepted
  } cases[] = {
      {"{ windowRes = Rect:New(0, 0, 800, 600), " + hotspots + " }", "Expected field 'location' to be a Rect."},
      {"{ location = Rect:New(0, 0, 800, 600), " + hotspots + " }", "Expected field 'windowRes' to be a Rect."},
      {"{ location = 5, windowRes = Rect:New(0, 0, 800, 600) }", "Expected field 'location' to be a Rect."},
      {"{ location = Rect:New(0, 0, 800, 600), windowRes = Rect:New(0, 0, 800, 600), leftNodeHotspot = {}, "
       "rightNodeHotspot = Rect:New(760, 100, 800, 500), uturnNodeHotspot = Rect:New(300, 560, 500, 600) }",
       "Expected field 'leftNodeHotspot' to be a Rect."},
      {"{ location = Rect:New(0, 0, 800, 600), windowRes = Rect:New(0, 0, 0, 600), " + hotspots + " }",
       "Expected field 'windowRes' to be a Rect with a positive width and height."},
      {"{ location = Rect:New(10, 10, 10, 300), windowRes = Rect:New(0, 0, 800, 600), " + hotspots + " }",
       "Expected field 'location' to be a Rect with a positive width and height."},
      {"{ location = Rect:New(0, 0, 800, 600), windowRes = Rect:New(0, 0, 800, 600), " + hotspots + " }", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    const std::string error = Run("ViewportInit:Create" + c.table);
    if (*c.error) {
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
      EXPECT_EQ(init.Location(), IntRect{}) << "nothing is kept from a refused table";
    } else {
      EXPECT_EQ(error, "");
    }
  }
  EXPECT_EQ(init.Location(), (IntRect{0, 0, 800, 600}));
  EXPECT_EQ(init.WindowRes(), (IntRect{0, 0, 800, 600}));
  EXPECT_EQ(init.LeftNodeHotspot(), (IntRect{0, 100, 40, 500}));
  EXPECT_EQ(init.RightNodeHotspot(), (IntRect{760, 100, 800, 500}));
  EXPECT_EQ(init.UturnNodeHotspot(), (IntRect{300, 560, 500, 600}));
  EXPECT_NE(Run("ViewportInit:Destroy()").find("QV.ViewportInit does not have field 'Destroy'"), std::string::npos);
}

}  // namespace
