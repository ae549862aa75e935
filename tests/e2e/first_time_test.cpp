// The sample game's first step and the shore played in this process as a
// first-time player plays them: the pointer wanders over the gallery and
// finds the tower by its name and its "go" cursor, the game says the way on
// if the player waits, and the door it speaks of is there to click; the
// keeper's notes switch shows whether it is on; an unfinished task answers a
// click on its box; an item in the strip names itself under the pointer; on the
// shore a click on the left strip turns one view and the view stays while
// the pointer rests there, the nest names itself, and a player who waits is
// told where the nest is.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "played_fixture.h"
#include "played_steps.h"
#include "qvui/actions/action_context.h"
#include "save/load_save.h"
#include "scene/scene_request.h"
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

// The gallery: the sea beside the lighthouse's picture, the tower in it, the
// door at its foot, and the lamp at its top; the tower's hot spot (s0.lua).
constexpr SDL_Point kSea{640, 400}, kTower{455, 320}, kTowerDoor{455, 355}, kLamp{455, 250};
constexpr int kSpotLeft = 436, kSpotTop = 230, kSpotRight = 476, kSpotBottom = 385;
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
  std::vector<played::Shot> afterTheWords;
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
      // A player who waits is told the way on, and the door glows; the
      // player clicks where the words point: the door.
      {"the way on, said", LogSays("s0: the way on, said"), [] {}},
      {"a moment later", played::Frames(2), [&] { afterTheWords.push_back(played::PresentedShot()); }},
      {"a moment later", played::Frames(4), [&] { afterTheWords.push_back(played::PresentedShot()); }},
      {"a moment later", played::Frames(4), [&] { afterTheWords.push_back(played::PresentedShot()); }},
      {"a moment later", played::Frames(4), [&] { afterTheWords.push_back(played::PresentedShot()); }},
      {"a moment later", played::Frames(4), [&] { afterTheWords.push_back(played::PresentedShot()); }},
      {"the door clicked", played::Frames(2), ClickAt(kTowerDoor)},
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

  // The way on shows where the words point: a wooden door at the tower's
  // foot, inside the tower's hot spot. The lamp above is dark, as the
  // keeper says, not blazing.
  const auto wood = [](uint32_t pixel) { return played::Near(pixel & 0xFFFFFF, 0x784420); };
  EXPECT_GT(played::CountPixels(overSea, kSpotLeft, kSpotTop, kSpotRight, kSpotBottom, wood), 150) << "the door";
  EXPECT_GT(played::CountPixels(overSea, kTowerDoor.x - 4, kTowerDoor.y - 4, kTowerDoor.x + 4, kTowerDoor.y + 4, wood),
            30)
      << "the door where the test clicks it";
  EXPECT_FALSE(played::Bright(overSea.At(kLamp.x, kLamp.y))) << std::hex << overSea.At(kLamp.x, kLamp.y);
  // Once the words are said, a glow comes and goes over the door: round it,
  // the picture is lighter than before in one of the moments after, and as
  // it was in another.
  ASSERT_EQ(afterTheWords.size(), 5u);
  std::vector<int> lighter;
  for (const played::Shot& shot : afterTheWords) {
    ASSERT_FALSE(shot.picture.IsEmpty());
    int count = 0;
    for (int y = kTowerDoor.y - 25; y < kTowerDoor.y + 25; ++y)
      for (int x = kTowerDoor.x - 25; x < kTowerDoor.x + 25; ++x)
        count += (shot.At(x, y) >> 16 & 0xFF) > (overSea.At(x, y) >> 16 & 0xFF) + 40;
    lighter.push_back(count);
  }
  EXPECT_GT(*std::max_element(lighter.begin(), lighter.end()), 400) << "the glow";
  EXPECT_LT(*std::min_element(lighter.begin(), lighter.end()), 20) << "the glow goes";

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

