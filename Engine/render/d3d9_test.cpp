/*
 * Runs the renderer against a recording device and checks what reaches that device and the
 * registered device objects. Much of it follows the device's life: made, lost, reset, made again
 * when a reset fails, and released. The objects write their events into one shared log, so the
 * order across objects can be compared as a list. Further tests cover the sprite wrapper, the game
 * rectangle, settings, movie surfaces and primitives. Most use the fixture's renderer, set up
 * through InitRecording; those that try several settings or failing devices make a fresh D3D9 for
 * each case.
 */
#include "render/d3d9.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/errors.h"
#include "render/device_object.h"
#include "render_fixture.h"

namespace {

using platform::IntRect;
using platform::gfx::SpriteMode;
using platform::gfx::recording::DeviceReset;
using platform::gfx::recording::PrimitivesDrawn;
using platform::gfx::recording::RecordingDevice;
using platform::gfx::recording::SpriteBegun;
using platform::gfx::recording::SpriteEnded;
using platform::gfx::recording::TextureCreated;
using platform::gfx::recording::TextureDestroyed;

// Writes "<name> <event>" into a shared log.
class LoggingObject : public DeviceObject {
 public:
  // The log is held by reference, so it must outlive the object; sharing one log is what makes the
  // order between objects visible.
  LoggingObject(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}
  bool OnCreateDevice(platform::gfx::Device&, D3D9Sprite&) override { return Log("create"); }
  bool OnLostDevice() override { return Log("lost"); }
  bool OnResetDevice() override { return Log("reset"); }
  bool OnDestroyDevice() override { return Log("destroy"); }

 private:
  // Returns true so that each callback reports success and the renderer carries on to the next
  // step.
  bool Log(const char* event) {
    log_.push_back(name_ + " " + event);
    return true;
  }
  std::string name_;
  std::vector<std::string>& log_;
};

using D3D9Test = RenderFixture;

// Objects register as they are constructed, so declaration order is the order expected in the log.
// Each event goes to all objects before the next event starts.
TEST_F(D3D9Test, DeviceObjectsAreToldInRegistrationOrder) {
  std::vector<std::string> log;
  LoggingObject a("a", log), b("b", log);
  {
    LoggingObject gone("gone", log);  // leaves the list when it goes
  }
  LoggingObject c("c", log);
  RecordingDevice& device = InitRecording();
  EXPECT_EQ(log, (std::vector<std::string>{"a create", "b create", "c create", "a reset", "b reset", "c reset"}));

  log.clear();
  LoggingObject late("late", log);  // not told of the device that exists
  EXPECT_TRUE(log.empty());
  // From here on the late object is told of losses and resets like the others, although it got no
  // create for this device.
  renderer.OnLostDevice();
  EXPECT_TRUE(renderer.IsLost());
  EXPECT_TRUE(renderer.OnResetDevice(true));
  EXPECT_FALSE(renderer.IsLost());
  // Without a loss first, a reset loses the device itself.
  EXPECT_TRUE(renderer.OnResetDevice(true));
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b lost", "c lost", "late lost", "a reset", "b reset", "c reset",
                                           "late reset", "a lost", "b lost", "c lost", "late lost", "a reset",
                                           "b reset", "c reset", "late reset"}));
  // One reset for each OnResetDevice call; the second call announced the loss itself before
  // resetting.
  EXPECT_EQ(device.CallsOf<DeviceReset>().size(), 2u);

  log.clear();
  device.SimulateLoss();  // as the system resetting the renderer
  // Finds the loss without OnLostDevice having been called, and still tells every object of it
  // before the reset.
  EXPECT_TRUE(renderer.TestCooperativeLevel());
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b lost", "c lost", "late lost", "a reset", "b reset", "c reset",
                                           "late reset"}));

  log.clear();
  renderer.ReleaseDevice();
  // A release goes straight to destroy, with no loss announced first.
  EXPECT_EQ(log, (std::vector<std::string>{"a destroy", "b destroy", "c destroy", "late destroy"}));
  EXPECT_EQ(renderer.Device(), nullptr);
  // Without a device there is nothing to reset, and the call reports failure instead of making
  // one.
  EXPECT_FALSE(renderer.OnResetDevice(true));
}

