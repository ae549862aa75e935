/*
 * Keeps one stream going from scene to scene. A scene change waits in request_ until Update turns
 * it into a loading context, and SwitchScene then makes that context the current one. RequestPause
 * and RequestResume likewise only set flags, which Update acts on before the scene's frame. Ending
 * is a flag too, reported by Update's answer. A scene's own code can end the stream or ask for
 * another scene while its frame runs, so Update looks at ended_ and request_ after that frame.
 */
#include "scene/stream.h"

#include "base/errors.h"
#include "base/mem_iterator.h"
#include "platform/os/text.h"
#include "scene/stack.h"

Stream::Stream(Stack& stack, std::string name, std::unique_ptr<SceneRequest> request)
    : stack_(stack), name_(std::move(name)), request_(std::move(request)) {}

Stream::~Stream() {
  // Only the current context was ever activated, so only it is deactivated. Both contexts are
  // deleted here, while the stream they are linked to is still whole.
  if (current_) current_->Deactivate();
  current_.reset();
  loading_.reset();
}

void Stream::SetParent(std::string streamName, std::string sceneName) {
  parentStreamName_ = std::move(streamName);
  parentSceneName_ = std::move(sceneName);
}

bool Stream::MayChangeScene() const { return !current_ || !GetPaused(); }

void Stream::RunCurrentFrame() {
  if (current_ && !GetPaused()) current_->RunFrame();
}

bool Stream::Update() {
  // The scene's code may delete this stream; the deletion waits for this call.
  UI::DeletionHold hold;
  if (ended_) return true;
  if (current_) {
    // RequestPause and RequestResume never leave both flags set, but Read can restore such a pair.
    // An unpaused stream then pauses in this update and resumes in the next.
    if (pauseRequested_ && resumeRequested_)
      WriteDebugLog(
          Format("Stream %s somehow got in the state where next frame it is to both pause and resume", name_.c_str()));
    if (pauseRequested_ && !GetLocalPaused()) {
      pauseRequested_ = false;
      SetPaused(true);
    } else if (resumeRequested_ && GetLocalPaused()) {
      resumeRequested_ = false;
      SetPaused(false);
    }
    RunCurrentFrame();
  }
  if (ended_) return true;
  if (!request_ || !MayChangeScene()) return false;

  // Once loading_ is set, later updates skip the load and only test whether the switch can be
  // made.
  if (!loading_ && !BeginLoadingScene(request_->SceneName(), request_->Frame(), request_->AskedBy())) {
    // A failed request leaves a running scene going, but a stream with nothing to run ends. Asking
    // for no scene is not noted as a failure.
    if (!request_->IsNoScene()) failedScene_ = request_->SceneName();
    request_.reset();
    if (current_) return false;
    ended_ = true;
    return true;
  }
  // While a scene runs, the switch waits for both the request and the script state. A stream
  // without one has nothing to keep showing and switches at once.
  if ((request_->IsReady() && loading_->HasScriptState()) || !current_) {
    request_.reset();
    return SwitchScene();
  }
  return false;
}

void Stream::End() {
  ended_ = true;
  for (const auto& [name, options] : children_) {
    if (options.ends == StreamOptions::Manual) continue;
    // Children are looked up by name, so one that is already gone is skipped. Each child found
    // passes the end on to its own children.
    if (Stream* child = stack_.FindStream(name)) child->End();
  }
}

bool Stream::RequestScene(std::unique_ptr<SceneRequest> request) {
  if (!request || request->IsNoScene()) return true;
  if (request_) return false;
  request_ = std::move(request);
  return true;
}

bool Stream::BeginLoadingScene(const std::string& scene, int32_t frame, const std::string& askedBy) {
  if (scene == SceneRequest::kNoScene) return false;
  loading_ = stack_.Factory().Create(*this, scene, frame);
  if (loading_) UI::EventHandler::CreateLink(this, loading_.get());
  // Either kind of failure leaves loading_ empty, so a later request starts a fresh load.
  if (!loading_ || loading_->LoadFailed()) {
    loading_.reset();
    // Why the file did not load was said as it was looked for; this says who wanted it.
    ReportWarning("Stream::BeginLoadingScene",
                  Format("Scene %s was not loaded on stream %s", scene.c_str(), name_.c_str()) +
                      (askedBy.empty() ? "" : ", asked for by " + askedBy));
    return false;
  }
  WriteDebugLog(" ");
  WriteDebugLog(" ");
  WriteDebugLog("******************************************\\");
  WriteDebugLog("** LOADING SCENE " + scene);
  WriteDebugLog(Format("** BACKGROUND FILE: %s", loading_->GetBackgroundFile().c_str()));
  WriteDebugLog("******************************************/");
  return true;
}

bool Stream::SwitchScene() {
  if (!loading_) return ended_;
  std::string oldEnvironment;
  if (current_) {
    // Read before the context is deleted, for the comparison below; it stays empty when there was
    // no scene.
    oldEnvironment = current_->GetSceneName();
    // Copied: ending a child may change this map through the stack.
    const std::map<std::string, StreamOptions> children = children_;
    for (const auto& [name, options] : children)
      if (options.ends == StreamOptions::WithScene) stack_.EndStream(name);
    current_->Deactivate();
    current_.reset();
  }
  current_ = std::move(loading_);
  // Drops a request made while the old scene was taken down, such as a restart asked for by
  // RemoveChild, which would otherwise replace the new scene. It comes before Activate, so a
  // request made by the new scene is kept.
  request_.reset();

  Scene::Context& context = *current_;
  stack_.CheckSceneStart(*this, context);
  context.Activate();
  const std::string newEnvironment = context.GetSceneName();
  if (newEnvironment != oldEnvironment && platform::EqualsIgnoringAsciiCase(name_, Stack::kMainStream))
    stack_.UpdateEnvStream(oldEnvironment, newEnvironment);
  // The new scene gets its first frame in the same update, unless the stream is paused. That frame
  // may end the stream.
  RunCurrentFrame();
  return ended_;
}