// The gallery of a new game, after the keeper's first words, has nothing
// worth saving: the window's close ends the game at once, and the load
// dialog opens, with no question first, and no autosave was written. Once
// the keeper has gone down into the lamp room the game saves itself, and
// both ask first (the close leaves the game running, the load is held,
// waiting for the answer).
TEST_F(FirstTimePlayer, ANewGameAsksToBeSavedOnlyOnceTheKeeperHasMovedOn) {
  struct Case {
    const char* what;
    bool load;  // else the window's close
    bool climb;
  };
  for (const Case& c : {Case{"closed on the new game's gallery", false, false},
                        Case{"closed in the lamp room", false, true},
                        Case{"loading on the new game's gallery", true, false},
                        Case{"loading in the lamp room", true, true}}) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(userFolder / "Autosave.sav");
    bool asked = false, autosaved = false;
    std::string sceneWhenAsked;
    {
      CEngineApp app;
      ASSERT_TRUE(played::StartGame(app));
      Player& keeper = app.players->GetPlayer("Keeper");
      const auto ask = [&] {
        sceneWhenAsked = app.stack->GetSceneName(Stack::kMainStream);
        autosaved = std::filesystem::exists(userFolder / "Autosave.sav");
        if (c.load) {
          // What the menu's Load sends.
          app.loadSave->TakeAction(
              UI::ActionContext(UI::Action(UI::Event::EngineCommand, UI::Action::Show, "Engine_Loader", ""), 0.0));
          return;
        }
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
        SDL_PushEvent(&event);
      };
      std::vector<played::Step> steps = {
          {"the keeper's first words", [&] { return InMain(app, "s0")() && !keeper.Tasks().empty(); },
           c.climb ? ClickAt(kTowerDoor) : std::function<void()>(ask)},
      };
      if (c.climb) steps.push_back({"the lamp room", played::Frames(10), ask});
      // Closed without a question, the game has ended by now; a load
      // without one is no longer held.
      steps.push_back({"the answer awaited", played::Frames(20), [&] {
                         asked = !c.load || app.loadSave->HasPendingAction();
                         app.PostQuit();
                       }});
      played::Steps play(std::move(steps));
      EXPECT_EQ(played::Play(app, play, 600), 0);
    }
    EXPECT_EQ(sceneWhenAsked, c.climb ? "s1" : "s0");
    EXPECT_EQ(asked, c.climb) << Log();
    EXPECT_EQ(autosaved, c.climb);
  }
}

// The store room's door, clicked before the key is taken, with the key in
// the backpack's bar and with the key in hand: three different captions,
// so the second says more than "locked" and the opened door does not leave
// the locked door's words on screen.
TEST_F(FirstTimePlayer, TheStoreRoomDoorSaysHowToUseItsKeyAndOpenDoesNotStaySaidLocked) {
  constexpr SDL_Point kHook{588, 196}, kStoreDoor{690, 220};
  played::Shot noKey, keyInTheBar, opened;
  {
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app));
    Player& keeper = app.players->GetPlayer("Keeper");
    const auto shoot = [](played::Shot& shot) { return [&shot] { shot = played::PresentedShot(); }; };
    played::Steps play({
        {"a new game", InMain(app, "s0"), [&] {
           app.stack->ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s2", 0));
         }},
        {"the workshop", InMain(app, "s2"), ClickAt(kStoreDoor)},
        {"locked, no key", LogSays("s2: the store room is locked"), [] {}},
        {"its caption", played::Frames(3), shoot(noKey)},
        {"shot", played::Frames(1), ClickAt(kHook)},
        {"the key taken", Flag(app, "KEY_TAKEN_FL"), ClickAt(kStoreDoor)},
        {"its caption", played::Frames(4), shoot(keyInTheBar)},
        {"shot", played::Frames(1), [&] { ClickAt(ItemButton(keeper, "KEY"))(); }},
        {"the key in hand", played::Holding(app, "KEY"), ClickAt(kStoreDoor)},
        {"the door open", Flag(app, "STORE_OPEN_FL"), [] {}},
        {"its caption", played::Frames(3), shoot(opened)},
        {"shot", played::Frames(1), [&] { app.PostQuit(); }},
    });
    EXPECT_EQ(played::Play(app, play, 600), 0);
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck() << "\n" << Log();
  }
  // The captions' strip under the bars (UI_Main_SC.lua).
  constexpr int kLeft = 104, kTop = 552, kRight = 592, kBottom = 600;
  const auto differing = [&](const played::Shot& a, const played::Shot& b) {
    int count = 0;
    for (int y = kTop; y < kBottom; ++y)
      for (int x = kLeft; x < kRight; ++x) count += !played::Near(a.At(x, y), b.At(x, y));
    return count;
  };
  const struct {
    const char* what;
    const played::Shot& shot;
  } shots[] = {{"no key", noKey}, {"the key in the bar", keyInTheBar}, {"open", opened}};
  for (const auto& shot : shots) {
    SCOPED_TRACE(shot.what);
    ASSERT_FALSE(shot.shot.picture.IsEmpty());
    EXPECT_GT(played::CountPixels(shot.shot, kLeft, kTop, kRight, kBottom, played::Bright), 50) << "a caption";
  }
  EXPECT_GT(differing(noKey, keyInTheBar), 100) << "the key in the bar gets words of its own";
  EXPECT_GT(differing(keyInTheBar, opened), 100) << "the open door does not stay said locked";
}

