// The sample game's UI played by a player: a message the gallery refuses (it
// has no "ReceiveMessage") is a warning in the error dialog, which its button
// closes; in the lamp room the lamp panel's button asks the room's script to
// fill the lamp: without oil the room says so in a caption, with the
// keeper's flask (given here, as the store room would) it pours it in, and
// the oil appears in the panel's watched number, while the lamp stays dark
// (it glows only once lit); the bar's check box switches the keeper's notes
// flag; the lamp room's captions show in "CCText"; the debug key W opens the
// watch dialog with its line. Screenshots of each step are kept as PNGs in
// the build tree (e2e_screenshots/ui_scene_N.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "played_fixture.h"
#include "platform/os/files.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "state/inventory.h"
#include "state/player.h"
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

class DemoUIScene : public GameTest {};

TEST_F(DemoUIScene, TheLampPanelTheNotesSwitchCaptionsAndTheWatchDialogWorkInPlay) {
  int exitCode = -1;
  bool notesBefore = true, notesAfter = false, refused = false, filledWithoutOil = true;
  double oilBefore = -1, oilWithout = -1, oilAfter = -1;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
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
        {12, PushScreenshotKey},  // 2: the lamp dark, the room's caption shown
        {13, [&] {
           notesBefore = app.flags->GetFlag("KEEPER_NOTES_FL");
           oilBefore = app.varTable->GetValue("OIL_VT");
         }},
        // Once the keeper's greeting and its caption are over (s1 came at
        // frame 8, its knock lasts 0.4 s, the greeting 1.2 s), the fill
        // button, with no oil in the backpack.
        {44, [] { Press(kFillX, kFillY); }},
        {45, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kFillX, kFillY); }},
        {46, [] { MoveMouse(kAwayX, kAwayY); }},
        {48, [&] {
           PushScreenshotKey();  // 3: the caption says there is no oil
           oilWithout = app.varTable->GetValue("OIL_VT");
           filledWithoutOil = app.flags->GetFlag("LAMP_FILLED_FL");
           app.players->GetPlayer("Keeper").GetInventory().AddItemToInventory("OIL", false);
         }},
        {49, [] { Press(kFillX, kFillY); }},
        {50, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kFillX, kFillY); }},
        {51, [] { MoveMouse(kAwayX, kAwayY); }},
        {53, PushScreenshotKey},  // 4: the lamp filled, one flask, still dark
        {54, [] { Press(kNotesX, kNotesY); }},
        {55, [] { PushLeftButton(SDL_MOUSEBUTTONUP, kNotesX, kNotesY); }},
        {56, PushWatchKey},
        {57, [] { MoveMouse(kFillX, kFillY); }},  // over the button: its tooltip after a second
        {58, [&] {
           notesAfter = app.flags->GetFlag("KEEPER_NOTES_FL");
           oilAfter = app.varTable->GetValue("OIL_VT");
         }},
        {83, PushScreenshotKey},  // 5: the watch dialog and the button's tooltip
    });
    exitCode = Play(app, player, 85);
  }
  EXPECT_EQ(exitCode, 0);
  EXPECT_TRUE(refused);

  const std::string log = Log();
  EXPECT_NE(log.find("s1: no oil to fill the lamp with"), std::string::npos) << log;
  EXPECT_NE(log.find("s1: the lamp is filled with 1 flask(s) of oil, told by FillLamp"), std::string::npos) << log;
  EXPECT_NE(log.find("LampPanel: the lamp room was asked to fill the lamp"), std::string::npos) << log;
  EXPECT_NE(log.find("KeeperNotes: notes on"), std::string::npos) << log;
  EXPECT_NE(log.find("Error: Tried to apply invalid action to object \"s0\""), std::string::npos) << log;
  EXPECT_EQ(log.find("Error: ", log.find("Error: ") + 1), std::string::npos) << "the one warning asked for\n" << log;
  for (const char* error : {"Error calling Control onEvent", "Error in panel's object creation", "Warning"})
    EXPECT_EQ(log.find(error), std::string::npos) << error << "\nlog:\n" << log;
  EXPECT_EQ(oilBefore, 0.0);
  EXPECT_EQ(oilWithout, 0.0) << "no oil, no filling";
  EXPECT_FALSE(filledWithoutOil);
  EXPECT_EQ(oilAfter, 1.0);
  EXPECT_FALSE(notesBefore);
  EXPECT_TRUE(notesAfter) << "the check box switched the flag";

  Shot shots[5];
  for (int i = 0; i < 5; ++i) {
    const std::string name = "Screenshot 000" + std::to_string(i + 1) + ".jpg";
    ASSERT_TRUE(shots[i].Load(userFolder / name)) << name;
    WriteShot(shots[i], fs::path("e2e_screenshots") / ("ui_scene_" + std::to_string(i + 1) + ".png"));
  }
  const Shot &warned = shots[0], &dark = shots[1], &noOil = shots[2], &filled = shots[3], &watching = shots[4];
  const platform::image::Picture room = SourcePicture("LampRoom.png");
  ASSERT_EQ(room.width, 800);

  // The warning of the gallery's refusal in the error dialog,
  // closed by its button before the lamp room.
  EXPECT_GT(BrightPixels(warned, 202, 46, 600, 100), 100);
  EXPECT_EQ(BrightPixelsBesideTheWindow(dark, 202, 46, 600, 100), 0);
  // Beside the lens the room's wall, the lamp dark, before and after the
  // filling. The view shows the picture's rows from 60 on.
  for (auto [x, y] : {std::pair{340, 180}, {460, 180}, {400, 125}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    for (const Shot* shot : {&dark, &noOil, &filled})
      EXPECT_TRUE(Near(shot->At(x, y), PixelOf(room, x, y + 60))) << std::hex << shot->At(x, y);
  }
  // The captions' line in the strip under the view: the room's, then the
  // longer one about the missing oil.
  const int darkCaption = BrightPixels(dark, 104, 552, 592, 574);
  EXPECT_GT(darkCaption, 100);
  EXPECT_EQ(BrightPixels(dark, 104, 576, 592, 600), 0) << "one line";
  EXPECT_GT(BrightPixels(noOil, 104, 552, 592, 574), darkCaption + 40) << "the caption about the oil";
  EXPECT_GT(BrightPixels(filled, 104, 552, 592, 574), 100);
  // The panel's watched number: "00" before the filling, "01" after.
  int changed = 0;
  for (int y = 460; y < 476; ++y)
    for (int x = 608; x < 784; ++x) changed += !Near(noOil.At(x, y), filled.At(x, y));
  EXPECT_GT(changed, 5) << "the oil's number";
  // The watch dialog: hidden, then its dark box with one line of text.
  EXPECT_TRUE(Near(filled.At(300, 200), PixelOf(room, 300, 260)));
  EXPECT_TRUE(Near(watching.At(300, 200), 0xFF000000)) << std::hex << watching.At(300, 200);
  EXPECT_EQ(BrightPixelsBesideTheWindow(filled, 26, 26, 314, 44), 0);
  EXPECT_GT(BrightPixels(watching, 26, 26, 314, 44), 40) << "its line";
  EXPECT_EQ(BrightPixels(watching, 26, 50, 314, 210), 0) << "one watch, one line";
}

}  // namespace
