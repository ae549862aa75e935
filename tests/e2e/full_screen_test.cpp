// The sample game full screen on an X server without a window manager, run
// in this process: the window really covers the screen, and clicks at the
// window's pixels reach what the picture shows there, whether the game
// started full screen or was switched with the debug keys.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "game_process.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "temp_folder.h"
#include "virtual_display.h"

namespace {

namespace fs = std::filesystem;

// The virtual screen is 1024 x 768: the 800 x 600 picture fills it at 1.28.
// Where the picture shows s0's tower (design point 455, 320), and the sky of
// the lighthouse picture left of it (design 355, 250), in window pixels. The
// sky pixel is where the tower is drawn at 1x: a mouse left unscaled climbs there.
constexpr SDL_Point kTower{583, 410};
constexpr SDL_Point kSky{455, 320};
const VirtualDisplay::Area kWholeScreen{0, 0, 1024, 768};

void PushFunctionKey(SDL_Keycode key, SDL_Scancode scancode) {
  PushKey(SDL_KEYDOWN, key, scancode, KMOD_NONE);
  PushKey(SDL_KEYUP, key, scancode, KMOD_NONE);
}

void Click(SDL_Point at) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = at.x;
  motion.motion.y = at.y;
  SDL_PushEvent(&motion);
  for (SDL_EventType type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
    SDL_Event button{};
    button.type = type;
    button.button.button = SDL_BUTTON_LEFT;
    button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    button.button.clicks = 1;
    button.button.x = at.x;
    button.button.y = at.y;
    SDL_PushEvent(&button);
  }
}

TEST(FullScreenWithoutWindowManager, ClicksAtWindowPixelsHitWhatThePictureShows) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
  ScopedVariable driver("SDL_VIDEODRIVER", "x11");
  ScopedVariable displayName("DISPLAY", display.Name());

  // After the last switch: the window is looked at, the sky is clicked, then the tower.
  constexpr uint32_t kLook = 6, kSkyClick = 6, kSkySeen = 8, kTowerClick = 8, kTowerSeen = 10;
  using Moves = std::map<uint32_t, std::function<void()>>;
  struct Case {
    const char* what;
    int windowMode;  // in the settings file: 1 windowed, 2 full screen
    Moves switches;
  } cases[] = {
      {"started full screen", 2, {}},
      {"started windowed, F8", 1, {{1, [] { PushDebugModeKeys(); PushFunctionKey(SDLK_F8, SDL_SCANCODE_F8); }}}},
      {"started full screen, F6, then F8",
       2,
       {{1, [] { PushDebugModeKeys(); PushFunctionKey(SDLK_F6, SDL_SCANCODE_F6); }},
        {3, [] { PushFunctionKey(SDLK_F8, SDL_SCANCODE_F8); }}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home{"qv_full_screen"};
    ScopedVariable homeVariable("HOME", home.Path().string());
    ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
    const fs::path game = home / "game";
    fs::copy(kDemo, game, fs::copy_options::recursive);
    std::string settings = ReadFile(game / "game.INI");
    const size_t mode = settings.find("WindowMode=1");
    ASSERT_NE(mode, std::string::npos);
    settings.replace(mode, 12, "WindowMode=" + std::to_string(c.windowMode));
    std::ofstream(game / "game.INI", std::ios::binary | std::ios::trunc) << settings;

    std::optional<VirtualDisplay::Area> area;
    std::map<uint32_t, std::string> scenes;
    int exitCode = -1;
    {
      CEngineApp app;
      app.settings.program = {game.string(), "game"};
      ASSERT_TRUE(app.InitInstance({}));
      app.ObserveRunningFrames([&](uint32_t frame) {
        scenes[frame] = app.MainStreamScene();
        if (auto move = c.switches.find(frame); move != c.switches.end()) move->second();
        if (frame == kLook) area = display.WindowArea(kTitle);
        if (frame == kSkyClick) Click(kSky);
        if (frame == kTowerClick) Click(kTower);
      });
      app.QuitAfterRunningFrames(kTowerSeen);
      exitCode = app.Run();
    }
    EXPECT_EQ(exitCode, 0);
    EXPECT_EQ(area, kWholeScreen) << "the window covers the screen";
    EXPECT_EQ(scenes[kSkySeen], "s0") << "a click on the sky beside the tower climbs nothing";
    EXPECT_EQ(scenes[kTowerSeen], "s1") << "a click on the drawn tower climbs to the lamp room";
  }
}

}  // namespace