// Three ways into a reset, each with a device that refuses it. All must end the same way: one new
// device, the full round of events, and surfaces bound to the new device and sprite.
TEST_F(D3D9Test, ADeviceThatCannotBeResetIsMadeAgainAndEveryObjectToldSo) {
  std::vector<std::string> log;
  LoggingObject a("a", log), b("b", log);
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below capture nothing and get the renderer and
    // device as arguments.
    bool (*reset)(D3D9&, RecordingDevice&);
    bool windowed;  // afterwards
  } cases[] = {
      {"the frame's check after a loss",
       [](D3D9& r, RecordingDevice& d) {
         d.SimulateLoss();
         return r.TestCooperativeLevel();
       },
       true},
      {"a switch to full screen",
       [](D3D9& r, RecordingDevice&) {
         r.OnLostDevice();
         return r.OnResetDevice(false);
       },
       false},
      {"the window's new size",
       [](D3D9& r, RecordingDevice& d) {
         d.SetWindowSize({1024, 768});
         return r.FollowWindowSize({1024, 768});
       },
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RecordingDevice& first = InitRecording();
    first.FailResets();
    const int made = devicesMade;
    // Drops the create and reset events of InitRecording, and in later cases the destroy events of
    // the release before it.
    log.clear();
    EXPECT_TRUE(c.reset(renderer, first));
    EXPECT_EQ(devicesMade, made + 1) << "made once, not retried";
    // Every object hears of the loss before the reset is tried. After it fails, all are destroyed,
    // then all created, then all reset.
    EXPECT_EQ(log, (std::vector<std::string>{"a lost", "b lost", "a destroy", "b destroy", "a create", "b create",
                                             "a reset", "b reset"}));
    EXPECT_FALSE(renderer.IsLost());
    EXPECT_EQ(renderer.Settings().windowed, c.windowed);
    ASSERT_NE(renderer.Surfaces()->device, nullptr);
    // The surface cache holds its own pointers to the device and the sprite, which would be stale
    // if they were not replaced too.
    EXPECT_EQ(renderer.Surfaces()->device, renderer.Device()) << "surfaces are made on the new device";
    EXPECT_EQ(renderer.Surfaces()->sprite, renderer.Sprite());
    // The new device resets as any other.
    log.clear();
    EXPECT_TRUE(renderer.OnResetDevice(true));
    // FailResets was set on the first device alone, so this reset succeeds and no further device
    // is made.
    EXPECT_EQ(devicesMade, made + 1);
    EXPECT_EQ(lastRecording->CallsOf<DeviceReset>().size(), 1u);
    renderer.ReleaseDevice();
  }
}

// The first device refuses its reset and the second cannot be made, so the renderer has nothing
// left to draw with.
TEST_F(D3D9Test, ADeviceThatCannotBeMadeAgainIsFatal) {
  std::vector<std::string> log;
  LoggingObject a("a", log);
  int made = 0;
  renderer.Init(
      [&made](std::string* error) -> std::unique_ptr<platform::gfx::Device> {
        // The first call must succeed for Init to pass; the second is the attempt to replace the
        // device.
        if (++made > 1) {
          *error = "the adapter is gone";
          return nullptr;
        }
        auto device = std::make_unique<RecordingDevice>();
        device->FailResets();
        return device;
      },
      true, cache);
  static_cast<RecordingDevice*>(renderer.Device())->SimulateLoss();
  log.clear();
  EXPECT_FATAL(renderer.TestCooperativeLevel(), "OnResetDevice", "Driver Internal Error");
  // Init's call and one replacement: the creation is not tried again.
  EXPECT_EQ(made, 2);
  // The old device's objects are destroyed before the new one is attempted, and nothing is told of
  // a create or reset after the failure.
  EXPECT_EQ(log, (std::vector<std::string>{"a lost", "a destroy"}));
  EXPECT_EQ(renderer.Device(), nullptr);
}

// An object that deletes another when the device goes, as the UI lets go of
// the last use of a shared picture.
class DeletingObject : public DeviceObject {
 public:
  // Refers to the owner's pointer and empties it while the renderer is still going through its
  // objects.
  explicit DeletingObject(std::unique_ptr<DeviceObject>& victim) : victim_(victim) {}
  bool OnDestroyDevice() override {
    victim_.reset();
    return true;
  }

 private:
  std::unique_ptr<DeviceObject>& victim_;
};

// The renderer's pass over its objects must survive one of them disappearing midway.
TEST_F(D3D9Test, AnObjectDeletedByAnotherIsNotToldAfterwards) {
  std::vector<std::string> log;
  std::unique_ptr<DeviceObject> victim;
  DeletingObject deleter(victim);
  // Registered after the deleter and before the last object, so it is deleted just before its own
  // turn, with one more object still to be told.
  victim = std::make_unique<LoggingObject>("victim", log);
  LoggingObject after("after", log);
  InitRecording().FailResets();
  log.clear();
  EXPECT_TRUE(renderer.OnResetDevice(true));
  EXPECT_EQ(victim, nullptr);
  // The victim hears of the loss but not of the destroy, since it was gone by then. The object
  // after it misses nothing.
  EXPECT_EQ(log, (std::vector<std::string>{"victim lost", "after lost", "after destroy", "after create",
                                           "after reset"}));
}