// The workshop door swings on the hinges down its left side: over six
// seconds of its swing its left edge stays in the doorway's left side from
// top to bottom, and none of it leaves the doorway, while it opens and
// closes (its width changes).
TEST_F(FirstTimePlayer, TheWorkshopDoorSwingsOnItsSideHingesInsideItsDoorway) {
  // The doorway's opening in the workshop's picture. The door's wood and
  // its dark edge (Door.png) are brown, the wall, the doorway's frame and
  // the dark beyond it grey.
  constexpr int kLeft = 340, kTop = 300, kRight = 400, kBottom = 446;
  const auto wood = [](uint32_t pixel) { return played::Near(pixel & 0xFFFFFF, 0x7E4824); };
  const auto door = [](uint32_t pixel) {
    const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
    return red >= green + 25 && green >= blue + 10 && red <= 160;
  };
  std::vector<played::Shot> shots;
  {
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app));
    std::vector<played::Step> steps = {
        {"a new game", InMain(app, "s0"), [&] {
           app.stack->ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s2", 0));
         }},
        {"the workshop", InMain(app, "s2"), MoveTo(kSea)},  // the pointer away from the door
    };
    for (int shot = 0; shot < 13; ++shot)
      steps.push_back({"half a second more", played::Frames(10), [&] { shots.push_back(played::PresentedShot()); }});
    steps.push_back({"done", played::Frames(1), [&] { app.PostQuit(); }});
    played::Steps play(std::move(steps));
    EXPECT_EQ(played::Play(app, play, 600), 0);
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck() << "\n" << Log();
  }
  ASSERT_EQ(shots.size(), 13u);
  int narrowest = kRight - kLeft, widest = 0;
  for (size_t i = 0; i < shots.size(); ++i) {
    SCOPED_TRACE("shot " + std::to_string(i));
    const played::Shot& shot = shots[i];
    ASSERT_FALSE(shot.picture.IsEmpty());
    EXPECT_GT(played::CountPixels(shot, kLeft, kTop + 4, kLeft + 2, kBottom - 10, door), (kBottom - kTop - 14) * 2 - 10)
        << "the hinged edge in place";
    // Above the doorway and beside it, between the hearth's fire and the
    // store room's door.
    int outside = 0;
    for (int y = kTop - 120; y < kBottom; ++y)
      for (int x = kLeft - 40; x < kRight + 100; ++x)
        if (x < kLeft - 6 || x >= kRight + 6 || y < kTop - 6 || y >= kBottom + 6) outside += door(shot.At(x, y));
    EXPECT_EQ(outside, 0) << "the door out of its doorway";
    const int width = played::CountPixels(shot, kLeft, 370, kRight, 371, wood);
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
  }
  EXPECT_GT(widest - narrowest, 15) << "the door swings";
}

}  // namespace
