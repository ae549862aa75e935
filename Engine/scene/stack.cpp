/*
 * Keeps the ordered list of named streams and drives the scene contexts that run on them. Begin
 * builds a stream, places it in Z, lists it and gives it a first update; Update then runs the list
 * once per pass and drops streams that report they are over. Lookups by name go through
 * FindStream, which passes over ended streams, so an ended stream and its successor may share a
 * name for a while. The UI stream is held apart from the list and needs its own calls. Saving
 * writes the listed streams as counted records, which CheckChunk can read through before OnLoad
 * appends them.
 */
#include "scene/stack.h"

#include <algorithm>

#include "base/engine_clock.h"
#include "base/errors.h"
#include "base/mem_iterator.h"
#include "base/names.h"
#include "platform/os/text.h"
#include "save/load_save.h"
#include "save/savable_chunk_store.h"

namespace {

// Capturing streams of a band take local Z 10 above the highest one.
constexpr double kCapturingZStep = 10.0;
// The end of a band is exclusive: after a stream at 90 the next capturing one would get 90 + 10 =
// 100, which belongs to the UI band and is refused.
constexpr double kViewportBandBase = 0.0;
constexpr double kViewportBandEnd = 100.0;
constexpr double kUIBandBase = 100.0;
constexpr double kUIBandEnd = 200.0;

bool IsMainStream(const std::string& name) { return platform::EqualsIgnoringAsciiCase(name, Stack::kMainStream); }

// Switches out the scene of an ended stream before the stream itself goes.
void DeactivateScene(Stream& stream) {
  // A stream may have no current context yet, for instance while its first scene is still waiting
  // or loading.
  if (Scene::Context* context = stream.GetCurrentContext()) context->Deactivate();
}

}  // namespace

// Dropping a StreamPtr hands the stream over for deferred deletion, so erasing it from the list
// does not mean its destructor has run.
void Stack::DeleteStream::operator()(Stream* stream) const { UI::EventHandler::DeleteWhenSafe(stream); }

// The title source captures this and is registered under this as its key, which is how the
// destructor can withdraw it again.
Stack::Stack(std::unique_ptr<Scene::ContextFactory> factory, CLoadSave* loadSave, StackHost host)
    : Savable(loadSave), factory_(std::move(factory)), host_(std::move(host)) {
  viewportRoot_.SetZ(kViewportRootZ);
  uiRoot_.SetZ(kUIRootZ);
  topRoot_.SetZ(kTopRootZ);
  UI::EventHandler::CreateLink(this, &viewportRoot_);
  UI::EventHandler::CreateLink(this, &uiRoot_);
  UI::EventHandler::CreateLink(this, &topRoot_);
  ErrorReporting::SetTitleSource([this] { return GetTitle(); }, this);
}

Stack::~Stack() {
  // Streams end here, while the roots, the host hooks and the list are still whole; left to member
  // destruction, their scenes could call into a half-destroyed stack.
  Clear(true);
  ErrorReporting::ClearTitleSource(this);
}

// ---- streams ----------------------------------------------------------------

Stack::StreamPtr Stack::MakeStream(const std::string& name, bool isUI, std::unique_ptr<SceneRequest> request) {
  // The stream is linked under the root of its band but not yet listed; the caller decides whether
  // it goes into streams_ or uiStream_.
  StreamPtr stream(new Stream(*this, name, std::move(request)));
  UI::EventHandler::CreateLink(&RootFor(isUI), stream.get());
  return stream;
}

// Matches by address, since a name may belong both to an ended stream and to the one begun after
// it.
void Stack::EraseStream(Stream* stream) {
  auto found = std::find_if(streams_.begin(), streams_.end(), [&](const StreamPtr& s) { return s.get() == stream; });
  if (found != streams_.end()) streams_.erase(found);
}

// Compares addresses only and does not touch the stream, so it can be asked about a pointer whose
// stream may already be gone.
bool Stack::IsListed(const Stream* stream) const {
  return std::any_of(streams_.begin(), streams_.end(), [&](const StreamPtr& s) { return s.get() == stream; });
}

