/*
 * Exercises the viewport's geometry, its render target, its picture capture and the script objects
 * that describe it. The geometry tests set a layout, then a screen rectangle, and compare mapped
 * points with values worked out by hand. The drawing tests bracket scenes between BeginRender and
 * EndRender, draw a cursor afterwards, and expect Capture to return the scenes without it. The
 * device tests follow the target through creation, loss, layout change and release. The script
 * tests run Lua against the same viewport, so what a script reads can be checked against what the
 * C++ side was given.
 */
#include "render/viewport.h"

#include <gtest/gtest.h>

#include <functional>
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

// The base fixture is built first and destroyed last, so its renderer is there for the viewport's
// whole life. The device comes later, when a test calls InitRecording or InitSoftware, which lets
// tests look at the viewport before any device exists.
class ViewportTest : public RenderFixture {
 protected:
  Viewport viewport{renderer};
};

// Screen to viewport subtracts the screen rectangle's corner, divides by the scale and drops the
// fraction. With the game 1440 wide for 800 design units the scale is 1.8, so x 1140 gives (1140 -
// 240) / 1.8 = 500. Dropping the fraction goes towards zero: x 100 gives -77.78, hence -77, not
// -78.
TEST_F(ViewportTest, MapsPointsBetweenScreenAndViewport) {
  struct Case {
    IntRect location, design, game;
    IntRect screenRect;
    IntPoint screen, inViewport;
    // Right and bottom edges are exclusive: screen x 1680 maps to 800 in a viewport 800 wide and
    // counts as outside, while 599, 399 is the last point inside one of 600 by 400.
    bool inside;
  } cases[] = {
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {1140, 540}, {500, 300}, true},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {100, 540}, {-77, 300}, false},
      {{0, 0, 800, 600}, {0, 0, 800, 600}, {240, 0, 1680, 1080}, {240, 0, 1680, 1080}, {1680, 0}, {800, 0}, false},
      // A viewport that covers part of the design space.
      {{100, 50, 700, 450}, {0, 0, 800, 600}, {0, 0, 800, 600}, {100, 50, 700, 450}, {100, 50}, {0, 0}, true},
      {{100, 50, 700, 450}, {0, 0, 800, 600}, {0, 0, 1600, 1200}, {200, 100, 1400, 900}, {1398, 898}, {599, 399}, true},
  };
  // One viewport serves all cases, so each layout and screen rectangle must fully replace the
  // mapping left by the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.location) + " on " + FormatRect(c.game) + " at " + std::to_string(c.screen.x));
    viewport.SetLayout(c.location, c.design);
    viewport.SetScreenRect(c.game);
    EXPECT_EQ(viewport.ScreenRect(), c.screenRect);
    // The local rectangle starts at zero and keeps the layout's size, whatever the scale on
    // screen. MouseInside can therefore be judged in viewport coordinates.
    EXPECT_EQ(viewport.LocalRect(), (IntRect{0, 0, c.location.Width(), c.location.Height()}));
    EXPECT_EQ(viewport.ScreenToViewport(c.screen), c.inViewport);
    viewport.SetMousePoint(c.screen);
    EXPECT_EQ(viewport.MousePoint(), c.inViewport);
    EXPECT_EQ(viewport.MouseInside(), c.inside);
  }
  // Back to the 1.8 scale, since the last case left a doubled one. The way out is 240 + 500 * 1.8
  // = 1140 across and 300 * 1.8 = 540 down.
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  viewport.SetScreenRect({240, 0, 1680, 1080});
  EXPECT_EQ(viewport.ViewportToScreen({500, 300}), (IntPoint{1140, 540}));
  EXPECT_FLOAT_EQ(viewport.Transform().m[0][0], 1.8f);
  EXPECT_FLOAT_EQ(viewport.Transform().m[1][1], 1.8f);
  // The offset sits in the fourth row, as the matrix multiplies row vectors.
  EXPECT_FLOAT_EQ(viewport.Transform().m[3][0], 240.0f);
}

