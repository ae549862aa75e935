#pragma once
// The scene stack: the root of everything a scene shows or hears. It is the
// root of the handler tree, with three fixed roots below it that divide the Z
// space (the viewport at Z -1, the UI at Z 99, the cursor at Z 200), and it
// owns the named streams that run the scenes. The frame step calls Update
// once a frame; the cursor and the message pump hand it input, which it walks
// through the handler tree; the renderer calls RenderAll. Its streams are
// kept in the save chunk "SceneStack".
//
// Stream names compare case-sensitively; only the rules that keep the main
// stream alive and make the environment stream follow it recognise
// "MainStream" in any case.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/math/matrix.h"
#include "qvui/handlers/event_handler.h"
#include "save/savable.h"
#include "scene/scene_context.h"
#include "scene/scene_request.h"
#include "scene/stack_drawing.h"
#include "scene/stack_host.h"
#include "scene/stream.h"
#include "scene/stream_options.h"
#include "script/env_init.h"

struct lua_State;

class Stack final : public UI::EventHandler, public Savable {
 public:
  static constexpr const char* kChunkName = "SceneStack";
  static constexpr const char* kMainStream = "MainStream";
  static constexpr const char* kEnvStream = "EnvStream";
  static constexpr const char* kUIStream = "UIStream";
  static constexpr const char* kUIScene = "UI_Main_SC";

  // Z -1: every viewport stream hangs below it; drawing it begins the viewport.
  class ViewportRoot final : public UI::EventHandler {
   public:
    explicit ViewportRoot(Stack& stack) : stack_(stack) {}
    void Render() const override;
    void OnPaused() override;
    void OnResumed() override;

   private:
    Stack& stack_;
  };
  // Z 99: every UI stream hangs below it; it carries the letterbox transform,
  // drawing it composes the viewport onto the screen, and while the stack is
  // paused it hides mouse moves from everything below it.
  class UIRoot final : public UI::EventHandler {
   public:
    explicit UIRoot(Stack& stack) : stack_(stack) {}
    bool BlocksMouseMove() override;
    void Render() const override;
    void OnPaused() override {}
    void OnResumed() override {}

   private:
    Stack& stack_;
  };
  // Z 200: draws the cursor, always last.
  class TopRoot final : public UI::EventHandler {
   public:
    explicit TopRoot(Stack& stack) : stack_(stack) {}
    void Render() const override;
    void OnPaused() override {}
    void OnResumed() override {}

   private:
    Stack& stack_;
  };

  static constexpr double kViewportRootZ = -1.0;
  static constexpr double kUIRootZ = 99.0;
  static constexpr double kTopRootZ = 200.0;

  // Reports name the newest stack's title while it lives. The stack and its
  // scene contexts (and through them their scene objects) register with
  // `loadSave`; null: none of them is saved.
  Stack(std::unique_ptr<Scene::ContextFactory> factory, CLoadSave* loadSave, StackHost host = {});
  // Ends every stream, the player UI stream too.
  ~Stack() override;

  // What the roots draw with; either may be null (nothing is drawn then, and
  // mouse points below the UI root stay as given).
  void SetViewport(ViewportTarget* viewport) { viewport_ = viewport; }
  void SetCursorRenderer(CursorRenderer* cursor) { cursor_ = cursor; }
  Scene::ContextFactory& Factory() { return *factory_; }

  // ---- streams -------------------------------------------------------------

  // Begins a stream and runs its first update at once. True also when a live
  // stream of that name exists (which stays as it is); false when the new
  // stream ended at once. A parent stream that is not live names the parent
  // scene instead.
  bool BeginStream(const std::string& name, const std::string& parentStream, const std::string& scene, int32_t frame,
                   const StreamOptions& options = {});
  // Begins a stream as BeginStream does, for a second context of a scene
  // that may run on another stream already (the cheat dialog's copy of the
  // selected stream's scene). The copy, whatever it runs later, is left out
  // of the rule that a scene runs on one stream at a time, and saves never
  // keep it: a load would start the scene twice.
  bool BeginSceneCopy(const std::string& name, const std::string& parentStream, const std::string& scene,
                      int32_t frame, StreamOptions options = {});
  void Update();
  bool EndStream(const std::string& name);
  // Applied at the stream's next update; a pause and a resume before it cancel.
  bool PauseStream(const std::string& name);
  bool ResumeStream(const std::string& name);
  // Fatal when no live stream has the name.
  void ChangeScene(const std::string& name, std::unique_ptr<SceneRequest> request);
  // The first live stream of that name; the player UI stream is not found.
  Stream* FindStream(const std::string& name) const;
  bool IsStreamEnded(const std::string& name) const;
  bool IsAnySceneLoading() const;
  double GetStreamLocalZ(const std::string& name) const;
  double GetStreamZ(const std::string& name) const;
  // Seconds of the stream's current scene; -1 without one.
  double GetStreamSceneTime(const std::string& name) const;
  int32_t GetStreamFrame(const std::string& name) const;
  // The script name of the stream's current scene; empty without one.
  std::string GetSceneName(const std::string& name) const;
  platform::Matrix GetStreamLocalTransform(const std::string& name) const;
  void SetStreamTransform(const std::string& name, const platform::Matrix& transform);
  // The player UI stream first when asked and present, then every listed
  // stream, ended or not.
  std::vector<std::string> GetStreamNames(bool withUI) const;
  // The environment of the main stream's scene, and its display text.
  std::string GetMainSceneName() const;
  std::string GetMainSceneDisplayName() const;
  // "s12:MainStream" ("s12.3" with frame numbers, "Initializing" before the
  // first scene); empty while the main stream does not run.
  std::string GetTitle() const;
  // "scene.manager" -> "manager = text" for every listed stream's scene.
  std::map<std::string, std::string> GetManagerTexts() const;

