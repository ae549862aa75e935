// The sample game's lamp room as the player sees it: the storm telegram on
// the wall, revealed character by character in its framed box, in a picture of the
// viewport that a scene script takes into a save.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "game_process.h"
#include "platform/image/decode.h"
#include "save/save_header.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

uint32_t ReadU32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  if (at + 4 <= bytes.size()) std::memcpy(&value, bytes.data() + at, 4);
  return value;
}

// The bytes of the first chunk of a save file whose key ends with `suffix`.
std::optional<std::string> ChunkEndingWith(const std::string& save, const std::string& suffix) {
  size_t at = SaveHeader::kBlockSize + 48;  // the header and the game-flow record
  const uint32_t count = ReadU32(save, at);
  at += 4;
  for (uint32_t i = 0; i < count && at + 68 <= save.size(); ++i) {
    const std::string key(save.data() + at, strnlen(save.data() + at, 64));
    const uint32_t size = ReadU32(save, at + 64);
    at += 68;
    if (size > save.size() - at) return std::nullopt;
    if (key.size() >= suffix.size() && key.compare(key.size() - suffix.size(), suffix.size(), suffix) == 0)
      return save.substr(at, size);
    at += size;
  }
  return std::nullopt;
}

TEST(TextObjects, TheLampRoomShowsTheTelegramInItsFramedBox) {
  TempFolder home{"qv_e2e_text"};
  const fs::path game = home / "game";
  fs::copy(kDemo, game, fs::copy_options::recursive);
  // The lamp room as shipped, loose beside the archive (loose scripts come
  // first); one second in, it keeps a picture of the viewport in a save.
  std::ofstream(game / "Ciftree" / "s1.lua")
      << ReadFile(fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "s1.lua") << R"(
AR:Text{ onScreen = Rect:New(0, 0, 1, 1), text = "", fontNum = 1, fontColor = 1, active = function(self)
  if not pictured and Scene.time > 1 then
    pictured = true
    Save:Screenshot(Rect:New(0, 0, 800, 480))
    Save:Game("Pictured", false)
    Log:Write("s1 pictured the lamp room")
  end
  return true
end }
)";
  const fs::path log = home / "data" / kTitle / "Debug.LOG";
  fs::create_directories(log.parent_path());  // watched from the start
  GameProcess run(game / "game", home.Path(), {{"QV_INPUT", "1 click 455 320"}});
  ASSERT_TRUE(WaitForText(log, "s1 pictured the lamp room", kTimeout)) << ReadFile(log);
  run.RequestTermination();
  ASSERT_TRUE(run.WaitForExit(kTimeout));
  EXPECT_TRUE(EndedCleanly(run));

  const std::optional<std::string> chunk = ChunkEndingWith(ReadFile(home / "data" / kTitle / "Pictured.sav"), "_SSPIC");
  ASSERT_TRUE(chunk && chunk->size() > 20);
  platform::image::Picture picture;
  ASSERT_TRUE(platform::image::DecodePicture(std::string_view(*chunk).substr(20), picture));
  ASSERT_EQ(picture.width, 800);
  ASSERT_EQ(picture.height, 480);
  auto at = [&](int32_t x, int32_t y) { return picture.pixels[size_t(y) * 800 + size_t(x)] & 0xFFFFFF; };
  // The telegram's rectangle starts at (60, 330): the box reaches 4 pixels to
  // its left and 1 above, framed in white, filled in the box colour, on the
  // lamp room's wall (the view shows the picture's rows from 60 on).
  platform::image::Picture room;
  ASSERT_TRUE(platform::image::DecodePicture(
      ReadFile(fs::path(QV_SOURCE_DIR) / "games" / "demo" / "ciftree" / "LampRoom.png"), room));
  ASSERT_EQ(room.width, 800);
  auto wall = [&](int32_t x, int32_t y) { return room.pixels[size_t(y + 60) * 800 + size_t(x)] & 0xFFFFFF; };
  struct Case {
    int32_t x, y;
    uint32_t rgb;
    const char* what;
  } cases[] = {
      {56, 335, 0xFFFFFF, "left frame"},   {100, 329, 0xFFFFFF, "top frame"}, {58, 335, 0x10353C, "box margin"},
      {58, 340, 0x10353C, "box margin"},   {52, 335, wall(52, 335), "outside"},
      {100, 327, wall(100, 327), "above"},
  };
  for (const Case& c : cases) EXPECT_EQ(at(c.x, c.y), c.rgb) << c.what << " at " << c.x << ", " << c.y;
}

}  // namespace
