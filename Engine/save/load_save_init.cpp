/*
 * Turns one Lua table from the boot script into the save/load settings. Create fills a local
 * config field by field through the two helpers, then stores it in the object, where Config()
 * reads it. The first field a helper can't read ends the call with a Lua error that names it.
 */
#include "save/load_save_init.h"

namespace Lua {

namespace {

void ReadString(lua_State* L, const char* name, std::string& out) {
  if (!GetStringField(L, name, out, 2)) luaL_error(L, "Field '%s' must be specified", name);
}

void ReadFlag(lua_State* L, const char* name, bool& out) {
  if (!GetBoolField(L, name, out, 2)) luaL_error(L, "Field '%s' must be specified", name);
}

}  // namespace

LoadSaveInit::LoadSaveInit(const std::string& stateKey)
    : BootObject("LoadSaveInit", stateKey, {{"Create", Method<&LoadSaveInit::Create>}}) {}

void LoadSaveInit::Create(lua_State* L) {
  // The table is argument 2, since a colon call puts the object itself at 1.
  luaL_checktype(L, 2, LUA_TTABLE);
  LoadSaveConfig config;
  ReadString(L, "cheatSavePrefix", config.cheatSavePrefix);
  ReadString(L, "saveExtension", config.saveExtension);
  ReadString(L, "defaultSaveName", config.defaultSaveName);
  ReadString(L, "atticExtension", config.atticExtension);
  ReadString(L, "atticSaveName", config.atticSaveName);
  ReadString(L, "autoSaveName", config.autoSaveName);
  ReadString(L, "savePromptFlag", config.savePromptFlag);
  ReadFlag(L, "savePromptFlagState", config.savePromptFlagState);
  ReadFlag(L, "alwaysPromptOnExit", config.alwaysPromptOnExit);
  // Kept only once the whole table passed.
  config_ = config;
}

}  // namespace Lua
