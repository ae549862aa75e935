#pragma once
// A running game's saved state, as far as the save readers reach it: the
// save/load manager over a folder of its own, the three tables, a scene
// stack over fake scenes and the looping sounds over a silent device. The seed maker writes its saves from the same.

#include <memory>
#include <string>
#include <vector>

#include "base/game_flow_record.h"
#include "base/settings.h"
#include "fake_scene_context.h"
#include "fuzz_support.h"
#include "platform/audio/null/null_output.h"
#include "platform/os/files.h"
#include "save/load_save.h"
#include "scene/stack.h"
#include "sound/direct_sound.h"
#include "sound/looping_sounds.h"
#include "sound/sound.h"
#include "state/engine_flags.h"
#include "state/str_table.h"
#include "state/var_table.h"

namespace fuzz {

inline constexpr const char* kGameTitle = "The Lantern Keeper";

class GameState {
 public:
  explicit GameState(const std::string& folder) : folder_(folder), manager_(Host()) {
    platform::MakeFolders(folder_);
    LoadSaveConfig config;
    config.saveExtension = "sav";
    config.atticExtension = "att";
    config.atticSaveName = "Lantern";
    config.autoSaveName = "Autosave";
    manager_.Configure(config);
    vars.Load({"COINS_VT", "NIGHTS_VT"});
    strs.Load({"KEEPER_ST"});
    flags.Load({"LAMP_LIT_FL", "DOOR_OPEN_FL"});
    stack = std::make_unique<Stack>(std::make_unique<FakeContextFactory>(), &manager_);
  }
  ~GameState() {
    stack.reset();
    manager_.AtticStore().ClearDirtyMarks();  // nothing is written at the end
  }

  CLoadSave& Manager() { return manager_; }

  // The savables in the order they were made, for checking a chunk store.
  std::vector<const Savable*> Savables() const { return {&vars, &strs, &flags, stack.get(), &loops}; }

 private:
  LoadSaveHost Host() {
    LoadSaveHost host;
    host.gameFlow = &flow_;
    host.gameTitle = [] { return std::string(kGameTitle); };
    host.savedGamesFolder = [this] { return folder_; };
    host.clearForLoad = [this] { stack->Clear(false); };
    host.startRequestedScenes = [this] {
      stack->LoadPendingScenes();
      stack->Update();
    };
    return host;
  }

  std::string folder_;
  GAMEFLOW flow_;
  CLoadSave manager_;
  Settings settings_;  // no sound folders: every sound is missing
  CDirectSound device_{std::make_unique<platform::audio::NullOutput>()};
  CSound sound_{device_, settings_};

 public:
  CVarTable vars{&manager_};
  CStrTable strs{&manager_};
  EngineFlags flags{&manager_};
  std::unique_ptr<Stack> stack;
  LoopingSounds loops{&manager_, sound_};
};

}  // namespace fuzz
