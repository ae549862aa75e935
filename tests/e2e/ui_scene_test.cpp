// The sample game's UI played by a player: a message the gallery refuses (it
// has no "ReceiveMessage") is a warning in the error dialog, which its button
// closes; in the lamp room the lamp panel's
// button fills the lamp, which the room's script hears and shows as the
// lamp's glow, and the oil left appears in the panel's watched number; the
// bar's check box switches the keeper's notes flag; the lamp room's caption
// shows in "CCText"; the debug key W opens the watch dialog with its line.
// Screenshots of each step are kept as PNGs in the build tree
// (e2e_screenshots/ui_scene_N.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "game_process.h"
#include "played_game.h"
#include "platform/image/encode.h"
#include "platform/os/files.h"
#include "platform/os/clock.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "temp_folder.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using namespace played;

constexpr int32_t kFillX = 696, kFillY = 448;    // the lamp panel's button
constexpr int32_t kNotesX = 620, kNotesY = 570;  // the bar's check box
constexpr int32_t kCloseX = 400, kCloseY = 140;  // the error dialog's button
constexpr int32_t kAwayX = 700, kAwayY = 250;    // the wall, away from every panel

void Press(int x, int y) {
  MoveMouse(x, y);
  PushLeftButton(SDL_MOUSEBUTTONDOWN, x, y);
}

void PushWatchKey() {
  PushKey(SDL_KEYDOWN, SDLK_w, SDL_SCANCODE_W, KMOD_NONE);
  PushKey(SDL_KEYUP, SDLK_w, SDL_SCANCODE_W, KMOD_NONE);
}

// How many pixels of the rectangle are bright (text in the panels' ink).
int BrightPixels(const Shot& shot, int left, int top, int right, int bottom) {
  int count = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const uint32_t p = shot.At(x, y);
      if ((p >> 16 & 0xFF) > 170 && (p >> 8 & 0xFF) > 160 && (p & 0xFF) > 130) ++count;
    }
  return count;
}

// The same beside the lamp room's window, whose stars are bright too.
int BrightPixelsBesideTheWindow(const Shot& shot, int left, int top, int right, int bottom) {
  constexpr int kWindowLeft = 72, kWindowTop = 12, kWindowRight = 268, kWindowBottom = 248;
  int count = BrightPixels(shot, left, top, right, bottom);
  const int l = std::max(left, kWindowLeft), t = std::max(top, kWindowTop);
  const int r = std::min(right, kWindowRight), b = std::min(bottom, kWindowBottom);
  if (l < r && t < b) count -= BrightPixels(shot, l, t, r, b);
  return count;
}

