#pragma once
// The engine's UI manager: the UI library's manager with a registry of named
// receivers served before the panels (the engine's managers, scenes and
// scene objects), the receiver of the engine's option panels, the texture
// loader over the archives, and the panels' shown and enabled state per
// player in the saved game.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "qvui/manager/manager_impl.h"
#include "render/device_object.h"
#include "render/ui_sprite_backend.h"
#include "save/savable.h"
#include "ui/engine_ui_handler.h"
#include "ui/ui_texture_loader.h"

// What the UI manager asks of the rest of the engine. Empty members do nothing.
struct UIManagerHost {
  // The handler under which the panels a script state (or one of its
  // coroutines' threads) makes hang: its scene's context; null for a state
  // without one.
  std::function<UI::EventHandler*(lua_State* L)> parentHandler;
  // The state in which those panels call their scripts later: the scene's
  // own, never a coroutine's thread, which may be gone by then; null: `L`.
  std::function<lua_State*(lua_State* L)> scriptState;
  // The mouse is over a panel: the rest of the frame's events report it
  // outside the viewport.
  std::function<void()> mouseOverPanel;
  // After the device is made or reset: the UI root's mapping of the design
  // space onto the game rectangle.
  std::function<void()> applyRootTransform;
  // Runs the game's font script, which hands fonts and colours to the manager.
  std::function<void()> loadFontData;
  // The player's UI stream, whose scene makes the panels.
  std::function<void()> endPlayerUIStream;
  std::function<void()> beginPlayerUIStream;
  // Every panel was deleted (the player's UI stream begins again next).
  std::function<void()> panelsDeleted;
  // Every watched variable sent again, the player's inventory refreshed, the
  // debug console's watch lines made again.
  std::function<void()> resendWatched;
};

class UIManager final : public DeviceObject, public Savable, public UI::ManagerImpl {
 public:
  static constexpr const char* kChunkSuffix = "_UIData";

  // The records of a saved UI, by name in byte order. A name may hold several
  // records (a hidden and disabled object restores both); the same record is
  // kept once.
  class VisibleMapImpl final : public UI::VisibleMap {
   public:
    using Records = std::multimap<std::string, UI::Action::Type>;
    void Set(const char* name, UI::Action::Type type) override;
    int Size() const override { return static_cast<int>(records_.size()); }
    bool IsEmpty() const override { return records_.empty(); }
    const Records& Entries() const { return records_; }

   private:
    Records records_;
  };

  // Its "_UIData" chunk is kept by `loadSave` (null: none), which is also
  // registered as the receivers of the save and load dialogs and supplies
  // their thumbnail texture; it must outlive the manager.
  UIManager(CLoadSave* loadSave, UIManagerHost host, EngineUIHost engineHost, UITextureLoader::SurfaceSource surfaces,
            std::unique_ptr<platform::text::FontSystem> fonts);
  ~UIManager() override;

  // How deep actions sent while an action is being taken may nest: a
  // receiver's script that answers each action with another (a scene's
  // "ReceiveMessage" sending to its own scene) stops there. Every action sent
  // from then on until the outermost one has been taken is dropped, and one
  // warning says so after that, when its own actions can be taken; it names
  // the first few receivers of dropped actions besides the first's.
  static constexpr int kMaxNestedActions = 64;

  // --- Receivers by name (compared exactly) --------------------------------
  // A registered name's receiver takes the action and the panels are not
  // asked; other names go to the panels. An action nested deeper than
  // kMaxNestedActions is dropped (false), and so is every one after it until
  // the outermost action returns; then one warning names the first.
  bool TakeAction(const UI::ActionContext& context) override;
  using ManagerImpl::TakeAction;
  // False for a null receiver or a name registered already.
  bool RegisterHandler(const std::string& name, UI::CanTakeAction* receiver);
  bool Register(const std::string& name, UI::CanTakeAction* receiver) { return RegisterHandler(name, receiver); }
  // Replaces (or with null removes) the name's receiver; answers the former one.
  UI::CanTakeAction* SetHandler(const std::string& name, UI::CanTakeAction* receiver);
  // Removes the name only while `receiver` holds it.
  void UnregisterHandler(const std::string& name, UI::CanTakeAction* receiver);
  bool IsRegistered(const std::string& name) const { return receivers_.count(name) != 0; }

  EngineUIHandler& EngineHandler() { return engineHandler_; }
  UITextureLoader& TextureLoader() { return textureLoader_; }
  const std::string& PlayerDataName() const { return playerDataName_; }

  // The player's UI: the current one saved (with `saveCurrent`), every panel
  // deleted, the fonts loaded and the player's UI stream begun again, then
  // the new player's saved state replayed. Always true.
  bool ResetUI(const std::string& dataName, bool saveCurrent);
  using ManagerImpl::ResetUI;

  // DeviceObject.
  bool OnCreateDevice(platform::gfx::Device& device, D3D9Sprite& sprite) override;
  bool OnLostDevice() override { return ManagerImpl::OnLostDevice(); }
  bool OnResetDevice() override;
  bool OnDestroyDevice() override;

  // Savable: the chunk "<player>_UIData".
  void OnSave(const std::string& saveName) override;
  void OnLoad() override;

  // UI::ManagerImpl.
  UI::EventHandler* GetParentHandler(lua_State* L) override;
  lua_State* ScriptState(lua_State* L) override;
  Size GetDesignSize() const override { return {800, 600}; }
  void NotifyMouseOverPanel() override;
  // With "DebugOutput": a warning, once for each text.
  void ReportPanelMistake(const std::string& message) override;

 protected:
  void ReportScriptError(const std::string& message) override;

 private:
  std::string ChunkName() const { return playerDataName_ + kChunkSuffix; }
  // The save/load manager's thumbnail as a texture of the device; null when
  // it has none or there is no device.
  std::shared_ptr<const platform::gfx::Texture> ThumbnailTexture(CLoadSave& loadSave, Render::ImageInfo* info) const;

  UIManagerHost host_;
  std::map<std::string, UI::CanTakeAction*> receivers_;
  // The actions being taken now, each inside the one before.
  int nestedActions_ = 0;
  // Actions dropped since the bound was reached, the first one's victim, and
  // the first few other victims (any action sent meanwhile is dropped too).
  static constexpr size_t kOtherDroppedNamed = 4;
  int64_t droppedActions_ = 0;
  std::string firstDropped_;
  std::vector<std::string> otherDropped_;
  bool moreDropped_ = false;
  EngineUIHandler engineHandler_;
  UITextureLoader textureLoader_;
  std::string playerDataName_;
  std::unique_ptr<UISpriteBackend> sprite_;
  // The device of the textures the UI draws; null without one.
  platform::gfx::Device* device_ = nullptr;
};
