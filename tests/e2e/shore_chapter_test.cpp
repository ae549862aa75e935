// The middle chapter of the sample game played in this process: the keeper,
// let into the store room, takes the oil from the cask and reads the
// logbook, opens the map and goes to the shore, turns to the cliff and calls
// a gull; the gull is played in its nest, takes the matchbox and flies it to
// the gallery, where the keeper plays on; and a game saved as the gull in
// its nest loads as it was. The store room, the shore's cliff, the nest and
// the gull's journal are written as build/demo_store.png,
// build/demo_shore.png, build/demo_nest.png and build/demo_gull_journal.png
// to look at.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo_sounds.h"
#include "played_fixture.h"
#include "played_steps.h"
#include "save/load_save.h"
#include "scene/scene_request.h"
#include "scene/stack.h"
#include "shell/engine_app.h"
#include "shore.h"
#include "state/engine_flags.h"
#include "state/player.h"

namespace {

namespace fs = std::filesystem;
using played::ClickAt;
using played::Flag;
using played::HandClick;
using played::InMain;
using played::Playing;

using Backpack = std::deque<std::string>;
using played::Bright;
using played::CountPixels;
using played::Entries;
using played::EntriesOf;
using played::TasksDone;

bool Holds(Player& player, const char* item) { return player.GetInventory().GetItemIndex(item) != -1; }

// Whether `part` appears in `whole` in the same order, others between.
bool InOrder(const Entries& part, const Entries& whole) {
  auto at = whole.begin();
  for (const auto& entry : part) {
    at = std::find(at, whole.end(), entry);
    if (at == whole.end()) return false;
    ++at;
  }
  return true;
}

// The inventory strip "InvDialog": buttons of 32 pixels from (14, 506), 4
// apart, in the backpack's order.
SDL_Point ItemButton(Player& player, const std::string& item) {
  const Backpack& backpack = player.GetInventory().Backpack();
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  return {14 + int(found - backpack.begin()) * 36 + 16, 506 + 16};
}

// What the scenes lay out: the cask and the logbook in the store room, the
// map's mark of the shore, the left node strip, the gull's matchbox and the
// lighthouse it flies to; the task list's first box and its close button.
constexpr SDL_Point kCask{330, 330}, kLogbook{615, 180}, kShoreMark{317, 328}, kLeftStrip{20, 240};
constexpr SDL_Point kMatchbox{512, 334}, kFlyAway{100, 220};
constexpr SDL_Point kOpenTasks{541, 522}, kFirstTask{226, 164}, kCloseTasks{544, 126};
// The journal's button, its first page's row.
constexpr SDL_Point kOpenJournal{451, 522}, kFirstPage{150, 140};
constexpr SDL_Point kNest{(moviegen::kNestLeft + moviegen::kNestRight) / 2, (moviegen::kNestTop + moviegen::kNestBottom) / 2};

// Frames the keeper's line and the whistle take, and some more.
constexpr int kCallFrames =
    int((demo_sounds::kKeeperNestSeconds + demo_sounds::kWhistleSeconds) * 1000 / played::kFrameMs) + 10;

// Pixels the three shots must show, each in its picture's own colour.
struct ShotPixel {
  const char* what;
  int x, y;
  uint32_t rgb;
};
constexpr ShotPixel kStorePixels[] = {{"the logbook's box", 160, 60, 0x10353C}, {"the cask's hoops", 270, 288, 0x323238}};
constexpr ShotPixel kShorePixels[] = {{"the cliff", 760, 300, 0x5C5248}, {"the nest's red glint", 588, 100, 0xD23228}};
constexpr ShotPixel kNestPixels[] = {{"the matchbox's blue band", 512, 335, 0x284696},
                                     {"the far tower's red band", 102, 196, 0xBE3232}};

void ExpectPixels(const played::Shot& shot, const char* name, const ShotPixel* pixels, size_t count) {
  SCOPED_TRACE(name);
  ASSERT_FALSE(shot.picture.IsEmpty());
  for (size_t i = 0; i < count; ++i) {
    const uint32_t seen = shot.At(pixels[i].x, pixels[i].y) & 0xFFFFFF;
    EXPECT_TRUE(played::Near(seen, pixels[i].rgb)) << pixels[i].what << ": " << std::hex << seen;
  }
}

class ShoreChapter : public played::GameTest {};

TEST_F(ShoreChapter, TheKeeperTakesTheOilCallsTheGullAndTheGullDropsTheMatchesOnTheGallery) {
  played::Shot storeShot, shoreShot, nestShot;
  CEngineApp app;
  ASSERT_TRUE(played::StartGame(app));
  Stack& stack = *app.stack;
  PlayerManager& players = *app.players;
  EngineFlags& flags = *app.flags;
  Player& keeper = players.GetPlayer("Keeper");
  Player& gull = players.GetPlayer("Gull");
  const auto always = [] { return true; };
  Entries keeperBefore;
  int waited = 0;

  played::Steps play({
      // The keeper has the map and the store room open, and stands in it.
      {"a game", [&] { return players.Current() != nullptr && !stack.GetSceneName(Stack::kMainStream).empty(); }, [&] {
         flags.SetFlag("STORE_OPEN_FL", true);
         if (!Holds(keeper, "MAP")) keeper.GetInventory().AddItemToInventory("MAP", false);
         keeperBefore = EntriesOf(keeper);
         stack.ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s4", 0));
       }},
      {"the store room", InMain(app, "s4"), ClickAt(kLogbook)},
      {"the logbook open", always, [] {}},
      {"the logbook drawn", always, [&] { storeShot = played::PresentedShot(); }},
      // The cask is out of reach while the book is open: this click shuts it.
      {"the logbook shut", always, ClickAt(kCask)},
      {"the cask", always, [&] {
         EXPECT_FALSE(flags.GetFlag("OIL_TAKEN_FL")) << "the open logbook keeps the cask's hot spot back";
         ClickAt(kCask)();
       }},
      {"the oil taken", Flag(app, "OIL_TAKEN_FL"), ClickAt(kCask)},
      {"the cask again", always, [&] {
         EXPECT_EQ(std::count(keeper.GetInventory().Backpack().begin(), keeper.GetInventory().Backpack().end(), "OIL"), 1)
             << "the cask gives one flask";
         ClickAt(ItemButton(keeper, "MAP"))();
       }},
      {"the map open", [&] { return stack.FindStream("INVSTR_Map") != nullptr; }, ClickAt(kShoreMark)},
      // Facing the sea the nest is not in view: a click where it would be
      // calls nobody.
      {"the shore", InMain(app, "s5"), [&] {
         EXPECT_EQ(stack.FindStream("INVSTR_Map"), nullptr) << "the map folds as the keeper goes";
         EXPECT_TRUE(Holds(keeper, "MAP"));
         ClickAt(kNest)();
       }},
      {"the keeper's line and whistle had time", [&] { return ++waited > kCallFrames; }, [&] {
         EXPECT_FALSE(flags.GetFlag("GULL_CALLED_FL"));
         ClickAt(kLeftStrip)();
       }},
      {"turned to the cliff", always, [] { played::MoveMouse(400, 300); }},  // off the strip, which turns on
      {"the cliff drawn", always, [&] {
         shoreShot = played::PresentedShot();
         ClickAt(kNest)();
       }},
      {"the gull called", Flag(app, "GULL_CALLED_FL"), [] {}},
      {"the gull in its nest", Playing(app, "Gull", "s6"), [&] {
         EXPECT_FALSE(keeper.GetInventory().IsActive());
         EXPECT_TRUE(gull.GetInventory().IsActive());
         EXPECT_TRUE(gull.GetInventory().Backpack().empty());
         EXPECT_EQ(TasksDone(gull), (std::map<std::string, bool>{{"TASK_BRING_MATCHES", false}}));
       }},
      {"the nest drawn", always, [&] {
         nestShot = played::PresentedShot();
         ClickAt(kFlyAway)();
       }},
      // Without the matchbox the gull stays.
      {"an empty beak", always, [&] {
         EXPECT_EQ(players.CurrentName(), "Gull");
         EXPECT_FALSE(flags.GetFlag("MATCHES_DROPPED_FL"));
         ClickAt(kMatchbox)();
       }},
      {"the matchbox taken", Flag(app, "MATCHES_FOUND_FL"), [&] {
         EXPECT_EQ(gull.GetInventory().Backpack(), Backpack{"MATCHES"});
         EXPECT_FALSE(Holds(keeper, "MATCHES"));
         ClickAt(kOpenTasks)();
       }},
      {"the task list", always, ClickAt(kFirstTask)},
      {"the gull's task ticked", [&] { return TasksDone(gull)["TASK_BRING_MATCHES"]; }, ClickAt(kCloseTasks)},
      {"the task list closed", always, ClickAt(kFlyAway)},
      {"the keeper on the gallery", Playing(app, "Keeper", "s0"), [&] {
         EXPECT_TRUE(flags.GetFlag("MATCHES_DROPPED_FL"));
         EXPECT_TRUE(gull.GetInventory().Backpack().empty()) << "the matchbox left the gull's beak";
         EXPECT_TRUE(Holds(keeper, "OIL"));
         EXPECT_TRUE(Holds(keeper, "MAP"));
         EXPECT_FALSE(Holds(keeper, "MATCHES")) << "the keeper picks the box up on the gallery";
         EXPECT_TRUE(keeper.GetInventory().IsActive());
         EXPECT_FALSE(gull.GetInventory().IsActive());
         Entries keeperAfter = keeperBefore;
         for (const char* entry : {"ENTRY_OIL_TAKEN", "ENTRY_GULL_CALLED", "ENTRY_MATCHES_DROPPED"})
           keeperAfter.emplace_back(entry, "PAGE_LOG");
         EXPECT_TRUE(InOrder(keeperAfter, EntriesOf(keeper)));
         EXPECT_EQ(EntriesOf(gull), (Entries{{"ENTRY_GULL_WOKEN", "PAGE_GULL"}, {"ENTRY_GULL_FOUND_MATCHES", "PAGE_GULL"}}));
         EXPECT_EQ(TasksDone(gull), (std::map<std::string, bool>{{"TASK_BRING_MATCHES", true}}));
         app.PostQuit();
       }},
  });
  EXPECT_EQ(played::Play(app, play, 1500), 0);  // the game's objects are gone from here on
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();

  played::WriteShot(storeShot, "demo_store.png");
  played::WriteShot(shoreShot, "demo_shore.png");
  played::WriteShot(nestShot, "demo_nest.png");
  ExpectPixels(storeShot, "the store room", kStorePixels, std::size(kStorePixels));
  ExpectPixels(shoreShot, "the shore", kShorePixels, std::size(kShorePixels));
  ExpectPixels(nestShot, "the nest", kNestPixels, std::size(kNestPixels));
}

// A game saved while the gull plays in its nest loads with the gull in the
// nest, holding the matchbox: its task's completion comes back with the
// scene, and its journal shows the gull's own page.
TEST_F(ShoreChapter, AGameSavedAsTheGullLoadsWithTheGullInItsNest) {
  {
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app));
    Stack& stack = *app.stack;
    PlayerManager& players = *app.players;
    played::Steps play({
        {"a game", [&] { return players.Current() != nullptr && !stack.GetSceneName(Stack::kMainStream).empty(); }, [&] {
           ASSERT_TRUE(players.SetCurrentPlayer("Gull", true, true));
           stack.ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s6", 0));
         }},
        {"the nest", InMain(app, "s6"), [] { HandClick(kMatchbox.x, kMatchbox.y); }},
        {"the matchbox taken", Flag(app, "MATCHES_FOUND_FL"), [&] {
           EXPECT_TRUE(app.loadSave->SaveGame("Nest", false)) << app.loadSave->LastError();
           app.PostQuit();
         }},
    });
    EXPECT_EQ(played::Play(app, play, 600), 0);
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  }

  played::Shot journalShot;
  CEngineApp app;
  ASSERT_TRUE(played::StartGame(app, {(userFolder / "Nest.sav").string()}));
  PlayerManager& players = *app.players;
  Player& gull = players.GetPlayer("Gull");
  const auto always = [] { return true; };
  played::Steps play({
      {"the loaded nest", InMain(app, "s6"), [&] {
         EXPECT_EQ(players.CurrentName(), "Gull");
         EXPECT_EQ(gull.GetInventory().Backpack(), Backpack{"MATCHES"});
         EXPECT_TRUE(gull.GetInventory().IsActive());
         EXPECT_FALSE(players.GetPlayer("Keeper").GetInventory().IsActive());
         EXPECT_EQ(TasksDone(gull), (std::map<std::string, bool>{{"TASK_BRING_MATCHES", false}}));
         ClickAt(kOpenTasks)();
       }},
      {"the task list", always, ClickAt(kFirstTask)},
      {"the task ticked", [&] { return TasksDone(gull)["TASK_BRING_MATCHES"]; }, ClickAt(kCloseTasks)},
      {"the task list closed", always, ClickAt(kOpenJournal)},
      {"the journal", always, ClickAt(kFirstPage)},
      {"the gull's page", always, [] { played::MoveMouse(400, 300); }},
      {"the gull's page drawn", always, [&] {
         journalShot = played::PresentedShot();
         app.PostQuit();
       }},
  });
  EXPECT_EQ(played::Play(app, play, 600), 0);
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();

  played::WriteShot(journalShot, "demo_gull_journal.png");
  ASSERT_FALSE(journalShot.picture.IsEmpty());
  EXPECT_GT(CountPixels(journalShot, 160, 128, 290, 142, Bright), 20) << "the gull's page in the list";
  EXPECT_GT(CountPixels(journalShot, 322, 152, 600, 166, Bright), 40) << "the newest entry";
  EXPECT_GT(CountPixels(journalShot, 322, 190, 600, 204, Bright), 40) << "the first entry, below the newest's two lines";
}

}  // namespace