// Looks at running streams of one band. With viewport streams at 0, 10 and 20 the result is 30; an
// empty UI band gives 100 + 10 = 110. Ended streams don't count, so their Z is handed out again.
double Stack::NextCapturingZ(bool isUI) const {
  double highest = isUI ? kUIBandBase : kViewportBandBase;
  for (const StreamPtr& stream : streams_)
    if (!stream->IsEnded() && stream->IsUI() == isUI) highest = std::max(highest, stream->GetLocalZ());
  const double z = highest + kCapturingZStep;
  if (!isUI && z >= kViewportBandEnd)
    FatalError("Stack::BeginStream",
               "There's no more Z room for VP streams, and there's room allocated for 10 pushed streams");
  if (isUI && z >= kUIBandEnd)
    FatalError("Stack::BeginStream",
               "There's no more Z room for UI streams, and there's room allocated for 10 pushed streams");
  return z;
}

// True means the stream is running, including when one of that name already was; false means it
// was over after its first update.
bool Stack::BeginStream(const std::string& name, const std::string& parentStream, const std::string& scene,
                        int32_t frame, const StreamOptions& options) {
  return Begin(name, parentStream, scene, frame, options, false);
}

// A copy is kept out of saved games whatever the caller asks. The copy flag also exempts it from
// the one-stream-per-scene check in CheckSceneStart and makes it yield to the original in
// AssignSceneName.
bool Stack::BeginSceneCopy(const std::string& name, const std::string& parentStream, const std::string& scene,
                           int32_t frame, StreamOptions options) {
  options.saved = false;
  return Begin(name, parentStream, scene, frame, options, true);
}

bool Stack::Begin(const std::string& name, const std::string& parentStream, const std::string& scene, int32_t frame,
                  const StreamOptions& options, bool sceneCopy) {
  // A stream of that name that has ended and waits to be deleted is over: its
  // scene switches out now, so that the new one takes the scene's name as a
  // receiver of actions. By index: the scene's "OnDie" hooks may begin streams.
  for (size_t i = 0; i < streams_.size(); ++i)
    if (streams_[i]->IsEnded() && streams_[i]->GetName() == name) DeactivateScene(*streams_[i]);
  // Has to come after the loop, because a hook run there may already have begun this stream. A
  // running stream is left as it is: the scene, frame and options passed in are dropped.
  if (FindStream(name)) return true;
  StreamPtr created = MakeStream(name, options.isUI, std::make_unique<SceneRequest>(scene, frame));
  Stream* parent = nullptr;
  // The child records both the parent stream and the scene on it: the running scene if there is
  // one, else the scene the parent is still waiting to start.
  if (!parentStream.empty()) {
    parent = FindStream(parentStream);
    if (!parent) {
      // No running stream has this name, so it is recorded in the scene's place with an empty
      // stream name, and no child entry is made further down.
      created->SetParent("", parentStream);
    } else if (const Scene::Context* context = parent->GetCurrentContext()) {
      created->SetParent(parentStream, context->GetScriptName());
    } else if (const SceneRequest* request = parent->GetPendingRequest()) {
      created->SetParent(parentStream, request->SceneName());
    } else {
      FatalError("Invalid Stream Creation", "Trying to create a stream but the parent scene is not loaded yet");
    }
  }
  created->SetUI(options.isUI);
  created->SetSaved(options.saved);
  created->SetSceneCopy(sceneCopy);
  created->SetCaptureInput(options.captureInput);
  // A capturing stream goes above its band, others share the parent's local Z or take 0. Under a
  // viewport parent at 20, the highest there, a plain child gets 20 and a capturing one 30. The
  // new stream isn't listed yet, so its own Z plays no part.
  created->SetZ(options.captureInput ? NextCapturingZ(options.isUI) : parent ? parent->GetLocalZ() : 0.0);
  Stream* stream = created.get();
  // Listed before the first update, so that a scene starting in that update can find its own
  // stream by name. The raw pointer taken above stays usable after the move.
  streams_.push_back(std::move(created));
  if (parent) parent->AddChild(name, options);

  // Stream::Update returns true when the stream is over. Its scene may have removed it from the
  // list by then, hence the check before the pointer is used again.
  if (!stream->Update()) return true;
  if (IsListed(stream)) {
    // Detaching reads the stream's name and parent, so it must precede the erase, which may delete
    // the stream. The parent is looked up afresh, as the update may have ended it.
    DetachStream(*stream);
    EraseStream(stream);
  }
  return false;
}

