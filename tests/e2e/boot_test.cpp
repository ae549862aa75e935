// The sample game from start to exit: boot, frames, the ways it ends, a
// second start while it runs, and the start-up errors.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/mem_iterator.h"
#include "game_process.h"
#include "panorama.h"
#include "platform/image/decode.h"
#include "save/save_header.h"
#include "temp_folder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

const char* const kStartUp[] = {
    "Boot data: 2.5 seconds per game minute",  // Boot_SC ran, from the archive
    "Sound System is ACTIVE",
    "End CMainFrame::OnCreate(), go to BOOT_GAME MinGameState...",
    "OnActivateApp: Activating",
    "CMainFrame::OnActivateApp(), just RECEIVED focus..",
    "Begin BootGameEngine()...",
    "End BootGameEngine(), go to MAIN MinGameState...",
    "UI fonts: 3 fonts, 0 font files, 2 colour sets",  // Font_SC ran, with the new game's UI reset
    "** LOADING SCENE ManagerMain_SC",  // a new game begins its two streams
    "** LOADING SCENE s0",
};
// After the first frame, a click on s0's tower (a hot spot that climbs to s1).
const char* const kClickOnTheTower = "1 click 455 320";

const char* const kShutDown[] = {
    "**    Begin CleanUp    **",
    "Exit Memory Status:",
    "ExitInstance(), good exit...",
};

std::vector<std::string> Markers(std::initializer_list<std::vector<std::string>> groups) {
  std::vector<std::string> all;
  for (const auto& group : groups) all.insert(all.end(), group.begin(), group.end());
  return all;
}

const std::vector<std::string> kStartUpMarkers(std::begin(kStartUp), std::end(kStartUp));
const std::vector<std::string> kShutDownMarkers(std::begin(kShutDown), std::end(kShutDown));

class DemoGame : public ::testing::Test {
 protected:
  TempFolder home{"qv_e2e"};
  const fs::path userFolder = home / "data" / kTitle;
  const fs::path settings = userFolder / "game.INI";
  const fs::path log = userFolder / "Debug.LOG";

  // The sample game copied to a folder of its own, to be changed by a test.
  fs::path CopyOfDemo() {
    fs::path copy = home / "game";
    fs::copy(kDemo, copy, fs::copy_options::recursive);
    return copy;
  }
};

TEST_F(DemoGame, BootsStepsFramesAndEndsThroughTheNormalExit) {
  GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "3"}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));

  // First start: the shipped settings were copied into the player's folder.
  ASSERT_TRUE(fs::exists(settings));
  EXPECT_EQ(ReadFile(settings), ReadFile(kDemo / "game.INI"));
  const std::string text = ReadFile(log);
  EXPECT_TRUE(InOrder(text, Markers({kStartUpMarkers, {"Quitting after 3 running frames"}, kShutDownMarkers})));
  // The font script runs with the new game's UI reset, not for the device too.
  size_t fontRuns = 0;
  for (size_t at = text.find("UI fonts: "); at != std::string::npos; at = text.find("UI fonts: ", at + 1)) ++fontRuns;
  EXPECT_EQ(fontRuns, 1u) << text;
}

TEST_F(DemoGame, TheFirstScenesRunFromTheirScriptsAndChangeScene) {
  GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "2"}, {"QV_INPUT", kClickOnTheTower}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));
  EXPECT_TRUE(InOrder(ReadFile(log), {
                                   "End BootGameEngine(), go to MAIN MinGameState...",
                                   "** LOADING SCENE ManagerMain_SC",
                                   "ManagerMain_SC ran on ManagerStream",
                                   "** LOADING SCENE s0",
                                   "s0 ran on MainStream, showing Lighthouse",  // its overlay was made
                                   // the main stream's environment has a scene of its own
                                   "** LOADING SCENE Env_Lighthouse",
                                   "Env_Lighthouse ran on EnvStream",
                                   // the tower is clicked after the first frame; s1 starts in the frame
                                   // that takes the click
                                   "s0: climbing to the lamp room",
                                   "** LOADING SCENE s1",
                                   "s1 saved Lamp Room on the first visit",
                                   "Quitting after 2 running frames",
                               }));
}