TEST_F(D3D9Test, SpriteWrapperBeginsAndEndsTheRealSpriteOnlyWhenNeeded) {
  RecordingDevice& device = InitRecording();
  D3D9Sprite& sprite = *renderer.Sprite();
  struct Step {
    const char* what;
    void (*act)(D3D9&);
    // Running totals, not counts for the step: a restart in the other mode adds one begin and one
    // end.
    size_t begun, ended;  // real calls so far
  } steps[] = {
      {"end without begin", [](D3D9& r) { r.Sprite()->End(); }, 0, 0},
      {"begin alpha", [](D3D9& r) { r.BeginSpriteAlpha(); }, 1, 0},
      {"begin alpha again", [](D3D9& r) { r.BeginSpriteAlpha(); }, 1, 0},
      {"begin opaque restarts", [](D3D9& r) { r.BeginSpriteOpaque(); }, 2, 1},
      {"end", [](D3D9& r) { r.Sprite()->End(); }, 2, 2},
      {"end again", [](D3D9& r) { r.Sprite()->End(); }, 2, 2},
  };
  // Init may have used the sprite, so the totals start from an empty recording.
  device.ClearCalls();
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(renderer);
    EXPECT_EQ(device.CallsOf<SpriteBegun>().size(), step.begun);
    EXPECT_EQ(device.CallsOf<SpriteEnded>().size(), step.ended);
  }
  std::vector<SpriteBegun> begun = device.CallsOf<SpriteBegun>();
  EXPECT_EQ(begun[0].mode, SpriteMode::Alpha);
  EXPECT_EQ(begun[1].mode, SpriteMode::Opaque);
  EXPECT_FALSE(sprite.IsBegun());
  // Every real begin samples with the renderer's filter.
  EXPECT_EQ(device.TextureFilter(), renderer.Settings().textureFilter);
}