void Stack::Update() {
  // A scene may begin, end and delete streams while it runs, so each step
  // looks for the first listed stream not yet updated in this pass.
  std::vector<const Stream*> visited;
  // With A, B and C listed, if A removes B while it runs, the next search finds C; an iterator
  // kept across the update would be invalid. A stream begun during the pass is appended and gets
  // its turn in the same pass.
  for (;;) {
    auto next = std::find_if(streams_.begin(), streams_.end(), [&](const StreamPtr& s) {
      return std::find(visited.begin(), visited.end(), s.get()) == visited.end();
    });
    if (next == streams_.end()) break;
    Stream* stream = next->get();
    visited.push_back(stream);
    // A stream that is over but no longer listed was already removed during its own update, by
    // Clear for example, and must not be touched.
    if (!stream->Update() || !IsListed(stream)) continue;
    // The main stream may go through Clear, but being over in a normal pass is fatal.
    if (IsMainStream(stream->GetName())) {
      // Most often the scene it was to start (one a save names, say) is missing.
      const std::string& failed = stream->FailedScene();
      FatalError("Scene Stack", failed.empty() ? std::string("You cannot end the Main Stream.")
                                               : Format("You cannot end the Main Stream. Its scene '%s' could not be "
                                                        "found or loaded.",
                                                        failed.c_str()));
    }
    DetachStream(*stream);
    EraseStream(stream);
  }
  // Not part of streams_, so the loop above doesn't reach it. It runs last, and whether it reports
  // itself over is ignored.
  if (uiStream_) uiStream_->Update();
}

// The stream stays listed until a later pass of Update removes it. False means no running stream
// has the name, which includes one that has already ended.
bool Stack::EndStream(const std::string& name) {
  Stream* stream = FindStream(name);
  if (!stream) return false;
  stream->End();
  return true;
}

bool Stack::PauseStream(const std::string& name) {
  Stream* stream = FindStream(name);
  if (!stream) return false;
  stream->RequestPause();
  return true;
}

bool Stack::ResumeStream(const std::string& name) {
  Stream* stream = FindStream(name);
  if (!stream) return false;
  stream->RequestResume();
  return true;
}

// Unlike ending or pausing, asking this of a stream that isn't running is fatal rather than
// answered with false.
void Stack::ChangeScene(const std::string& name, std::unique_ptr<SceneRequest> request) {
  Stream* stream = FindStream(name);
  if (!stream)
    FatalError("Invalid Scene Change",
               Format("Tried to change the scene on a stream that is not running: %s", name.c_str()));
  stream->RequestScene(std::move(request));
}

// Names are compared exactly, case included. The UI stream is not in the list, so it isn't found
// here, nor by the calls built on this one.
Stream* Stack::FindStream(const std::string& name) const {
  for (const StreamPtr& stream : streams_)
    if (!stream->IsEnded() && stream->GetName() == name) return stream.get();
  return nullptr;
}

// False for an unknown name as well as for a running stream, so it can't be used to tell whether a
// stream exists.
bool Stack::IsStreamEnded(const std::string& name) const {
  for (const StreamPtr& stream : streams_)
    if (stream->GetName() == name) return stream->IsEnded();
  return false;
}

bool Stack::IsAnySceneLoading() const {
  return std::any_of(streams_.begin(), streams_.end(),
                     [](const StreamPtr& stream) { return stream->GetLoadingContext() != nullptr; });
}

double Stack::GetStreamLocalZ(const std::string& name) const {
  const Stream* stream = FindStream(name);
  return stream ? stream->GetLocalZ() : 0.0;
}

double Stack::GetStreamZ(const std::string& name) const {
  const Stream* stream = FindStream(name);
  return stream ? stream->GetZ() : 0.0;
}

