/*
 * Offers the running game's state to Lua as an object with computed fields. Reads go through
 * Index, which takes each value from the host's callbacks or the game-flow record at that moment,
 * so nothing is cached here. Writes go through NewIndex, which accepts the difficulty alone, and
 * ShowLink opens a link found by its text key. Errors raised inside these functions pass through
 * CatchExcept.
 */
#include "state/game_script.h"

#include <string_view>

#include "base/errors.h"
#include "base/game_flow_record.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {

constexpr uint32_t kMsPerDay = 86400000;
constexpr uint32_t kMsPerHour = 3600000;
constexpr uint32_t kMsPerMinute = 60000;
constexpr uint32_t kMsPerSecond = 1000;

// A host callback may be left unset; the script then gets the fallback instead of a call to an
// empty function.
template <class R, class F>
R CallOr(const F& function, R fallback) {
  return function ? function() : fallback;
}

}  // namespace

Game::Game(GameHost host) : GlobalAPI("Game"), host_(std::move(host)) {}

void Game::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index}, {"__newindex", &NewIndex}, {"ShowLink", &ShowLink}});
}

Game& Game::CheckSelf(lua_State* L) { return *CheckApiObject<Game>(L, 1, kMetatable); }

void Game::PushTime(lua_State* L) const {
  // The story clock only counts up: read as unsigned, a game of more than
  // 24 days keeps counting instead of turning negative.
  const uint32_t ms = static_cast<uint32_t>(host_.gameFlow->gameMilliseconds);
  lua_createtable(L, 0, 5);
  // For 90061500 ms this gives 1 day, 1 hour, 1 minute and 1.5 seconds, with totalSeconds 90061.5.
  // The first three are whole-number divisions; the seconds divide by a double to keep the
  // fraction.
  SetNumberField(L, ms / kMsPerDay, "days");
  SetNumberField(L, (ms % kMsPerDay) / kMsPerHour, "hours");
  SetNumberField(L, (ms % kMsPerHour) / kMsPerMinute, "minutes");
  SetNumberField(L, (ms % kMsPerMinute) / double(kMsPerSecond), "seconds");
  SetNumberField(L, ms / double(kMsPerSecond), "totalSeconds");
}

int Game::Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    Game& self = CheckSelf(L);
    const std::string key = CheckString(L, 2);
    const GameHost& host = self.host_;
    if (key == "time") {
      self.PushTime(L);
    } else if (key == "ShowLink") {
      PushFunction(L, &ShowLink);
    } else if (key == "environment") {
      PushString(L, CallOr(host.mainSceneName, std::string()));
    } else if (key == "difficulty") {
      // Every value other than kSenior reads as "junior".
      PushString(L, host.gameFlow->difficulty == kSenior ? "senior" : "junior");
    } else if (key == "cheatMode") {
      PushBool(L, CallOr(host.debugMode, false));
    } else if (key == "fastConvo") {
      PushBool(L, CallOr(host.fastConversation, false));
    } else if (key == "hourFormat") {
      PushInteger(L, CallOr(host.clockFormat, int32_t{12}));
    } else if (key == "loadName") {
      // Both an unset callback and an empty result give nil, so a script can test for the name
      // directly.
      const std::optional<std::string> name = CallOr(host.loadName, std::optional<std::string>());
      if (name) PushString(L, *name);
      else PushNil(L);
    } else {
      // Trims the stack to the object and the key before the metatable lookup, which sets its own
      // result count.
      lua_settop(L, 2);
      results = IndexMetatable(L, true);
    }
  });
  return results;
}

int Game::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    Game& self = CheckSelf(L);
    const std::string key = CheckString(L, 2);
    const std::string value = CheckString(L, 3);
    if (key != "difficulty") RaiseError(L, Format("%s does not have field %s", "Game", key.c_str()));
    // Case is ignored when writing, but reading gives the lower-case word back.
    if (platform::EqualsIgnoringAsciiCase(value, "senior")) self.host_.gameFlow->difficulty = kSenior;
    else if (platform::EqualsIgnoringAsciiCase(value, "junior")) self.host_.gameFlow->difficulty = kJunior;
    else RaiseError(L, Format("%s must be set to \"senior\" or \"junior\"", key.c_str()));
  });
  return 0;
}

int Game::ShowLink(lua_State* L) {
  CatchExcept(L, [&] {
    Game& self = CheckSelf(L);
    const std::string key = CheckString(L, 2);
    // Without an autotext callback every key counts as not found and raises the error below.
    const std::optional<std::string> text = self.host_.autotext ? self.host_.autotext(key) : std::nullopt;
    if (!text) RaiseError(L, Format("Autotext '%s' not found", key.c_str()));
    // Gives false when the host has no way to open links or when opening fails.
    PushBool(L, self.host_.openLink && self.host_.openLink(*text));
  });
  return 1;
}

}  // namespace Lua
