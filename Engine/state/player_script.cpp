/*
 * Scripts use the player system through the global object "Player": its methods check their Lua
 * arguments and pass them to the manager or to one player. Field reads go through Index, which
 * builds time, name and curViewableStream on demand, and writes go through NewIndex, which accepts
 * only time. Most methods take an optional player name as their last argument and fall back to the
 * current player. Completion functions are first moved to the state that sceneState_ names, since
 * the task keeps that state and calls the function there later.
 */
#include "state/player_script.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/scripted_context.h"
#include "state/inventory_script.h"
#include "state/player.h"

namespace Lua {

namespace {

constexpr const char* kName = "Player";

// Methods are called with a colon, so the object is argument 1 and the script's own arguments
// start at 2.
CurPlayer& Self(lua_State* L) { return *CheckApiObject<CurPlayer>(L, 1, CurPlayer::kMetatable); }

// The player named by the optional argument at `index`; the current one when
// it is absent or "".
Player& PlayerArg(lua_State* L, PlayerManager& players, int index) {
  // Absent, nil and "" all mean the current player, and having none is a Lua error. An unknown
  // name is fatal in GetPlayer.
  std::string name;
  if (!lua_isnoneornil(L, index)) name = CheckString(L, index);
  if (name.empty()) {
    Player* current = players.Current();
    if (!current) luaL_error(L, "There is no current player");
    return *current;
  }
  return players.GetPlayer(name);
}

void CheckCompletion(lua_State* L, int index) {
  // Refused at the call, because IsTaskComplete would otherwise just answer false whenever the
  // user marked the task.
  if (!lua_isfunction(L, index)) luaL_argerror(L, index, "Completion argument must be a function");
}

// A field of the table written to Player.time: a number that an int32 holds
// once its fraction is dropped (a NaN, an infinity or 1e308 is refused).
int32_t RequiredTimeField(lua_State* L, const char* field) {
  double value = 0;
  if (!GetNumberField(L, field, value, 3)) luaL_error(L, "%s.time must have a field '%s'", kName, field);
  const double whole = std::trunc(value);
  // The fraction goes first, so 2147483647.9 passes as 2147483647 while 2147483648 is refused. The
  // test has to precede the cast, which is undefined for a value out of range.
  if (!(whole >= INT32_MIN && whole <= INT32_MAX))
    RaiseError(L, Format("%s.time.%s must be a number from %d to %d, not %.14g", kName, field, INT32_MIN, INT32_MAX,
                         value));
  return static_cast<int32_t>(whole);
}

}  // namespace

CurPlayer::CurPlayer(PlayerManager& players, GAMEFLOW& flow, SceneState sceneState)
    : GlobalAPI(kName), players_(players), flow_(flow), sceneState_(std::move(sceneState)) {
  if (!sceneState_) sceneState_ = &::Scene::ScriptedContext::SceneStateOf;
}

void CurPlayer::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  // As __index is a function, method names such as Switch also arrive at Index and end in its last
  // branch.
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"Switch", &Switch},
                        {"AddInventoryItem", &AddInventoryItem},
                        {"RemoveInventoryItem", &RemoveInventoryItem},
                        {"ClearInventory", &ClearInventory},
                        {"HasInventoryItem", &HasInventoryItem},
                        {"GetInventoryIndex", &GetInventoryIndex},
                        {"GetInventorySize", &GetInventorySize},
                        {"AddTask", &AddTask},
                        {"LoadTaskCompletion", &LoadTaskCompletion},
                        {"AddJournalEntry", &AddJournalEntry}});
}

int CurPlayer::Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    // A key that is not a string becomes "" and falls through to StrictIndex. Testing the type
    // first keeps lua_tostring from converting a number key in place.
    const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : "";
    if (std::strcmp(key, "time") == 0) {
      // The table is a new snapshot on each read: minute 1234 of the day gives hours 20 and
      // minutes 34. Changing a field of it does not move the clock; a whole table has to be
      // assigned to Player.time.
      lua_newtable(L);
      SetIntegerField(L, self.flow_.day, "days");
      SetIntegerField(L, self.flow_.minuteOfDay / 60, "hours");
      SetIntegerField(L, self.flow_.minuteOfDay % 60, "minutes");
    } else if (std::strcmp(key, "name") == 0) {
      PushString(L, self.players_.CurrentName());
    } else if (std::strcmp(key, "curViewableStream") == 0) {
      Player* current = self.players_.Current();
      PushString(L, current ? current->GetInventory().ViewableStream() : std::string());
    } else {
      results = StrictIndex(L);
    }
  });
  return results;
}