// Gives -1 both for a missing stream and for one without a current scene, a value that stays
// distinct from time 0 at the start of a scene.
double Stack::GetStreamSceneTime(const std::string& name) const {
  const Stream* stream = FindStream(name);
  const Scene::Context* context = stream ? stream->GetCurrentContext() : nullptr;
  return context ? context->GetLocalTime() : -1.0;
}

int32_t Stack::GetStreamFrame(const std::string& name) const {
  const Stream* stream = FindStream(name);
  const Scene::Context* context = stream ? stream->GetCurrentContext() : nullptr;
  return context ? context->GetFrame() : -1;
}

std::string Stack::GetSceneName(const std::string& name) const {
  const Stream* stream = FindStream(name);
  const Scene::Context* context = stream ? stream->GetCurrentContext() : nullptr;
  return context ? context->GetScriptName() : std::string();
}

platform::Matrix Stack::GetStreamLocalTransform(const std::string& name) const {
  const Stream* stream = FindStream(name);
  return stream ? stream->GetLocalTransform() : platform::Matrix();
}

// Without a running stream of that name the transform is dropped, not kept for a later one.
void Stack::SetStreamTransform(const std::string& name, const platform::Matrix& transform) {
  if (Stream* stream = FindStream(name)) stream->SetTransform(transform);
}

// Ended streams still waiting for removal are included, so a name can appear twice.
std::vector<std::string> Stack::GetStreamNames(bool withUI) const {
  std::vector<std::string> names;
  if (withUI && uiStream_) names.push_back(uiStream_->GetName());
  for (const StreamPtr& stream : streams_) names.push_back(stream->GetName());
  return names;
}

// Returns the context's scene name, whereas GetSceneName above returns its script name. The scene
// name is the one FindSceneInfo is asked for.
std::string Stack::GetMainSceneName() const {
  const Stream* stream = FindStream(kMainStream);
  const Scene::Context* context = stream ? stream->GetCurrentContext() : nullptr;
  return context ? context->GetSceneName() : std::string();
}

const Stack::SceneInfo* Stack::FindSceneInfo(const std::string& environment) const {
  // The boot object keeps its names upper-cased; a scene may name its
  // environment in any case.
  auto found = sceneInfo_.find(MakeUpperCopy(environment));
  // The pointer leads into sceneInfo_ and is good only until LoadSceneInfo refills the table.
  return found == sceneInfo_.end() ? nullptr : &found->second;
}

std::string Stack::GetMainSceneDisplayName() const {
  const SceneInfo* info = FindSceneInfo(GetMainSceneName());
  return info ? info->displayText : std::string();
}

// Script "Town" at frame 12 on a stream "Main" gives "Town.12:Main"; before a scene is current it
// is "Initializing:Main". The separator appended after the stream name is trimmed off again.
// Without a running main stream the title is empty.
std::string Stack::GetTitle() const {
  const Stream* stream = FindStream(kMainStream);
  if (!stream) return {};
  std::string title = "Initializing";
  if (const Scene::Context* context = stream->GetCurrentContext()) {
    title = context->GetScriptName();
    if (context->HasFrameNumber()) title += Format(".%i", context->GetFrame());
  }
  title += ":" + stream->GetName() + ", ";
  while (!title.empty() && (title.back() == ',' || title.back() == ' ')) title.pop_back();
  return title;
}

// For script "Town", manager "Clock" and text "5" the entry is "Town.Clock" with "Clock = 5"; on a
// copy's stream "Twin" it is "Town.Clock (Twin)" with "Clock (Twin) = 5".
std::map<std::string, std::string> Stack::GetManagerTexts() const {
  std::map<std::string, std::string> texts;
  // By index: a manager's function may begin streams. Streams it deletes
  // (a player switch ends the UI stream) go once every manager has answered.
  UI::DeletionHold hold;
  for (size_t i = 0; i < streams_.size(); ++i) {
    const Stream* stream = streams_[i].get();
    // While a new scene is loading, its managers answer instead of those of the scene it will
    // replace.
    Scene::Context* context = stream->GetLoadingContext() ? stream->GetLoadingContext() : stream->GetCurrentContext();
    if (!context) continue;
    // A copy's texts name its stream: its scene's own run elsewhere under the same names.
    const std::string copy = stream->IsSceneCopy() ? " (" + stream->GetName() + ")" : std::string();
    for (const auto& [manager, text] : context->GetManagerText())
      texts[context->GetScriptName() + "." + manager + copy] = manager + copy + " = " + text;
  }
  return texts;
}

