// The sample game's inventory, journal and task list played by a player: the
// built game runs in this process on a clock that moves 50 ms a frame, clicks
// are injected as the desktop sends them, and each step waits for what the
// game shows before the next. The letter taken from the lamp room's table is
// read in its own scene and put back, the key taken from its hook in the
// workshop opens the store room from the inventory, the journal and the task
// list are opened from the player's bar, the gull is played and the keeper
// again; then the game is saved and loaded into a new run. The frames
// of the inventory, the letter, the journal and the task list are written as
// build/demo_inventory.png, build/demo_letter.png, build/demo_journal.png and
// build/demo_tasks.png to look at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game_process.h"
#include "played_fixture.h"
#include "played_steps.h"
#include "platform/image/picture.h"
#include "qvui/handlers/event_handler.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "shell/engine_app.h"
#include "state/cursor.h"
#include "state/player.h"
#include "state/var_table.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

using played::Flag;
using played::HandClick;
using played::InMain;
using played::MoveMouse;

using played::Bright;
using played::CountPixels;
using played::Entries;
using played::EntriesOf;
using played::Near;
using played::Shot;
using played::TasksDone;

// The inventory strip "InvDialog" (UI_Player.lua): buttons of 32 pixels from
// (14, 506), 4 apart, in the backpack's order.
constexpr int kItemTop = 506;
int ItemLeft(const std::deque<std::string>& backpack, const std::string& item) {
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  return 14 + (found == backpack.end() ? 100 : int(found - backpack.begin())) * 36;
}

SDL_Point ItemButton(Player& player, const std::string& item) {
  return {ItemLeft(player.GetInventory().Backpack(), item) + 16, kItemTop + 16};
}

class DemoInventory : public played::GameTest {};

using Backpack = std::deque<std::string>;

// What the keeper holds, has written and has done when the run below ends:
// the key back from the door first, then the letter back from its scene.
const Backpack kBackpack = {"KEY", "LETTER", "MAP", "COINS"};
const Entries kEntries = {{"ENTRY_LAMP_DARK", "PAGE_LOG"},
                          {"ENTRY_LAMP_ROOM", "PAGE_LOG"},
                          {"ENTRY_LETTER_READ", "PAGE_LOG"},
                          {"ENTRY_STORE_OPENED", "PAGE_LOG"}};
const std::map<std::string, bool> kTasksDone = {{"TASK_LIGHT_LAMP", false},
                                                {"TASK_FIND_OIL", false},
                                                {"TASK_FIND_MATCHES", false},
                                                {"TASK_OPEN_STORE", true}};

// The picture of an item in the Items sheet, as its button shows it: the
// key's shaft, the letter's paper, the map's sea.
struct ItemPixel {
  const char* item;
  int x, y;
  uint32_t rgb;
};
// Where the held key is carried in the workshop: the wall, off every hot spot.
constexpr SDL_Point kHeldAt{500, 100};

constexpr ItemPixel kItemPixels[] = {{"KEY", 20, 16, 0xE0B030}, {"LETTER", 8, 22, 0xF4F0E4}, {"MAP", 8, 15, 0x4070A0}};

void ExpectItemButtons(const Shot& shot, const Backpack& backpack) {
  ASSERT_FALSE(shot.picture.IsEmpty());
  for (const ItemPixel& pixel : kItemPixels) {
    SCOPED_TRACE(pixel.item);
    ASSERT_NE(std::find(backpack.begin(), backpack.end(), pixel.item), backpack.end());
    const int x = ItemLeft(backpack, pixel.item) + pixel.x, y = kItemTop + pixel.y;
    EXPECT_TRUE(Near(shot.At(x, y), pixel.rgb)) << std::hex << shot.At(x, y) << " for " << pixel.rgb;
  }
}

// The task list's tick.
bool Green(uint32_t pixel) {
  const int r = pixel >> 16 & 0xFF, g = pixel >> 8 & 0xFF, b = pixel & 0xFF;
  return g > 180 && r < 140 && b < 140;
}

