// The sample game's window on an X server with a window manager, as a
// player's desktop has it: the desktop's close request (the close button,
// alt+F4) reaches the save question and never ends the game at once, and
// each start puts the window where the start before left it.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "child_run.h"
#include "game_process.h"
#include "played_fixture.h"
#include "played_steps.h"
#include "save/load_save.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "shell/main_window.h"
#include "temp_folder.h"
#include "virtual_display.h"
#include "window_manager.h"

// Last: the X headers define names the engine's headers use.
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace {

namespace fs = std::filesystem;
using namespace played;

// The save question's answers (UI_Menus.lua), in design pixels.
constexpr int kSaveQuerySaveX = 285, kSaveQueryCancelX = 507, kSaveQueryY = 325;

// Asks the window manager to close the game's window, as its close button
// and alt+F4 do: it sends the window WM_DELETE_WINDOW.
void AskToClose(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  Display* display = XOpenDisplay(std::getenv("DISPLAY"));
  if (!display) return;
  XEvent request{};
  request.xclient.type = ClientMessage;
  request.xclient.window = info.info.x11.window;
  request.xclient.message_type = XInternAtom(display, "_NET_CLOSE_WINDOW", False);
  request.xclient.format = 32;
  request.xclient.data.l[0] = CurrentTime;
  request.xclient.data.l[1] = 2;  // from a pager: the user asked
  XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
  XCloseDisplay(display);  // flushes the request
}

class DesktopWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!WindowManager::Installed())
      GTEST_SKIP() << "openbox is not installed (tools/deps installs it): no window manager to run the game under";
    ASSERT_TRUE(display.Ok()) << "Xvfb did not start";
    manager.emplace(display.Name(), kTimeout);
    ASSERT_TRUE(manager->Ok()) << "the window manager did not start";
  }

  VirtualDisplay display;
  std::optional<WindowManager> manager;
  TempFolder home{"qv_desktop"};
  const fs::path userFolder = home / "data" / kTitle;
};

TEST_F(DesktopWindow, CloseRequestAsksTheSaveQuestionAndItsAnswerDecides) {
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  ScopedVariable driver("SDL_VIDEODRIVER", "x11");
  ScopedVariable displayName("DISPLAY", display.Name());
  ClockInUse clock;
  // The window manager answers in its own time: a step waits for it for
  // many frames (a passing run needs a few).
  constexpr int kPatience = 20000, kLimit = 50000;

  // The lamp room is climbed to (a change since the last save), the window
  // is closed, the question cancelled; closed again, "save" opens the save
  // dialog, and the name typed there saves the game and ends it.
  const std::optional<std::string> answer = RunInChild(
      [&] {
        CEngineApp app;
        if (!StartGame(app)) return std::string("the game did not start");
        SDL_Window* window = app.mainFrame->Window().SdlWindow();
        auto asking = [&app] { return app.loadSave->HasPendingAction(); };
        std::string keptAfterCancel = "no";
        Steps play(
            {
                {"the gallery", InMain(app, "s0"), ClickAt(455, 320)},
                {"the lamp room", InMain(app, "s1"), [window] { AskToClose(window); }},
                {"the save question", asking, ClickAt(kSaveQueryCancelX, kSaveQueryY)},
                {"the question cancelled", [&] { return !asking(); }, [] {}},
                {"some frames more",
                 Frames(10),
                 [&] {
                   if (!asking() && InMain(app, "s1")()) keptAfterCancel = "yes";
                   AskToClose(window);
                 }},
                {"the save question again", asking, ClickAt(kSaveQuerySaveX, kSaveQueryY)},
                {"the save dialog", Frames(4), [] { Type("Closed"); }},
                {"the name typed", Frames(2), PressEnter},
            },
            kPatience);
        const int exitCode = Play(app, play, kLimit);
        std::ostringstream text;
        text << exitCode << " " << play.Frames() << " " << keptAfterCancel << " "
             << (play.Finished() ? std::string("finished") : "stuck at " + play.Stuck());
        return text.str();
      },
      kTimeout);
  ASSERT_TRUE(answer) << "the game hung or crashed";
  std::istringstream in(*answer);
  int exitCode = -1, frames = -1;
  std::string kept, steps;
  in >> exitCode >> frames >> kept;
  std::getline(in >> std::ws, steps);
  EXPECT_EQ(steps, "finished") << "the close request ended the game at once: " << *answer;
  EXPECT_EQ(kept, "yes") << "Cancel keeps the game going in the lamp room";
  EXPECT_EQ(exitCode, 0);
  EXPECT_LT(frames, kLimit) << "the save ended the game";
  EXPECT_TRUE(fs::exists(userFolder / "Closed.sav")) << "the answer \"save\" saved the game under the typed name";
}

// The position the settings file holds ("WindowedModeX", "WindowedModeY").
std::optional<std::pair<int, int>> SettingsPosition(const fs::path& file) {
  const std::string text = ReadFile(file);
  auto value = [&](const std::string& key) -> std::optional<int> {
    const size_t at = text.find("\n" + key + "=");
    if (at == std::string::npos) return std::nullopt;
    return std::atoi(text.c_str() + at + key.size() + 2);
  };
  const std::optional<int> x = value("WindowedModeX"), y = value("WindowedModeY");
  if (!x || !y) return std::nullopt;
  return std::pair{*x, *y};
}

TEST_F(DesktopWindow, EachStartPutsTheWindowWhereTheStartBeforeLeftIt) {
  const fs::path settings = userFolder / "game.INI", log = userFolder / "Debug.LOG";
  fs::create_directories(userFolder);
  using Place = std::optional<std::pair<int, int>>;
  std::vector<Place> shown, written;
  for (int start = 1; start <= 3; ++start) {
    SCOPED_TRACE("start " + std::to_string(start));
    fs::remove(log);
    // The X video driver's OpenGL libraries keep allocations a leak check would count.
    GameProcess game(kDemo / "game", home.Path(),
                     {{"SDL_VIDEODRIVER", "x11"}, {"DISPLAY", display.Name()}, {"ASAN_OPTIONS", "detect_leaks=0"}});
    ASSERT_TRUE(WaitForText(log, "** LOADING SCENE s0", kTimeout)) << game.Stderr();
    shown.push_back(display.ClientOrigin(kTitle));
    game.RequestTermination();
    ASSERT_TRUE(game.WaitForExit(kTimeout));
    EXPECT_EQ(game.ExitCode(), 0) << game.Stderr();
    written.push_back(SettingsPosition(settings));
  }
  // The window manager puts its frame's corner where the settings say; the
  // client area is inside the frame.
  ASSERT_TRUE(shown[0]);
  EXPECT_GE(shown[0]->first, 100);
  EXPECT_GE(shown[0]->second, 100);
  for (size_t start = 0; start < shown.size(); ++start) {
    SCOPED_TRACE("start " + std::to_string(start + 1));
    EXPECT_EQ(shown[start], shown[0]) << "the window crept";
    EXPECT_EQ(written[start], (Place{{100, 100}})) << "each exit writes back what its start read";
  }
}

}  // namespace