TEST_F(DemoGame, OnlyALeftClickOnTheTowerLeavesTheGallery) {
  GameProcess game(kDemo / "game", home.Path(),
                   {{"QV_MAX_FRAMES", "4"}, {"QV_INPUT", "1 click 100 100; 2 click 500 320; 3 rclick 455 320"}});
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));
  const std::string text = ReadFile(log);
  EXPECT_TRUE(InOrder(text, {"s0 ran on MainStream", "Quitting after 4 running frames"}));
  EXPECT_EQ(text.find("s0: climbing to the lamp room"), std::string::npos) << text;
  EXPECT_EQ(text.find("** LOADING SCENE s1"), std::string::npos) << text;
}

// The thumbnail of the save file `file` (256 x 153 as the load dialog shows
// it); empty when the file has no whole header.
Thumbnail ReadThumbnail(const fs::path& file) {
  const std::string saved = ReadFile(file);
  if (saved.size() < SaveHeader::kBlockSize) return {};
  SaveHeader header;
  MemIterator in(saved.data(), SaveHeader::kBlockSize, "Autosave");
  header.Read(in);
  return header.thumbnail;
}

// What a thumbnail shows at view point (x, y): the 800 x 480 viewport at
// 0.32, rows bottom-up, blue green red.
uint32_t ThumbnailPixel(const Thumbnail& thumb, double x, double y) {
  const size_t row = size_t(thumb.height - 1 - int(y * 0.32));
  const uint8_t* pixel = &thumb.pixels[(row * size_t(thumb.width) + size_t(x * 0.32)) * 3];
  return 0xFF000000u | uint32_t(pixel[2]) << 16 | uint32_t(pixel[1]) << 8 | pixel[0];
}

::testing::AssertionResult NearColour(uint32_t pixel, uint32_t expected) {
  for (int channel = 0; channel < 3; ++channel)
    if (std::abs(int(pixel >> (8 * channel) & 0xFF) - int(expected >> (8 * channel) & 0xFF)) > 24)
      return ::testing::AssertionFailure() << std::hex << pixel << " for " << expected;
  return ::testing::AssertionSuccess();
}

