#pragma once
// A named stream of the scene stack: it runs at most one scene at a time,
// loads and switches to another when asked, may own child streams, may take
// the input that reaches it, and may be paused and resumed. Streams are made,
// owned and deleted only by the stack.

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "base/mem_iterator.h"
#include "base/output_buffer.h"
#include "qvui/handlers/event_handler.h"
#include "scene/scene_context.h"
#include "scene/scene_request.h"
#include "scene/stream_options.h"

class Stack;

class Stream final : public UI::EventHandler, public Writable, public Readable {
 public:
  // The cheat dialog's two columns, lines split by the markup's "<n>".
  struct FrameInfo {
    std::string header;
    std::string values;
  };

  // Unlinked, with no scene, waiting for `request` (null: none).
  Stream(Stack& stack, std::string name, std::unique_ptr<SceneRequest> request = nullptr);
  // Switches out and deletes the scenes; the children are streams of their own.
  ~Stream() override;

  // The frame step; true once the stream has ended.
  bool Update();
  // Ends the stream and, at once, its children begun to end with it (withScene
  // or withStream); manual children go on.
  void End();
  // Takes a scene change for the next update. "s32767" changes nothing and
  // answers true; while another request waits, the new one is dropped (the
  // first request of a frame wins) and the answer is false.
  bool RequestScene(std::unique_ptr<SceneRequest> request);
  // Makes the loading context; false for "s32767" or a scene that does not
  // load, which is a warning naming the scene, the stream and `askedBy`.
  bool BeginLoadingScene(const std::string& scene, int32_t frame, const std::string& askedBy = {});
  // The loaded scene becomes the current one; true when that ended the stream.
  bool SwitchScene();
  // Remembers a child stream with the options it was begun with (a child
  // begun again under its name takes the new options).
  void AddChild(const std::string& name, const StreamOptions& options);
  // Forgets the child; with restartParent, this stream's scene starts again
  // at its current frame. `keepEntry`: another live child of that name owns
  // the entry now, which stays, and nothing restarts.
  void RemoveChild(const std::string& name, bool keepEntry = false);

  // A record of the "SceneStack" chunk as it is read.
  struct Saved {
    std::string name, parentStream, parentScene, scene;
    int32_t frame = 0;
    bool captureInput = false, isUI = false;
    double localZ = 0.0;
    bool paused = false, pauseRequested = false, resumeRequested = false;
    std::map<std::string, StreamOptions> children;
  };
  // Reads a record without making anything; short data as the cursor has it.
  static Saved ReadSaved(MemIterator& in);

  // The stream's record of the "SceneStack" chunk.
  bool Write(OutputBuffer& out) override;
  // Reads a record, then links the stream under its root with its saved Z and
  // pause: it is saved, not ended, and its saved scene is its request.
  bool Read(MemIterator& in) override;
  // The fewest bytes a record takes, for checking a saved count.
  static constexpr uint32_t kMinSavedSize = 4 * 4 + 4 + 2 + 8 + 3 + 4;
  static constexpr uint32_t kMinSavedChildSize = 4 + StreamOptions::kSavedSize;

  FrameInfo GetFrameInfo() const;

  const std::string& GetName() const { return name_; }
  const std::string& GetIncludeTree() const { return includeTree_; }
  void SetIncludeTree(std::string tree) { includeTree_ = std::move(tree); }
  const std::string& GetParentStreamName() const { return parentStreamName_; }
  const std::string& GetParentSceneName() const { return parentSceneName_; }
  void SetParent(std::string streamName, std::string sceneName);
  Scene::Context* GetCurrentContext() const { return current_.get(); }
  Scene::Context* GetLoadingContext() const { return loading_.get(); }
  const SceneRequest* GetPendingRequest() const { return request_.get(); }
  const std::map<std::string, StreamOptions>& GetChildren() const { return children_; }
  Stack& GetStack() const { return stack_; }

  bool IsEnded() const { return ended_; }
  // The scene whose loading failed last and ended or left the stream; empty
  // when none failed.
  const std::string& FailedScene() const { return failedScene_; }
  bool CapturesInput() const { return captureInput_; }
  void SetCaptureInput(bool capture) { captureInput_ = capture; }
  bool IsUI() const { return isUI_; }
  void SetUI(bool isUI) { isUI_ = isUI; }
  bool IsSaved() const { return saved_; }
  void SetSaved(bool saved) { saved_ = saved; }
  // A second copy of a scene that runs elsewhere (see Stack::BeginSceneCopy).
  bool IsSceneCopy() const { return sceneCopy_; }
  void SetSceneCopy(bool copy) { sceneCopy_ = copy; }
  bool PauseRequested() const { return pauseRequested_; }
  bool ResumeRequested() const { return resumeRequested_; }
  // Pause: cancels a waiting resume, else asks for a pause unless the stream
  // is paused by its own flag already. Resume likewise the other way.
  void RequestPause();
  void RequestResume();

  // A capturing stream takes the input that reaches it, but not releases.
  bool BlocksMouseMove() override;
  bool ChangeCursor(const platform::IntPoint& point, bool inViewport, Lua::CursorIndex& cursor) override;
  bool OnLeftClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnRightClick(const platform::IntPoint& point, bool inViewport) override;
  bool OnMouseScroll(const platform::IntPoint& point, bool inViewport, int delta) override;
  bool OnLButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnLButtonDoubleDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnRButtonDown(const platform::IntPoint& point, bool inViewport) override;
  bool OnKeyDown(uint32_t key, intptr_t keyData) override;
  bool OnKey(uint32_t key, intptr_t keyData) override;
  bool OnChar(uint32_t key, intptr_t keyData) override;
  void OnPaused() override {}
  void OnResumed() override {}

 private:
  // Whether the stream may switch in its scene now: a stream with a scene
  // waits while paused; one without a scene loads its first even then, so
  // that a stream restored paused can be resumed later.
  bool MayChangeScene() const;
  void RunCurrentFrame();

  Stack& stack_;
  std::string name_;
  std::string includeTree_;
  std::unique_ptr<Scene::Context> current_;
  std::unique_ptr<Scene::Context> loading_;
  std::string parentStreamName_;
  std::string parentSceneName_;
  std::string failedScene_;
  std::unique_ptr<SceneRequest> request_;
  bool ended_ = false;
  bool captureInput_ = false;
  bool isUI_ = false;
  bool saved_ = true;
  bool sceneCopy_ = false;
  bool pauseRequested_ = false;
  bool resumeRequested_ = false;
  std::map<std::string, StreamOptions> children_;
};
