#include "scene/scripted_context.h"

#include <iterator>

#include "base/errors.h"
#include "base/names.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "qvui/lua/script_activity.h"
#include "scene/ar_factory.h"
#include "scene/message_script.h"
#include "scene/ref_global_script.h"
#include "scene/scene_script.h"
#include "scene/stack.h"
#include "scene/summary_ar.h"
#include "qvui/lua/checked_call.h"
#include "script/script_state.h"

namespace Scene {

namespace {

// The registry keys under which a scene's state keeps its main thread, so
// that a coroutine's thread finds its scene, and the stack it is mapped in.
const char kMainThreadKey = 0;
const char kStackKey = 0;
// The registry key of the names that the program looks up in scene objects'
// tables, kept there as long as the state: looking a name up pushes it, and
// a name the state did not hold would be a new string, garbage each frame
// (a timer asks for "Run" every frame), so that no frame could leave its
// collection out.
const char kHookNamesKey = 0;
constexpr const char* kHookNames[] = {
    "active",   "ChangeCursor", "OnActivation", "OnDeactivation", "OnDie",        "OnDone",      "OnKey",
    "OnKeyDown", "OnKeyUp",     "OnLeftClick",  "OnLeftDown",     "OnLeftUp",     "OnMouseMove", "OnMouseScroll",
    "OnPause",  "OnReset",      "OnRightClick", "OnRightDown",    "OnRightUp",    "OnSave",      "OnStep",
    "ReceiveMessage", "Render", "Run",          "RunOnce"};

void KeepHookNames(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kHookNamesKey));
  lua_createtable(L, static_cast<int>(std::size(kHookNames)), 0);
  for (size_t i = 0; i < std::size(kHookNames); ++i) {
    lua_pushstring(L, kHookNames[i]);
    lua_rawseti(L, -2, static_cast<int>(i) + 1);
  }
  lua_rawset(L, LUA_REGISTRYINDEX);
}

lua_State* MainThread(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kMainThreadKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  return main;
}

// The stack of the scene whose state (or one of its threads) L is; null for
// any other state.
Stack* StackOf(lua_State* L) {
  lua_pushlightuserdata(L, const_cast<char*>(&kStackKey));
  lua_rawget(L, LUA_REGISTRYINDEX);
  void* stack = lua_touserdata(L, -1);
  lua_pop(L, 1);
  return static_cast<Stack*>(stack);
}

}  // namespace

ScriptedContext::ScriptedContext(Stream& stream, const std::string& scene, int32_t frame, const ContextHost& host)
    : Context(stream, scene, frame), Savable(stream.GetStack().Manager()), host_(host) {
  objects_ = std::make_unique<Lua::AR>(*this, summary_, scene);
  sceneObject_ = std::make_unique<Lua::Scene>(*this, scene);
  message_ = std::make_unique<Lua::Message>(*this, scene);
  ref_ = std::make_unique<Lua::RefHelper>(scene, host.refCache);
  try {
    L_ = Lua::State::CreateAndInit(false, scene);
    activity_ = std::make_unique<Lua::ScriptActivity>(L_);
    // Scripts collect only at the start of each frame (RunFrame).
    lua_gc(L_, LUA_GCSTOP, 0);
    lua_pushlightuserdata(L_, const_cast<char*>(&kMainThreadKey));
    lua_pushthread(L_);
    lua_rawset(L_, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L_, const_cast<char*>(&kStackKey));
    lua_pushlightuserdata(L_, &stream.GetStack());
    lua_rawset(L_, LUA_REGISTRYINDEX);
    KeepHookNames(L_);
    // Mapped before any script runs: the include files may add watches and
    // managers, and the scene's file loader must see what they included.
    stream.GetStack().MapLuaState(L_, this);
    const std::vector<std::string> includes = Lua::State::GetConfig().includeFiles;
    for (const std::string& name : includes) Lua::State::RunFile("", L_, name);

    const int height = lua_gettop(L_);
    if (Lua::State::AddFile(L_, "", scene)) {
      // Nothing is pushed when an include file already ran the scene's file.
      if (lua_gettop(L_) > height) body_ = luaL_ref(L_, LUA_REGISTRYINDEX);
      SetLoadState(kLoaded);
    }
  } catch (...) {
    Release();
    throw;
  }
}