// Does nothing while a UI stream exists. The member is set before the first update, so a nested
// call made by the starting scene returns at once instead of making a second stream.
void Stack::BeginUIStream() {
  if (uiStream_) return;
  uiStream_ = MakeStream(kUIStream, true, std::make_unique<SceneRequest>(kUIScene, 0));
  uiStream_->SetIncludeTree(host_.playerUIScene ? host_.playerUIScene() : std::string());
  uiStream_->SetUI(true);
  uiStream_->SetSaved(false);
  uiStream_->Update();
}

// The pointer is moved out first, so hooks that run while the stream ends see no UI stream: a
// nested stop returns at once, and a new UI stream can begin without being overwritten here.
void Stack::StopUIStream() {
  if (!uiStream_) return;
  StreamPtr stream = std::move(uiStream_);
  stream->End();
  // The stream may have to wait for a running dispatch before it goes, but
  // its scene is over: the next UI stream's scene takes its name.
  DeactivateScene(*stream);
  DetachStream(*stream);
}

// Takes the front stream off the list before ending it, until none is left, so streams begun by an
// ending scene are cleared as well. DetachStream isn't called for listed streams: the parents are
// going too.
void Stack::Clear(bool withUI) {
  while (!streams_.empty()) {
    StreamPtr stream = std::move(streams_.front());
    streams_.erase(streams_.begin());
    stream->End();
  }
  if (withUI) StopUIStream();
  // Both flags that IsPaused reads are dropped, so streams begun next don't start out paused.
  SetPaused(false);
  viewportRoot_.SetPaused(false);
}

void Stack::LoadPendingScenes() {
  // By index: a scene that fails to load may change the list.
  for (size_t i = 0; i < streams_.size(); ++i) {
    Stream& stream = *streams_[i];
    // A request stays pending while its scene loads, so the loading context is what keeps a second
    // call from starting the same load again.
    const SceneRequest* request = stream.GetPendingRequest();
    if (request && !stream.GetLoadingContext())
      stream.BeginLoadingScene(request->SceneName(), request->Frame(), request->AskedBy());
  }
}

// Replaces the whole table. Names are stored as given and must already be upper-cased, or
// FindSceneInfo will miss them.
void Stack::LoadSceneInfo(const std::map<std::string, Lua::EnvInitEntry>& environments) {
  sceneInfo_.clear();
  for (const auto& [name, entry] : environments) sceneInfo_[name] = {entry.fullName, entry.sceneName};
}

// Two running streams may not have the same script name, with case ignored: "town" on one and
// "Town" on another is fatal. Copies are exempt on either side. The save manager and the host hear
// of the start only after the check.
void Stack::CheckSceneStart(Stream& stream, Scene::Context& context) {
  for (const StreamPtr& other : streams_) {
    if (other.get() == &stream || other->IsEnded() || stream.IsSceneCopy() || other->IsSceneCopy()) continue;
    const Scene::Context* running = other->GetCurrentContext();
    if (running && platform::EqualsIgnoringAsciiCase(running->GetScriptName(), context.GetScriptName()))
      FatalError("Scene Loader",
                 Format("Cannot run the same scene (%s) on two streams at once - streams %s and %s",
                        context.GetScriptName().c_str(), stream.GetName().c_str(), other->GetName().c_str()));
  }
  if (CLoadSave* loadSave = Manager()) loadSave->NoteSceneStarted();
  if (host_.sceneStarted) host_.sceneStarted(stream.GetName());
  if (stream.GetName() == kMainStream && host_.clearClosedCaption) host_.clearClosedCaption();
}

