// The sample game's workshop scene as the built game shows it on the
// headless video driver: the candle, the fire, the door half open on its hinge, the
// two movie layers of the window's sheet and the gulls' cut-scene, read from
// the presented frame (also written as build/demo_workshop.png to look at).

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/encode.h"
#include "platform/image/picture.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "scene/scene_request.h"
#include "scene/stack.h"
#include "scoped_variable.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";
constexpr int kCaptureFrame = 10;

// Sends the main stream to the workshop after the first frame and keeps the
// frame presented before its tenth.
class WorkshopVisit : public UI::EventHandler {
 public:
  explicit WorkshopVisit(Stack& stack) : stack_(stack) {}
  void Render() const override {
    ++frames_;
    if (frames_ == 1) stack_.ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s2", 0));
    if (frames_ != kCaptureFrame) return;
    D3D9* renderer = D3D9::Current();
    platform::gfx::Size size;
    if (!renderer->Device()->ReadPresentedFrame(shot_.pixels, size)) return;
    shot_.width = size.width;
    shot_.height = size.height;
    game_ = renderer->GameRect();
  }
  void OnPaused() override {}
  void OnResumed() override {}
  const platform::image::Picture& Shot() const { return shot_; }
  const platform::IntRect& Game() const { return game_; }

 private:
  Stack& stack_;
  mutable int frames_ = 0;
  mutable platform::image::Picture shot_;
  mutable platform::IntRect game_;
};

TEST(DemoWorkshop, ShowsTheCandleTheSwingingDoorTheSheetsLayersAndTheCutScene) {
  TempFolder home{"qv_workshop"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());

  platform::image::Picture shot;
  platform::IntRect game;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    WorkshopVisit visit(*app.stack);
    UI::EventHandler::CreateLink(app.stack.get(), &visit);
    app.QuitAfterRunningFrames(kCaptureFrame + 2);
    EXPECT_EQ(app.Run(), 0);
    shot = visit.Shot();
    game = visit.Game();
  }
  ASSERT_FALSE(shot.IsEmpty());
  ASSERT_GT(game.Width(), 0);
  std::string png;
  ASSERT_TRUE(platform::image::EncodePng(shot, png));
  std::ofstream(fs::path(QV_BINARY_DIR) / "demo_workshop.png", std::ios::binary) << png;

  // Design pixels (800 x 600; the scenes' view is its top 800 x 480) to the frame's.
  const auto at = [&](double x, double y) {
    const int sx = game.left + int(x * game.Width() / 800.0), sy = game.top + int(y * game.Height() / 600.0);
    return shot.pixels[size_t(sy) * size_t(shot.width) + size_t(sx)];
  };
  const auto near = [](uint32_t pixel, uint32_t rgb) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 24) return false;
    return true;
  };
  struct Spot {
    const char* what;
    double x, y;
    uint32_t rgb;
  };
  // The door hangs on its left side at (340, 300) and starts four fifths
  // open-faced, narrowing as it swings: a plank beside the hinged side, and
  // the dark doorway of the room's picture where its swinging side would
  // hang closed.
  const double doorX = 350, doorY = 370;
  const Spot spots[] = {
      {"the candle's wax", 136, 430, 0xECE2C4},
      {"the wall around the candle", 123, 383, 0x281E1C},
      {"the sea of the waves layer", 600, 360, 0x2F7FB8},
      {"the dark water behind the boat, in the waves' colour", 580, 304, 0x1C3A5E},
      {"the gulls' evening sky", 45, 150, 0xC56F30},
      {"the door half open", doorX, doorY, 0x784824},
      {"no door where it would hang closed", 394, 430, 0x1A1412},
  };
  for (const Spot& spot : spots) {
    SCOPED_TRACE(spot.what);
    EXPECT_TRUE(near(at(spot.x, spot.y), spot.rgb)) << std::hex << at(spot.x, spot.y) << " for " << spot.rgb;
  }
  // The hearth's flames are random: some pixel around the grate glows
  // orange, where the wall is dark without them.
  int glowing = 0;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10; ++dx) {
      const uint32_t pixel = at(230 + dx, 425 + dy);
      const int red = int(pixel >> 16 & 0xFF), blue = int(pixel & 0xFF);
      if (red > 0xA0 && red > blue + 0x60) ++glowing;
    }
  EXPECT_GT(glowing, 20) << "the fire in the hearth";
}

}  // namespace
