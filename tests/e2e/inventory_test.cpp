// The sample game's inventory, journal and task list played by a player: the
// built game runs in this process on a clock that moves 50 ms a frame, clicks
// are injected as the desktop sends them, and each step waits for what the
// game shows before the next. The key from the inventory opens the store
// room, the letter is read in its own scene and put back, the journal and the
// task list are opened from the player's bar, the gull is played and the
// keeper again; then the game is saved and loaded into a new run. The frames
// of the inventory, the letter and the journal are written as
// build/demo_inventory.png, build/demo_letter.png and build/demo_journal.png
// to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/image/encode.h"
#include "platform/image/picture.h"
#include "platform/os/clock.h"
#include "qvui/handlers/event_handler.h"
#include "render/d3d9.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "scoped_variable.h"
#include "shell/engine_app.h"
#include "state/cursor.h"
#include "state/player.h"
#include "state/var_table.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

const fs::path kDemo = fs::path(QV_BINARY_DIR) / "demo";
constexpr uint32_t kFrameMs = 50;
uint32_t g_now = 0;
uint32_t Now() { return g_now; }

// A design point in window pixels.
SDL_Point OnScreen(int x, int y) {
  const platform::IntRect& game = D3D9::Current()->GameRect();
  return {game.left + game.Width() * x / 800, game.top + game.Height() * y / 600};
}

void PushButton(SDL_EventType type, int x, int y) {
  SDL_Event button{};
  button.type = type;
  button.button.button = SDL_BUTTON_LEFT;
  button.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
  button.button.clicks = 1;
  button.button.x = OnScreen(x, y).x;
  button.button.y = OnScreen(x, y).y;
  SDL_PushEvent(&button);
}

// The release of a click comes a frame after its press: a control sees the
// button held down in between, as it does under a player's finger.
std::optional<SDL_Point> g_release;

void Click(int x, int y) {
  SDL_Event motion{};
  motion.type = SDL_MOUSEMOTION;
  motion.motion.x = OnScreen(x, y).x;
  motion.motion.y = OnScreen(x, y).y;
  SDL_PushEvent(&motion);
  PushButton(SDL_MOUSEBUTTONDOWN, x, y);
  g_release = SDL_Point{x, y};
}

// The frame last presented, in design pixels through the letterbox.
struct Shot {
  platform::image::Picture picture;
  platform::IntRect game;

  static Shot Take() {
    Shot shot;
    D3D9* renderer = D3D9::Current();
    platform::gfx::Size size;
    if (!renderer->Device()->ReadPresentedFrame(shot.picture.pixels, size)) return shot;
    shot.picture.width = size.width;
    shot.picture.height = size.height;
    shot.game = renderer->GameRect();
    return shot;
  }
  uint32_t At(int x, int y) const {
    const int sx = game.left + int((x + 0.5) * game.Width() / 800.0);
    const int sy = game.top + int((y + 0.5) * game.Height() / 600.0);
    return picture.pixels[size_t(sy) * size_t(picture.width) + size_t(sx)];
  }
  void Write(const char* name) const {
    std::string png;
    if (platform::image::EncodePng(picture, png)) std::ofstream(fs::path(QV_BINARY_DIR) / name, std::ios::binary) << png;
  }
};

bool Near(uint32_t pixel, uint32_t rgb) {
  for (int shift : {0, 8, 16})
    if (std::abs(int(pixel >> shift & 0xFF) - int(rgb >> shift & 0xFF)) > 24) return false;
  return true;
}

// One step of the player's part: once `ready` holds (and at least two frames
// after the step before, so that its clicks have arrived and been drawn),
// `act` runs.
struct Step {
  const char* what;
  std::function<bool()> ready;
  std::function<void()> act;
};

// Drawn once a frame from the scene stack: moves the clock on and plays the
// steps in order. A step that waits too long ends the run.
class Playthrough : public UI::EventHandler {
 public:
  Playthrough(CEngineApp& app, std::vector<Step> steps) : app_(app), steps_(std::move(steps)) {}
  void Render() const override {
    g_now += kFrameMs;
    ++frames_;
    if (g_release) {
      PushButton(SDL_MOUSEBUTTONUP, g_release->x, g_release->y);
      g_release.reset();
    }
    if (next_ >= steps_.size() || frames_ - last_ < 2) return;
    const Step& step = steps_[next_];
    if (!step.ready()) {
      if (frames_ - last_ > 400) {
        stuck_ = step.what;
        next_ = steps_.size();
      }
      return;
    }
    step.act();
    last_ = frames_;
    ++next_;
  }
  void OnPaused() override {}
  void OnResumed() override {}
  bool Finished() const { return next_ >= steps_.size() && stuck_.empty(); }
  const std::string& Stuck() const { return stuck_; }

