// The sample game's menu and dialogs played by a player: the built game runs
// in this process on a clock that moves 50 ms a frame, and the mouse, keys
// and typed text are injected as the desktop sends them. The player names the
// keeper in the options panel, saves under a typed name, changes the name
// again, quits through the save question without saving, starts the game
// again and loads the save from the load dialog's list. The screenshots of
// the options panel and the save and load dialogs are kept as PNG files in
// the build folder (screenshots/), to be looked at.

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "base/mem_iterator.h"
#include "played_fixture.h"
#include "save/load_save.h"
#include "save/save_header.h"
#include "scene/stack.h"
#include "sound/sound.h"
#include "sdl_keys.h"
#include "played_steps.h"
#include "scene/scene_request.h"
#include "shell/engine_app.h"
#include "state/player.h"
#include "state/engine_flags.h"
#include "state/str_table.h"

namespace {

namespace fs = std::filesystem;
using namespace played;

// Where the demo's panels put their controls (UI_Menus.lua), in design pixels.
constexpr int kMenuX = 400;                             // the menu's buttons
int MenuRow(int row) { return 130 + 85 + row * 42; }    // new game 0, load 1, save 2, options 3, quit 4
constexpr int kMenuOpenX = 52, kMenuOpenY = 580;        // the corner button
constexpr int kOptionsCloseX = 558, kOptionsCloseY = 475;
constexpr int kVoiceTrackLeft = 310, kVoiceTrackWidth = 300, kVoiceTrackY = 250;
constexpr int kSaveQueryLeaveX = 396, kSaveQueryCancelX = 507, kSaveQueryY = 325;
constexpr int kLoadRowX = 240;
int LoadRow(int row) { return 166 + 19 * row + 9; }     // rows of 19 pixels under the list's border
constexpr int kLoadButtonX = 458, kLoadButtonY = 435;
constexpr int kLoadShotX = 150 + 224, kLoadShotY = 110 + 54;  // "LoadScreenshot", 256 x 153
// Inside each dialog, off its controls: the panel's own colour.
constexpr int kOptionsBareX = 176, kOptionsBareY = 300;
constexpr int kSaveBareX = 156, kSaveBareY = 440;

std::set<fs::path> Screenshots(const fs::path& folder) {
  std::set<fs::path> found;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().string().starts_with("Screenshot ")) found.insert(entry.path());
  return found;
}

// A screenshot decoded, kept as a PNG beside the build under `name`.
Shot KeepScreenshot(const fs::path& jpegFile, const std::string& name) {
  Shot shot;
  EXPECT_TRUE(shot.Load(jpegFile)) << jpegFile;
  WriteShot(shot, fs::path("screenshots") / (name + ".png"));
  return shot;
}

// The menus' colour, 0x142030 (near it in a screenshot).
bool LooksLikePanel(uint32_t pixel) {
  const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return red >= 0x10 && red <= 0x14 + 0x20 && green >= 0x1A && green <= 0x20 + 0x20 && blue >= 0x28 &&
         blue <= 0x30 + 0x20 && blue > red;
}

class DemoMenus : public GameTest {};