// The mouse goes through the inverse of the transform that puts the picture
// on the window, whatever the window mode, size and switches did: a window
// pixel gives the design point drawn under it. A switch asks the renderer for
// the new mode's game rectangle, then resets it; the window's real size may
// come with the switch or later (a window manager answers by event).
TEST(ViewportMouse, WindowPixelsGiveTheDesignPointThePictureShows) {
  using platform::gfx::Size;
  // What a step may act on. The device is held by reference, so steps and checks rely on the
  // renderer keeping the same device object through its resets.
  struct Rig {
    D3D9& renderer;
    Viewport& viewport;
    RecordingDevice& device;
  };
  using Step = std::function<void(Rig&)>;
  // The step captures by value because it runs long after this call's arguments are gone. An empty
  // sizeNow leaves the window at its old size through the reset, as when the window manager
  // answers late.
  auto switchTo = [](bool windowed, std::optional<Size> sizeNow) {
    return Step([=](Rig& rig) {
      rig.renderer.SetDisplayRect({0, 0, 1024, 768});
      IntRect fullScreen;
      rig.renderer.SetGameRect(windowed, {100, 100, 900, 700}, fullScreen);
      rig.renderer.OnLostDevice();
      // The viewport takes the new mode's rectangle before the reset, while the window may still
      // have the old size.
      rig.viewport.SetScreenRect(rig.renderer.GameRect());
      if (sizeNow) rig.device.SetWindowSize(*sizeNow);
      rig.renderer.OnResetDevice(windowed);
    });
  };
  // The step does not touch the viewport, so the mapping comes out right only if FollowWindowSize
  // passes the new game rectangle on. In the wide screen case it must replace the 1024 by 768
  // mapping set by the switch.
  auto sizeArrives = [](Size size) {
    return Step([=](Rig& rig) {
      rig.device.SetWindowSize(size);
      rig.renderer.FollowWindowSize(size);
    });
  };
  constexpr Size k800{800, 600}, k1024{1024, 768}, kWide{1280, 720};
  // Marks a confiner call with a null rectangle, which frees the mouse. No game rectangle in these
  // cases has such edges.
  constexpr IntRect kReleased{-1, -1, -1, -1};
  struct Case {
    const char* what;
    bool startWindowed;
    Size start;
    std::vector<Step> steps;
    // The design point is the pixel less the bar, divided by the scale, with the fraction dropped.
    // At 1280 by 720 the scale is 720 / 600 = 1.2 and the picture is 960 wide, leaving bars of
    // 160: pixel 707 gives 547 / 1.2 = 455.8, so 455. Pixel 100 lies in the left bar and gives
    // -50.
    IntPoint pixel, design;
    bool inside;
    IntRect confined;  // the mouse's last confinement
    Size frame;
  } cases[] = {
      {"windowed at 1x", true, k800, {}, {455, 320}, {455, 320}, true, kReleased, k800},
      {"full screen start, 1.28x", false, k1024, {}, {583, 410}, {455, 320}, true, {0, 0, 1024, 768}, k1024},
      {"full screen start, wide screen", false, kWide, {}, {707, 385}, {455, 320}, true, {160, 0, 1120, 720}, kWide},
      {"full screen start, left bar", false, kWide, {}, {100, 360}, {-50, 300}, false, {160, 0, 1120, 720}, kWide},
      {"full screen start, right bar", false, kWide, {}, {1200, 0}, {866, 0}, false, {160, 0, 1120, 720}, kWide},
      {"switched to full screen with its size", true, k800, {switchTo(false, k1024)}, {583, 410}, {455, 320}, true,
       {0, 0, 1024, 768}, k1024},
      {"switched to full screen, size by event", true, k800, {switchTo(false, std::nullopt), sizeArrives(k1024)},
       {583, 410}, {455, 320}, true, {0, 0, 1024, 768}, k1024},
      {"switched to a wide screen, size by event, left bar", true, k800,
       {switchTo(false, std::nullopt), sizeArrives(kWide)}, {100, 360}, {-50, 300}, false, {160, 0, 1120, 720}, kWide},
      {"switched back to windowed, size by event", false, k1024, {switchTo(true, std::nullopt), sizeArrives(k800)},
       {455, 320}, {455, 320}, true, kReleased, k800},
      {"full screen, windowed, full screen again", false, k1024,
       {switchTo(true, k800), switchTo(false, std::nullopt), sizeArrives(k1024)}, {583, 410}, {455, 320}, true,
       {0, 0, 1024, 768}, k1024},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3D9 renderer;
    D3D9::SurfaceCache surfaces;
    // The viewport exists before Init and is never given a screen rectangle here, so for the cases
    // without steps the mapping has to reach it through the renderer.
    Viewport local(renderer);
    local.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
    IntRect confined = kReleased;
    // Set before Init so that a confinement made during start-up is recorded too.
    renderer.SetCursorConfiner([&](const IntRect* rect) { confined = rect ? *rect : kReleased; });
    RecordingDevice* device = nullptr;
    renderer.Init(
        [&](std::string*) {
          auto made = std::make_unique<RecordingDevice>(c.start);
          // The renderer takes ownership of the device; this plain pointer stays usable for as
          // long as the renderer keeps it.
          device = made.get();
          return made;
        },
        c.startWindowed, surfaces);
    Rig rig{renderer, local, *device};
    for (const Step& step : c.steps) step(rig);

    // The frame is the window's, and the mouse stays on the picture.
    EXPECT_EQ(device->BackBufferSize(), c.frame);
    // In full screen the mouse is held to the game rectangle, without the bars; in a window it is
    // free.
    EXPECT_EQ(confined, c.confined);
    local.SetMousePoint(c.pixel);
    EXPECT_EQ(local.MousePoint(), c.design);
    EXPECT_EQ(local.MouseInside(), c.inside);
    // The picture: the design pixel the mouse gives, put on the window by
    // the presentation transform, covers the window pixel's corner.
    const platform::Matrix& t = local.Transform();
    // Row vector times matrix, the forward direction of the mapping under test. For design x 455
    // at scale 1.28 the pixel starts at 582.4 and ends at 583.68, which covers window pixel 583.
    auto onWindow = [&](int32_t x, int32_t y) {
      return std::pair{float(x) * t.m[0][0] + float(y) * t.m[1][0] + t.m[3][0],
                       float(x) * t.m[0][1] + float(y) * t.m[1][1] + t.m[3][1]};
    };
    // Absorbs float error where an edge falls exactly on a pixel, as with -50 * 1.2 + 160 = 100.
    // The check also needs the left bar cases to divide evenly: a negative result with its
    // fraction dropped would start to the right of the pixel.
    constexpr float kRounding = 1e-3f;
    const auto [left, top] = onWindow(c.design.x, c.design.y);
    const auto [right, bottom] = onWindow(c.design.x + 1, c.design.y + 1);
    EXPECT_LE(left, c.pixel.x + kRounding);
    EXPECT_GT(right, c.pixel.x + kRounding);
    EXPECT_LE(top, c.pixel.y + kRounding);
    EXPECT_GT(bottom, c.pixel.y + kRounding);
  }
}