TEST_F(DemoGame, TheFirstSceneShowsTheLighthouseInTheMiddleOfTheGallery) {
  // A new game's gallery is not saved before the keeper has done anything;
  // the keeper goes down to the lamp room and back out (the lamp room's
  // left edge), and the autosave of the gallery's first frame pictures it.
  GameProcess run(kDemo / "game", home.Path(),
                  {{"QV_MAX_FRAMES", "5"}, {"QV_INPUT", std::string(kClickOnTheTower) + "; 3 click 20 200"}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  ASSERT_TRUE(InOrder(ReadFile(log), {"** LOADING SCENE s1", "** LOADING SCENE s0", "Quitting after 5 running frames"}));
  const Thumbnail thumb = ReadThumbnail(userFolder / "Autosave.sav");
  ASSERT_EQ(thumb.width, 256) << ReadFile(log);
  ASSERT_EQ(thumb.height, 153) << "the size the load dialog shows";
  auto shown = [&](double x, double y) { return ThumbnailPixel(thumb, x, y); };

  // The 320 x 240 picture at its own size, at (240, 180).
  platform::image::Picture picture;
  ASSERT_TRUE(platform::image::DecodePicture(
      ReadFile(fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "Lighthouse.png"), picture));
  // Flat parts of the picture: sky, tower bands, lamp, rock, and the corners' sky and sea.
  for (auto [x, y] : {std::pair{30, 10}, {215, 90}, {215, 110}, {215, 70}, {180, 200}, {300, 20}, {5, 5}, {312, 232}}) {
    SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
    const uint32_t expected = picture.pixels[size_t(y) * 320 + size_t(x)];
    EXPECT_TRUE(NearColour(shown(240 + x + 0.5, 180 + y + 0.5), expected));
  }
  // All round it the gallery's panorama, its sky's hue coding the first view.
  EXPECT_EQ(moviegen::ReadPanoramaView(8, 800, 480, [&](int32_t x, int32_t y) { return shown(x + 0.5, y + 0.5); }), 0);
}

TEST_F(DemoGame, TheSavesMadeOnEnteringAScenePictureThatScene) {
  // The tower climbed after the first frame: the lamp room starts; the
  // engine's autosave of its start and the save its script makes as it
  // starts ("Lamp Room") show the lamp room, not the gallery left.
  GameProcess run(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "4"}, {"QV_INPUT", kClickOnTheTower}});
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));
  ASSERT_TRUE(InOrder(ReadFile(log), {"** LOADING SCENE s1", "Quitting after 4 running frames"}));

  // The room's 800 x 600 picture, its middle 480 rows in the view: walls,
  // floor and corners, where nothing of the scene's own is drawn over it.
  platform::image::Picture room;
  ASSERT_TRUE(platform::image::DecodePicture(
      ReadFile(fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "LampRoom.png"), room));
  ASSERT_EQ(room.width, 800);
  for (const char* save : {"Autosave.sav", "Lamp Room.sav"}) {
    SCOPED_TRACE(save);
    const Thumbnail thumb = ReadThumbnail(userFolder / save);
    ASSERT_EQ(thumb.width, 256) << ReadFile(log);
    ASSERT_EQ(thumb.height, 153);
    for (auto [x, y] : {std::pair{10, 10}, {270, 190}, {420, 380}, {790, 470}, {60, 400}, {700, 100}}) {
      SCOPED_TRACE(std::to_string(x) + ", " + std::to_string(y));
      EXPECT_TRUE(NearColour(ThumbnailPixel(thumb, x + 0.5, y + 0.5), room.pixels[size_t(y + 60) * 800 + size_t(x)]));
    }
  }
}

TEST_F(DemoGame, TerminationRequestEndsCleanlyAndWritesTheSettingsBack) {
  // The player's copy lacks a key that the exit writes.
  fs::create_directories(userFolder);
  std::string shipped = ReadFile(kDemo / "game.INI");
  size_t key = shipped.find("ClosedCaptioning=1\n");
  ASSERT_NE(key, std::string::npos);
  std::string copy = shipped;
  copy.erase(key, std::string("ClosedCaptioning=1\n").size());
  { std::ofstream(settings, std::ios::binary) << copy; }

  GameProcess game(kDemo / "game", home.Path());
  ASSERT_TRUE(WaitForText(log, "End BootGameEngine(), go to MAIN MinGameState...", kTimeout));
  game.RequestTermination();
  ASSERT_TRUE(game.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(game));

  EXPECT_NE(ReadFile(settings).find("ClosedCaptioning=1"), std::string::npos) << ReadFile(settings);
  EXPECT_TRUE(InOrder(ReadFile(log), Markers({kStartUpMarkers, kShutDownMarkers})));
}

TEST_F(DemoGame, SecondStartBringsTheFirstForwardAndTouchesNothing) {
  fs::create_directories(userFolder);
  GameProcess first(kDemo / "game", home.Path());
  ASSERT_TRUE(WaitForText(log, "End BootGameEngine(), go to MAIN MinGameState...", kTimeout));
  const std::string settingsBefore = ReadFile(settings);
  const auto settingsTime = fs::last_write_time(settings);
  const std::string logBefore = ReadFile(log);

  {
    GameProcess second(kDemo / "game", home.Path());
    ASSERT_TRUE(second.WaitForExit(kTimeout));
    EXPECT_TRUE(EndedCleanly(second));
  }
  EXPECT_EQ(ReadFile(settings), settingsBefore);
  EXPECT_EQ(fs::last_write_time(settings), settingsTime);
  EXPECT_EQ(ReadFile(log).compare(0, logBefore.size(), logBefore), 0) << "the first instance's log was rewritten";

  EXPECT_TRUE(WaitForText(log, "Another instance asked this one to come forward", kTimeout));
  first.RequestTermination();
  ASSERT_TRUE(first.WaitForExit(kTimeout));
  EXPECT_EQ(first.ExitCode(), 0);
}