TEST_F(DemoInventory, TheKeyOpensTheStoreRoomTheLetterIsReadAndAllOfItSurvivesASave) {
  Shot inventoryShot, letterShot, journalShot, tasksShot, rebuiltShot, heldShot;
  {
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app));
    Stack& stack = *app.stack;
    PlayerManager& players = *app.players;
    const auto keeper = [&]() -> Player& { return players.GetPlayer("Keeper"); };
    const auto clickItem = [&](const char* item) {
      return [&, item] {
        const SDL_Point at = ItemButton(keeper(), item);
        HandClick(at.x, at.y);
      };
    };
    const auto always = [] { return true; };
    played::Steps play({
        {"the gallery", InMain(app, "s0"), [] { HandClick(455, 320); }},  // the tower: up to the lamp room
        // The keeper starts with the purse and the map; the letter lies on the table.
        {"the lamp room", InMain(app, "s1"), [&] {
           EXPECT_EQ(keeper().GetInventory().Backpack(), (Backpack{"MAP", "COINS"}));
           HandClick(616, 316);
         }},
        {"the letter taken", [&] { return keeper().GetInventory().GetBackpackSize() == 3; }, clickItem("LETTER")},
        {"the letter shown", [&] { return stack.FindStream("INVSTR_Letter") != nullptr; }, [] {}},
        {"the letter drawn", always, [&] {
           letterShot = played::PresentedShot();
           EXPECT_EQ(keeper().GetInventory().ViewableStream(), "INVSTR_Letter");
           EXPECT_EQ(keeper().GetInventory().GetItemIndex("LETTER"), -1) << "a shown item has left the backpack";
         }},
        {"the letter put away", always, [] { HandClick(400, 300); }},
        {"the letter back", [&] { return stack.FindStream("INVSTR_Letter") == nullptr; }, [&] {
           EXPECT_EQ(keeper().GetInventory().Backpack().front(), "LETTER") << "back in the backpack, first";
           EXPECT_EQ(keeper().GetInventory().ViewableStream(), "");
           HandClick(400, 460);  // the stairs down
         }},
        {"the workshop", InMain(app, "s2"), [] { HandClick(588, 196); }},  // the key on its hook
        {"the key taken", [&] { return keeper().GetInventory().GetBackpackSize() == 4; }, [] {}},
        {"the key's button drawn", always, [&] {
           inventoryShot = played::PresentedShot();
           clickItem("KEY")();
         }},
        {"the key on the cursor", [&] { return app.cursor->ItemCursor().name == "KEY"; },
         [] { played::MoveMouse(kHeldAt.x, kHeldAt.y); }},
        {"the key carried to the wall", played::Frames(2), [&] {
           heldShot = played::PresentedShot();
           HandClick(690, 220);
         }},
        {"the store room open", Flag(app, "STORE_OPEN_FL"), [&] {
           EXPECT_EQ(app.cursor->ItemCursor().name, "") << "the key went back into the backpack";
           HandClick(176, 428);  // the coin by the candle
         }},
        {"the coin found", [&] { return app.varTable->GetValue("COINS_VT") == 4; }, clickItem("COINS")},
        // The purse and the map open their scenes and keep their buttons.
        {"the purse open", [&] { return stack.FindStream("INVSTR_Coins") != nullptr; }, [&] {
           EXPECT_NE(keeper().GetInventory().GetItemIndex("COINS"), -1);
           HandClick(400, 300);
         }},
        {"the purse closed", [&] { return stack.FindStream("INVSTR_Coins") == nullptr; }, clickItem("MAP")},
        {"the map open", [&] { return stack.FindStream("INVSTR_Map") != nullptr; }, [&] {
           EXPECT_NE(keeper().GetInventory().GetItemIndex("MAP"), -1);
           HandClick(400, 300);
         }},
        {"the map closed", [&] { return stack.FindStream("INVSTR_Map") == nullptr; },
         [] { HandClick(451, 522); }},  // the journal in the player's bar
        {"the journal open", always, [] { HandClick(150, 140); }},  // the log's row in "JournalItems"
        {"the journal page", always, [&] { journalShot = played::PresentedShot(); }},
        {"the journal closed", always, [] { HandClick(650, 106); }},
        {"the task list", always, [] { HandClick(541, 522); }},
        // The tasks in the order given: the lamp's (the gallery), the oil's and
        // the matches' (the letter), the store room's (the key).
        {"the store task ticked", always, [] { HandClick(226, 260); }},
        // The lamp is not lit: the task is not done, and its mark goes again.
        {"the lamp's task ticked", always, [] { HandClick(224, 164); }},
        {"the mouse off the ticks", always, [] { MoveMouse(400, 300); }},
        {"the task list closed", always, [&] {
           tasksShot = played::PresentedShot();
           HandClick(544, 126);
         }},
        // Once the keeper has called the gull from the shore (as that chapter
        // does), the gulls in the workshop's sky play the gull.
        {"the gull called", always, [&] {
           app.flags->SetFlag("GULL_CALLED_FL", true);
           HandClick(120, 100);
         }},
        {"the keeper played again", [&] { return players.CurrentName() == "Gull"; }, [&] {
           EXPECT_FALSE(keeper().GetInventory().IsActive());
           EXPECT_TRUE(players.GetPlayer("Gull").GetInventory().IsActive());
           HandClick(120, 100);
         }},
        {"the keeper's buttons again", [&] { return players.CurrentName() == "Keeper"; }, [] {}},
        {"saved", always, [&] {
           rebuiltShot = played::PresentedShot();
           EXPECT_EQ(keeper().GetInventory().Backpack(), kBackpack);
           EXPECT_EQ(EntriesOf(keeper()), kEntries);
           EXPECT_EQ(TasksDone(keeper()), kTasksDone);
           EXPECT_TRUE(app.flags->GetFlag("LETTER_READ_FL"));
           EXPECT_TRUE(app.loadSave->SaveGame("Store Room", false)) << app.loadSave->LastError();
         }},
    });
    EXPECT_EQ(played::Play(app, play, 600), 0);  // the game's objects are gone from here on
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  }
  played::WriteShot(inventoryShot, "demo_inventory.png");
  played::WriteShot(letterShot, "demo_letter.png");
  played::WriteShot(journalShot, "demo_journal.png");
  played::WriteShot(tasksShot, "demo_tasks.png");

  ExpectItemButtons(inventoryShot, {"KEY", "LETTER", "MAP", "COINS"});
  // The held key is the pointer: its own picture from "Items", its middle on
  // the mouse.
  {
    const platform::image::Picture items = played::SourcePicture("Items.png");
    ASSERT_FALSE(heldShot.picture.IsEmpty());
    int opaque = 0, shown = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x) {
        const uint32_t source = played::PixelOf(items, x, y);
        if (source >> 24 != 0xFF) continue;
        ++opaque;
        shown += Near(heldShot.At(kHeldAt.x - 16 + x, kHeldAt.y - 16 + y), source);
      }
    EXPECT_GT(opaque, 50);
    EXPECT_GE(shown, opaque * 9 / 10) << "the key's picture at the pointer";
  }
  ExpectItemButtons(rebuiltShot, kBackpack);
  // The UI made again for each player draws its pictures again: the menu
  // button's face in the corner, not the bare panel under it.
  EXPECT_TRUE(Near(rebuiltShot.At(30, 580), 0x344A66)) << std::hex << rebuiltShot.At(30, 580);
  // The letter in its box over the lamp room; the journal's page with its
  // entries, the newest first, and its row in the list of pages.
  EXPECT_TRUE(Near(letterShot.At(330, 212), 0x10353C)) << std::hex << letterShot.At(330, 212);
  EXPECT_TRUE(Near(journalShot.At(500, 400), 0x2A2218)) << std::hex << journalShot.At(500, 400);
  EXPECT_GT(CountPixels(journalShot, 322, 152, 600, 166, Bright), 40) << "the newest entry";
  EXPECT_GT(CountPixels(journalShot, 322, 176, 600, 190, Bright), 40) << "the entry before it";
  EXPECT_GT(CountPixels(journalShot, 322, 240, 600, 254, Bright), 40) << "the first entry, below the others";
  EXPECT_GT(CountPixels(journalShot, 160, 128, 290, 142, Bright), 20) << "the page's row";
  // The task list: the store room's task ticked, the lamp's not.
  EXPECT_GT(CountPixels(tasksShot, 214, 246, 236, 268, Green), 5) << "the store room's tick";
  EXPECT_EQ(CountPixels(tasksShot, 214, 150, 236, 172, Green), 0) << "the lamp's box";
  EXPECT_GT(CountPixels(tasksShot, 236, 246, 400, 268, Bright), 40) << "the store room's task";

  // The save loaded into a new run: the keeper plays, with the same items
  // and their buttons, the journal, the ticked task and the flags.
  Shot loadedShot;
  {
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app, {(userFolder / "Store Room.sav").string()}));
    played::Steps play({{"the loaded game drawn", [] { return true; }, [&] {
                              loadedShot = played::PresentedShot();
                              ASSERT_NE(app.players->Current(), nullptr);
                              Player& keeper = *app.players->Current();
                              EXPECT_EQ(keeper.Name(), "Keeper");
                              EXPECT_EQ(keeper.GetInventory().Backpack(), kBackpack);
                              EXPECT_TRUE(keeper.GetInventory().IsActive());
                              EXPECT_EQ(EntriesOf(keeper), kEntries);
                              EXPECT_EQ(TasksDone(keeper), kTasksDone);
                              for (const char* flag : {"STORE_OPEN_FL", "LETTER_READ_FL", "KEY_TAKEN_FL", "COIN_FOUND_FL"})
                                EXPECT_TRUE(app.flags->GetFlag(flag)) << flag;
                              EXPECT_EQ(app.varTable->GetValue("COINS_VT"), 4);
                              EXPECT_EQ(app.stack->GetSceneName(Stack::kMainStream), "s2");
                            }}});
    EXPECT_EQ(played::Play(app, play, 6), 0);
    ASSERT_TRUE(play.Finished());
  }
  played::WriteShot(loadedShot, "demo_loaded.png");
  played::WriteShot(rebuiltShot, "demo_rebuilt.png");
  ExpectItemButtons(loadedShot, kBackpack);
}