// Points must stay defined when a size is zero. Without a layout they pass through unchanged; with
// an empty game rectangle, positive coordinates saturate at INT32_MAX and zero stays zero. The
// saturated point is outside the local rectangle, so the mouse is not inside.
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
  // Set before the device is made, so the target is created at 4 by 2 and the captured size
  // follows the layout, not the design resolution.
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
  // Each pixel is four bytes in the order blue, green, red, alpha. The colour 0x80123456 therefore
  // reads 56 34 12, and its alpha of 80 is replaced by FF.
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
    // For a viewport of 300 by 220 this picture sticks out 8 pixels at the left and top and 12 at
    // the right and bottom. Drawn straight into the back buffer, it would spill over the
    // surroundings if it were not clipped.
    scene_.Render({-8, -8, 312, 232}, {0, 0, 320, 240}, platform::Matrix{}, 0xFFFFFFFF);
    scene_.Render({100, 60, 164, 108}, {0, 0, 64, 48}, platform::Matrix{}, 0x80FFFFFF);  // blended
    viewport_.EndRender(viewport_.Transform());
    // The cursor draws after EndRender, so it lands on the back buffer in screen coordinates.
    // Converting the corner keeps it at the same place in the viewport wherever the viewport lies.
    // From 280, 200 it covers the last 20 by 20 pixels of a 300 by 220 viewport and runs on past
    // the edge.
    const IntPoint corner = viewport_.ViewportToScreen({280, 200});
    cursor_.Render({corner.x, corner.y, corner.x + 32, corner.y + 32}, {0, 0, 32, 32}, platform::Matrix{},
                   0xFFFFFFFF);
  }
  bool DiagnosticsShown() override { return false; }
  DiagnosticsInfo Diagnostics() override { return {}; }
  int32_t WriteDiagnosticsLine(const std::string&, int32_t, int32_t, const IntRect&, bool) override { return 0; }
  // Tells the renderer whether a clear beforehand would be visible. A small viewport answers no,
  // and the background around it then has to come from the clear.
  bool PaintsWholeBackBuffer() override { return viewport_.CoversBackBuffer(); }

 private:
  Viewport& viewport_;
  Surface& scene_;
  Surface& cursor_;
};