TEST_F(DemoGame, MissingTitleScriptIsFatal) {
  fs::path game = CopyOfDemo();
  fs::remove(game / "Riru.lua");
  GameProcess run(game / "game", home.Path());
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_NE(run.ExitCode(), 0);
  // Why first (where the title script was looked for), then the fatal report.
  const std::string error = run.Stderr();
  EXPECT_TRUE(error.starts_with("Warning in Lua::State::AddFile: Could not find file 'Riru' as text, cif or in "
                                "ciftree (looked for 'Riru.lua' in '" +
                                (game / "").string() + "'"))
      << error;
  EXPECT_TRUE(error.ends_with("in the archive)\nFatal error in Riru: Engine requires the file to run\n")) << error;
  EXPECT_FALSE(fs::exists(home / "data")) << "nothing is written before the title is known";
}

TEST_F(DemoGame, BrokenBootScriptIsFatal) {
  struct Case {
    const char* file;  // in the game's folder
    const char* script;
    std::vector<std::pair<std::string, std::string>> stderrLines;  // each line's start and end
    const char* logged;  // in the log, when the log is open by then
  } cases[] = {
      // A loose script in the archive folder comes before the archive's own.
      {"Ciftree/Boot_SC.lua", "error('the lamp is out')",
       {{"Fatal error in Lua call: Failed initial run-through of script: ", "Boot_SC.lua:1: the lamp is out"}}, ""},
      // A script that does not load says why, with its file and line, beside the report.
      {"Ciftree/Boot_SC.lua", "BootInit:Create{",
       {{"Warning in Lua::State::AddFile: Syntax error: ", "Ciftree/Boot_SC.lua:2: unexpected symbol near '<eof>'"},
        {"Fatal error in Boot: Engine requires the file to run", ""}},
       ""},
      {"Ciftree/Font_SC.lua", "FontsInit:Create{\n[1] = }",
       {{"Warning in Lua::State::AddFile: Syntax error: ", "Ciftree/Font_SC.lua:2: unexpected symbol near '}'"},
        {"Fatal error in Font: Engine requires the file to run", ""}},
       "Font_SC.lua:2: unexpected symbol near '}'"},
      {"Riru.lua", "WindowInit:Create{title = 'The Lantern Keeper'",
       {{"Warning in Lua::State::AddFile: Syntax error: ", "Riru.lua:2: '}' expected (to close '{' at line 1) near '<eof>'"},
        {"Fatal error in Riru: Engine requires the file to run", ""}},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove_all(home / "game");
    fs::path game = CopyOfDemo();
    { std::ofstream(game / c.file) << c.script << "\n"; }
    fs::remove_all(home / "data");
    GameProcess run(game / "game", home.Path());
    ASSERT_TRUE(run.WaitForExit(kTimeout));
    EXPECT_NE(run.ExitCode(), 0);
    std::string error = run.Stderr();
    ASSERT_EQ(size_t(std::count(error.begin(), error.end(), '\n')), c.stderrLines.size()) << error;
    size_t at = 0;
    for (const auto& [start, end] : c.stderrLines) {
      const std::string line = error.substr(at, error.find('\n', at) - at);
      at += line.size() + 1;
      EXPECT_TRUE(line.starts_with(start) && line.ends_with(end)) << line;
    }
    if (*c.logged) {
      EXPECT_NE(ReadFile(log).find(c.logged), std::string::npos) << ReadFile(log);
    }
  }
}

}  // namespace
