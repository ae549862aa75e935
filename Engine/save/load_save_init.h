#pragma once
// "LoadSaveInit": the boot script tells the save/load manager its names.
//   LoadSaveInit:Create{ cheatSavePrefix = "Cheat", saveExtension = "sav",
//                        defaultSaveName = "My Game", atticExtension = "att",
//                        atticSaveName = "Attic", autoSaveName = "Autosave",
//                        savePromptFlag = "SAVE_PROMPT_FL",
//                        savePromptFlagState = false, alwaysPromptOnExit = false }
// Every field must be given with its type.

#include <string>

#include "save/load_save_config.h"
#include "script/boot_object.h"

namespace Lua {

class LoadSaveInit : public BootObject {
 public:
  explicit LoadSaveInit(const std::string& stateKey);

  const LoadSaveConfig& Config() const { return config_; }

 private:
  void Create(lua_State* L);
  LoadSaveConfig config_;
};

}  // namespace Lua
