// The keeper's chapter of the sample game played from a new game, in this
// process on a fixed clock, with clicks injected as the desktop sends them:
// the letter taken from the lamp room's table and read, the key taken from
// its hook in the workshop and the store room opened with it, the lens set
// on its stand in the physics puzzle; then, with the oil and the matches
// the other chapters bring (put in place here directly), the lamp filled,
// the matches picked up on the gallery and the lamp lit with them, and the
// game going on to the ship's cut-scene. The flags, the backpack, the
// journal and the tasks are checked at three points; the lightning over the
// lamp room and the lit lamp are looked at in screenshots, kept as
// build/e2e_screenshots/keeper_*.png.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "played_fixture.h"
#include "played_steps.h"
#include "scene/stack.h"
#include "sdl_keys.h"
#include "shell/engine_app.h"
#include "state/cursor.h"
#include "state/engine_flags.h"
#include "state/player.h"
#include "state/var_table.h"

namespace {

namespace fs = std::filesystem;
using namespace played;

using Backpack = std::deque<std::string>;
using Entries = std::vector<std::string>;
using Tasks = std::map<std::string, bool>;  // task, complete

// Where the scenes and the UI put what the keeper clicks, in design pixels.
constexpr SDL_Point kTower{455, 320}, kLetter{616, 316}, kStairs{400, 460}, kHook{588, 196}, kStoreDoor{690, 220},
    kLamp{400, 190}, kLens{200, 420}, kFillLamp{696, 448}, kGalleryDoor{20, 200}, kMatchbox{616, 408},
    kAway{700, 100}, kPutAway{400, 300};
// The lens's way from the floor over the holder's wall and down into it.
constexpr SDL_Point kOverTheWall[] = {{250, 360}, {300, 320}, {400, 320}, {500, 320}, {600, 320}};
constexpr SDL_Point kIntoTheHolder[] = {{600, 380}, {600, 400}};

// The inventory strip's buttons: 32 pixels from (14, 506), 4 apart, in the
// backpack's order.
SDL_Point ItemButton(const Backpack& backpack, const std::string& item) {
  const auto found = std::find(backpack.begin(), backpack.end(), item);
  return {14 + int(found - backpack.begin()) * 36 + 16, 506 + 16};
}

// What the keeper has at one point of the chapter.
struct Keeper {
  Backpack backpack;
  Entries entries;
  Tasks tasks;
  std::map<std::string, bool> flags;
};

const char* const kFlags[] = {"LETTER_TAKEN_FL", "LETTER_READ_FL", "KEY_TAKEN_FL",  "STORE_OPEN_FL", "LENS_SET_FL",
                              "LAMP_FILLED_FL",  "MATCHES_TAKEN_FL", "LAMP_LIT_FL"};

Keeper Look(CEngineApp& app) {
  Keeper seen;
  Player& keeper = app.players->GetPlayer("Keeper");
  const auto& order = keeper.GetInventory().Backpack();
  seen.backpack.assign(order.begin(), order.end());
  for (const Player::JournalEntry& entry : keeper.Entries()) {
    EXPECT_EQ(entry.page, "PAGE_LOG") << entry.entry;
    seen.entries.push_back(entry.entry);
  }
  for (const Player::Task& task : keeper.Tasks()) seen.tasks[task.name] = keeper.IsTaskComplete(task);
  for (const char* flag : kFlags) seen.flags[flag] = app.flags->GetFlag(flag);
  return seen;
}

// The flags of kFlags that are set, in its order.
std::vector<std::string> SetFlags(const Keeper& keeper) {
  std::vector<std::string> set;
  for (const char* flag : kFlags)
    if (keeper.flags.at(flag)) set.push_back(flag);
  return set;
}

class KeeperChapter : public GameTest {};

TEST_F(KeeperChapter, TheLetterTheKeyTheLensTheOilAndTheMatchesLightTheLamp) {
  Keeper afterTheLetter, afterTheLens, atTheEnd;
  std::string sceneAtTheEnd;
  double oilInTheLamp = -1;
  bool filledWithoutOil = true, oilLeftTheBackpack = false, matchesLeftTheBackpack = false;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    Stack& stack = *app.stack;
    Player* keeper = nullptr;
    const auto clickItem = [&keeper](const char* item) {
      return [&keeper, item] {
        const auto& order = keeper->GetInventory().Backpack();
        const SDL_Point at = ItemButton(Backpack(order.begin(), order.end()), item);
        HandClick(at.x, at.y);
      };
    };
    const auto always = [] { return true; };

    std::vector<Step> steps = {
        {"a new game on the gallery", InMain(app, "s0"), [&] {
           keeper = &app.players->GetPlayer("Keeper");
           PushDebugModeKeys();
         }},
        {"the keeper's first task", [&] { return !keeper->Tasks().empty(); }, ClickAt(kTower)},
        {"the lamp room", InMain(app, "s1"), ClickAt(kLetter)},
        {"the letter taken", Flag(app, "LETTER_TAKEN_FL"), clickItem("LETTER")},
        {"the letter shown", [&] { return stack.FindStream("INVSTR_Letter") != nullptr; }, ClickAt(kPutAway)},
        {"the letter read", [&] { return stack.FindStream("INVSTR_Letter") == nullptr; }, [&] {
           afterTheLetter = Look(app);
           MoveMouse(kAway.x, kAway.y);
         }},
        // The storm breaks eight seconds after the keeper came in.
        {"the lightning", Frames(154), PushScreenshotKey},
        {"the lightning's screenshot", always, ClickAt(kStairs)},
        {"the workshop", InMain(app, "s2"), ClickAt(kHook)},
        {"the key taken", Flag(app, "KEY_TAKEN_FL"), clickItem("KEY")},
        {"the key on the cursor", Holding(app, "KEY"), ClickAt(kStoreDoor)},
        {"the store room open", Flag(app, "STORE_OPEN_FL"), ClickAt(kStairs)},
        {"the lamp room again", InMain(app, "s1"), ClickAt(kLamp)},
        {"the lens on the floor", InMain(app, "s3"), ClickAt(kLens)},
    };
    for (SDL_Point at : kOverTheWall) steps.push_back({"the lens carried", always, MoveTo(at)});
    steps.push_back({"the lens over the holder", Frames(40), MoveTo(kIntoTheHolder[0])});
    steps.push_back({"the lens let down", always, MoveTo(kIntoTheHolder[1])});
    const std::vector<Step> rest = {
        {"the lens set", Flag(app, "LENS_SET_FL"), [&] { afterTheLens = Look(app); }},
        // Back in the lamp room, the fill button without oil in the backpack.
        {"back from the lens", InMain(app, "s1"), ClickAt(kFillLamp)},
        {"the fill refused", Frames(4), [&] {
           filledWithoutOil = app.flags->GetFlag("LAMP_FILLED_FL");
           // What the store room and the gull's chapter give the keeper.
           keeper->GetInventory().AddItemToInventory("OIL", false);
           app.flags->SetFlag("MATCHES_DROPPED_FL", true);
         }},
        {"the oil in the backpack", always, ClickAt(kFillLamp)},
        {"the lamp filled", Flag(app, "LAMP_FILLED_FL"), [&] {
           oilLeftTheBackpack = keeper->GetInventory().GetItemIndex("OIL") == -1;
           oilInTheLamp = app.varTable->GetValue("OIL_VT");
           HandClick(kGalleryDoor.x, kGalleryDoor.y);
         }},
        {"the gallery with the matches", InMain(app, "s0"), ClickAt(kMatchbox)},
        {"the matches taken", Flag(app, "MATCHES_TAKEN_FL"), ClickAt(kTower)},
        {"the lamp room at the end", InMain(app, "s1"), clickItem("MATCHES")},
        {"the matches on the cursor", Holding(app, "MATCHES"), ClickAt(kLamp)},
        {"the lamp lit", Flag(app, "LAMP_LIT_FL"), [&] {
           matchesLeftTheBackpack = keeper->GetInventory().GetItemIndex("MATCHES") == -1;
           atTheEnd = Look(app);
           MoveMouse(kAway.x, kAway.y);
         }},
        {"the glow drawn", Frames(2), PushScreenshotKey},
        {"the ship's cut-scene", InMain(app, "s7"), [&] { sceneAtTheEnd = stack.GetSceneName(Stack::kMainStream); }},
    };
    steps.insert(steps.end(), rest.begin(), rest.end());
    Steps play(std::move(steps));
    EXPECT_EQ(Play(app, play, 900), 0);
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck() << "\n" << Log();
  }