// Picks one context to hold the scene's name: the first original, or the first copy if no original
// runs. With a copy, an original and another copy listed in that order, the first copy is chosen,
// then displaced by the original, and both copies end up in others.
void Stack::AssignSceneName(const std::string& scene) {
  Scene::Context* rightful = nullptr;
  std::vector<Scene::Context*> others;
  // A slot may be empty while the list erases a stream whose scene is
  // switching out now.
  for (const StreamPtr& stream : streams_) {
    if (!stream || stream->IsEnded()) continue;
    Scene::Context* context = stream->GetCurrentContext();
    if (!context || context->GetScriptName() != scene || !context->MayTakeSceneName()) continue;
    if (!rightful) {
      rightful = context;
    } else if (rightful->GetStream().IsSceneCopy() && !stream->IsSceneCopy()) {
      others.push_back(rightful);
      rightful = context;
    } else {
      others.push_back(context);
    }
  }
  if (!rightful || rightful->HoldsSceneName()) return;
  // The others let go before the rightful one takes the name, so that two contexts don't hold it
  // at once.
  for (Scene::Context* other : others) other->GiveUpSceneName();
  rightful->TakeSceneName();
}

// The former environment plays no part. An undeclared one is reported and then treated like one
// without a scene: the environment stream ends. Otherwise a running stream changes scene in place,
// and a new one begins only if none runs.
void Stack::UpdateEnvStream(const std::string&, const std::string& newEnvironment) {
  const SceneInfo* info = FindSceneInfo(newEnvironment);
  if (!info && !newEnvironment.empty()) ReportUndeclaredEnvironment(newEnvironment);
  if (!info || info->environmentScene.empty())
    EndStream(kEnvStream);
  else if (FindStream(kEnvStream))
    ChangeScene(kEnvStream, std::make_unique<SceneRequest>(info->environmentScene, 0));
  else
    BeginStream(kEnvStream, "", info->environmentScene, 0, StreamOptions::AllOff());
}

void Stack::ReportUndeclaredEnvironment(const std::string& environment) const {
  const Stream* main = FindStream(kMainStream);
  const Scene::Context* context = main ? main->GetCurrentContext() : nullptr;
  // Stays empty when the main stream has no current scene, and the message then leaves out the "
  // at " part.
  const std::string place = context ? context->GetSceneNamePlace() : std::string();
  const std::string named = "Environment \"" + environment + "\"" + (place.empty() ? "" : " at " + place);
  ReportScriptMistake("Scene Loader", named + " is not declared in EnvInit: no environment scene runs and saved games "
                                              "name no place");
}

// Takes the stream out of its parent's children and tells the host. The host is told even if the
// stream has no parent or the parent is gone.
void Stack::DetachStream(Stream& stream) {
  if (Stream* parent = stream.GetParentStreamName().empty() ? nullptr : FindStream(stream.GetParentStreamName())) {
    // A child begun again under this name while this one was ending owns the
    // parent's entry now.
    const Stream* successor = FindStream(stream.GetName());
    // If child K ended and was begun again under the same parent, FindStream returns the new K,
    // since it skips the ended one, and RemoveChild is told the entry is taken. A new K under
    // another parent doesn't count.
    const bool entryTaken =
        successor && successor != &stream && successor->GetParentStreamName() == stream.GetParentStreamName();
    parent->RemoveChild(stream.GetName(), entryTaken);
  }
  if (host_.streamEnded) host_.streamEnded(stream.GetName());
}

// ---- script states ------------------------------------------------------------

Scene::Context* Stack::FindContext(lua_State* L) const {
  auto found = contextsByState_.find(L);
  return found == contextsByState_.end() ? nullptr : found->second;
}

// A state belongs to exactly one context; emplace leaves an existing entry untouched and reports
// it, which makes a second mapping fatal.
void Stack::MapLuaState(lua_State* L, Scene::Context* context) {
  if (!contextsByState_.emplace(L, context).second)
    FatalError("Matched Lua state mapped to two Scene::Contexts", nullptr);
}

