// The sample game as built (build/demo), run in this process full screen
// (on the headless video driver, or on a display when SDL_VIDEODRIVER names
// one): a handler in the scene stack draws a picture of
// the game's archive through Surface::Render, the mouse is moved and the
// debug keys are pressed as the desktop would send them, and the screenshot
// shows the picture where the letterbox puts it and the game's own cursor on
// the mouse.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/decode.h"
#include "platform/os/files.h"
#include "platform/window/synthetic_input.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "render/letterbox.h"
#include "render/surface.h"
#include "scene/values/built_in_cursors.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";
constexpr platform::IntRect kPlace{240, 180, 560, 420};  // design pixels

// Draws the picture in the viewport each frame; after its first frame it
// clicks the first scene's tower, which leads on to a scene that shows
// nothing; after its second it moves the mouse to the design point
// (640, 500), after its third it presses
// Ctrl+Shift+Tab (debug mode) and then P (screenshot), which takes the frame
// drawn before the keys arrive.
class PictureHandler : public UI::EventHandler {
 public:
  explicit PictureHandler(Cif& archive) : archive_(archive) {}
  void Render() const override {
    Surface* picture = Surface::Get(D3D9::Current()->Surfaces(), archive_, "Lighthouse", "");
    drawn_ = picture->Render(kPlace, {0, 0, 320, 240}, GetTransform(), 0xFFFFFFFF) || drawn_;
    Surface::Release(picture);
    if (++frames_ == 1) {
      const platform::IntRect& game = D3D9::Current()->GameRect();
      const int32_t x = game.left + game.Width() * 455 / 800, y = game.top + game.Height() * 320 / 600;
      for (auto action : {platform::SyntheticMouse::Move, platform::SyntheticMouse::LeftDown,
                          platform::SyntheticMouse::LeftUp})
        platform::PostSyntheticMouse(action, x, y);
    }
    if (frames_ == 2) {
      const platform::IntRect& game = D3D9::Current()->GameRect();
      mouse_ = {game.left + game.Width() * 640 / 800, game.top + game.Height() * 500 / 600};
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = mouse_.x;
      motion.motion.y = mouse_.y;
      SDL_PushEvent(&motion);
    }
    if (frames_ != 3) return;
    PushDebugModeKeys();
    PushScreenshotKey();
  }
  void OnPaused() override {}
  void OnResumed() override {}
  bool Drawn() const { return drawn_; }
  // Where the mouse was moved, in window pixels.
  platform::IntPoint Mouse() const { return mouse_; }

 private:
  Cif& archive_;
  mutable platform::IntPoint mouse_{-1, -1};
  mutable int frames_ = 0;
  mutable bool drawn_ = false;
};