void Stream::AddChild(const std::string& name, const StreamOptions& options) { children_[name] = options; }

void Stream::RemoveChild(const std::string& name, bool keepEntry) {
  auto found = children_.find(name);
  if (found == children_.end() || keepEntry) return;
  // Copied first, because the erase invalidates the iterator.
  const bool restart = found->second.restartParent;
  children_.erase(found);
  // RequestScene drops this restart when another request already waits, so the earlier scene
  // change wins.
  if (restart && current_)
    RequestScene(std::make_unique<SceneRequest>(current_->GetScriptName(), current_->GetFrame()));
}

void Stream::RequestPause() {
  if (resumeRequested_)
    resumeRequested_ = false;
  else if (!GetLocalPaused())
    pauseRequested_ = true;
}

void Stream::RequestResume() {
  if (pauseRequested_)
    pauseRequested_ = false;
  else if (GetLocalPaused())
    resumeRequested_ = true;
}

bool Stream::Write(OutputBuffer& out) {
  std::string scene = SceneRequest::kNoScene;
  int32_t frame = 0;
  // A running scene is saved in preference to a request waiting behind it. With neither, the
  // no-scene name is written, and a stream newly made from that record ends at its first update.
  if (current_) {
    scene = current_->GetScriptName();
    frame = current_->GetFrame();
  } else if (request_) {
    scene = request_->SceneName();
    frame = request_->Frame();
  }
  // ReadSaved takes the fields in this same order, so the two must change together, along with
  // kMinSavedSize.
  out << name_ << parentStreamName_ << parentSceneName_ << scene << frame << captureInput_ << isUI_ << GetLocalZ()
      << GetLocalPaused() << pauseRequested_ << resumeRequested_;
  out << static_cast<int32_t>(children_.size());
  for (auto& [name, options] : children_) {
    out << name;
    options.Write(out);
  }
  return true;
}

Stream::Saved Stream::ReadSaved(MemIterator& in) {
  Saved saved;
  in >> saved.name >> saved.parentStream >> saved.parentScene >> saved.scene >> saved.frame >> saved.captureInput >>
      saved.isUI >> saved.localZ >> saved.paused >> saved.pauseRequested >> saved.resumeRequested;
  // The smallest child entry is 12 bytes: 4 for the name and 8 for the options.
  const int32_t childCount = ReadRecordCount(in, kMinSavedChildSize);
  for (int32_t i = 0; i < childCount; ++i) {
    const std::string name = in.ReadString();
    // If a name occurs twice, the options read last stay.
    saved.children[name].Read(in);
  }
  return saved;
}

bool Stream::Read(MemIterator& in) {
  Saved saved = ReadSaved(in);
  name_ = std::move(saved.name);
  parentStreamName_ = std::move(saved.parentStream);
  parentSceneName_ = std::move(saved.parentScene);
  captureInput_ = saved.captureInput;
  isUI_ = saved.isUI;
  pauseRequested_ = saved.pauseRequested;
  resumeRequested_ = saved.resumeRequested;
  children_ = std::move(saved.children);
  ended_ = false;
  saved_ = true;
  // Nothing is loaded here. The next Update finds the request and, with no current scene, loads it
  // even if the stream is paused.
  request_ = std::make_unique<SceneRequest>(saved.scene, saved.frame);

  // RootFor depends on isUI_, which therefore has to be restored before this call.
  UI::EventHandler::CreateLink(&stack_.RootFor(isUI_), this);
  SetZ(saved.localZ);
  SetPaused(saved.paused);
  return true;
}

Stream::FrameInfo Stream::GetFrameInfo() const {
  FrameInfo info;
  info.header = "Frame:<n>Bg:<n>Time:<n>Creator:";
  const int32_t frame = current_ ? current_->GetFrame() : -1;
  const std::string background = current_ ? current_->GetBackgroundFile() : std::string();
  const double time = current_ ? current_->GetLocalTime() : -1.0;
  // The values follow the order of the header's labels. Without a scene they are -1, an empty
  // background and -1.00, while the creator is still shown.
  info.values = Format("%d<n>%s<n>%.2f<n>%s", frame, background.c_str(), time, parentSceneName_.c_str());
  return info;
}

bool Stream::BlocksMouseMove() { return captureInput_; }
// Answers without writing to the cursor argument, which keeps the value the caller gave it.
bool Stream::ChangeCursor(const platform::IntPoint&, bool, Lua::CursorIndex&) { return captureInput_; }
bool Stream::OnLeftClick(const platform::IntPoint&, bool) { return captureInput_; }
bool Stream::OnRightClick(const platform::IntPoint&, bool) { return captureInput_; }
bool Stream::OnMouseScroll(const platform::IntPoint&, bool, int) { return captureInput_; }
bool Stream::OnLButtonDown(const platform::IntPoint&, bool) { return captureInput_; }
bool Stream::OnLButtonDoubleDown(const platform::IntPoint&, bool) { return captureInput_; }
bool Stream::OnRButtonDown(const platform::IntPoint&, bool) { return captureInput_; }
bool Stream::OnKeyDown(uint32_t, intptr_t) { return captureInput_; }
bool Stream::OnKey(uint32_t, intptr_t) { return captureInput_; }
bool Stream::OnChar(uint32_t, intptr_t) { return captureInput_; }