// Must be called with the same pair that was mapped. The checks rely on FatalError not returning,
// as found is dereferenced right after the first one.
void Stack::UnmapLuaState(lua_State* L, Scene::Context* context) {
  auto found = contextsByState_.find(L);
  if (found == contextsByState_.end()) FatalError("Unmatched Lua state not mapped to any Scene::Contexts", nullptr);
  if (found->second != context) FatalError("Unmatched Lua state mapped to wrong Scene::Context", nullptr);
  // Removed before the host is told, so a FindContext call from its hook already gets null for
  // this state.
  contextsByState_.erase(found);
  if (host_.scriptStateClosed) host_.scriptStateClosed(L);
}

// ---- pausing --------------------------------------------------------------------

bool Stack::IsPaused() const { return GetPaused() || viewportRoot_.GetPaused(); }

// Timing stops only when the stack itself is paused; pausing just the viewport root calls the
// host's viewport hooks and leaves timing alone.
void Stack::OnPaused() { PauseTiming(); }

void Stack::OnResumed() {
  const uint32_t now = ResumeTiming();
  if (host_.timingResumed) host_.timingResumed(now);
}

void Stack::ViewportRoot::OnPaused() {
  if (stack_.host_.viewportPaused) stack_.host_.viewportPaused();
}

void Stack::ViewportRoot::OnResumed() {
  if (stack_.host_.viewportResumed) stack_.host_.viewportResumed();
}

// Either kind of pause counts here, the stack's own or the viewport's.
bool Stack::UIRoot::BlocksMouseMove() { return stack_.IsPaused(); }

// ---- saving -----------------------------------------------------------------------

void Stack::OnSave(const std::string&) {
  SavableChunkStore* store = Store();
  if (!store) return;
  auto out = std::make_unique<OutputBuffer>(kChunkName);
  // The count goes ahead of the records, so both loops must use the same condition; otherwise a
  // reader would expect more or fewer records than follow.
  int32_t count = 0;
  for (const StreamPtr& stream : streams_)
    if (stream->IsSaved() && !stream->IsEnded()) ++count;
  *out << count;
  for (const StreamPtr& stream : streams_)
    if (stream->IsSaved() && !stream->IsEnded()) stream->Write(*out);
  store->SetChunk(std::move(out), kChunkName);
}

// Reads the records the way OnLoad does but into temporary values, so the list of streams is not
// changed. A failed check is raised as ShortData, like a record that is cut short.
bool Stack::CheckChunk(SavableChunkStore& store, std::string& problem) const {
  return CheckChunkReads(store, kChunkName, problem, [this](MemIterator& in) {
    const int32_t count = ReadRecordCount(in, Stream::kMinSavedSize);
    for (int32_t i = 0; i < count; ++i) {
      const Stream::Saved saved = Stream::ReadSaved(in);
      for (const std::string* name : {&saved.name, &saved.scene, &saved.parentStream})
        if (!IsPlainPathName(*name))
          throw MemIterator::ShortData(Format("%s names '%s', which reaches outside the game's folders", kChunkName,
                                              name->c_str()));
      for (const auto& [child, options] : saved.children)
        if (!IsPlainPathName(child))
          throw MemIterator::ShortData(Format("%s names '%s', which reaches outside the game's folders", kChunkName,
                                              child.c_str()));
      // A stream saved without a scene name passes, and existence is tested only if the host
      // supplies the hook.
      if (!saved.scene.empty() && host_.sceneExists && !host_.sceneExists(saved.scene))
        throw MemIterator::ShortData(Format("%s names the scene '%s', which does not exist", kChunkName,
                                            saved.scene.c_str()));
    }
  });
}

// Appends to the list without clearing it, so old streams have to be gone beforehand or names
// would double up. Without a store or chunk nothing changes.
void Stack::OnLoad() {
  SavableChunkStore* store = Store();
  const OutputBuffer* chunk = store ? store->GetChunk(kChunkName) : nullptr;
  if (!chunk) return;
  MemIterator in(*chunk, kChunkName);
  const int32_t count = ReadRecordCount(in, Stream::kMinSavedSize);
  for (int32_t i = 0; i < count; ++i) {
    // Made directly rather than through MakeStream, which needs the name and band up front; here
    // they are known only once the record is read.
    StreamPtr stream(new Stream(*this, ""));
    stream->Read(in);
    streams_.push_back(std::move(stream));
  }
}