ScriptedContext::~ScriptedContext() { Release(); }

void ScriptedContext::Release() {
  GiveUpSceneName();
  for (int32_t id : watches_)
    if (host_.deleteWatch) host_.deleteWatch(id);
  watches_.clear();
  // The panels of this scene drop their script functions before the state closes.
  if (host_.destroyPanelsBelow) host_.destroyPanelsBelow(*this);
  if (L_) {
    Stack& stack = GetStream().GetStack();
    if (stack.FindContext(L_) == this) stack.UnmapLuaState(L_, this);
    if (objects_) objects_->ForgetScriptState();
    lua_close(L_);
    L_ = nullptr;
  }
  activity_.reset();  // after the state: closing it frees through the watch's allocator
  objects_.reset();
  ref_.reset();
  sceneObject_.reset();
  message_.reset();
}

ScriptedContext* ScriptedContext::Find(lua_State* L) {
  Stack* stack = L ? StackOf(L) : nullptr;
  if (!stack) return nullptr;
  Context* context = stack->FindContext(L);
  if (!context) {
    lua_State* main = MainThread(L);
    if (main && main != L) context = stack->FindContext(main);
  }
  return dynamic_cast<ScriptedContext*>(context);
}

lua_State* ScriptedContext::SceneStateOf(lua_State* L) {
  ScriptedContext* context = Find(L);
  return context ? context->GetScriptState() : nullptr;
}

std::string ScriptedContext::DescribeCaller(lua_State* L) {
  const ScriptedContext* context = Find(L);
  const std::string scene = context ? "scene " + context->GetScriptName() : std::string();
  const std::string place = Lua::CallerPlace(L);
  if (scene.empty() || place.empty()) return scene + place;
  return scene + " at " + place;
}

bool ScriptedContext::FileAddedBefore(lua_State* L, const std::string& upperName) {
  ScriptedContext* context = Find(L);
  return context && context->IsFileAdded(upperName);
}

bool ScriptedContext::IsFileAdded(const std::string& name) { return !addedFiles_.insert(MakeUpperCopy(name)).second; }

// ---- switching in and out ---------------------------------------------------------

bool ScriptedContext::Activate() {
  if (!L_ || active_) return false;
  if (body_ != LUA_NOREF) {
    lua_rawgeti(L_, LUA_REGISTRYINDEX, body_);
    Lua::ReleaseReference(L_, body_);
    body_ = LUA_NOREF;
    if (lua_pcall(L_, 0, 0, 0) != 0) Lua::RaiseCallError(L_, "Failed initial run-through of script: %s");
  }
  if (!summary_) FatalError("Scene::Context::Activate", "No summary AR specified");
  summary_->SetView(GetFrame());
  active_ = true;
  if (!TakeSceneName()) GetStream().GetStack().AssignSceneName(GetScriptName());
  return true;
}

bool ScriptedContext::TakeSceneName() {
  if (active_ && !registered_ && host_.registerReceiver) registered_ = host_.registerReceiver(GetScriptName(), this);
  return registered_;
}

void ScriptedContext::GiveUpSceneName() {
  if (registered_ && host_.unregisterReceiver) host_.unregisterReceiver(GetScriptName(), this);
  registered_ = false;
}

bool ScriptedContext::Deactivate() {
  if (!active_) return false;
  active_ = false;
  objects_->DieAll();
  if (registered_) {
    GiveUpSceneName();
    // Another stream's run of the scene takes the name now.
    GetStream().GetStack().AssignSceneName(GetScriptName());
  }
  for (int32_t id : watches_)
    if (host_.deleteWatch) host_.deleteWatch(id);
  watches_.clear();
  return true;
}

// ---- frames ---------------------------------------------------------------------------

void ScriptedContext::RunFrame() {
  if (!L_) return;
  // A collection after nothing happened in the state would find nothing:
  // every object was reachable after the last one.
  if (activity_->Changed()) {
    activity_->Mark();
    lua_gc(L_, LUA_GCRESTART, 0);
    lua_gc(L_, LUA_GCCOLLECT, 0);
    lua_gc(L_, LUA_GCSTOP, 0);
    ++collections_;
  }
  objects_->DeleteCollected(L_);
  if (summary_ && summary_->RequestedView() != summary_->CurrentView()) {
    SetFrame(summary_->RequestedView());
    summary_->SetView(GetFrame());
  }
  objects_->UpdateListA();
  objects_->StepListB();
  if (host_.watchDialogShown && host_.watchDialogShown()) ShowWatches();
}

