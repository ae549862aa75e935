// The sample game's lamp room as the built game shows it on the headless
// video driver: B, pressed as the desktop sends it, makes the scene's
// override draw the outlines of the physics bodies, and B again hides them.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/image/picture.h"
#include "platform/os/files.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "scene/scene_request.h"
#include "scene/stack.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";

// Sends the main stream to the lamp room after the first frame, keeps the
// presented frame at the frames asked for and presses B after the frames
// asked for.
class LampRoomVisit : public UI::EventHandler {
 public:
  LampRoomVisit(Stack& stack, std::vector<int> shots, std::vector<int> presses)
      : stack_(stack), shotFrames_(std::move(shots)), pressFrames_(std::move(presses)) {}
  void Render() const override {
    ++frames_;
    if (frames_ == 1) stack_.ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s3", 0));
    for (int frame : pressFrames_)
      if (frame == frames_) {
        PushKey(SDL_KEYDOWN, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
        PushKey(SDL_KEYUP, SDLK_b, SDL_SCANCODE_B, KMOD_NONE);
      }
    for (int frame : shotFrames_)
      if (frame == frames_) {
        D3D9* renderer = D3D9::Current();
        platform::image::Picture shot;
        platform::gfx::Size size;
        if (!renderer->Device()->ReadPresentedFrame(shot.pixels, size)) continue;
        shot.width = size.width;
        shot.height = size.height;
        shots_.push_back(shot);
        game_ = renderer->GameRect();
      }
  }
  void OnPaused() override {}
  void OnResumed() override {}
  const std::vector<platform::image::Picture>& Shots() const { return shots_; }
  const platform::IntRect& Game() const { return game_; }

 private:
  Stack& stack_;
  std::vector<int> shotFrames_, pressFrames_;
  mutable int frames_ = 0;
  mutable std::vector<platform::image::Picture> shots_;
  mutable platform::IntRect game_;
};

TEST(DemoLampRoom, BShowsAndHidesTheBodiesOutlines) {
  TempFolder home{"qv_lamp_room"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());

  std::vector<platform::image::Picture> shots;
  platform::IntRect game;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    // A shot before B, after it, and after B again (a frame presented
    // before the keys arrive shows the state before them).
    LampRoomVisit visit(*app.stack, {4, 9, 14}, {5, 10});
    UI::EventHandler::CreateLink(app.stack.get(), &visit);
    app.QuitAfterRunningFrames(16);
    EXPECT_EQ(app.Run(), 0);
    shots = visit.Shots();
    game = visit.Game();
  }
  ASSERT_EQ(shots.size(), 3u);
  ASSERT_GT(game.Width(), 0);

  // Along the floor's top edge (y 440 of the 800 x 480 view at the top of
  // the 800 x 600 window), away from the lens and the holder: green only
  // while the outlines are shown.
  const auto greenAlongTheFloor = [&](const platform::image::Picture& shot) {
    int green = 0;
    for (int x = 20; x < 200; x += 10) {
      const int sx = game.left + int(x * game.Width() / 800.0), sy = game.top + int(440 * game.Height() / 600.0);
      bool any = false;
      for (int dy = -1; dy <= 1; ++dy) {
        const uint32_t pixel = shot.pixels[size_t(sy + dy) * size_t(shot.width) + size_t(sx)];
        const int red = int(pixel >> 16 & 0xFF), g = int(pixel >> 8 & 0xFF), blue = int(pixel & 0xFF);
        any = any || (g > 200 && red < 120 && blue < 120);
      }
      green += any;
    }
    return green;
  };
  EXPECT_EQ(greenAlongTheFloor(shots[0]), 0) << "before B";
  EXPECT_GE(greenAlongTheFloor(shots[1]), 15) << "after B";
  EXPECT_EQ(greenAlongTheFloor(shots[2]), 0) << "after B again";

  std::string log;
  ASSERT_TRUE(platform::ReadWholeFile((home / "data" / "The Lantern Keeper" / "Debug.LOG").string(), log));
  const size_t shown = log.find("s3: body outlines shown");
  EXPECT_NE(shown, std::string::npos);
  EXPECT_NE(log.find("s3: body outlines hidden", shown), std::string::npos);
}

}  // namespace
