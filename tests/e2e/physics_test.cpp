// The sample game's lamp puzzle played headless: the lens on the floor of s3
// is picked up with a click (or a press held while the mouse moves), carried
// by the mouse over the holder's wall and down into it, where the scene notices it resting and sets its flag, and
// the keeper goes back up to the lamp room. A click at the left edge goes
// back without it; HOME brings a fallen lens back, B shows the bodies.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "game_process.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;

// s0's tower leads to s1, s1's lamp to s3 (loaded by frame 5).
constexpr const char* kToTheLamp = "1 click 455 320; 3 click 400 200; ";
// The mouse's path from the lens (200, 420) up over the holder's left wall
// and down between its walls (centre 600, 400).
constexpr const char* kOverTheWall =
    "12 move 250 360; 14 move 300 320; 16 move 400 320; 18 move 500 320; 20 move 600 320; "
    "60 move 600 380; 62 move 600 400";

// What the scene wrote: its lines begin "s3 " or "s3:".
std::vector<std::string> SceneLines(const std::string& log) {
  std::vector<std::string> lines;
  size_t at = 0;
  while ((at = log.find("  s3", at)) != std::string::npos) {
    at += 2;
    const size_t end = log.find('\n', at);
    if (log[at + 2] == ' ' || log[at + 2] == ':') lines.push_back(log.substr(at, end - at));
    at = end;
  }
  return lines;
}

TEST(PhysicsPuzzle, TheLensDraggedIntoItsHolderSetsTheFlag) {
  struct Case {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // s3's log lines, in order
    bool backUp;                     // in the lamp room again after them
  } cases[] = {
      {"picked up and dragged",
       std::string(kToTheLamp) + "10 click 200 420; " + kOverTheWall,
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the lens drops into its holder", "s3: the lens rests in its holder; LENS_SET_FL true"},
       true},
      // Pressed and carried with the button held: the same path sets it, the
      // button let go once the lens lies in the holder.
      {"carried with the button held",
       std::string(kToTheLamp) + "10 down 200 420; " + kOverTheWall + "; 100 up 600 400",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the lens drops into its holder", "s3: the lens rests in its holder; LENS_SET_FL true"},
       true},
      // Let go on the way, it falls where the button came up.
      {"a held drag let go early",
       std::string(kToTheLamp) + "10 down 200 420; 12 move 250 360; 14 move 300 320; 16 move 400 320; "
                                 "18 up 400 320; 60 move 600 400",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the player lets the lens fall"},
       false},
      // A click beside the lens picks nothing up: the same path leaves it on the floor.
      {"a click beside it",
       std::string(kToTheLamp) + "10 click 260 420; " + kOverTheWall,
       {"s3 ran on MainStream: the lens lies on the floor"},
       false},
      // Let go over the wall's far side, it falls to the floor outside.
      {"let go too early",
       std::string(kToTheLamp) + "10 click 200 420; 12 move 250 360; 14 move 300 320; 16 move 400 320; "
                                 "40 click 400 320; 60 move 600 400",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the player lets the lens fall"},
       false},
      // The left edge with empty hands: back up, the lens still on the floor.
      {"back by the left edge",
       std::string(kToTheLamp) + "10 click 20 200",
       {"s3 ran on MainStream: the lens lies on the floor"},
       true},
      // HOME puts a lens that fell out of reach back where it lay: it is
      // picked up there again.
      {"fallen, then HOME",
       std::string(kToTheLamp) + "10 click 200 420; 12 move 250 360; 14 move 300 320; 16 move 400 320; "
                                 "40 click 400 320; 80 key Home; 90 click 200 420",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the player lets the lens fall", "s3: the lens back where it lay", "s3: the player picks up the lens"},
       false},
      // B shows the bodies' outlines and hides them again.
      {"B twice",
       std::string(kToTheLamp) + "10 key B; 14 key B",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: body outlines shown", "s3: body outlines hidden"},
       false},
      // Holding the lens, the left edge only lets it fall.
      {"the left edge with the lens held",
       std::string(kToTheLamp) + "10 click 200 420; 12 move 100 360; 14 move 20 300; 16 click 20 300",
       {"s3 ran on MainStream: the lens lies on the floor", "s3: the player picks up the lens",
        "s3: the player lets the lens fall"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder home{"qv_e2e_physics"};
    GameProcess game(kDemo / "game", home.Path(), {{"QV_MAX_FRAMES", "300"}, {"QV_INPUT", c.input}});
    ASSERT_TRUE(game.WaitForExit(kTimeout));
    EXPECT_TRUE(EndedCleanly(game));
    const std::string log = DemoLog(home.Path());
    EXPECT_EQ(SceneLines(log), c.lines) << log;
    const size_t puzzle = log.find("s3 ran on MainStream");
    ASSERT_NE(puzzle, std::string::npos);
    EXPECT_EQ(log.find("s1 found the lamp room visited", puzzle) != std::string::npos, c.backUp) << log;
  }
}

}  // namespace
