#pragma once
// The globals through which scripts reach the save/load manager.
//
//   Save:Game("SAVE_NAME_KEY")          an autosave under the text of an autotext key
//   Save:Game("Chapter 2", false)       ... under the name as it stands; true
//                                       when written, false (and a warning) when not
//   Save:Data("Progress", { room = 3 }) script values into the game store
//   Save:Attic("Seen", true)            ... into the attic store (kept across games)
//   Save:Data("Progress")               removes the chunk
//   local t = Load:Data("PROGRESS")     nil when nothing (or no script data) is there
//   Save:SetAutosaveName, CheckSaveName, DeleteGame, RenameGame, CheckSaveExists,
//   CanSave, Screenshot(rect) -> chunk name, GetScreenshotNames() -> array
//
// Names after which a key flag may follow are autotext keys unless the flag
// is false. Keys of chunks are upper-cased.

#include <functional>
#include <optional>
#include <string>

#include "qvui/lua/lua_api.h"

class CLoadSave;

namespace Lua {

// The text of an autotext key; nothing when the key has none.
using TextLookup = std::function<std::optional<std::string>(const std::string& key)>;

// "Save". Registers the savers of the script value types.
class Save : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Save";
  // An empty lookup knows no key.
  Save(CLoadSave& manager, TextLookup lookup);
  void PushMetatable(lua_State* L) override;

 private:
  // Argument `nameIndex` as a save name: looked up as an autotext key unless
  // the key flag at `flagIndex` is false, then checked. `verb` starts the
  // messages ("Save game autotext reference '%s' does not exist").
  std::string NameArgument(lua_State* L, int nameIndex, int flagIndex, const char* verb) const;

  static int Game(lua_State* L);
  static int Data(lua_State* L);
  static int Attic(lua_State* L);
  static int SetAutosaveName(lua_State* L);
  static int CheckSaveName(lua_State* L);
  static int DeleteGame(lua_State* L);
  static int RenameGame(lua_State* L);
  static int CheckSaveExists(lua_State* L);
  static int CanSave(lua_State* L);
  static int Screenshot(lua_State* L);
  static int GetScreenshotNames(lua_State* L);

  CLoadSave& manager_;
  TextLookup lookup_;
};

// "Load". Registers the loaders of the script value types.
class Load : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Load";
  explicit Load(CLoadSave& manager);
  void PushMetatable(lua_State* L) override;

 private:
  static int Data(lua_State* L);
  static int Attic(lua_State* L);

  CLoadSave& manager_;
};

}  // namespace Lua