// The journal and the task list open from the player's bar one at a time:
// the one opened shuts the other, which would otherwise lie half under it.
TEST_F(DemoInventory, TheJournalAndTheTaskListShutEachOtherAsTheyOpen) {
  // Where each shows its "Close", clear of the other (over the lamp room's
  // dark wall when shut).
  constexpr int kJournalClose[] = {630, 96, 672, 116}, kTasksClose[] = {520, 114, 570, 136};
  constexpr SDL_Point kJournal{451, 522}, kTasks{541, 522};
  const auto closeLabel = [](const Shot& shot, const int* rect) {
    return CountPixels(shot, rect[0], rect[1], rect[2], rect[3], Bright);
  };
  Shot tasksOpen, journalOpen;
  CEngineApp app;
  ASSERT_TRUE(played::StartGame(app));
  const auto always = [] { return true; };
  played::Steps play({
      {"a new game", InMain(app, "s0"), [] { played::HandClick(455, 320); }},
      {"the lamp room", InMain(app, "s1"), [&] { played::HandClick(kJournal.x, kJournal.y); }},
      {"the journal open", always, [&] { played::HandClick(kTasks.x, kTasks.y); }},
      {"the task list open", always, [&] { played::MoveMouse(400, 300); }},
      {"the task list drawn", always, [&] {
         tasksOpen = played::PresentedShot();
         played::HandClick(kJournal.x, kJournal.y);
       }},
      {"the journal again", always, [&] { played::MoveMouse(400, 300); }},
      {"the journal drawn", always, [&] {
         journalOpen = played::PresentedShot();
         app.PostQuit();
       }},
  });
  EXPECT_EQ(played::Play(app, play, 300), 0);
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  ASSERT_FALSE(tasksOpen.picture.IsEmpty());
  ASSERT_FALSE(journalOpen.picture.IsEmpty());
  EXPECT_GT(closeLabel(tasksOpen, kTasksClose), 20) << "the task list";
  EXPECT_EQ(closeLabel(tasksOpen, kJournalClose), 0) << "the journal shut";
  EXPECT_GT(closeLabel(journalOpen, kJournalClose), 20) << "the journal";
  // Opened, the journal shows its first page at once: the keeper's log
  // with the gallery's and the lamp room's entries.
  EXPECT_GT(CountPixels(journalOpen, 322, 140, 660, 200, Bright), 40) << "the keeper's log";
  EXPECT_EQ(closeLabel(journalOpen, kTasksClose), 0) << "the task list shut";
}


