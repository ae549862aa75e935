#pragma once
// Stand-ins for the managers that are not built yet. Each keeps its slot in
// the application object with only the operations that start-up, the frame
// step and the exit call, doing nothing or the least the game flow needs.
// The real manager replaces its stand-in, slot by slot.

#include <map>
#include <string>
#include <vector>

#include "event_handler.h"
#include "fonts_init_entry.h"
#include "platform/os/rect.h"
#include "script/env_init.h"

namespace platform {
class Window;
}
namespace UI {
class Action;
}

namespace standin {

// The shared name-keyed registries lent to the renderer.
class NamedRegistry {};

class UIManager {
 public:
  // The UI library is reset whenever the renderer's device is made: the
  // game's fonts are loaded (LoadFontData) and handed over.
  void ResetUI();
  void InitFonts(const FontsInitTable& fonts, const std::vector<std::string>& fontFiles);
};

class D3D9 {
 public:
  // The window's client rectangle on the desktop for a mode: the windowed
  // rectangle (full screen takes the whole desktop whatever it says). The
  // game rectangle is the design size in the client area.
  platform::IntRect SetGameRect(bool windowed, const platform::IntRect& windowedRect);
  const platform::IntRect& GameRect() const { return gameRect_; }
  bool Init(platform::Window& window, bool windowed, NamedRegistry& first, NamedRegistry& second, UIManager& ui);
  bool TestCooperativeLevel() const { return true; }
  void OnLostDevice() {}
  void OnResetDevice(bool /*windowed*/) {}
  void SaveScreenshot() {}
  // Draws nothing; waits a refresh as a synchronised present would, so that
  // the loop does not spin.
  void RenderFrame();
  void ReleaseDevice() {}

 private:
  platform::IntRect gameRect_{0, 0, 800, 600};
};

class CMovieProcessor {
 public:
  void UpdateAll(bool /*paused*/) {}
  void DeleteAll() {}
};

class CheatDialogController {
 public:
  bool IsOpen() const { return false; }
  void Open() {}
  void Close() {}
  void UpdateFrozen() {}
  void OpenLoader() {}
};

class CLoadSave {
 public:
  void Configure() {}
  void ResetSaveName() {}
  void LoadGame(const std::string& name);
  void ProcessPendingLoad() {}
  void DoAutoSave() {}
  // There is no save or exit query yet: the program ends at once.
  void QuerySaveOnExit(const UI::Action& action);
};

// The scene stack: the root of the handler tree that the frame step drives.
// It pauses the engine clock with itself. Streams are only remembered.
class Stack : public UI::EventHandler {
 public:
  void LoadSceneInfo(const std::map<std::string, Lua::EnvInitEntry>& /*environments*/) {}
  void BeginStream(const std::string& name, const std::string& parent, const std::string& scene, int frame);
  void Clear(bool /*alsoPlayerUi*/) { streams_.clear(); }
  void Update() {}
  bool IsPaused() const { return GetPaused(); }
  // The scene of a stream; empty when it is not running.
  std::string SceneOf(const std::string& stream) const;

  void OnPaused() override;
  void OnResumed() override;

 private:
  std::map<std::string, std::string> streams_;
};

class Viewport {
 public:
  void SetScreenRect(const platform::IntRect& rect) { screenRect_ = rect; }
  void SetLayout() {}

 private:
  platform::IntRect screenRect_;
};

class CCursor {
 public:
  void Load() {}
  void Reset() {}
  void Update() {}
  void UpdateFromMouse() {}
  void ReleaseImages() {}
};

class CSound {
 public:
  bool InitSoundSystem(platform::Window& /*window*/) { return true; }
  void StopAndUnloadSceneSpecificSounds() {}
  void PauseAllSound() {}
  void UnpauseAllSound() {}
  void CloseSoundSystem() {}
};

class CDirectSound {
 public:
  void UpdateSoundSystem() {}
  std::string GetErrorText() const { return {}; }
};

class CAutotext {};

class PlayerManager {
 public:
  void LoadPlayers() {}
  void ResetAll() {}
  void RefreshCurrentPlayer() {}
};

class CVarTable {
 public:
  void Load() {}
  void ResetAll() {}
};

class CStrTable {
 public:
  void Load() {}
};

class EngineFlags {
 public:
  void Load() {}
  void ClearAll() {}
};

class ConsoleController {
 public:
  bool IsWatchDialogShown() const { return false; }
  void ShowWatchDialog() {}
  void HideWatchDialog() {}
};

}  // namespace standin
