// The sample game's gallery panorama turned by a player: the built game (a
// copy of build/demo whose first scene only shows the panorama) runs in this
// process on a clock that moves 50 ms a frame, the mouse and keys are
// injected as the desktop sends them, and screenshots taken with the debug
// key show which view the movie's band codes.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "event_handler.h"
#include "panorama.h"
#include "platform/image/decode.h"
#include "platform/os/clock.h"
#include "platform/os/files.h"
#include "render/d3d9.h"
#include "shell/engine_app.h"
#include "shell/letterbox.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";
constexpr uint32_t kFrameMs = 50;
constexpr int32_t kViews = 8;  // GALLERY.BIK

uint32_t g_now = 0;
uint32_t Now() { return g_now; }

void PushKey(SDL_EventType type, SDL_Keycode key, SDL_Scancode scancode, Uint16 modifiers) {
  SDL_Event event{};
  event.type = type;
  event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
  event.key.keysym.sym = key;
  event.key.keysym.scancode = scancode;
  event.key.keysym.mod = modifiers;
  SDL_PushEvent(&event);
}

// A design point in window pixels.
SDL_Point OnScreen(int x, int y) {
  const platform::IntRect& game = D3D9::Current()->GameRect();
  return {game.left + game.Width() * x / 800, game.top + game.Height() * y / 600};
}

void MoveMouse(int x, int y) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = OnScreen(x, y).x;
  motion.motion.y = OnScreen(x, y).y;
  SDL_PushEvent(&motion);
}

void Click(int x, int y) {
  MoveMouse(x, y);
  for (SDL_EventType type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event button{};
    button.type = type;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = OnScreen(x, y).x;
    button.button.y = OnScreen(x, y).y;
    SDL_PushEvent(&button);
  }
}

void Screenshot() {
  PushKey(SDL_KEYDOWN, SDLK_p, SDL_SCANCODE_P, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_p, SDL_SCANCODE_P, KMOD_NONE);
}

// Drawn once a frame from the scene stack: moves the clock on and plays the
// player's part, frame by frame. A screenshot shows the frame drawn before
// its key arrives.
class Player : public UI::EventHandler {
 public:
  void Render() const override {
    g_now += kFrameMs;
    switch (++frames_) {
      case 2:  // debug mode, for the screenshot key
        PushKey(SDL_KEYDOWN, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_LCTRL);
        PushKey(SDL_KEYDOWN, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL | KMOD_LSHIFT);
        PushKey(SDL_KEYDOWN, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT);
        PushKey(SDL_KEYUP, SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LCTRL | KMOD_LSHIFT);
        PushKey(SDL_KEYUP, SDLK_LSHIFT, SDL_SCANCODE_LSHIFT, KMOD_LCTRL);
        PushKey(SDL_KEYUP, SDLK_LCTRL, SDL_SCANCODE_LCTRL, KMOD_NONE);
        break;
      case 3: Screenshot(); break;               // view 0
      case 4: Click(780, 300); break;            // the right node rectangle: one view back at once
      case 5: MoveMouse(400, 300); break;        // off it: no more turning
      case 8: Click(400, 580); break;            // the u-turn: (7 + 4) mod 8
      case 12: Screenshot(); break;              // view 3
      case 13: PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE); break;
      case 29: PushKey(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE); break;  // 0.8 s: one turn
      case 32: Screenshot(); break;              // view 4
      default: break;
    }
  }
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  mutable int frames_ = 0;
};

class ScopedVariable {
 public:
  ScopedVariable(const char* name, const std::string& value) : name_(name) {
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedVariable() {
    if (old_)
      ::setenv(name_, old_->c_str(), 1);
    else
      ::unsetenv(name_);
  }
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// The view a screenshot shows, read from the movie's band.
int32_t ShownView(const fs::path& file) {
  std::string jpeg;
  if (!platform::ReadWholeFile(file.string(), jpeg)) return -2;
  platform::image::Picture shot;
  if (!platform::image::DecodePicture(jpeg, shot)) return -2;
  const platform::IntRect game = LetterboxGameRect(shot.width, shot.height);
  const double scale = game.Width() / 800.0;
  return moviegen::ReadPanoramaView(kViews, 800, [&](int32_t x, int32_t y) {
    return shot.pixels[size_t(game.top + int((y + 0.5) * scale)) * size_t(shot.width) +
                       size_t(game.left + int((x + 0.5) * scale))];
  });
}

TEST(Panorama, ThePlayerTurnsTheGalleryWithClicksAndTheArrowKeys) {
  TempFolder home{"qv_panorama"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path userFolder = home / "data" / "The Lantern Keeper";
  const fs::path game = home / "game";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  // A loose script comes before the archive's: the gallery stays.
  std::ofstream(game / "Ciftree" / "s0.lua", std::ios::binary) << "AR:Summary{ env = 'lighthouse', bg = 'Gallery' }\n";

  platform::SetMonotonicSourceForTesting(&Now);
  g_now = 100000;
  int exitCode = -1;
  {
    CEngineApp app;
    app.settings.program = {game.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    Player player;
    UI::EventHandler::CreateLink(app.stack.get(), &player);  // between the viewport's roots
    app.QuitAfterRunningFrames(36);
    exitCode = app.Run();
  }
  platform::SetMonotonicSourceForTesting(nullptr);
  EXPECT_EQ(exitCode, 0);

  EXPECT_EQ(ShownView(userFolder / "Screenshot 0001.jpg"), 0);
  EXPECT_EQ(ShownView(userFolder / "Screenshot 0002.jpg"), 3);
  EXPECT_EQ(ShownView(userFolder / "Screenshot 0003.jpg"), 4);
}

}  // namespace
