/*
 * Boot chunks describe the players by calling Create on one of two script objects, and C++ reads
 * the result from the object afterwards. Create finds its table at stack index 2, after the object
 * itself. Fields are read into locals and moved to the members at the end, so a table refused
 * halfway leaves the earlier values in place.
 */
#include "state/player_init.h"

#include "base/names.h"

namespace Lua {

PlayersInit::PlayersInit(const std::string& stateKey)
    : BootObject("PlayersInit", stateKey, {{"Create", Method<&PlayersInit::Create>}}) {}

void PlayersInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  std::string starting;
  if (!GetStringField(L, "startingPlayer", starting, 2)) luaL_error(L, "Field 'startingPlayer' must be specified");
  std::map<std::string, std::string> characters;
  if (GetTableArgField(L, "characters")) {
    const int table = lua_gettop(L);
    for (TableIterator it(L, table, false); !it.Done(); it.Next()) {
      std::string name = CheckString(L, -2);
      characters[std::move(name)] = MakeUpperCopy(CheckString(L, -1));
    }
    lua_pop(L, 1);
  }
  startingPlayer_ = std::move(starting);
  // merge keeps names that are already there: a second Create can add characters and replace the
  // starting player, but a repeated name keeps its first data name.
  characters_.merge(characters);
  declared_ = true;
}

PlayerInit::PlayerInit(const std::string& stateKey)
    : BootObject("PlayerInit", stateKey, {{"Create", Method<&PlayerInit::Create>}}) {}

namespace {

// One sound name, or a table whose values are sound names; nothing when absent.
std::vector<std::string> ReadSoundList(lua_State* L, const char* field) {
  std::vector<std::string> names;
  lua_getfield(L, 2, field);
  // lua_type is used because lua_isstring would also accept a number; here a number ends in the
  // error below.
  if (lua_type(L, -1) == LUA_TSTRING) {
    names.push_back(lua_tostring(L, -1));
  } else if (lua_istable(L, -1)) {
    for (TableIterator it(L, lua_gettop(L), false); !it.Done(); it.Next()) names.push_back(CheckString(L, -1));
  } else if (!lua_isnil(L, -1)) {
    luaL_error(L, "Field '%s' must be a sound name or a table of sound names", field);
  }
  lua_pop(L, 1);
  return names;
}

}  // namespace

void PlayerInit::Create(lua_State* L) {
  luaL_checktype(L, 2, LUA_TTABLE);
  std::string to, away, texts;
  if (!GetStringField(L, "switchToScene", to, 2) || !GetStringField(L, "switchAwayScene", away, 2) ||
      !GetStringField(L, "autotextFile", texts, 2))
    luaL_error(L, "Field 'switchToScene' must be specified");
  std::vector<std::string> yes = ReadSoundList(L, "taskYesSounds");
  std::vector<std::string> no = ReadSoundList(L, "taskNoSounds");
  switchToScene_ = std::move(to);
  switchAwayScene_ = std::move(away);
  autotextFile_ = std::move(texts);
  yesSounds_ = std::move(yes);
  noSounds_ = std::move(no);
}

}  // namespace Lua