TEST(DemoScreenshot, DebugKeyTakesThePictureLetterboxedInTheViewport) {
  TempFolder home{"qv_shot"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path userFolder = home / "data" / "The Lantern Keeper";
  // The tower leads to a lamp room that shows nothing: a loose script comes
  // before the archive's.
  const fs::path copy = home / "game";
  fs::copy(kDemo, copy, fs::copy_options::recursive);
  std::ofstream(copy / "Ciftree" / "s1.lua", std::ios::binary) << "AR:Summary{ env = 'lighthouse' }\n";

  // The player's settings ask for full screen.
  fs::create_directories(userFolder);
  std::string settings;
  ASSERT_TRUE(platform::ReadWholeFile((kDemo / "game.INI").string(), settings));
  const size_t mode = settings.find("WindowMode=1");
  ASSERT_NE(mode, std::string::npos);
  settings.replace(mode, 12, "WindowMode=2");
  std::ofstream(userFolder / "game.INI", std::ios::binary) << settings;

  int exitCode = -1;
  bool drawn = false;
  platform::IntPoint mouse;
  platform::IntPoint cursorPixel;  // the default cursor's active point in its sheet
  {
    CEngineApp app;
    app.settings.program = {copy.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    PictureHandler picture(*app.cif);
    UI::EventHandler::CreateLink(app.stack.get(), &picture);  // between the viewport's roots
    app.QuitAfterRunningFrames(8);
    const CursorEntry& cursor = app.cursor->SceneCursors().at(DefaultCursor.name);
    cursorPixel = {cursor.regSrc.left + cursor.regActivePt.x, cursor.regSrc.top + cursor.regActivePt.y};
    exitCode = app.Run();
    drawn = picture.Drawn();
    mouse = picture.Mouse();
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(drawn);

  std::string jpeg;
  ASSERT_TRUE(platform::ReadWholeFile((userFolder / "Screenshot 0001.jpg").string(), jpeg));
  platform::image::Picture shot;
  ASSERT_TRUE(platform::image::DecodePicture(jpeg, shot));
  std::string png;
  ASSERT_TRUE(platform::ReadWholeFile(
      (fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "Lighthouse.png").string(), png));
  platform::image::Picture source;
  ASSERT_TRUE(platform::image::DecodePicture(png, source));

  // The game rectangle is the largest 4:3 part of the display (all of the
  // headless driver's 1024 x 768; bars left and right on a wide one).
  const platform::IntRect game = LetterboxGameRect(shot.width, shot.height);
  ASSERT_GT(game.Width(), 0);
  const double scale = game.Width() / 800.0;
  auto at = [&](double x, double y) {
    return shot.pixels[size_t(game.top + int(y * scale)) * shot.width + size_t(game.left + int(x * scale))];
  };
  auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {0, 8, 16})
      if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > 24) return false;
    return true;
  };
  // Flat parts of the picture: sky, tower bands, lamp, rock.
  for (auto [x, y] : {std::pair{30, 10}, {215, 90}, {215, 110}, {215, 70}, {180, 200}, {300, 20}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const uint32_t pixel = at(kPlace.left + x + 0.5, kPlace.top + y + 0.5);
    EXPECT_TRUE(near(pixel, source.pixels[size_t(y) * 320 + x]))
        << std::hex << pixel << " for " << source.pixels[size_t(y) * 320 + x];
  }
  // Around it the viewport is black.
  for (auto [x, y] : {std::pair{10.0, 10.0},
                      {kPlace.left - 4.0, 300.0},
                      {kPlace.right + 4.0, 300.0},
                      {400.0, kPlace.top - 4.0},
                      {400.0, kPlace.bottom + 4.0},
                      {795.0, 595.0}})
    EXPECT_TRUE(near(at(x, y), 0xFF000000)) << x << ", " << y;

  // The cursor's active point sits on the mouse pixel, over the black viewport.
  ASSERT_TRUE(platform::ReadWholeFile(
      (fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "CursorSheet.png").string(), png));
  platform::image::Picture sheet;
  ASSERT_TRUE(platform::image::DecodePicture(png, sheet));
  auto screen = [&](int32_t x, int32_t y) { return shot.pixels[size_t(y) * shot.width + size_t(x)]; };
  const uint32_t active = sheet.pixels[size_t(cursorPixel.y) * sheet.width + size_t(cursorPixel.x)];
  ASSERT_EQ(active >> 24, 0xFFu) << "the active point is an opaque pixel";
  EXPECT_TRUE(near(screen(mouse.x, mouse.y), active)) << std::hex << screen(mouse.x, mouse.y) << " for " << active;
  EXPECT_TRUE(near(screen(mouse.x + 40, mouse.y), 0xFF000000)) << "the cursor is no larger than its picture";
}

// Moves the mouse away from the overlay and presses the debug-mode keys and
// D after its first frame, P after its third.
class OverlayKeys : public UI::EventHandler {
 public:
  void Render() const override {
    if (++frames_ == 1) {
      SDL_Event motion{};
      motion.type = SDL_MOUSEMOTION;
      motion.motion.x = 700;
      motion.motion.y = 500;
      SDL_PushEvent(&motion);
      PushDebugModeKeys();
      PushDiagnosticsKey();
    }
    if (frames_ == 3) PushScreenshotKey();
  }
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  mutable int frames_ = 0;
};

TEST(DemoScreenshot, TheDiagnosticsOverlayWritesItsLinesInTheGamesFont) {
  TempFolder home{"qv_overlay"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path userFolder = home / "data" / "The Lantern Keeper";
  int exitCode = -1;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    OverlayKeys keys;
    UI::EventHandler::CreateLink(app.stack.get(), &keys);
    app.QuitAfterRunningFrames(6);
    exitCode = app.Run();
  }
  EXPECT_EQ(exitCode, 0);
  std::string jpeg;
  ASSERT_TRUE(platform::ReadWholeFile((userFolder / "Screenshot 0001.jpg").string(), jpeg));
  platform::image::Picture shot;
  ASSERT_TRUE(platform::image::DecodePicture(jpeg, shot));
  ASSERT_GE(shot.width, 606);

  // The demo's overlay colour is a saturated yellow (0xFFFFE060), which the
  // scene's picture does not hold: count its pixels per row in the top left
  // of the window, where the overlay writes from x 6 to 606. Behind the
  // lower lines the gallery's sky is light: JPEG's blend of the text with it
  // is still this yellow, and the sky and the sun are not.
  auto yellow = [](uint32_t p) {
    const int r = p >> 16 & 0xFF, g = p >> 8 & 0xFF, b = p & 0xFF;
    return r > 190 && g > 140 && g - b > 60;
  };
  std::vector<int> perRow(100, 0);
  for (int32_t y = 0; y < 100; ++y)
    for (int32_t x = 0; x < 640; ++x) {
      if (!yellow(shot.pixels[size_t(y) * shot.width + size_t(x)])) continue;
      ++perRow[size_t(y)];
      EXPECT_TRUE(x >= 6 && x < 606 && y >= 6) << x << ", " << y;
    }
  // Four lines, each one font height (14) high at most, one under another
  // from y 6: runs of rows with text, separated by rows without.
  std::vector<std::pair<int, int>> lines;  // first row, rows
  for (int y = 0; y < 100; ++y) {
    if (perRow[size_t(y)] == 0) continue;
    if (!lines.empty() && lines.back().first + lines.back().second == y)
      ++lines.back().second;
    else
      lines.push_back({y, 1});
  }
  ASSERT_EQ(lines.size(), 4u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_GE(lines[i].first, 6 + 14 * static_cast<int>(i)) << i;
    EXPECT_LT(lines[i].first + lines[i].second, 6 + 14 * static_cast<int>(i + 1) + 1) << i;
    int pixels = 0;
    for (int y = lines[i].first; y < lines[i].first + lines[i].second; ++y) pixels += perRow[size_t(y)];
    EXPECT_GT(pixels, 15) << i;
  }
}

}  // namespace