TEST_F(DemoMenus, SaveUnderATypedNameQuitThroughTheQuestionAndLoadItAgain) {
  // The player's settings turn the autosave off: the load list then holds
  // the lamp room's save and the player's own, in the order written.
  ASSERT_TRUE(WriteGameSettings(kDemo, userFolder, {{"AutoSave=1", "AutoSave=0"}}));

  // The first game: the tower climbed to the lamp room, whose first visit
  // saves the game; the keeper renamed; saved as "Evening"; renamed again; quit.
  constexpr int kFirstLimit = 120;
  bool asked = false;
  std::string savedName;
  int firstFrames = 0;
  int firstExit = -1;
  std::set<fs::path> before;
  std::set<fs::path> optionsShot, saveShot;
  float voices = -1;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    before = Screenshots(userFolder);
    ScriptedInput player(Timeline()
        .Then(1, PushDebugModeKeys)
        .Then(1, [] { Click(455, 320); })  // the tower
        .Click(4, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(3))                  // options: the keeper's name has the focus, selected
        .Then(2, [] { Type("Bea"); })
        .Then(1, PressEnter)
        .Click(1, kVoiceTrackLeft + kVoiceTrackWidth / 4, kVoiceTrackY)  // voices at a quarter
        .Then(2, PushScreenshotKey)
        .Then(1, [&] {
          optionsShot = Screenshots(userFolder);
          voices = app.sound->GroupVolume(CSound::kVoice);
        })
        .Click(1, kOptionsCloseX, kOptionsCloseY)
        .Click(2, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(2))                  // save: the name has the focus, selected
        .Then(2, [] { Type("Even?ing"); })             // "?" cannot be in a name: put back at once
        .Then(1, PushScreenshotKey)
        .Then(1, [&] { saveShot = Screenshots(userFolder); })
        .Then(1, PressEnter)
        .Then(2, [&] { savedName = app.loadSave->CurrentSaveName(); })
        .Click(1, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(3))
        .Then(2, [] { Type("Cy"); })
        .Then(1, PressEnter)
        .Click(1, kOptionsCloseX, kOptionsCloseY)
        .Click(2, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(4))                  // quit: the game changed since the save
        .Then(2, [&] { asked = app.loadSave->HasPendingAction(); })
        .Click(0, kSaveQueryLeaveX, kSaveQueryY));  // don't save
    firstExit = Play(app, player, kFirstLimit);
    firstFrames = player.Frames();
  }
  EXPECT_EQ(firstExit, 0);
  EXPECT_TRUE(asked) << "the quit waited for the answer";
  EXPECT_LT(firstFrames, kFirstLimit - 5) << "the answer ended the game";
  EXPECT_EQ(savedName, "Evening");
  EXPECT_FLOAT_EQ(voices, 0.25f) << "the voices' slider sets the group's volume";
  ASSERT_TRUE(fs::exists(userFolder / "Evening.sav"));
  const std::string firstLog = Log();
  for (const char* line : {"UI_Menus built the menu, the dialogs and the options", "Options: the keeper is called Bea",
                           "Options: Engine_VoiceVolume 25", "UI_Menus: saved as Evening",  // said in a caption
                           "Options: the keeper is called Cy"})
    EXPECT_NE(firstLog.find(line), std::string::npos) << line << "\nlog:\n" << firstLog;
  EXPECT_EQ(firstLog.find("Error calling Control onEvent"), std::string::npos) << firstLog;

  // The load list is oldest first: the row of "Evening" among the saves.
  std::vector<fs::path> saves;
  for (const auto& entry : fs::directory_iterator(userFolder))
    if (entry.path().extension() == ".sav") saves.push_back(entry.path());
  std::sort(saves.begin(), saves.end(),
            [](const fs::path& a, const fs::path& b) { return fs::last_write_time(a) < fs::last_write_time(b); });
  ASSERT_EQ(saves.size(), 2u);
  const int eveningRow = int(std::find(saves.begin(), saves.end(), userFolder / "Evening.sav") - saves.begin());
  EXPECT_EQ(eveningRow, 1) << "the lamp room's save comes first";

  // The second game: a new game, then the load dialog from the menu.
  constexpr int kSecondLimit = 40;
  std::string scene, keeper;
  bool metTheKeeper = false;
  std::set<fs::path> loadShot;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    ScriptedInput player(Timeline()
        .Then(1, PushDebugModeKeys)
        .Click(1, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(1))  // load: asks first when the new game changed anything
        .Then(2, [&] {
          if (!app.loadSave->HasPendingAction()) return;
          PushButtonAt(SDL_MOUSEBUTTONDOWN, kSaveQueryLeaveX, kSaveQueryY);
        })
        .Then(1, [&] { PushButtonAt(SDL_MOUSEBUTTONUP, kSaveQueryLeaveX, kSaveQueryY); })
        .Click(2, kLoadRowX, LoadRow(eveningRow))
        .Then(2, PushScreenshotKey)
        .Then(1, [&] { loadShot = Screenshots(userFolder); })
        .Click(1, kLoadButtonX, kLoadButtonY)
        .Then(6, [&] {
          scene = app.stack->GetSceneName("MainStream");
          keeper = app.strTable->GetValue("KEEPER_NAME_ST");
          metTheKeeper = app.flags->GetFlag("MET_THE_KEEPER_FL");
        }));
    EXPECT_EQ(Play(app, player, kSecondLimit), 0);
  }
  EXPECT_EQ(scene, "s1") << "the scene the save was made in";
  EXPECT_EQ(keeper, "Bea") << "the name as saved, not as changed after";
  EXPECT_TRUE(metTheKeeper) << "the flag the tower set";
  const std::string secondLog = Log();
  EXPECT_NE(secondLog.find("loading Evening"), std::string::npos) << secondLog;

  // One new screenshot at each point, each showing its dialog.
  auto newest = [](const std::set<fs::path>& after, const std::set<fs::path>& earlier) {
    std::vector<fs::path> added;
    std::set_difference(after.begin(), after.end(), earlier.begin(), earlier.end(), std::back_inserter(added));
    return added;
  };
  const std::vector<fs::path> options = newest(optionsShot, before);
  const std::vector<fs::path> save = newest(saveShot, optionsShot);
  const std::vector<fs::path> load = newest(loadShot, saveShot);
  ASSERT_EQ(options.size(), 1u);
  ASSERT_EQ(save.size(), 1u);
  ASSERT_EQ(load.size(), 1u);
  struct Kept {
    const fs::path& file;
    const char* name;
    int x, y;
  } shots[] = {{options[0], "options_panel", kOptionsBareX, kOptionsBareY},
               {save[0], "save_dialog", kSaveBareX, kSaveBareY},
               {load[0], "load_dialog", kSaveBareX, kSaveBareY}};
  for (const Kept& kept : shots) {
    SCOPED_TRACE(kept.name);
    const Shot shot = KeepScreenshot(kept.file, kept.name);
    ASSERT_GT(shot.picture.width, 0);
    EXPECT_TRUE(LooksLikePanel(shot.At(kept.x, kept.y))) << std::hex << shot.At(kept.x, kept.y);
  }

  // The selected save's thumbnail, 256 x 153 as the lamp room's view was
  // saved, shown pixel for pixel in the load dialog.
  const std::string saved = ReadFile(userFolder / "Evening.sav");
  ASSERT_GE(saved.size(), SaveHeader::kBlockSize);
  SaveHeader header;
  MemIterator in(saved.data(), SaveHeader::kBlockSize, "Evening");
  header.Read(in);
  const Thumbnail& thumb = header.thumbnail;
  ASSERT_EQ(thumb.width, 256);
  ASSERT_EQ(thumb.height, 153);
  const auto savedPixel = [&](int x, int y) {  // rows bottom-up, blue green red
    const uint8_t* pixel = &thumb.pixels[(size_t(thumb.height - 1 - y) * size_t(thumb.width) + size_t(x)) * 3];
    return 0xFF000000u | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
  };
  const Shot loaded = KeepScreenshot(load[0], "load_dialog");
  int differ = 0;
  for (auto [x, y] : {std::pair{8, 8}, {248, 8}, {128, 57}, {60, 40}, {200, 100}, {8, 145}, {248, 145}, {128, 148}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    EXPECT_TRUE(Near(loaded.At(kLoadShotX + x, kLoadShotY + y), savedPixel(x, y)))
        << std::hex << loaded.At(kLoadShotX + x, kLoadShotY + y) << " for " << savedPixel(x, y);
    differ += !Near(savedPixel(x, y), savedPixel(8, 8));
  }
  EXPECT_GT(differ, 2) << "the points see more than one colour of the picture";
  // Right of and below it the dialog again.
  EXPECT_TRUE(LooksLikePanel(loaded.At(kLoadShotX + 262, kLoadShotY + 60)));
  EXPECT_TRUE(LooksLikePanel(loaded.At(kLoadShotX + 128, kLoadShotY + 153 + 4)));
}

