#pragma once
// "Game": the global through which scripts read game-wide state of the shell
// and set the difficulty.
//
//   local t = Game.time            -- {days, hours, minutes, seconds, totalSeconds}
//   if Game.difficulty == "senior" then ... end
//   Game.difficulty = "junior"     -- or "senior", in any case
//   Game.environment               -- the scene running on "MainStream"
//   Game.cheatMode, Game.fastConvo -- the debug and fast-conversation switches
//   Game.hourFormat                -- 12 or 24
//   Game.loadName                  -- the game being loaded, only while it loads
//   Game:ShowLink("HOMEPAGE")      -- opens the autotext entry's text on the desktop

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "qvui/lua/lua_api.h"

struct GAMEFLOW;

namespace Lua {

// Where the values "Game" shows live. Empty functions answer false, 12, no
// name, no text; an empty openLink opens nothing.
struct GameHost {
  // The game-flow record (game milliseconds and difficulty); required.
  GAMEFLOW* gameFlow = nullptr;
  std::function<bool()> debugMode;
  std::function<bool()> fastConversation;
  std::function<int32_t()> clockFormat;
  // The name of the game whose load is running; nothing outside a load.
  std::function<std::optional<std::string>()> loadName;
  std::function<std::string()> mainSceneName;
  std::function<std::optional<std::string>(const std::string& key)> autotext;
  // Opens the text with the desktop; true when it accepted.
  std::function<bool(const std::string& text)> openLink;
};

class Game final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Game";
  // Values of the game-flow record's difficulty.
  static constexpr int16_t kJunior = 0;
  static constexpr int16_t kSenior = 2;

  explicit Game(GameHost host);
  void PushMetatable(lua_State* L) override;

 private:
  static Game& CheckSelf(lua_State* L);
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int ShowLink(lua_State* L);
  // Pushes the table of "time".
  void PushTime(lua_State* L) const;

  GameHost host_;
};

}  // namespace Lua