  // The letter read: the lamp's task from the gallery and the two the letter
  // gave; the keeper started with the map and the purse.
  EXPECT_EQ(afterTheLetter.backpack, (Backpack{"LETTER", "MAP", "COINS"}));
  EXPECT_EQ(afterTheLetter.entries, (Entries{"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ"}));
  EXPECT_EQ(afterTheLetter.tasks, (Tasks{{"TASK_LIGHT_LAMP", false}, {"TASK_FIND_OIL", false}, {"TASK_FIND_MATCHES", false}}));
  EXPECT_EQ(SetFlags(afterTheLetter), (std::vector<std::string>{"LETTER_TAKEN_FL", "LETTER_READ_FL"}));

  // The lens set: the key back in the backpack from the store room's door.
  EXPECT_EQ(afterTheLens.backpack, (Backpack{"KEY", "LETTER", "MAP", "COINS"}));
  EXPECT_EQ(afterTheLens.entries, (Entries{"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ",
                                           "ENTRY_STORE_OPENED", "ENTRY_LENS_SET"}));
  EXPECT_EQ(afterTheLens.tasks, (Tasks{{"TASK_LIGHT_LAMP", false}, {"TASK_FIND_OIL", false},
                                       {"TASK_FIND_MATCHES", false}, {"TASK_OPEN_STORE", true}}));
  EXPECT_EQ(SetFlags(afterTheLens), (std::vector<std::string>{"LETTER_TAKEN_FL", "LETTER_READ_FL", "KEY_TAKEN_FL",
                                                              "STORE_OPEN_FL", "LENS_SET_FL"}));