int CurPlayer::NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    if (!lua_istable(L, 3)) luaL_argerror(L, 3, "expected to be a table");
    if (lua_type(L, 2) != LUA_TSTRING || std::strcmp(lua_tostring(L, 2), "time") != 0)
      luaL_error(L, "%s does not have field %s", kName, ValueText(L, 2).c_str());
    // All three fields are read before the clock is touched, so a missing or refused one changes
    // nothing.
    const int32_t days = RequiredTimeField(L, "days");
    const int32_t hours = RequiredTimeField(L, "hours");
    // Hours 25 and minutes 70 are passed on as 1570 minutes, a day and 130 minutes. The product
    // below is 64 bits wide because the largest hours value times 60 does not fit an int32.
    const int32_t minutes = RequiredTimeField(L, "minutes");
    // Minutes past the hour and hours past the day carry over.
    self.flow_.SetDayAndMinute(days, int64_t(hours) * 60 + minutes);
  });
  return 0;
}

int CurPlayer::Switch(lua_State* L) {
  // Naming the current player does nothing, and a real switch saves the UI first. The result is
  // dropped, so a script is not told when the switch fails.
  CatchExcept(L, [&] { Self(L).players_.SetCurrentPlayer(CheckString(L, 2), true, true); });
  return 0;
}

int CurPlayer::AddInventoryItem(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string item = InventoryItem::Check(L, 2);
    const bool select = CheckBool(L, 3);
    PlayerArg(L, self.players_, 4).GetInventory().AddItemToInventory(item, select);
  });
  return 0;
}

int CurPlayer::RemoveInventoryItem(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string item = InventoryItem::Check(L, 2);
    PlayerArg(L, self.players_, 3).GetInventory().RemoveItemFromInventory(item);
  });
  return 0;
}

int CurPlayer::ClearInventory(lua_State* L) {
  CatchExcept(L, [&] { PlayerArg(L, Self(L).players_, 2).GetInventory().RemoveAll(); });
  return 0;
}

int CurPlayer::HasInventoryItem(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string item = InventoryItem::Check(L, 2);
    PushBool(L, PlayerArg(L, self.players_, 3).GetInventory().HasItem(item));
  });
  return 1;
}

int CurPlayer::GetInventoryIndex(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string item = InventoryItem::Check(L, 2);
    // The C++ index counts from 0 and the script's from 1, so the first item is 1.
    PushInteger(L, PlayerArg(L, self.players_, 3).GetInventory().GetItemIndex(item) + 1);
  });
  return 1;
}

int CurPlayer::GetInventorySize(lua_State* L) {
  CatchExcept(L, [&] { PushInteger(L, PlayerArg(L, Self(L).players_, 2).GetInventory().GetBackpackSize()); });
  return 1;
}

namespace {

// Pushes the function at `index` of L onto the state it will live in.
void MoveFunctionTo(lua_State* L, int index, lua_State* home) {
  // Works on a copy, so L keeps its argument. lua_xmove needs both to be threads of one Lua state;
  // when they are the same thread, the copy is already in place.
  lua_pushvalue(L, index);
  if (home != L) lua_xmove(L, home, 1);
}

}  // namespace

int CurPlayer::AddTask(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string task = CheckString(L, 2);
    CheckCompletion(L, 3);
    Player& player = PlayerArg(L, self.players_, 4);
    // Player and home are settled before the function is moved, so an error up to here leaves
    // nothing behind on the home stack. Player::AddTask then takes the function off in every case.
    lua_State* home = self.sceneState_(L);
    if (!home) luaL_error(L, "Player:AddTask must be called from a scene's script");
    MoveFunctionTo(L, 3, home);
    player.AddTask(task, home);
  });
  return 0;
}

int CurPlayer::LoadTaskCompletion(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    const std::string task = CheckString(L, 2);
    CheckCompletion(L, 3);
    Player* player = self.players_.Current();
    if (!player) luaL_error(L, "There is no current player");
    lua_State* home = self.sceneState_(L);
    if (!home) luaL_error(L, "Player:LoadTaskCompletion must be called from a scene's script");
    MoveFunctionTo(L, 3, home);
    // May run the function at once, if the task is marked done. A task the current player does not
    // have is ignored, and the function is popped.
    player->UpdateTask(task, home);
  });
  return 0;
}

int CurPlayer::AddJournalEntry(lua_State* L) {
  CatchExcept(L, [&] {
    CurPlayer& self = Self(L);
    // Scripts give the page first, while Player::AddJournalEntry takes the entry first. Both are
    // strings, so the compiler would not notice a swap.
    const std::string page = CheckString(L, 2);
    const std::string entry = CheckString(L, 3);
    PlayerArg(L, self.players_, 4).AddJournalEntry(entry, page);
  });
  return 0;
}

}  // namespace Lua
