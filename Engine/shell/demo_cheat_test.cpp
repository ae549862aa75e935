// The sample game's cheat dialog as the built game shows it on the headless
// video driver: debug mode and C open it over the frozen game, its lists
// are filled by the engine, and Esc lets the game run on (the frame shown
// is also written as build/demo_cheat.png to look at). Its item edits reach
// the current player's inventory.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/image/encode.h"
#include "platform/image/picture.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "scoped_variable.h"
#include "sdl_keys.h"
#include "shell/app_ui_host.h"
#include "shell/engine_app.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";
constexpr int kCaptureFrame = 6;

// Presses Ctrl+Shift+Tab and C after the first frame drawn, keeps the frame
// presented before its sixth (the dialog over the frozen game) and then
// presses Esc; whether the dialog is open is noted at every frame.
class CheatVisit : public UI::EventHandler {
 public:
  explicit CheatVisit(CEngineApp& app) : app_(app) {}
  void Render() const override {
    ++frames_;
    openLast_ = app_.cheatDialog && app_.cheatDialog->IsOpen();
    if (frames_ == 1) {
      PushDebugModeKeys();
      PushKey(SDL_KEYDOWN, SDLK_c, SDL_SCANCODE_C, KMOD_NONE);
      PushKey(SDL_KEYUP, SDLK_c, SDL_SCANCODE_C, KMOD_NONE);
    }
    if (frames_ != kCaptureFrame) return;
    openAtCapture_ = app_.cheatDialog->IsOpen();
    frozenAtCapture_ = app_.gameFlow.MinGameState == GAMEFLOW::CHEAT_DIALOG;
    D3D9* renderer = D3D9::Current();
    platform::gfx::Size size;
    if (renderer->Device()->ReadPresentedFrame(shot_.pixels, size)) {
      shot_.width = size.width;
      shot_.height = size.height;
      game_ = renderer->GameRect();
    }
    PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
    PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
  }
  void OnPaused() override {}
  void OnResumed() override {}

  CEngineApp& app_;
  mutable int frames_ = 0;
  mutable bool openAtCapture_ = false, frozenAtCapture_ = false, openLast_ = true;
  mutable platform::image::Picture shot_;
  mutable platform::IntRect game_;
};

TEST(DemoCheat, TheDialogShowsTheEnginesListsOverTheFrozenGameUntilEscape) {
  TempFolder home{"qv_cheat_demo"};
  ScopedVariable homeVariable("HOME", home.Path().string());
  ScopedVariable dataVariable("XDG_DATA_HOME", (home / "data").string());

  bool openAtCapture = false, frozenAtCapture = false, openAtEnd = true;
  bool keySeenHeld = false, keyHeldAfterApply = true, frozenWhileOpen = false, runningAfterClose = false;
  int frames = 0;
  platform::image::Picture shot;
  platform::IntRect game;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    CheatVisit visit(app);
    UI::EventHandler::CreateLink(app.stack.get(), &visit);
    // After the first running frame: the keeper's key, given and then taken
    // in the dialog, reaches the current player's own inventory.
    app.ObserveRunningFrames([&](uint32_t frame) {
      if (frame != 1) return;
      Inventory& keeper = app.players->Current()->GetInventory();
      ASSERT_TRUE(keeper.AddItemToInventory("Key", false));
      keySeenHeld = MakeAppCheatDialogHost(app).hasItem("KEY");
      app.cheatDialog->Open();
      frozenWhileOpen = app.gameFlow.MinGameState == GAMEFLOW::CHEAT_DIALOG;
      const auto send = [&](UI::Action::Type type, const char* victim, const char* sender, std::string text) {
        app.uiManager->TakeAction(UI::ActionContext(UI::Action(UI::Event::Default, type, victim, sender), 0, text));
      };
      send(UI::Action::SetText, "Engine_Inv", "CheatInvList", "X Key");
      send(UI::Action::ToggleHidden, "Engine_Inv", "CheatInvList", "");
      send(UI::Action::SetValue, "Engine_Cheat", "CheatApply", "");
      keyHeldAfterApply = keeper.HasItem("KEY");
      app.cheatDialog->Close();
      runningAfterClose = app.gameFlow.MinGameState == GAMEFLOW::MAIN;
    });
    app.QuitAfterRunningFrames(4);
    EXPECT_EQ(app.Run(), 0);
    openAtCapture = visit.openAtCapture_;
    frozenAtCapture = visit.frozenAtCapture_;
    openAtEnd = visit.openLast_;
    frames = visit.frames_;
    shot = visit.shot_;
    game = visit.game_;
  }
  EXPECT_TRUE(keySeenHeld);
  EXPECT_TRUE(frozenWhileOpen);
  EXPECT_FALSE(keyHeldAfterApply);
  EXPECT_TRUE(runningAfterClose);
  EXPECT_TRUE(openAtCapture);
  EXPECT_TRUE(frozenAtCapture);
  EXPECT_FALSE(openAtEnd) << "Esc closed it";
  EXPECT_GT(frames, kCaptureFrame) << "the game ran on after Esc";
  ASSERT_FALSE(shot.IsEmpty());
  std::string png;
  ASSERT_TRUE(platform::image::EncodePng(shot, png));
  std::ofstream(fs::path(QV_BINARY_DIR) / "demo_cheat.png", std::ios::binary) << png;

  // Design pixels (800 x 600) to the frame's.
  const auto at = [&](int x, int y) {
    const int sx = game.left + x * game.Width() / 800, sy = game.top + y * game.Height() / 600;
    return shot.pixels[size_t(sy) * size_t(shot.width) + size_t(sx)];
  };
  const auto bright = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) > 0xA0 && (pixel >> 8 & 0xFF) > 0xA0; };
  // The dialog's dark background where it has no control...
  const uint32_t empty = at(420, 390);
  EXPECT_LT(empty >> 16 & 0xFF, 0x50u) << std::hex << empty;
  EXPECT_LT(empty & 0xFF, 0x60u) << std::hex << empty;
  // ...and light text in the lists the engine filled: streams, flags, variables.
  for (const auto& [what, left, top, right, bottom] :
       {std::tuple{"streams", 30, 48, 270, 100}, std::tuple{"flags", 280, 100, 520, 140},
        std::tuple{"variables", 530, 230, 770, 260}}) {
    int lit = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) lit += bright(at(x, y));
    EXPECT_GT(lit, 30) << what;
  }
}

}  // namespace