TEST(DemoUIScene, TheLampPanelTheNotesSwitchCaptionsAndTheWatchDialogWorkInPlay) {
  TempFolder home{"qv_e2e_ui_scene"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());
  const fs::path userFolder = home / "data" / kTitle;

  platform::SetMonotonicSourceForTesting(&Clock::Now);
  Clock::now = 100000;
  int exitCode = -1;
  bool notesBefore = true, notesAfter = false, refused = false;
  double oilBefore = -1, oilAfter = -1;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    ScriptedInput player({
        {2, [&] {
           PushDebugModeKeys();
           // As a script's Message:Send("show", "s0") would: the gallery takes no messages.
           refused = !app.uiManager->TakeAction(UI::Action::Show, "s0", 0.0);
         }},
        {3, PushScreenshotKey},  // 1: the gallery, the refusal's warning in the error dialog
        {4, [] { Press(kCloseX, kCloseY); }},
        {5, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kCloseX, kCloseY); }},
        {6, [] { Press(455, 320); }},  // the tower: up to the lamp room
        {7, [] { PushLeftButton(SDL_MOUSEBUTTONUP, 455, 320); }},
        {10, [] { MoveMouse(kAwayX, kAwayY); }},
        {12, PushScreenshotKey},  // 2: the lamp dark, the caption shown
        {13, [&] {
           notesBefore = app.flags->GetFlag("KEEPER_NOTES_FL");
           oilBefore = app.varTable->GetValue("OIL_VT");
         }},
        {14, [] { Press(kFillX, kFillY); }},
        {15, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kFillX, kFillY); }},
        {16, [] { MoveMouse(kAwayX, kAwayY); }},
        {18, PushScreenshotKey},  // 3: the lamp glows, one flask
        {19, [] { Press(kNotesX, kNotesY); }},
        {20, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kNotesX, kNotesY); }},
        {21, PushWatchKey},
        {22, [] { MoveMouse(kFillX, kFillY); }},  // over the button: its tooltip after a second
        {23, [&] {
           notesAfter = app.flags->GetFlag("KEEPER_NOTES_FL");
           oilAfter = app.varTable->GetValue("OIL_VT");
         }},
        {48, PushScreenshotKey},  // 4: the watch dialog and the button's tooltip
    });
    UI::EventHandler::CreateLink(app.stack.get(), &player);  // between the viewport's roots
    app.QuitAfterRunningFrames(50);
    exitCode = app.Run();
  }
  platform::SetMonotonicSourceForTesting(nullptr);
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(refused);

  const std::string log = ReadFile(userFolder / "Debug.LOG");
  EXPECT_NE(log.find("s1: the lamp glows with 1 flask(s), told by FillLamp"), std::string::npos) << log;
  EXPECT_NE(log.find("LampPanel: the lamp room took the oil"), std::string::npos) << log;
  EXPECT_NE(log.find("KeeperNotes: notes on"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: Tried to apply invalid action to object \"s0\""), std::string::npos) << log;
  EXPECT_EQ(log.find("Error: ", log.find("Error: ") + 1), std::string::npos) << "the one warning asked for\n" << log;
  for (const char* error : {"Error calling Control onEvent", "Error in panel's object creation", "Warning"})
    EXPECT_EQ(log.find(error), std::string::npos) << error << "\nlog:\n" << log;
  EXPECT_EQ(oilBefore, 0.0);
  EXPECT_EQ(oilAfter, 1.0);
  EXPECT_FALSE(notesBefore);
  EXPECT_TRUE(notesAfter) << "the check box switched the flag";

  Shot shots[4];
  const fs::path kept = fs::path(QV_BINARY_DIR) / "e2e_screenshots";
  fs::create_directories(kept);
  for (int i = 0; i < 4; ++i) {
    const std::string name = "Screenshot 000" + std::to_string(i + 1) + ".jpg";
    ASSERT_TRUE(shots[i].Load(userFolder / name)) << name;
    std::string png;
    if (platform::image::EncodePng(shots[i].picture, png))
      platform::ReplaceFileAtomically((kept / ("ui_scene_" + std::to_string(i + 1) + ".png")).string(), png);
  }
  const Shot &warned = shots[0], &dark = shots[1], &lit = shots[2], &watching = shots[3];
  const platform::image::Picture room = SourcePicture("LampRoom.png");
  ASSERT_EQ(room.width, 800);

  // The warning of the gallery's refusal in the error dialog,
  // closed by its button before the lamp room.
  EXPECT_GT(BrightPixels(warned, 202, 46, 600, 100), 100);
  EXPECT_EQ(BrightPixelsBesideTheWindow(dark, 202, 46, 600, 100), 0);
  // The glow beside the lens: the room's wall before the message, lit after.
  // The view shows the picture's rows from 60 on.
  for (auto [x, y] : {std::pair{340, 180}, {460, 180}, {400, 125}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_TRUE(Near(dark.At(x, y), PixelOf(room, x, y + 60))) << std::hex << dark.At(x, y);
    EXPECT_FALSE(Near(lit.At(x, y), PixelOf(room, x, y + 60))) << std::hex << lit.At(x, y);
    EXPECT_GT(lit.At(x, y) >> 16 & 0xFF, (PixelOf(room, x, y + 60) >> 16 & 0xFF) + 40) << "warmer";
  }
  // The caption's line over the floor, in each picture.
  for (const Shot* shot : {&dark, &lit}) EXPECT_GT(BrightPixels(*shot, 104, 556, 356, 576), 100);
  EXPECT_EQ(BrightPixels(dark, 104, 578, 356, 600), 0) << "one line";
  // The watch dialog: hidden, then its dark box with one line of text.
  EXPECT_TRUE(Near(lit.At(300, 200), PixelOf(room, 300, 260)));
  EXPECT_TRUE(Near(watching.At(300, 200), 0xFF000000)) << std::hex << watching.At(300, 200);
  EXPECT_EQ(BrightPixelsBesideTheWindow(lit, 26, 26, 314, 44), 0);
  EXPECT_GT(BrightPixels(watching, 26, 26, 314, 44), 40) << "its line";
  EXPECT_EQ(BrightPixels(watching, 26, 50, 314, 210), 0) << "one watch, one line";
}

}  // namespace
