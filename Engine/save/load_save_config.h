#pragma once
// What the boot script's "LoadSaveInit" tells the save/load manager.

#include <string>

struct LoadSaveConfig {
  std::string cheatSavePrefix;
  std::string saveExtension;
  std::string defaultSaveName;
  std::string savePromptFlag;  // the flag that must equal savePromptFlagState for an autosave
  std::string autoSaveName;
  std::string atticExtension;
  std::string atticSaveName;
  bool savePromptFlagState = false;
  bool alwaysPromptOnExit = false;
};