// Quitting with changes asks; cancelling keeps the game going, and "New
// game" from the menu starts it over from the first scene.
TEST_F(DemoMenus, CancellingTheQuestionKeepsPlayingAndNewGameStartsOver) {
  constexpr int kLimit = 40;
  bool asked = false, stillAsking = true;
  std::string climbedScene, newScene;
  bool metBefore = false, metAfter = true;
  int frames = 0;
  std::set<fs::path> menuShot;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    ScriptedInput player(Timeline()
        .Then(1, PushDebugModeKeys)
        .Then(1, [] { Click(455, 320); })  // the tower
        .Click(4, kMenuOpenX, kMenuOpenY)
        .Then(2, PushScreenshotKey)
        .Then(1, [&] { menuShot = Screenshots(userFolder); })
        .Click(1, kMenuX, MenuRow(4))  // quit: the lamp room changed the game
        .Then(2, [&] { asked = app.loadSave->HasPendingAction(); })
        .Click(0, kSaveQueryCancelX, kSaveQueryY)
        .Then(2, [&] {
          stillAsking = app.loadSave->HasPendingAction();
          climbedScene = app.stack->GetSceneName("MainStream");
          metBefore = app.flags->GetFlag("MET_THE_KEEPER_FL");
        })
        .Click(0, kMenuOpenX, kMenuOpenY)
        .Click(2, kMenuX, MenuRow(0))  // new game
        .Then(4, [&] {
          newScene = app.stack->GetSceneName("MainStream");
          metAfter = app.flags->GetFlag("MET_THE_KEEPER_FL");
        }));
    EXPECT_EQ(Play(app, player, kLimit), 0);
    frames = player.Frames();
  }
  EXPECT_TRUE(asked);
  EXPECT_FALSE(stillAsking) << "cancelled";
  EXPECT_EQ(frames, kLimit) << "the game went on to the frame limit";
  EXPECT_EQ(climbedScene, "s1");
  EXPECT_TRUE(metBefore);
  EXPECT_EQ(newScene, "s0");
  EXPECT_FALSE(metAfter) << "a new game starts with the flags clear";

  ASSERT_EQ(menuShot.size(), 1u);
  const Shot shot = KeepScreenshot(*menuShot.begin(), "menu");
  ASSERT_GT(shot.picture.width, 0);
  EXPECT_TRUE(LooksLikePanel(shot.At(296, 300))) << std::hex << shot.At(296, 300);
}