TEST_F(D3D9Test, GameRectangleIsTheLargestCentredFourToThreePart) {
  std::vector<std::string> confined;
  // A null rectangle means the cursor is let go, logged here as "released".
  renderer.SetCursorConfiner([&](const IntRect* rect) { confined.push_back(rect ? FormatRect(*rect) : "released"); });
  struct Case {
    bool windowed;
    IntRect given, fullScreen, game;
  } cases[] = {
      {false, {}, {0, 0, 1920, 1080}, {240, 0, 1680, 1080}},
      {false, {}, {0, 0, 1280, 1024}, {0, 32, 1280, 992}},
      {false, {}, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
      {true, {100, 100, 900, 700}, {}, {0, 0, 800, 600}},
  };
  // 1080 * 4 / 3 = 1440 leaves 240 on each side of 1920; 1280 * 3 / 4 = 960 leaves 32 above and
  // below in 1024. In a window the rectangle starts at 0, 0 instead of the window's place on the
  // screen.
  for (const Case& c : cases) {
    SCOPED_TRACE(FormatRect(c.fullScreen) + FormatRect(c.given));
    IntRect fullScreen = c.fullScreen;
    const IntRect window = renderer.SetGameRect(c.windowed, c.given, fullScreen);
    EXPECT_EQ(window, c.windowed ? c.given : c.fullScreen);
    EXPECT_EQ(renderer.GameRect(), c.game);
  }
  // One call for each SetGameRect: full screen confines the cursor to the game rectangle, not to
  // the whole screen, and a window releases it.
  EXPECT_EQ(confined, (std::vector<std::string>{FormatRect({240, 0, 1680, 1080}), FormatRect({0, 32, 1280, 992}),
                                                FormatRect({0, 0, 1024, 768}), "released"}));

  // An empty full-screen rectangle takes the display's, written back.
  renderer.SetDisplayRect({0, 0, 1600, 900});
  IntRect fullScreen;
  EXPECT_EQ(renderer.SetGameRect(false, {}, fullScreen), (IntRect{0, 0, 1600, 900}));
  EXPECT_EQ(fullScreen, (IntRect{0, 0, 1600, 900}));
  // 900 * 4 / 3 = 1200, centred in 1600, leaves 200 on each side.
  EXPECT_EQ(renderer.GameRect(), (IntRect{200, 0, 1400, 900}));
}

TEST_F(D3D9Test, FullScreenGameRectangleFollowsTheBackBuffer) {
  // Before the window exists the display is unknown; the device tells.
  RecordingDevice& device = InitRecording({}, false, {1920, 1080});
  EXPECT_EQ(renderer.GameRect(), (IntRect{240, 0, 1680, 1080}));
  device.SetWindowSize({1280, 1024});
  // The reset picks up the new back buffer size, and the game rectangle is worked out again from
  // it.
  EXPECT_TRUE(renderer.OnResetDevice(false));
  EXPECT_EQ(renderer.GameRect(), (IntRect{0, 32, 1280, 992}));
  device.SetWindowSize({800, 600});
  EXPECT_TRUE(renderer.OnResetDevice(true));
  EXPECT_EQ(renderer.GameRect(), (IntRect{0, 0, 800, 600}));
}

// A limit of 0 leaves the tile size to the device, and a larger limit than the device's is cut
// down to it. Of the stretch modes tried, 1 turns the texture render target off while -1 and 0
// keep it on.
TEST_F(D3D9Test, SettingsDecideTheTileSizeAndHowTheViewportComposes) {
  struct Case {
    int32_t maxTextureDimension, stretchMode;
    int32_t tile;
    bool textureRenderTarget;
  } cases[] = {
      {0, -1, RecordingDevice::kDefaultHardwareMax.width, true},
      {512, 0, 512, true},
      {256, 1, 256, false},
      {8192, 1, RecordingDevice::kDefaultHardwareMax.width, false},  // never above the device's own limit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxTextureDimension);
    D3D9 local;
    D3D9::SurfaceCache localCache;
    // Before Init, which works out the tile size from this limit and the device's own.
    local.Configure({.stretchMode = c.stretchMode, .maxTextureDimension = c.maxTextureDimension});
    local.Init([](std::string*) { return std::make_unique<RecordingDevice>(); }, true, localCache);
    EXPECT_EQ(local.Settings().maxTextureWidth, c.tile);
    EXPECT_EQ(local.Settings().maxTextureHeight, c.tile);
    EXPECT_EQ(local.Settings().textureRenderTarget, c.textureRenderTarget);
  }
}

// At the first creation there is no earlier device to fall back on, so a null result ends in the
// fatal error instead of a return value.
TEST_F(D3D9Test, ADeviceThatCannotBeMadeIsFatal) {
  EXPECT_FATAL(renderer.Init(
                   [](std::string* error) {
                     *error = "no renderer";
                     return std::unique_ptr<platform::gfx::Device>();
                   },
                   true, cache),
               "D3D9::Init", "Could not create Direct3D Device");
}

// Init tries out the surfaces that movies need. A device can fail that trial by refusing a
// creation or by having a maximum size below 128 x 128, and both give the same error.
TEST_F(D3D9Test, ADeviceWithoutSurfacesForMovieFramesIsFatal) {
  struct Case {
    const char* what;
    platform::gfx::Size hardwareMax;
    bool failFirstTexture;
  } cases[] = {
      {"refuses the first texture", RecordingDevice::kDefaultHardwareMax, true},
      {"takes no texture of 128 x 128", {64, 64}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    D3D9 local;
    D3D9::SurfaceCache localCache;
    EXPECT_FATAL(local.Init(
                     [&](std::string*) {
                       auto device = std::make_unique<RecordingDevice>(RecordingDevice::kDefaultBackBuffer,
                                                                       c.hardwareMax);
                       // Set before the device is handed over, so the failure hits the first
                       // texture that Init creates.
                       if (c.failFirstTexture) device->FailNextCreation();
                       return device;
                     },
                     true, localCache),
                 "D3D9::Init", "Could not initialize movies: surface type unsupported");
  }
}

TEST_F(D3D9Test, TheMovieSurfaceTestLeavesNoTextureBehind) {
  RecordingDevice& device = InitRecording();
  std::vector<uint32_t> tried;
  // The size and the pool pick the trial surfaces out of whatever else Init creates.
  for (const TextureCreated& created : device.CallsOf<TextureCreated>())
    if (created.size == platform::gfx::Size{128, 128} && created.pool == platform::gfx::Pool::Default)
      tried.push_back(created.texture);
  EXPECT_EQ(tried.size(), 2u) << "a plain and an alpha test surface";
  std::vector<uint32_t> destroyed;
  for (const TextureDestroyed& gone : device.CallsOf<TextureDestroyed>()) destroyed.push_back(gone.texture);
  // Equal lists mean that both were destroyed, in the order they were made, and that no other
  // texture was.
  EXPECT_EQ(destroyed, tried);
}

TEST_F(D3D9Test, ColouredPrimitivesGoToTheDevice) {
  RecordingDevice& device = InitRecording();
  const platform::gfx::ColoredVertex line[] = {{1, 2, 0xFF00FF00}, {30, 2, 0xFF00FF00}};
  EXPECT_TRUE(renderer.DrawColoredPrimitives(platform::gfx::PrimitiveType::LineList, line, 1));
  // Two lines need four vertices and the array has two, so the call is refused.
  EXPECT_FALSE(renderer.DrawColoredPrimitives(platform::gfx::PrimitiveType::LineList, line, 2)) << "too few vertices";
  std::vector<PrimitivesDrawn> drawn = device.CallsOf<PrimitivesDrawn>();
  // The refused call left no record, so just the valid one reached the device.
  ASSERT_EQ(drawn.size(), 1u);
  EXPECT_EQ(drawn[0].vertices.size(), 2u);
}

}  // namespace