// The keeper's log grown long (the story's entries up to the dawn) scrolls:
// the wheel over the page moves its entries up to show the oldest ones, and
// back; the page's scroll bar is shown beside it.
TEST_F(DemoInventory, ALongJournalPageScrollsToItsOldestEntries) {
  static constexpr SDL_Point kJournal{451, 522}, kLogRow{150, 140}, kOverThePage{500, 300};
  // The page's column of text, and its scroll bar's up arrow.
  constexpr int kPage[] = {322, 136, 660, 488};
  constexpr SDL_Point kBarArrow{682, 138};
  const auto inkRows = [&](const Shot& shot) {
    std::vector<int> rows;
    for (int y = kPage[1]; y < kPage[3]; ++y)
      if (CountPixels(shot, kPage[0], y, kPage[2], y + 1, Bright) > 2) rows.push_back(y);
    return rows;
  };
  const auto wheel = [](int steps) {
    return [steps] {
      SDL_Event event{};
      event.type = SDL_MOUSEWHEEL;
      event.wheel.y = steps;
      SDL_PushEvent(&event);
    };
  };
  Shot top, scrolled, back;
  CEngineApp app;
  ASSERT_TRUE(played::StartGame(app));
  const auto always = [] { return true; };
  played::Steps play({
      {"a new game", InMain(app, "s0"), [&] {
         Player& keeper = app.players->GetPlayer("Keeper");
         for (const char* entry : {"ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ", "ENTRY_STORE_OPENED", "ENTRY_LENS_SET",
                                   "ENTRY_OIL_TAKEN", "ENTRY_GULL_CALLED", "ENTRY_MATCHES_DROPPED", "ENTRY_LAMP_FILLED",
                                   "ENTRY_MATCHES_TAKEN", "ENTRY_LAMP_LIT", "ENTRY_DAWN"})
           keeper.AddJournalEntry(entry, "PAGE_LOG");
         HandClick(kJournal.x, kJournal.y);
       }},
      {"the journal", always, [] { HandClick(kLogRow.x, kLogRow.y); }},
      {"the log", always, [] { MoveMouse(kOverThePage.x, kOverThePage.y); }},
      {"the log drawn", always, [&] {
         top = played::PresentedShot();
         wheel(-20)();
       }},
      {"scrolled down", always, [&] {
         scrolled = played::PresentedShot();
         wheel(20)();
       }},
      {"scrolled back", always, [&] {
         back = played::PresentedShot();
         app.PostQuit();
       }},
  });
  EXPECT_EQ(played::Play(app, play, 300), 0);
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  for (const Shot* shot : {&top, &scrolled, &back}) ASSERT_FALSE(shot->picture.IsEmpty());
  played::WriteShot(scrolled, "demo_journal_scrolled.png");

  const std::vector<int> atTop = inkRows(top), atEnd = inkRows(scrolled);
  ASSERT_FALSE(atTop.empty());
  ASSERT_FALSE(atEnd.empty());
  EXPECT_NE(atTop, atEnd) << "the wheel moved the entries";
  EXPECT_EQ(inkRows(back), atTop) << "and back to the newest";
  EXPECT_TRUE(Bright(top.At(kBarArrow.x, kBarArrow.y))) << "the scroll bar beside the page: " << std::hex
                                                        << top.At(kBarArrow.x, kBarArrow.y);
}

}  // namespace

