// The sample game's first step and the shore played in this process as a
// first-time player plays them: the pointer wanders over the gallery and
// finds the tower by its name and its "go" cursor, the game says the way on
// if the player waits; the keeper's notes switch shows whether it is on; an
// unfinished task answers a click on its box; an item in the strip names
// itself under the pointer; on the
// shore a click on the left strip turns one view and the view stays while
// the pointer rests there, the nest names itself, and a player who waits is
// told where the nest is.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "played_fixture.h"
#include "played_steps.h"
#include "scene/stack.h"
#include "shell/engine_app.h"
#include "shore.h"
#include "sound/sound.h"
#include "state/autotext.h"
#include "state/cursor.h"
#include "state/engine_flags.h"
#include "state/inventory.h"
#include "state/player.h"

namespace {

using played::ClickAt;
using played::Flag;
using played::InMain;
using played::MoveTo;

// The gallery: the sea beside the lighthouse's picture, the tower in it.
constexpr SDL_Point kSea{640, 400}, kTower{455, 320};
// Inside the tower's name box, below the pointer on the tower (moved left
// so that the longest name fits in the view).
constexpr int kNameLeft = 320, kNameTop = 346, kNameRight = 600, kNameBottom = 364;
// The task list (UI_Player.lua): its button, its first box, its close button.
constexpr SDL_Point kOpenTasks{541, 522}, kFirstTask{226, 164}, kCloseTasks{544, 126};
// The map's mark of the shore; the shore's left strip; its nest in view 1.
constexpr SDL_Point kShoreMark{317, 328}, kLeftStrip{20, 240}, kAway{400, 300};
constexpr SDL_Point kNest{(moviegen::kNestLeft + moviegen::kNestRight) / 2,
                          (moviegen::kNestTop + moviegen::kNestBottom) / 2};
// The keeper's notes switch in the bar at the bottom right (UI_Main_SC.lua):
// a point on its text, and the rectangle round its box.
constexpr SDL_Point kNotesSwitch{680, 570};
constexpr int kNotesBoxLeft = 604, kNotesBoxTop = 556, kNotesBoxRight = 630, kNotesBoxBottom = 586;
// The task list answers on the player's reply channel.
constexpr int kReplyChannel = 29;

// The inventory strip "InvDialog": buttons of 32 pixels from (14, 506), 4
// apart, in the backpack's order.
SDL_Point ItemButton(Player& player, const std::string& item) {
  const std::deque<std::string>& backpack = player.GetInventory().Backpack();
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  return {14 + int(found - backpack.begin()) * 36 + 16, 506 + 16};
}

// The tick of a check box.
bool Green(uint32_t pixel) {
  const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
  return g > 180 && r < 140 && b < 140;
}

// A tooltip's white outline.
bool White(uint32_t pixel) { return (pixel >> 16 & 0xFF) > 0xE0 && (pixel >> 8 & 0xFF) > 0xE0 && (pixel & 0xFF) > 0xE0; }

// The name box's dark fill.
bool BoxFill(uint32_t pixel) { return played::Near(pixel & 0xFFFFFF, 0x10353C); }

class FirstTimePlayer : public played::GameTest {
 protected:
  // Holds once the game's debug log has the line `text`.
  std::function<bool()> LogSays(std::string text) {
    return [this, text = std::move(text)] { return Log().find(text) != std::string::npos; };
  }
};

TEST_F(FirstTimePlayer, FindsTheWayOnByHoverAndHintsAndTurnsTheShoreOneViewAtATime) {
  CEngineApp app;
  ASSERT_TRUE(played::StartGame(app));
  Stack& stack = *app.stack;
  Player& keeper = app.players->GetPlayer("Keeper");
  played::Shot overSea, overTower, notesOn, notesOff, mapJustHovered, mapHovered;
  SDL_Point map{};
  std::map<std::string, std::optional<std::string>> itemNames;
  Lua::CursorIndex cursorOverTower;
  bool taskTicked = true, replyPlayed = false;
  int restFrames = 0;
  std::vector<int32_t> viewsWhileResting;
  std::map<std::string, std::optional<std::string>> shoreWords;

  played::Steps play({
      {"the gallery", [&] { return InMain(app, "s0")() && !keeper.Tasks().empty(); }, ClickAt(kNotesSwitch)},
      // The notes switch, on and then off again, each drawn with the
      // pointer away from it.
      {"the notes on", played::Frames(2), MoveTo(kSea)},
      {"the switch drawn on", played::Frames(20), [&] {
         notesOn = played::PresentedShot();
         ClickAt(kNotesSwitch)();
       }},
      {"the notes off", played::Frames(2), MoveTo(kSea)},
      {"the switch drawn off", played::Frames(20), [&] { notesOff = played::PresentedShot(); }},
      {"the sea under the pointer", played::Frames(3), [&] {
         overSea = played::PresentedShot();
         played::MoveMouse(kTower.x, kTower.y);
       }},
      {"the tower names itself", LogSays("HotSpots: the pointer on SPOT_TOWER"), [] {}},
      {"its name drawn", played::Frames(2), [&] {
         overTower = played::PresentedShot();
         cursorOverTower = app.cursor->SceneCursor();
         ClickAt(kOpenTasks)();
       }},
      // The one task so far is not done: its box stays empty and the keeper
      // says so.
      {"the task list", played::Frames(2), ClickAt(kFirstTask)},
      {"the task not done", LogSays("ManagerMain_SC: TASK_LIGHT_LAMP is not done yet"), [&] {
         taskTicked = keeper.Tasks().front().done;
         replyPlayed = app.sound->IsChannelPlaying(kReplyChannel);
         ClickAt(kCloseTasks)();
       }},
      // A player who waits is told the way on.
      {"the way on, said", LogSays("s0: the way on, said"), ClickAt(kTower)},
      // The pointer rests on the map's button in the strip: a second and a
      // half later its name shows beside the pointer.
      {"the lamp room", InMain(app, "s1"), [&] {
         map = ItemButton(keeper, "MAP");
         MoveTo(map)();
       }},
      {"the map under the pointer", played::Frames(2), [&] { mapJustHovered = played::PresentedShot(); }},
      {"the map's name", played::Frames(30), [&] {
         mapHovered = played::PresentedShot();
         ClickAt(map)();
       }},
      // The map marks where the keeper stands: the lighthouse.
      {"the map open", LogSays("MapView: the keeper is at MAP_GALLERY"), ClickAt(kShoreMark)},
      {"the shore", InMain(app, "s5"), ClickAt(kLeftStrip)},
      // The pointer rests on the strip after the click: two seconds, four
      // times the wait after which a resting pointer turns the view.
      {"resting on the strip", [&] {
         viewsWhileResting.push_back(stack.GetStreamFrame(Stack::kMainStream));
         return ++restFrames > 40;
       }, MoveTo(kAway)},
      {"the nest under the pointer", played::Frames(2), MoveTo(kNest)},
      {"the nest names itself", LogSays("HotSpots: the pointer on SPOT_NEST"), [] {}},
      {"where the nest is, said", LogSays("s5: where the nest is, said"), ClickAt(kNest)},
      {"the gull called", Flag(app, "GULL_CALLED_FL"), [&] {
         for (const char* key : {"SHORE_WELCOME", "SHORE_HINT"}) shoreWords[key] = app.autotext->Lookup(key);
         for (const auto& [item, info] : Inventory::Items()) itemNames[item] = app.autotext->Lookup("ITEM_" + item);
         app.PostQuit();
       }},
  });
  EXPECT_EQ(played::Play(app, play, 1200), 0);
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck() << "\n" << Log();

  // Over the tower the pointer says "go", and the tower's name is drawn in
  // its box beside the pointer, where the sea showed before.
  EXPECT_EQ(cursorOverTower.name, "GO");
  EXPECT_TRUE(cursorOverTower.hot);
  ASSERT_FALSE(overSea.picture.IsEmpty());
  ASSERT_FALSE(overTower.picture.IsEmpty());
  const int fillBefore = played::CountPixels(overSea, kNameLeft, kNameTop, kNameRight, kNameBottom, BoxFill);
  const int fillAfter = played::CountPixels(overTower, kNameLeft, kNameTop, kNameRight, kNameBottom, BoxFill);
  EXPECT_GT(fillAfter, fillBefore + 1000) << "the name box";
  EXPECT_GT(played::CountPixels(overTower, kNameLeft, kNameTop, kNameRight, kNameBottom, played::Bright), 100)
      << "the name's letters";

  // The notes switch draws its tick while on, and none while off.
  ASSERT_FALSE(notesOn.picture.IsEmpty());
  ASSERT_FALSE(notesOff.picture.IsEmpty());
  EXPECT_GT(played::CountPixels(notesOn, kNotesBoxLeft, kNotesBoxTop, kNotesBoxRight, kNotesBoxBottom, Green), 5)
      << "the switch on";
  EXPECT_EQ(played::CountPixels(notesOff, kNotesBoxLeft, kNotesBoxTop, kNotesBoxRight, kNotesBoxBottom, Green), 0)
      << "the switch off";
  EXPECT_GT(played::CountPixels(notesOff, kNotesBoxLeft, kNotesBoxTop, kNotesBoxRight, kNotesBoxBottom, played::Bright),
            10)
      << "the empty box";

  // Resting on the map's button, the pointer gets the item's name: a framed
  // box above and right of it (its outline's top row 19 pixels above the
  // pointer), which was not there as the pointer arrived. Every item has a
  // name to show.
  ASSERT_FALSE(mapHovered.picture.IsEmpty());
  const int nameLeft = map.x + 20, nameTop = map.y - 20, nameRight = map.x + 80, nameBottom = map.y - 17;
  EXPECT_LT(played::CountPixels(mapJustHovered, nameLeft, nameTop, nameRight, nameBottom, White), 5);
  EXPECT_GT(played::CountPixels(mapHovered, nameLeft, nameTop, nameRight, nameBottom, White), 50) << "the name's frame";
  const auto letters = [&](const played::Shot& shot) {
    return played::CountPixels(shot, map.x + 20, map.y - 17, map.x + 80, map.y - 4, White);
  };
  EXPECT_GT(letters(mapHovered), letters(mapJustHovered) + 20) << "the name's letters";
  ASSERT_FALSE(itemNames.empty());
  for (const auto& [item, name] : itemNames) EXPECT_TRUE(name && !name->empty()) << item;

  EXPECT_FALSE(taskTicked) << "an unfinished task stays unticked";
  EXPECT_TRUE(replyPlayed) << "the keeper's answer plays";

  // The click turned one view, and the resting pointer turned no further.
  ASSERT_FALSE(viewsWhileResting.empty());
  EXPECT_EQ(viewsWhileResting.back(), 1);
  EXPECT_EQ(std::count(viewsWhileResting.begin(), viewsWhileResting.end(), 0) +
                std::count(viewsWhileResting.begin(), viewsWhileResting.end(), 1),
            std::ptrdiff_t(viewsWhileResting.size()))
      << "only the view the click turned to";

  // The shore's words lead to the nest: the cliff, to the left.
  ASSERT_EQ(shoreWords.size(), 2u);
  for (const auto& [key, text] : shoreWords) {
    ASSERT_TRUE(text) << key;
    EXPECT_NE(text->find("left"), std::string::npos) << *text;
    EXPECT_NE(text->find("cliff"), std::string::npos) << *text;
  }
}

}  // namespace