  void BeginUIStream();
  void StopUIStream();
  Stream* GetUIStream() const { return uiStream_.get(); }
  // Ends and deletes every listed stream (and the player UI stream with
  // `withUI`); the stack and the viewport are running again afterwards.
  void Clear(bool withUI);
  // After a load: every listed stream starts loading its requested scene.
  void LoadPendingScenes();
  // The environments of the boot object "EnvInit", by upper-cased name.
  void LoadSceneInfo(const std::map<std::string, Lua::EnvInitEntry>& environments);

  // Every stream's scene start comes through here: the same scene may not run
  // on two streams (scene copies aside), and the game has unsaved changes.
  void CheckSceneStart(Stream& stream, Scene::Context& context);
  // Who takes the actions sent to a scene's name while more than one stream
  // runs the scene (the cheat dialog's copies): the stream that is no copy,
  // else the copy listed first. Asked whenever a scene that has not got its
  // name switches in, and whenever one that had it switches out.
  void AssignSceneName(const std::string& scene);
  // The environment stream follows the main stream's environment.
  void UpdateEnvStream(const std::string& oldEnvironment, const std::string& newEnvironment);
  // The main stream's scene named an environment "EnvInit" does not declare.
  void ReportUndeclaredEnvironment(const std::string& environment) const;
  // The stream leaves its parent's children (restartParent restarts the
  // parent's scene) and the current player is told.
  void DetachStream(Stream& stream);
  // Where streams hang.
  UI::EventHandler& RootFor(bool isUI) { return isUI ? static_cast<UI::EventHandler&>(uiRoot_) : viewportRoot_; }

  // ---- script states ---------------------------------------------------------

  Scene::Context* FindContext(lua_State* L) const;
  void MapLuaState(lua_State* L, Scene::Context* context);
  void UnmapLuaState(lua_State* L, Scene::Context* context);

  // ---- input, drawing and pausing -------------------------------------------

  void PauseViewport() { viewportRoot_.SetPaused(true); }
  void ResumeViewport() { viewportRoot_.SetPaused(false); }
  // The letterbox: design space to screen.
  void SetViewportTransform(const platform::Matrix& transform) { uiRoot_.SetTransform(transform); }
  // The stack or the viewport is paused.
  bool IsPaused() const;
  // Every handler back to front; the cursor last.
  void RenderAll() const;

  // Offered front to back until a handler takes it; `z` gets the world Z of
  // the handler that answered. Below the UI root the point is the viewport's
  // mouse point.
  bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor, double& z);
  bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  // Every handler from the UI root up gets the screen point, then every
  // handler below it the viewport's point, each range back to front; a
  // handler that blocks mouse moves hides everything below it.
  void OnMouseMove(const platform::IntPoint& point, bool inViewport) override;
  // True when a handler took it.
  bool OnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnRightClick(const platform::IntPoint& point, bool inViewport) override;
  // Always true, whether taken or not.
  bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) override;
  bool OnLButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonUp(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonUp(const platform::IntPoint& point, bool inViewport) override;
  bool OnKeyDown(uint32_t key, intptr_t keyData) override;
  // True when a handler took it.
  bool OnKey(uint32_t key, intptr_t keyData) override;
  bool OnKeyUp(uint32_t key, intptr_t keyData) override;
  bool OnChar(uint32_t key, intptr_t keyData) override;
  // The engine clock stands still while the stack is paused.
  void OnPaused() override;
  void OnResumed() override;

  const ViewportRoot& GetViewportRoot() const { return viewportRoot_; }
  const UIRoot& GetUIRoot() const { return uiRoot_; }
  const TopRoot& GetTopRoot() const { return topRoot_; }

  // ---- saving ----------------------------------------------------------------

  void OnSave(const std::string& saveName) override;
  void OnLoad() override;
  // Besides its length, every stream and scene name of the chunk must be plain.
  bool CheckChunk(SavableChunkStore& store, std::string& problem) const override;

 private:
  // Streams go through the handler tree's deferred deletion: one may be
  // deleted while its own scene runs.
  struct DeleteStream {
    void operator()(Stream* stream) const;
  };
  using StreamPtr = std::unique_ptr<Stream, DeleteStream>;

  struct SceneInfo {
    std::string displayText;
    std::string environmentScene;
  };

  bool Begin(const std::string& name, const std::string& parentStream, const std::string& scene, int32_t frame,
             const StreamOptions& options, bool sceneCopy);
  // Linked under the root of its band.
  StreamPtr MakeStream(const std::string& name, bool isUI, std::unique_ptr<SceneRequest> request);
  // Removes the stream from the list and deletes it.
  void EraseStream(Stream* stream);
  bool IsListed(const Stream* stream) const;
  // Looked up upper-cased, as the boot object keeps the names.
  const SceneInfo* FindSceneInfo(const std::string& environment) const;
  double NextCapturingZ(bool isUI) const;
  platform::IntPoint ViewportPoint(const platform::IntPoint& screenPoint) const;
  // Offers a point event front to back until a handler takes it.
  template <typename Offer>
  bool OfferPointEvent(const platform::IntPoint& point, Offer offer);
  template <typename Offer>
  bool OfferKeyEvent(Offer offer);

  std::unique_ptr<Scene::ContextFactory> factory_;
  StackHost host_;
  ViewportTarget* viewport_ = nullptr;
  CursorRenderer* cursor_ = nullptr;

  ViewportRoot viewportRoot_{*this};
  UIRoot uiRoot_{*this};
  TopRoot topRoot_{*this};
  std::vector<StreamPtr> streams_;
  StreamPtr uiStream_;
  std::map<lua_State*, Scene::Context*> contextsByState_;
  std::map<std::string, SceneInfo> sceneInfo_;
};
