// The sample game full screen on an X server without a window manager, run
// by a child of this process: the window really covers the screen, and clicks at the
// window's pixels reach what the picture shows there, whether the game
// started full screen or was switched with the debug keys.

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "child_run.h"
#include "game_process.h"
#include "played_fixture.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "shell/main_window.h"
#include "temp_folder.h"
#include "virtual_display.h"

// Last: the X headers define names the engine's headers use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;

// Where the X server has a window, in screen pixels.
struct Area {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Area&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Area& a) {
    return out << a.width << " x " << a.height << " at " << a.x << ", " << a.y;
  }
};

// The virtual screen is 1024 x 768: the 800 x 600 picture fills it at 1.28.
// Where the picture shows s0's tower (design point 455, 320), and the sky of
// the lighthouse picture left of it (design 355, 250), in window pixels. The
// sky pixel is where the tower is drawn at 1x: a mouse left unscaled climbs there.
constexpr SDL_Point kTower{583, 410};
constexpr SDL_Point kSky{455, 320};
constexpr Area kWholeScreen{0, 0, 1024, 768};
// A full-screen window the desktop makes wider than 4:3 (as for a panel):
// the picture is 853 x 640 from x 85, with bars left and right. The tower at
// design (444, 281), and the rock below it at (464, 393), in window pixels;
// a frame left at the screen's size would put each pointer on the other.
constexpr Area kWide{0, 0, 1024, 640};
constexpr SDL_Point kWideTower{559, 300};
constexpr SDL_Point kWideBeside{580, 420};

// The X window behind the game's window.
std::pair<Display*, ::Window> XWindowOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {nullptr, 0};
  return {info.info.x11.display, info.info.x11.window};
}

std::optional<Area> WindowArea(SDL_Window* window) {
  auto [display, x11] = XWindowOf(window);
  XWindowAttributes attributes;
  if (!display || !XGetWindowAttributes(display, x11, &attributes)) return std::nullopt;
  // No window manager reparents it: its place is on the root already.
  return Area{attributes.x, attributes.y, attributes.width, attributes.height};
}

// As a window manager would.
void PlaceWindow(SDL_Window* window, const Area& area) {
  auto [display, x11] = XWindowOf(window);
  if (!display) return;
  XMoveResizeWindow(display, x11, area.x, area.y, unsigned(area.width), unsigned(area.height));
  XFlush(display);
}

void PushFunctionKey(SDL_Keycode key, SDL_Scancode scancode) {
  PushKey(SDL_KEYDOWN, key, scancode, KMOD_NONE);
  PushKey(SDL_KEYUP, key, scancode, KMOD_NONE);
}

// A click at window pixels, all in the next frame.
void Click(SDL_Point at) {
  played::PushMotion(at);
  for (SDL_EventType type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) played::PushButton(type, SDL_BUTTON_LEFT, at);
}

// After the last switch: the window is looked at, beside the tower is clicked, then the tower.
constexpr uint32_t kLook = 6, kBesideClick = 6, kBesideSeen = 8, kTowerClick = 8, kTowerSeen = 10;

using Moves = std::map<uint32_t, std::function<void(SDL_Window*)>>;

struct Outcome {
  int exitCode = -1;
  std::optional<Area> area;
  std::string besideSeen, towerSeen;  // the main stream's scene after each click
};

// Plays the game at `folder` in a child of this process (child_run.h).
Outcome PlayInChild(const fs::path& folder, const Moves& moves, SDL_Point beside, SDL_Point tower) {
  const std::optional<std::string> text = RunInChild(
      [&] {
        Outcome seen;
        {
          CEngineApp app;
          if (played::StartGame(app, {}, folder)) {
            SDL_Window* window = app.mainFrame->Window().SdlWindow();
            app.ObserveRunningFrames([&](uint32_t frame) {
              if (auto move = moves.find(frame); move != moves.end()) move->second(window);
              if (frame == kLook) seen.area = WindowArea(window);
              if (frame == kBesideClick) Click(beside);
              if (frame == kBesideSeen) seen.besideSeen = app.MainStreamScene();
              if (frame == kTowerClick) Click(tower);
              if (frame == kTowerSeen) seen.towerSeen = app.MainStreamScene();
            });
            app.QuitAfterRunningFrames(kTowerSeen);
            seen.exitCode = app.Run();
          }
        }
        const Area area = seen.area.value_or(Area{-1, -1, -1, -1});
        return std::to_string(seen.exitCode) + " " + std::to_string(area.x) + " " + std::to_string(area.y) + " " +
               std::to_string(area.width) + " " + std::to_string(area.height) + " " + seen.besideSeen + "- " +
               seen.towerSeen + "-";
      },
      kTimeout);
  Outcome outcome;
  std::istringstream in(text.value_or(""));
  Area area;
  in >> outcome.exitCode >> area.x >> area.y >> area.width >> area.height >> outcome.besideSeen >> outcome.towerSeen;
  if (area.width >= 0) outcome.area = area;
  return outcome;
}

