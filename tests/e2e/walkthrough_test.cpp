// The sample game played through by a player, in this process, on a clock
// that moves 50 ms a frame: a new game from the title menu, the story as far
// as the middle, a save through the save dialog under a typed name, a change,
// the quit question answered "leave"; then the game started again, the save
// loaded from the load dialog's list, and the story played to its end. The
// game's state is checked at three checkpoints and right after the load; the
// frames of its moments (the title menu, the workshop, the save and load
// dialogs, the gull's nest, the dawn with the menu back) are kept as PNG files
// in build/e2e_screenshots and looked at for the panels they must show.
//
// QV_DOCS_IMAGES=1 also writes the README's pictures (docs/images, half size).

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/image/encode.h"
#include "platform/os/files.h"
#include "played_fixture.h"
#include "shell/engine_app.h"
#include "walkthrough.h"

namespace {

namespace fs = std::filesystem;
using platform::image::Picture;

// The README's pictures: three of the moments.
const char* const kReadmeMoments[] = {"title_menu", "workshop", "nest", "the_end"};

// Inside the menu's corner button (UI_Menus.lua), its picture's colour.
constexpr int kMenuButtonX = 30, kMenuButtonY = 575;
constexpr uint32_t kMenuButtonRgb = 0x344A66;

// The menus' dark blue panel (UI_Menus.lua) over whatever the scene shows.
bool OnAMenuPanel(uint32_t pixel) {
  const int red = pixel >> 16 & 0xFF, green = pixel >> 8 & 0xFF, blue = pixel & 0xFF;
  return red < 0x40 && green < 0x40 && blue < 0x48 && blue >= red + 10;
}

// At each moment, a point inside the panel it shows, or away from any panel.
struct PanelPoint {
  const char* moment;
  int x, y;
  bool panel;
};
constexpr PanelPoint kPanelPoints[] = {
    {"title_menu", 296, 300, true}, {"save_dialog", 156, 440, true}, {"load_dialog", 156, 440, true},
    {"the_end", 296, 300, true},    {"workshop", 296, 136, false},   {"nest", 296, 136, false},
};

// Half the size, each pixel the mean of four.
Picture HalfSize(const Picture& full) {
  Picture half;
  half.width = full.width / 2;
  half.height = full.height / 2;
  for (int y = 0; y < half.height; ++y)
    for (int x = 0; x < half.width; ++x) {
      uint32_t sums[4] = {};
      for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx) {
          const uint32_t pixel = played::PixelOf(full, 2 * x + dx, 2 * y + dy);
          for (int c = 0; c < 4; ++c) sums[c] += pixel >> (8 * c) & 0xFF;
        }
      uint32_t mean = 0;
      for (int c = 0; c < 4; ++c) mean |= (sums[c] / 4) << (8 * c);
      half.pixels.push_back(mean | 0xFF000000);
    }
  return half;
}

void WritePng(const Picture& picture, const fs::path& file) {
  std::string png;
  ASSERT_TRUE(platform::image::EncodePng(picture, png)) << file;
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << png;
}

// The distinct colours in a picture, up to `enough`: a picture of a scene
// has many, a blank or a failed frame one or two.
size_t Colours(const Picture& picture, size_t enough = 64) {
  std::set<uint32_t> seen;
  for (size_t i = 0; i < picture.pixels.size() && seen.size() < enough; i += 97) seen.insert(picture.pixels[i]);
  return seen.size();
}

class Walkthrough : public played::GameTest {};

TEST_F(Walkthrough, FromTheTitleMenuToTheEndWithASaveAQuitAndALoadOnTheWay) {
  ASSERT_TRUE(walk::WriteWalkSettings(kDemo, userFolder));
  walk::Walkthrough walkthrough;
  walkthrough.takeShots = true;
  constexpr int kLimit = 6000;
  int frames = 0;
  for (int sitting = 0; sitting < 2; ++sitting) {
    SCOPED_TRACE(sitting == 0 ? "the first sitting" : "the second sitting");
    CEngineApp app;
    ASSERT_TRUE(played::StartGame(app));
    walk::Walker walker(sitting == 0 ? walkthrough.FirstSitting(app) : walkthrough.SecondSitting(app));
    walker.DescribeWhenStuck([&app] { return walk::Describe(app); });
    EXPECT_EQ(played::Play(app, walker, kLimit), 0);
    frames += walker.Frames();
    ASSERT_TRUE(walker.Finished()) << "stuck waiting for " << walker.Stuck() << "\nthen: " << walker.StuckState();
    EXPECT_LT(walker.Frames(), kLimit) << "the player's quit ended the game";
    const std::string log = Log();
    EXPECT_EQ(walk::ReportedErrors(log), std::vector<std::string>{}) << log;
  }
  std::cout << "The walkthrough took " << frames << " frames, " << frames * played::kFrameMs / 1000.0
            << " s of game time\n";

  for (int number = 1; number <= walk::Walkthrough::kCheckpoints; ++number) {
    SCOPED_TRACE("checkpoint " + std::to_string(number));
    ASSERT_EQ(walkthrough.seen.count(number), 1u);
    EXPECT_EQ(walkthrough.seen[number], walk::Walkthrough::kExpected[number - 1]);
  }
  ASSERT_TRUE(walkthrough.loaded);
  EXPECT_EQ(*walkthrough.loaded, walk::Walkthrough::kExpected[1]) << "the load brings back the game as saved";
  EXPECT_TRUE(fs::exists(userFolder / (std::string(walk::Walkthrough::kSaveName) + ".sav")));

  // The moments, each a picture of the game.
  for (const std::string& moment : walk::Walkthrough::kMoments) EXPECT_EQ(walkthrough.shots.count(moment), 1u) << moment;
  const fs::path kept = fs::path(QV_BINARY_DIR) / "e2e_screenshots";
  for (const auto& [moment, shot] : walkthrough.shots) {
    SCOPED_TRACE(moment);
    ASSERT_EQ(shot.width, 800);
    ASSERT_EQ(shot.height, 600);
    EXPECT_GE(Colours(shot), 32u);
    // The menu's corner button keeps its picture, whoever plays (the UI is
    // made anew for each player); the title menu at the end has none.
    if (moment != "the_end") {
      EXPECT_TRUE(played::Near(played::PixelOf(shot, kMenuButtonX, kMenuButtonY), kMenuButtonRgb))
          << std::hex << played::PixelOf(shot, kMenuButtonX, kMenuButtonY);
    }
    WritePng(shot, kept / ("walkthrough_" + moment + ".png"));
  }
  for (const PanelPoint& point : kPanelPoints) {
    SCOPED_TRACE(point.moment);
    const uint32_t pixel = played::PixelOf(walkthrough.shots[point.moment], point.x, point.y);
    EXPECT_EQ(OnAMenuPanel(pixel), point.panel) << std::hex << pixel;
  }
  if (const char* docs = std::getenv("QV_DOCS_IMAGES"); docs && std::string(docs) == "1")
    for (const char* moment : kReadmeMoments)
      WritePng(HalfSize(walkthrough.shots[moment]), fs::path(QV_SOURCE_DIR) / "docs" / "images" / (std::string(moment) + ".png"));
}

}  // namespace