// The menus' light ink (colour set 1).
bool Ink(uint32_t pixel) { return (pixel >> 16 & 0xFF) > 0xC0 && (pixel >> 8 & 0xFF) > 0xB0; }

// The rows of a rectangle with more than two pixels of ink, top to bottom.
std::vector<int> InkRows(const Shot& shot, int left, int top, int right, int bottom) {
  std::vector<int> rows;
  for (int y = top; y < bottom; ++y) {
    int count = 0;
    for (int x = left; x < right; ++x) count += Ink(shot.At(x, y));
    if (count > 2) rows.push_back(y);
  }
  return rows;
}

// With the fonts half as large again as designed, the menu's title stays on
// one line above its buttons, and the longest voice line's caption has both
// its lines inside the window, under the player's bars.
TEST_F(DemoMenus, AtALargerFontScaleTheMenuTitleAndALongCaptionFit) {
  ASSERT_TRUE(WriteGameSettings(kDemo, userFolder, {{"FontScale=1000", "FontScale=1500"}}));
  Shot menu, caption;
  {
    CEngineApp app;
    ASSERT_TRUE(StartGame(app));
    const auto always = [] { return true; };
    played::Steps play({
        {"a new game", played::InMain(app, "s0"), [] { played::HandClick(kMenuOpenX, kMenuOpenY); }},
        {"the menu open", always, [] { MoveMouse(700, 100); }},
        {"the menu drawn", always, [&] {
           menu = PresentedShot();
           played::HandClick(kMenuX, MenuRow(5));  // back to the game
           // The gull's first line as it comes to its nest.
           ASSERT_TRUE(app.players->SetCurrentPlayer("Gull", true, true));
           app.stack->ChangeScene(Stack::kMainStream, std::make_unique<SceneRequest>("s6", 0));
         }},
        {"the nest", played::InMain(app, "s6"), [] {}},
        {"the gull's line drawn", always, [&] {
           caption = PresentedShot();
           app.PostQuit();
         }},
    });
    EXPECT_EQ(Play(app, play, 300), 0);
    ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();
  }
  const std::string log = Log();
  ASSERT_NE(log.find("s6 ran as Gull: matches found false"), std::string::npos) << log;  // with its line
  // The gliding gull's way, read back from its path.
  EXPECT_NE(log.find("s6: a gull glides along 4 waypoints in 12 seconds"), std::string::npos) << log;

  // The title: ink on the panel above the first button (y 200), none beside
  // the buttons further down.
  ASSERT_FALSE(menu.picture.IsEmpty());
  EXPECT_FALSE(InkRows(menu, 200, 136, 600, 200).empty()) << "the title";
  EXPECT_EQ(InkRows(menu, 200, 200, 318, 330), std::vector<int>{}) << "the title ran on beside the buttons";

  // The caption: two lines of ink with a gap between them, the lower one
  // ending above the window's last rows.
  ASSERT_FALSE(caption.picture.IsEmpty());
  const std::vector<int> rows = InkRows(caption, 104, 546, 592, 600);
  ASSERT_FALSE(rows.empty()) << "the caption";
  int gaps = 0;
  for (size_t i = 1; i < rows.size(); ++i) gaps += rows[i] > rows[i - 1] + 1;
  EXPECT_GE(gaps, 1) << "two lines";
  EXPECT_LT(rows.back(), 597) << "the second line cut at the window's edge";
  // Between the inventory strip and the player's bar: nothing of it above.
  EXPECT_EQ(InkRows(caption, 304, 500, 404, 546), std::vector<int>{}) << "nothing of it up at the bars";
  WriteShot(menu, "menus_large_font_menu.png");
  WriteShot(caption, "menus_large_font_caption.png");
}

