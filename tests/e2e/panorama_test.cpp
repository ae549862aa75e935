// The sample game's gallery panorama played by a player: the built game
// (build/demo, or a copy whose first scene only shows the panorama) runs in
// this process on a clock that moves 50 ms a frame, the mouse and keys are
// injected as the desktop sends them, and screenshots taken with the debug
// key show which view the movie's sky codes, the pictures and the cursor.

#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "demo_saves.h"
#include "panorama.h"
#include "played_fixture.h"
#include "platform/image/decode.h"
#include "platform/os/files.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "render/letterbox.h"
#include "scene/values/built_in_cursors.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "state/cursor.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

using namespace played;

constexpr int32_t kViews = 8;  // GALLERY.BIK

// The view the movie's sky codes in a screenshot, or -1.
int32_t ViewOf(const Shot& shot) {
  return moviegen::ReadPanoramaView(kViews, 800, 480, [&shot](int32_t x, int32_t y) { return shot.At(x, y); });
}

// The view a screenshot shows; -2 when it cannot be read.
int32_t ShownView(const fs::path& file) {
  Shot shot;
  return shot.Load(file) ? ViewOf(shot) : -2;
}

class Panorama : public GameTest {};

TEST_F(Panorama, ThePlayerTurnsTheGalleryWithClicksAndTheArrowKeys) {
  const fs::path game = home / "game";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  // A loose script comes before the archive's: the gallery stays.
  std::ofstream(game / "Ciftree" / "s0.lua", std::ios::binary) << "AR:Summary{ env = 'lighthouse', bg = 'Gallery' }\n";
  int exitCode = -1;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app, {}, game));
    ScriptedInput player({
        {2, PushDebugModeKeys},                              // for the screenshot key
        {3, PushScreenshotKey},                             // view 0
        {4, [] { Click(780, 300); }},                // the right node rectangle: one view back at once
        {5, [] { MoveMouse(400, 300); }},            // off it: no more turning
        {8, [] { Click(400, 460); }},                // the u-turn: (7 + 4) mod 8
        {12, PushScreenshotKey},                            // view 3
        {13, [] { PushKey(SDL_KEYDOWN, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE); }},
        {29, [] { PushKey(SDL_KEYUP, SDLK_LEFT, SDL_SCANCODE_LEFT, KMOD_NONE); }},  // 0.8 s: one turn
        {32, PushScreenshotKey},                            // view 4
    });
    exitCode = Play(app, player, 36);
  }
  EXPECT_EQ(exitCode, 0);

  EXPECT_EQ(ShownView(userFolder / "Screenshot 0001.jpg"), 0);
  EXPECT_EQ(ShownView(userFolder / "Screenshot 0002.jpg"), 3);
  EXPECT_EQ(ShownView(userFolder / "Screenshot 0003.jpg"), 4);
}

