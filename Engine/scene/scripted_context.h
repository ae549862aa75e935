#pragma once
// A scene as the game runs it: the scene script in a script state of its own
// with the per-scene script objects "AR", "Scene", "Message" and "Ref", and
// the scene objects the script makes.
//
// Made by its stream's factory: the state is created (its collector stopped:
// it collects at the start of RunFrame, in the frames after which anything
// happened in it), entered in the stack's map of states, given the include
// files, and the scene file is loaded.
// Activate runs the body, which must declare the Summary first; RunFrame steps
// the objects; the scene answers the UI actions sent to its name through its
// "ReceiveMessage" hook.

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "qvui/actions/can_take_action.h"
#include "save/savable.h"
#include "scene/context_host.h"
#include "scene/scene_context.h"

class SummaryAR;

namespace Lua {
class AR;
class ScriptActivity;
class Scene;
class Message;
class RefHelper;
}  // namespace Lua

namespace Scene {

class ScriptedContext final : public Context, public UI::CanTakeAction, public Savable {
 public:
  // Loads the scene file `scene` + ".lua" (loose, else from the archive); the
  // load state says whether that worked. `host` must outlive the context. It
  // registers with its stack's save/load manager.
  ScriptedContext(Stream& stream, const std::string& scene, int32_t frame, const ContextHost& host);
  // Closes the state (collected handles only drop their counts then), then
  // deletes the scene objects and the panels below the context.
  ~ScriptedContext() override;

  // The scene context that owns the state (or the thread of a state); null
  // for states of no scene.
  static ScriptedContext* Find(lua_State* L);
  // The state in which what a script gives from `L` (the scene's state or a
  // coroutine's thread of it) is kept to be called later: the scene's own
  // state, which lives as long as the scene, where a coroutine's thread may
  // be collected. Null for states of no scene.
  static lua_State* SceneStateOf(lua_State* L);
  // Who is running in `L`, for reports: "scene s1 at s1.lua:6" (the scene
  // that owns the state and the script line running), either part alone
  // when the other is unknown, empty when both are.
  static std::string DescribeCaller(lua_State* L);
  // For the script host's loader: whether the scene that owns L has added
  // the file before (see IsFileAdded). False for states of no scene.
  static bool FileAddedBefore(lua_State* L, const std::string& upperName);

  bool HasScriptState() const override { return L_ != nullptr; }
  bool Activate() override;
  bool Deactivate() override;
  void RunFrame() override;
  std::string GetSceneName() const override;
  std::string GetSceneNamePlace() const override;
  std::string GetBackgroundFile() const override;
  bool HasFrameNumber() const override;
  std::map<std::string, std::string> GetManagerText() override;
  void OnPaused() override {}
  void OnResumed() override {}

  // The scene's "ReceiveMessage" hook with the action as a table; false
  // without a hook. A result other than nil or a boolean is fatal.
  bool ReceiveMessage(const UI::ActionContext& action);
  bool TakeAction(const UI::ActionContext& action) override { return ReceiveMessage(action); }
  // The scene's name as a receiver: taken when the scene switches in, unless
  // another stream's run of the scene holds it (see Stack::AssignSceneName).
  bool MayTakeSceneName() const override { return active_; }
  bool HoldsSceneName() const override { return registered_; }
  bool TakeSceneName() override;
  void GiveUpSceneName() override;

  // The save hooks of the scene's stepped objects.
  void OnSave(const std::string& saveName) override;
  void OnLoad() override {}

  // With the function on L's stack top (popped): a manager whose text the
  // cheat dialog shows. A name taken already, in any case, is a script error.
  void AddManager(lua_State* L, const std::string& name);
  // With the function on L's stack top (popped): evaluated every frame while
  // the watch dialog is shown, its value shown as watch `id`'s text.
  void AddWatch(lua_State* L, int32_t id);
  // False the first time a name is asked about (in any case), true after.
  bool IsFileAdded(const std::string& name);

  lua_State* GetScriptState() const { return L_; }
  SummaryAR* GetSummary() const { return summary_; }
  Lua::AR& GetObjects() const { return *objects_; }
  Lua::RefHelper& GetRefHelper() const { return *ref_; }
  const ContextHost& GetHost() const { return host_; }
  // Managers in the order added.
  const std::vector<std::string>& GetManagers() const { return managers_; }
  const std::vector<int32_t>& GetWatches() const { return watches_; }
  // How many frames collected the state's garbage: those after which
  // anything happened in it (see RunFrame).
  uint64_t Collections() const { return collections_; }

 private:
  void ShowWatches();
  // The state and what lives in it, in the order the destructor names.
  void Release();

  const ContextHost& host_;
  SummaryAR* summary_ = nullptr;
  std::unique_ptr<Lua::AR> objects_;
  std::unique_ptr<Lua::Scene> sceneObject_;
  std::unique_ptr<Lua::Message> message_;
  std::unique_ptr<Lua::RefHelper> ref_;
  lua_State* L_ = nullptr;
  std::unique_ptr<Lua::ScriptActivity> activity_;
  uint64_t collections_ = 0;
  int body_ = LUA_NOREF;  // the loaded scene file, until Activate runs it
  bool active_ = false;
  bool registered_ = false;
  std::set<std::string> addedFiles_;
  std::vector<std::string> managers_;
  std::vector<int32_t> watches_;
};

// Makes the scene contexts of every stream.
class ScriptedContextFactory final : public ContextFactory {
 public:
  explicit ScriptedContextFactory(ContextHost host) : host_(std::move(host)) {}
  std::unique_ptr<Context> Create(Stream& stream, const std::string& scene, int32_t frame) override;

 private:
  ContextHost host_;
};

}  // namespace Scene