  // The lamp lit: the oil poured in, the matches used, every task complete.
  EXPECT_FALSE(filledWithoutOil) << "no oil, no filling";
  EXPECT_TRUE(oilLeftTheBackpack);
  EXPECT_EQ(oilInTheLamp, 1.0);
  EXPECT_TRUE(matchesLeftTheBackpack);
  EXPECT_EQ(atTheEnd.backpack, (Backpack{"KEY", "LETTER", "MAP", "COINS"}));
  EXPECT_EQ(atTheEnd.entries, (Entries{"ENTRY_LAMP_DARK", "ENTRY_LAMP_ROOM", "ENTRY_LETTER_READ", "ENTRY_STORE_OPENED",
                                       "ENTRY_LENS_SET", "ENTRY_LAMP_FILLED", "ENTRY_MATCHES_TAKEN", "ENTRY_LAMP_LIT"}));
  EXPECT_EQ(atTheEnd.tasks, (Tasks{{"TASK_LIGHT_LAMP", true}, {"TASK_FIND_OIL", true}, {"TASK_FIND_MATCHES", true},
                                   {"TASK_OPEN_STORE", true}}));
  EXPECT_EQ(SetFlags(atTheEnd), std::vector<std::string>(std::begin(kFlags), std::end(kFlags)));
  EXPECT_EQ(sceneAtTheEnd, "s7");

  const std::string log = Log();
  for (const char* line : {"s1: no oil to fill the lamp with", "s1: lightning and thunder", "s1: the keeper lights the lamp"})
    EXPECT_NE(log.find(line), std::string::npos) << line << "\nlog:\n" << log;
  EXPECT_EQ(log.find("Error"), std::string::npos) << log;

  // The lightning in the window, the lamp's glow at the end.
  Shot shots[2];
  const char* const names[] = {"keeper_lightning", "keeper_lamp_lit"};
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(shots[i].Load(userFolder / ("Screenshot 000" + std::to_string(i + 1) + ".jpg"))) << names[i];
    WriteShot(shots[i], fs::path("e2e_screenshots") / (std::string(names[i]) + ".png"));
  }
  const platform::image::Picture room = SourcePicture("LampRoom.png");
  ASSERT_EQ(room.width, 800);
  const auto brightness = [](uint32_t pixel) { return (pixel >> 16 & 0xFF) + (pixel >> 8 & 0xFF) + (pixel & 0xFF); };
  // The window's dark panes lit white; the wall beside the window as it is.
  for (auto [x, y] : {std::pair{120, 60}, {220, 180}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_GT(brightness(shots[0].At(x, y)), brightness(PixelOf(room, x, y + 60)) + 300) << std::hex << shots[0].At(x, y);
  }
  EXPECT_TRUE(Near(shots[0].At(330, 100), PixelOf(room, 330, 160))) << std::hex << shots[0].At(330, 100);
  // Beside the lamp, where the wall was, the glow.
  for (auto [x, y] : {std::pair{340, 180}, {460, 180}, {400, 125}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_GT(shots[1].At(x, y) >> 16 & 0xFF, (PixelOf(room, x, y + 60) >> 16 & 0xFF) + 40) << std::hex << shots[1].At(x, y);
    EXPECT_TRUE(Near(shots[0].At(x, y), PixelOf(room, x, y + 60))) << "dark before";
  }
}

}  // namespace