TEST(FullScreenWithoutWindowManager, ClicksAtWindowPixelsHitWhatThePictureShows) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
  ScopedVariable driver("SDL_VIDEODRIVER", "x11");
  ScopedVariable displayName("DISPLAY", display.Name());

  auto keys = [](std::function<void()> push) { return [push](SDL_Window*) { push(); }; };
  struct Case {
    const char* what;
    int windowMode;  // in the settings file: 1 windowed, 2 full screen
    Moves moves;
    Area area;
    SDL_Point beside, tower;  // window pixels
  } cases[] = {
      {"started full screen", 2, {}, kWholeScreen, kSky, kTower},
      {"started windowed, F8",
       1,
       {{1, keys([] { PushDebugModeKeys(); PushFunctionKey(SDLK_F8, SDL_SCANCODE_F8); })}},
       kWholeScreen,
       kSky,
       kTower},
      {"started full screen, F6, then F8",
       2,
       {{1, keys([] { PushDebugModeKeys(); PushFunctionKey(SDLK_F6, SDL_SCANCODE_F6); })},
        {3, keys([] { PushFunctionKey(SDLK_F8, SDL_SCANCODE_F8); })}},
       kWholeScreen,
       kSky,
       kTower},
      {"started full screen, then sized by the desktop",
       2,
       {{2, [](SDL_Window* window) { PlaceWindow(window, kWide); }}},
       kWide,
       kWideBeside,
       kWideTower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder home{"qv_full_screen"};
    ScopedVariable homeVariable("HOME", home.Path().string());
    ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
    const fs::path game = home / "game";
    fs::copy(kDemo, game, fs::copy_options::recursive);
    ASSERT_TRUE(WriteGameSettings(game, game, {{"WindowMode=1", "WindowMode=" + std::to_string(c.windowMode)}}));

    const Outcome outcome = PlayInChild(game, c.moves, c.beside, c.tower);
    EXPECT_EQ(outcome.exitCode, 0);
    EXPECT_EQ(outcome.area, c.area) << "where the window is";
    EXPECT_EQ(outcome.besideSeen, "s0-") << "a click beside the tower climbs nothing";
    EXPECT_EQ(outcome.towerSeen, "s1-") << "a click on the drawn tower climbs to the lamp room";
  }
}

}  // namespace

namespace {

// Where the desktop's pointer is in the game's window, in client pixels.
std::optional<SDL_Point> PointerInWindow(SDL_Window* window) {
  auto [display, x11] = XWindowOf(window);
  ::Window root = 0, child = 0;
  int rootX = 0, rootY = 0, x = 0, y = 0;
  unsigned buttons = 0;
  if (!display || !XQueryPointer(display, x11, &root, &child, &rootX, &rootY, &x, &y, &buttons)) return std::nullopt;
  return SDL_Point{x, y};
}

// The desktop's pointer put at a point of the screen, as a hand moves it.
void PutPointer(SDL_Window* window, SDL_Point screen) {
  auto [display, x11] = XWindowOf(window);
  if (!display) return;
  XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, screen.x, screen.y);
  XFlush(display);
}

TEST(FullScreenWithoutWindowManager, TheCursorStaysOnThePointerAcrossEachSwitch) {
  VirtualDisplay display;
  ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
  ScopedVariable driver("SDL_VIDEODRIVER", "x11");
  ScopedVariable displayName("DISPLAY", display.Name());
  TempFolder home{"qv_switch_pointer"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path game = home / "game";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  ASSERT_TRUE(WriteGameSettings(game, game, {{"WindowMode=1", "WindowMode=2"}}));

  // Started full screen, the pointer is put on the screen and left there;
  // F6 makes the window 800 x 600 at (100, 100), F8 full screen again. After
  // each, the engine's mouse point is where the pointer now is in the window.
  constexpr uint32_t kPut = 2, kWindowed = 4, kLookWindowed = 10, kFull = 11, kLookFull = 17;
  const std::optional<std::string> answer = RunInChild(
      [&] {
        std::ostringstream seen;
        CEngineApp app;
        if (!played::StartGame(app, {}, game)) return std::string("no start");
        SDL_Window* window = app.mainFrame->Window().SdlWindow();
        auto look = [&] {
          const std::optional<SDL_Point> pointer = PointerInWindow(window);
          const platform::IntPoint engine = app.mouse->Point();
          seen << (pointer ? pointer->x : -1) << " " << (pointer ? pointer->y : -1) << " " << engine.x << " "
               << engine.y << " ";
        };
        app.ObserveRunningFrames([&](uint32_t frame) {
          if (frame == kPut) PutPointer(window, {700, 500});
          if (frame == kWindowed) {
            PushDebugModeKeys();
            PushFunctionKey(SDLK_F6, SDL_SCANCODE_F6);
          }
          if (frame == kFull) PushFunctionKey(SDLK_F8, SDL_SCANCODE_F8);
          if (frame == kLookWindowed || frame == kLookFull) look();
        });
        app.QuitAfterRunningFrames(kLookFull);
        app.Run();
        return seen.str();
      },
      kTimeout);
  ASSERT_TRUE(answer) << "the game hung or crashed";
  std::istringstream in(*answer);
  SDL_Point pointerWindowed{}, engineWindowed{}, pointerFull{}, engineFull{};
  in >> pointerWindowed.x >> pointerWindowed.y >> engineWindowed.x >> engineWindowed.y >> pointerFull.x >>
      pointerFull.y >> engineFull.x >> engineFull.y;
  ASSERT_TRUE(in) << *answer;
  EXPECT_EQ(pointerWindowed.x, 600) << "the window is at (100, 100): " << *answer;
  EXPECT_EQ(pointerWindowed.y, 400) << *answer;
  EXPECT_EQ(engineWindowed.x, pointerWindowed.x) << "the cursor stayed where the pointer was on the full screen";
  EXPECT_EQ(engineWindowed.y, pointerWindowed.y);
  EXPECT_EQ(pointerFull.x, 700) << *answer;
  EXPECT_EQ(pointerFull.y, 500) << *answer;
  EXPECT_EQ(engineFull.x, pointerFull.x) << "the cursor stayed where the pointer was in the window";
  EXPECT_EQ(engineFull.y, pointerFull.y);
}

}  // namespace