// The sample game as shipped: the gallery with the lighthouse picture in the
// middle, the game's cursor on the mouse, one turn, then the tower clicked
// into the lamp room, whose saves hold the flag the click set.
TEST_F(Panorama, ThePlayerLooksRoundTheGalleryAndClimbsTheTower) {
  constexpr int32_t kMouseX = 640, kMouseY = 400;  // on the sea, away from the picture and the node rectangles
  constexpr int32_t kTowerX = 455, kTowerY = 320;
  int exitCode = -1;
  platform::IntPoint cursorPixel;  // the default cursor's active point in its sheet
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    const CursorEntry& cursor = app.cursor->SceneCursors().at(DefaultCursor.name);
    cursorPixel = {cursor.regSrc.left + cursor.regActivePt.x, cursor.regSrc.top + cursor.regActivePt.y};
    ScriptedInput player({
        {2, PushDebugModeKeys},
        {3, [] { MoveMouse(kMouseX, kMouseY); }},
        {4, PushScreenshotKey},                                   // view 0, the cursor on the mouse
        {5, [] { Click(780, 300); }},                      // the right node rectangle: one view back
        {6, [] { MoveMouse(kMouseX, kMouseY); }},          // off it: no more turning
        {9, PushScreenshotKey},                                   // view 7
        {10, [] { Click(kTowerX, kTowerY); }},             // up to the lamp room
        {14, PushScreenshotKey},                                  // s1
    });
    exitCode = Play(app, player, 16);
  }
  EXPECT_EQ(exitCode, 0);

  const platform::image::Picture lighthouse = SourcePicture("Lighthouse.png");
  const platform::image::Picture sheet = SourcePicture("CursorSheet.png");
  ASSERT_EQ(lighthouse.width, 320);
  ASSERT_GT(sheet.width, cursorPixel.x);
  const uint32_t active = sheet.pixels[size_t(cursorPixel.y) * size_t(sheet.width) + size_t(cursorPixel.x)];
  ASSERT_EQ(active >> 24, 0xFFu) << "the active point is an opaque pixel";

  for (auto [file, view] : {std::pair{"Screenshot 0001.jpg", 0}, {"Screenshot 0002.jpg", 7}}) {
    SCOPED_TRACE(file);
    Shot shot;
    ASSERT_TRUE(shot.Load(userFolder / file));
    EXPECT_EQ(ViewOf(shot), view);
    // The picture at its own size in the middle of the view: sky, tower bands, lamp, rock.
    for (auto [x, y] : {std::pair{30, 10}, {215, 90}, {215, 110}, {215, 70}, {180, 200}, {300, 20}}) {
      const uint32_t expected = lighthouse.pixels[size_t(y) * 320 + size_t(x)];
      EXPECT_TRUE(Near(shot.At(240 + x, 180 + y), expected))
          << x << ", " << y << ": " << std::hex << shot.At(240 + x, 180 + y) << " for " << expected;
    }
    // The cursor's active point on the mouse pixel; beside it the sea.
    const double scale = shot.game.Width() / 800.0;
    const int32_t mouseX = shot.game.left + int(kMouseX * scale), mouseY = shot.game.top + int(kMouseY * scale);
    EXPECT_TRUE(Near(shot.Pixel(mouseX, mouseY), active)) << std::hex << shot.Pixel(mouseX, mouseY) << " for " << active;
    EXPECT_FALSE(Near(shot.Pixel(mouseX + 60, mouseY), 0xFF000000)) << "the panorama shows beside the cursor";
  }

  // The lamp room: the gallery and its picture are gone, the room's own
  // picture shows, its middle 480 rows in the 800 x 480 view.
  Shot lampRoom;
  ASSERT_TRUE(lampRoom.Load(userFolder / "Screenshot 0003.jpg"));
  EXPECT_EQ(ViewOf(lampRoom), -1);
  const platform::image::Picture room = SourcePicture("LampRoom.png");
  ASSERT_EQ(room.width, 800);
  for (auto [x, y] : {std::pair{10, 10}, {240 + 30, 180 + 10}, {240 + 180, 180 + 200}, {795, 475}}) {
    EXPECT_TRUE(Near(lampRoom.At(x, y), PixelOf(room, x, y + 60))) << x << ", " << y << ": " << std::hex << lampRoom.At(x, y);
  }

  // The click set the keeper's flag; the autosave of the frame that started
  // the lamp room and the lamp room's own save both hold it.
  DemoSaves saves(userFolder);
  for (const char* save : {"Autosave", "Lamp Room"}) {
    SCOPED_TRACE(save);
    ASSERT_TRUE(saves.manager.LoadGame(save)) << saves.manager.LastError();
    const std::optional<std::string> bytes = saves.Chunk("EngineFlags");
    ASSERT_TRUE(bytes);
    EXPECT_NE(bytes->find("\x11\0\0\0MET_THE_KEEPER_FL"s), std::string::npos);
  }
}

}  // namespace
