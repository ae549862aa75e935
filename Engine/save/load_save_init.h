#pragma once
// "LoadSaveInit": the boot script tells the save/load manager its names.
//   LoadSaveInit:Create{ cheatSavePrefix = "Cheat", saveExtension = "sav",
//                        defaultSaveName = "My Game", atticExtension = "att",
//                        atticSaveName = "Attic", autoSaveName = "Autosave",
//                        savePromptFlag = "SAVE_PROMPT_FL",
//                        savePromptFlagState = false, alwaysPromptOnExit = false }
// Every field must be given with its type.

#include <string>

#include "qvui/lua/lua_api.h"
#include "save/load_save_config.h"

namespace Lua {

class LoadSaveInit : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.LoadSaveInit";
  explicit LoadSaveInit(const std::string& stateKey);
  void PushMetatable(lua_State* L) override;

  const LoadSaveConfig& Config() const { return config_; }

 private:
  static int Create(lua_State* L);
  LoadSaveConfig config_;
};

}  // namespace Lua