void ScriptedContext::ShowWatches() {
  // By index: a watch function may add watches.
  for (size_t i = 0; i < watches_.size(); ++i) {
    const int32_t id = watches_[i];
    Lua::GetObjectField(L_, Format("%i", id).c_str(), this);
    if (!lua_isfunction(L_, -1)) {
      lua_pop(L_, 1);
      continue;
    }
    if (lua_pcall(L_, 0, 1, 0) != 0) Lua::RaiseCallError(L_, "Error in watch function: %s");
    if (lua_type(L_, -1) != LUA_TSTRING && lua_type(L_, -1) != LUA_TNUMBER) {
      lua_getglobal(L_, "type");
      lua_insert(L_, -2);
      if (lua_pcall(L_, 1, 1, 0) != 0) Lua::RaiseCallError(L_, "Error in type finding function: %s");
    }
    const std::string text = Lua::ToString(L_, -1);
    lua_pop(L_, 1);
    if (host_.setWatchText) host_.setWatchText(id, text);
  }
}

// ---- the Summary's names ------------------------------------------------------------------

std::string ScriptedContext::GetSceneName() const { return summary_ ? summary_->Environment() : std::string(); }

std::string ScriptedContext::GetSceneNamePlace() const {
  return summary_ ? summary_->EnvironmentPlace() : std::string();
}

std::string ScriptedContext::GetBackgroundFile() const {
  return summary_ ? summary_->Background() : std::string();
}

bool ScriptedContext::HasFrameNumber() const { return summary_ && summary_->HasViews(); }

// ---- actions, saves, managers and watches -----------------------------------------------------

bool ScriptedContext::ReceiveMessage(const UI::ActionContext& action) {
  if (!L_ || !sceneObject_->PushOverride(L_)) return false;
  Lua::Message::PushActionContext(L_, action);
  if (Lua::PCallWithResult(L_, 1, Lua::kBooleanOrNil, "ReceiveMessage") != 0)
    Lua::RaiseCallError(L_, "Error during Scene ReceiveMessage: %s");
  const bool taken = lua_toboolean(L_, -1);
  lua_pop(L_, 1);
  return taken;
}

void ScriptedContext::OnSave(const std::string& saveName) { objects_->SaveAll(saveName); }

void ScriptedContext::AddManager(lua_State* L, const std::string& name) {
  for (const std::string& taken : managers_)
    if (platform::EqualsIgnoringAsciiCase(taken, name))
      Lua::RaiseError(L, Format("Manager name %s already taken", name.c_str()));
  managers_.push_back(name);
  Lua::SetObjectField(L, name.c_str(), this);
}

void ScriptedContext::AddWatch(lua_State* L, int32_t id) {
  watches_.push_back(id);
  Lua::SetObjectField(L, Format("%i", id).c_str(), this);
}

std::map<std::string, std::string> ScriptedContext::GetManagerText() {
  std::map<std::string, std::string> texts;
  if (!L_) return texts;
  // By index: a manager's function may add managers.
  for (size_t i = 0; i < managers_.size(); ++i) {
    const std::string name = managers_[i];
    Lua::GetObjectField(L_, name.c_str(), this);
    if (!lua_isfunction(L_, -1)) {
      lua_pop(L_, 1);
      continue;
    }
    if (lua_pcall(L_, 0, 1, 0) != 0) Lua::RaiseCallError(L_, "Error in manager stringize function: %s");
    if (lua_type(L_, -1) != LUA_TSTRING)
      FatalError("Scene::Context::GetManagerText", Format("Return value from manager %s is not a string", name.c_str()));
    texts[name] = Lua::ToString(L_, -1);
    lua_pop(L_, 1);
  }
  return texts;
}

// ---- the factory ------------------------------------------------------------------------------

std::unique_ptr<Context> ScriptedContextFactory::Create(Stream& stream, const std::string& scene, int32_t frame) {
  return std::make_unique<ScriptedContext>(stream, scene, frame, host_);
}

}  // namespace Scene