// Esc closes the game's menu; the options switch the game to full screen and
// the text to its largest size, each through its control, and the
// settings written at exit keep both. At that size the purse's count in the
// inventory strip still leaves its coins' picture whole, and the journal's
// list shows its page's name whole.
TEST_F(DemoMenus, EscClosesTheMenuAndTheOptionsSetFullScreenAndTheTextSize) {
  constexpr SDL_Point kMenuCorner{200, 140};                       // inside the menu, off its title and rows
  constexpr SDL_Point kFullScreen{200, 400}, kLargerText{500, 432};  // the options' check box and radio button
  Shot menuOpen, menuClosed, largeText, journal;
  int lineHeight = 0;  // the font "Body" at the largest size
  SDL_Point purse{};
  int windowMode = -1;
  double fontScale = -1;
  CEngineApp app;
  ASSERT_TRUE(StartGame(app));
  Steps play({
      {"the gallery", InMain(app, "s0"), ClickAt(kMenuOpenX, kMenuOpenY)},
      {"the menu shown", Frames(2), [&] {
         menuOpen = PresentedShot();
         PushKey(SDL_KEYDOWN, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
         PushKey(SDL_KEYUP, SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, KMOD_NONE);
       }},
      {"Esc pressed", Frames(2), [&] {
         menuClosed = PresentedShot();
         ClickAt(kMenuOpenX, kMenuOpenY)();
       }},
      {"the menu again", Frames(2), ClickAt(kMenuX, MenuRow(3))},
      {"the options", Frames(2), ClickAt(kFullScreen.x, kFullScreen.y)},
      {"full screen", Frames(2), ClickAt(kLargerText.x, kLargerText.y)},
      {"the largest text", Frames(2), [&] {
         windowMode = app.settings.windowMode;
         fontScale = app.uiManager->EngineHandler().FontScale();
         ClickAt(kOptionsCloseX, kOptionsCloseY)();
       }},
      {"the options closed", Frames(3), [&] {
         largeText = PresentedShot();
         const std::deque<std::string>& backpack = app.players->Current()->GetInventory().Backpack();
         const int index = int(std::find(backpack.begin(), backpack.end(), "COINS") - backpack.begin());
         purse = {14 + index * 36, 506};  // the inventory strip's buttons: 32 wide, 4 apart
         ClickAt(451, 522)();  // the journal
       }},
      {"the journal", Frames(3), [&] {
         journal = PresentedShot();
         lineHeight = app.uiManager->Renderer().GetFontHeight(1);
         app.PostQuit();
       }},
  });
  EXPECT_EQ(Play(app, play, 200), 0);
  ASSERT_TRUE(play.Finished()) << "stuck waiting for " << play.Stuck();

  ASSERT_FALSE(menuOpen.picture.IsEmpty());
  ASSERT_FALSE(menuClosed.picture.IsEmpty());
  EXPECT_TRUE(LooksLikePanel(menuOpen.At(kMenuCorner.x, kMenuCorner.y))) << std::hex << menuOpen.At(kMenuCorner.x, kMenuCorner.y);
  EXPECT_FALSE(LooksLikePanel(menuClosed.At(kMenuCorner.x, kMenuCorner.y))) << "Esc closed the menu";
  // Every opaque pixel of the purse's picture shows as drawn: no letter of
  // the count lies over it.
  const platform::image::Picture items = SourcePicture("Items.png");
  ASSERT_FALSE(largeText.picture.IsEmpty());
  int opaque = 0, covered = 0;
  for (int y = 0; y < 32; ++y)
    for (int x = 0; x < 32; ++x) {
      const uint32_t source = PixelOf(items, 256 + x, y);
      if (source >> 24 != 0xFF) continue;
      ++opaque;
      covered += !Near(largeText.At(purse.x + x, purse.y + y), source);
    }
  EXPECT_GT(opaque, 100);
  EXPECT_LE(covered, opaque / 50) << "the count over the coins";
  // The journal's first row, "The keeper's log", from the list's top at
  // (116, 128): its letters reach as far down as a line of the font at that
  // size (the row was once cut to the height of the normal size's line).
  ASSERT_FALSE(journal.picture.IsEmpty());
  WriteShot(journal, "menus_larger_journal.png");
  const std::vector<int> heading = InkRows(journal, 116, 128, 296, 168);
  ASSERT_FALSE(heading.empty()) << "the page's name";
  EXPECT_GT(heading.back() - 128, lineHeight * 3 / 4) << "its descenders, at " << heading.front() << " to "
                                                      << heading.back() << " in a line of " << lineHeight;
  EXPECT_EQ(windowMode, 2) << "full screen";
  EXPECT_DOUBLE_EQ(fontScale, 1.5);
  const std::string settings = ReadFile(userFolder / "game.INI");
  EXPECT_NE(settings.find("WindowMode=2"), std::string::npos) << settings;
  EXPECT_NE(settings.find("FontScale=1500"), std::string::npos) << settings;
}

}  // namespace