namespace {

// A press and its release within one frame, as "click" injects them (and a
// quick player can make them), pick an item from its button all the same.
TEST(DemoInventoryQuickClick, PicksTheLetterFromItsButton) {
  TempFolder home{"qv_inventory_click"};
  // The tower, the letter on the table, then the letter's button: first in the strip.
  GameProcess game(kDemo / "game", home.Path(),
                   {{"QV_MAX_FRAMES", "10"}, {"QV_INPUT", "1 click 455 320; 3 click 616 316; 6 click 30 522"}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_EQ(game.ExitCode(), 0);
  const std::string log = DemoLog(home.Path());
  EXPECT_NE(log.find("LetterView ran on INVSTR_Letter"), std::string::npos) << log;
}

}  // namespace

namespace {

// The map, opened from its button (first in the strip), folds up at a click
// off its places; on the land the keeper first says that no path leads
// there, which the scene reads from the map picture's colour under the click.
TEST(DemoMapClick, TheLandAwayFromThePlacesHasNoPath) {
  const struct {
    const char* name;
    const char* input;
    bool noPath;
  } cases[] = {
      {"the land", "1 click 30 522; 4 click 300 180", true},
      {"the sea", "1 click 30 522; 4 click 500 200", false},
      {"beside the map", "1 click 30 522; 4 click 700 420", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home{"qv_map_click"};
    GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "10"}, {"QV_INPUT", c.input}});
    ASSERT_TRUE(game.WaitForExit(kTimeout));
    EXPECT_EQ(game.ExitCode(), 0);
    const std::string log = DemoLog(home.Path());
    ASSERT_NE(log.find("MapView ran on INVSTR_Map"), std::string::npos) << log;
    EXPECT_EQ(log.find("MapView: no path leads there") != std::string::npos, c.noPath) << log;
  }
}

}  // namespace