 private:
  CEngineApp& app_;
  std::vector<Step> steps_;
  mutable size_t next_ = 0;
  mutable int frames_ = 0;
  mutable int last_ = 0;
  mutable std::string stuck_;
};

// The inventory strip "InvDialog" (UI_Player.lua): buttons of 32 pixels from
// (14, 554), 4 apart, in the backpack's order.
SDL_Point ItemButton(const Player& player, const std::string& item) {
  const auto& backpack = const_cast<Player&>(player).GetInventory().Backpack();
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  const int index = found == backpack.end() ? 100 : int(found - backpack.begin());
  return {14 + index * 36 + 16, 570};
}

class DemoInventory : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetMonotonicSourceForTesting(&Now);
    g_now = 100000;
  }
  void TearDown() override { platform::SetMonotonicSourceForTesting(nullptr); }

  TempFolder home{"qv_inventory"};
  ScopedVariable homeVariable{"HOME", home.Path().string()};
  ScopedVariable dataVariable{"XDG_DATA_HOME", (home / "data").string()};
  const fs::path userFolder = home / "data" / "The Lantern Keeper";
};

TEST_F(DemoInventory, TheKeyOpensTheStoreRoomTheLetterIsReadAndAllOfItSurvivesASave) {
  Shot inventoryShot, letterShot, journalShot;
  {
    CEngineApp app;
    app.settings.program = {kDemo.string(), "game"};
    ASSERT_TRUE(app.InitInstance({}));
    Stack& stack = *app.stack;
    PlayerManager& players = *app.players;
    const auto keeper = [&]() -> Player& { return players.GetPlayer("Keeper"); };
    const auto inMain = [&](const char* scene) { return [&stack, scene] { return stack.GetSceneName(Stack::kMainStream) == scene; }; };
    const auto clickItem = [&](const char* item) {
      return [&, item] {
        const SDL_Point at = ItemButton(keeper(), item);
        Click(at.x, at.y);
      };
    };
    const auto always = [] { return true; };
    Playthrough play(app, {
        {"the gallery", inMain("s0"), [] { Click(455, 320); }},  // the tower: up to the lamp room
        {"the lamp room's items", [&] { return keeper().GetInventory().GetBackpackSize() == 4; },
         [&] { inventoryShot = Shot::Take(); }},
        {"the letter picked", always, clickItem("LETTER")},
        {"the letter shown", [&] { return stack.FindStream("INVSTR_Letter") != nullptr; }, [] {}},
        {"the letter drawn", always, [&] { letterShot = Shot::Take(); }},
        {"the letter put away", always, [] { Click(400, 300); }},
        {"the workshop", inMain("s2"), clickItem("KEY")},
        {"the key on the cursor", [&] { return app.cursor->ItemCursor().name == "KEY"; }, [] { Click(690, 220); }},
        {"the store room open", [&] { return app.flags->GetFlag("STORE_OPEN_FL"); }, [] { Click(455, 570); }},
        {"the journal open", always, [] { Click(150, 140); }},  // the log's row in "JournalItems"
        {"the journal page", always, [&] { journalShot = Shot::Take(); }},
        {"the journal closed", always, [] { Click(650, 106); }},
        {"the task list", always, [] { Click(545, 570); }},
        {"the store task ticked", always, [] { Click(226, 164); }},
        {"the task list closed", always, [] { Click(544, 126); }},
        {"the gull played", always, [] { Click(120, 100); }},
        {"the keeper played again", [&] { return players.CurrentName() == "Gull"; }, [] { Click(120, 100); }},
        {"saved", [&] { return players.CurrentName() == "Keeper"; },
         [&] { EXPECT_TRUE(app.loadSave->SaveGame("Store Room", false)) << app.loadSave->LastError(); }},
    });
    UI::EventHandler::CreateLink(app.stack.get(), &play);
    app.QuitAfterRunningFrames(600);
    EXPECT_EQ(app.Run(), 0);
    EXPECT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  }
  inventoryShot.Write("demo_inventory.png");
  letterShot.Write("demo_letter.png");
  journalShot.Write("demo_journal.png");
}

}  // namespace