// Both cases have the same size and scale and differ only in place, which alone decides between
// drawing straight and using the target. That makes their captures comparable byte for byte.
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
    // Takes viewport coordinates and finds them in a frame 800 pixels wide. In the moved case 0, 0
    // is index 30 * 800 + 50 = 24050.
    auto shown = [&](int32_t x, int32_t y) { return frame[size_t(screen.top + y) * 800 + size_t(screen.left + x)]; };
    EXPECT_EQ(frame[0] == 0xFF336699, !c.straight) << "the background colour only around a viewport that moved";

    std::optional<CapturedImage> image = viewport.Capture();
    ASSERT_TRUE(image);
    ASSERT_EQ(image->width, 300);
    ASSERT_EQ(image->height, 220);
    auto captured = [&](int32_t x, int32_t y) {
      const uint8_t* p = &image->pixels[(size_t(y) * 300 + size_t(x)) * 4];
      // Reassembles the blue, green, red, alpha bytes into the 0xAARRGGBB form of the frame's
      // pixels, so the two can be compared directly.
      return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
    };
    // The cursor shows on the screen, not in the picture; elsewhere they agree.
    int differ = 0;
    // Counts over the whole viewport to prove that the cursor was really drawn; without that, a
    // capture free of it would show nothing. The loop below stops at 280 by 200, short of the
    // cursor.
    for (int32_t y = 0; y < 220; ++y)
      for (int32_t x = 0; x < 300; ++x) differ += captured(x, y) != shown(x, y);
    EXPECT_GT(differ, 0) << "the cursor covers part of the viewport";
    for (int32_t y = 0; y < 200; ++y)
      for (int32_t x = 0; x < 280; ++x) ASSERT_EQ(captured(x, y), shown(x, y)) << x << ", " << y;
    captures.push_back(image->pixels);

    // A second frame: the picture is that frame's, with the cursor left out again.
    ASSERT_TRUE(renderer.RenderFrame(source));
    // Two captures of one frame: reading the picture must not use up or alter what was kept from
    // under the cursor.
    ASSERT_TRUE(viewport.Capture());
    EXPECT_EQ(viewport.Capture()->pixels, captures.back());
  }
  EXPECT_EQ(captures[0], captures[1]) << "the same picture either way";
  Surface::Release(scene);
  Surface::Release(cursor);
}

// The screen rectangle must reach all four edges of the 800 by 600 back buffer, and may go beyond
// them. A game 799 wide scales by 799 / 800 and leaves one column bare. In the last case the
// location's offset of 10 cancels the game rectangle's -10, so the picture spans 0 to 800.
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
  // TestCooperativeLevel is the call that notices the loss and resets the device, after which the
  // target must exist again.
  device.SimulateLoss();
  ASSERT_TRUE(renderer.TestCooperativeLevel());
  ASSERT_NE(viewport.Target(), nullptr);
  // A layout that changes once the device exists gets a target of its size.
  viewport.SetLayout({0, 0, 320, 200}, {0, 0, 800, 600});
  EXPECT_EQ(viewport.Target()->GetSize(), (platform::gfx::Size{320, 200}));
  // Releasing the device must drop the target as well, since a texture belongs to the device that
  // made it.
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

// A script's size is the local rectangle, starting at zero, while its location is the rectangle on
// the screen, not the layout's location. Lua counts matrix rows from 1, so transform[4] holds the
// offset. The long fraction is the float nearest to 1.8, printed as a double.
TEST_F(ViewportScriptTest, ViewportAnswersItsSizeLocationAndTransform) {
  viewport.SetLayout({0, 0, 800, 600}, {0, 0, 800, 600});
  viewport.SetScreenRect({240, 0, 1680, 1080});
  EXPECT_EQ(Eval("tostring(Viewport.size)"), Eval("tostring(Rect:New(0, 0, 800, 600))"));
  EXPECT_EQ(Eval("tostring(Viewport.location)"), Eval("tostring(Rect:New(240, 0, 1680, 1080))"));
  EXPECT_EQ(Eval("Viewport.transform[4].x .. ' ' .. Viewport.transform[1].x"), "240 1.7999999523163");
  EXPECT_EQ(Eval("getmetatable(Viewport)"), "QV.Viewport");
  EXPECT_NE(Run("local x = Viewport.width").find("QV.Viewport does not have field 'width'"), std::string::npos);
}

// A table is taken whole or not at all. Fields are checked for being a Rect, then for a positive
// size and for the permitted range; a Rect from 10 to 10, for example, has no width and is
// refused.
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
      // Widths and heights beyond 32 bits, or beyond what any drawing reaches.
      {"{ location = Rect:New(-2000000000, 0, 2000000000, 600), windowRes = Rect:New(0, 0, 800, 600), " + hotspots +
           " }",
       "location (-2000000000,0,2000000000,600): edges, width and height must lie between -1000000 and 1000000"},
      {"{ location = Rect:New(0, 0, 800, 600), windowRes = Rect:New(0, 0, 800, 1500000), " + hotspots + " }",
       "windowRes (0,0,800,1500000): edges"},
      {"{ location = Rect:New(0, 0, 800, 600), windowRes = Rect:New(0, 0, 800, 600), " + hotspots + " }", ""},
  };
  // The accepted table has to stay last: refused ones are checked against an empty location, and
  // the checks after the loop read what the accepted one stored.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    // Lua allows a call with a single table literal to omit the parentheses, so the text joins
    // into a valid call. Run returns the error message, or an empty string on success.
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
