/*
 * Gives a scene's Lua script one object through which it reads its own scene and controls streams
 * by name. PushMetatable installs the functions; reads of fields go through Index and writes
 * through NewIndex, which accepts a single hook that PushOverride later pushes for the caller. The
 * stream functions take the object as argument 1 and go from its context to the stream and on to
 * the stack, which does the work. They keep no state of their own: the object holds just its
 * context and whether the hook is set.
 */
#include "scene/scene_script.h"

#include <memory>
#include <string_view>

#include "base/errors.h"
#include "platform/os/text.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/ar.h"
#include "scene/scripted_context.h"
#include "scene/stack.h"
#include "scene/values/matrix.h"
#include "script/script_state.h"

namespace Lua {

namespace {

constexpr const char* kReceiveMessage = "ReceiveMessage";

// A colon call puts the object in argument 1. Anything without the QV.Scene metatable raises a Lua
// error there, so the callers can use the result unchecked.
Scene& Self(lua_State* L) { return *CheckApiObject<Scene>(L, 1, Scene::kMetatable); }

// Argument 2: a stream name.
std::string StreamName(lua_State* L) { return CheckString(L, 2); }

// Case is ignored, so 'WITHSCENE' gives WithScene. Other text raises an error against argument 2,
// the table that held the field.
StreamOptions::Ends CheckEnds(lua_State* L, const std::string& ends) {
  for (auto [name, value] : {std::pair{"manual", StreamOptions::Manual}, {"withScene", StreamOptions::WithScene},
                             {"withStream", StreamOptions::WithStream}})
    if (platform::EqualsIgnoringAsciiCase(ends, name)) return value;
  luaL_argerror(L, 2, "ends field must be \"manual\", \"withScene\" or \"withStream\"");
  // Not reached, since luaL_argerror does not return; it gives the function a value on every path.
  return StreamOptions::Manual;
}

}  // namespace

// Inside namespace Lua the plain name Scene means this class, so the namespace needs the leading
// colons. The context is kept by reference and must outlive this object.
Scene::Scene(::Scene::ScriptedContext& context, const std::string& stateKey)
    : InstanceAPI("Scene", stateKey.c_str(), true), context_(context) {}

void Scene::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  // `__index` is a function, not a table, because fields such as `time` must be read from the
  // context at each access. Method lookups pass through it as well.
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"BeginStream", &BeginStream},
                        {"EndStream", &EndStream},
                        {"PauseStream", &PauseStream},
                        {"ResumeStream", &ResumeStream},
                        {"Change", &ChangeScene},
                        {"ChangeScene", &ChangeScene},
                        {"Include", &Include},
                        {"Attach", &Attach},
                        {"GetStreamZ", &GetStreamZ},
                        {"GetStreamScene", &GetStreamScene},
                        {"GetStreamFrame", &GetStreamFrame},
                        {"GetStreamTime", &GetStreamTime},
                        {"GetStreams", &GetStreams},
                        {"GetStreamTransform", &GetStreamTransform},
                        {"SetStreamTransform", &SetStreamTransform}});
}

// Nothing is pushed when the answer is false, so a caller has a value to call or pop only after
// true.
bool Scene::PushOverride(lua_State* L) {
  if (!receiveMessageSet_) return false;
  GetObjectField(L, kReceiveMessage, this);
  return true;
}

int Scene::Index(lua_State* L) {
  Scene& self = Self(L);
  // The exact type is tested because lua_tostring would turn a number key into a string in place
  // on the stack.
  if (lua_type(L, 2) == LUA_TSTRING) {
    const ::Scene::ScriptedContext& context = self.context_;
    const std::string_view key = lua_tostring(L, 2);
    if (key == "name") return PushString(L, context.GetScriptName());
    if (key == "time") return PushNumber(L, context.GetLocalTime());
    if (key == "elapsedTime") return PushNumber(L, context.GetElapsedTime());
    if (key == "frame") return PushInteger(L, context.GetFrame());
    if (key == "streamName") return PushString(L, context.GetStream().GetName());
  }
  // Method names are resolved here, and a name that is neither a field nor a method raises an
  // error instead of giving nil.
  return StrictIndex(L);
}

int Scene::NewIndex(lua_State* L) {
  Scene& self = Self(L);
  // The value is checked before the key, so `Scene.name = 5` reports the non-function and not the
  // field name.
  if (!lua_isfunction(L, 3)) RaiseError(L, "Can only set functions to the Scene object");
  const std::string key = ValueText(L, 2);
  // ValueText also gives text for keys that are not strings, such as 3, so the key's type is
  // tested as well as its text.
  if (lua_type(L, 2) != LUA_TSTRING || key != kReceiveMessage)
    RaiseError(L, Format("Field %s is not overridable from script", key.c_str()));
  // A second function is logged but still replaces the first.
  if (self.receiveMessageSet_)
    WriteDebugLog(Format("Scene function '%s' overridden twice. It's unlikely that you'll get the desired behavior.",
                         kReceiveMessage));
  // Drops anything above the function, so that it is the top value when it is stored.
  lua_settop(L, 3);
  SetObjectField(L, kReceiveMessage, &self);
  // Set after the store, because PushOverride relies on the flag alone to decide that there is a
  // function to fetch.
  self.receiveMessageSet_ = true;
  return 0;
}

int Scene::BeginStream(lua_State* L) {
  CatchExcept(L, [&] {
    Scene& self = Self(L);
    if (!lua_istable(L, 2)) luaL_argerror(L, 2, "Parameter must be a table");
    // `stream` and `scene` are required; the other fields keep their defaults when absent, because
    // the results of those reads are not checked.
    std::string stream, scene, ends = "manual";
    if (!GetStringField(L, "stream", stream, 2)) luaL_argerror(L, 2, "Table must have 'stream' field");
    if (!GetStringField(L, "scene", scene, 2)) luaL_argerror(L, 2, "Table must have 'scene' field");
    int frame = 0;
    GetIntegerField(L, "frame", frame, 2);
    GetStringField(L, "ends", ends, 2);
    StreamOptions options;
    // An unknown `ends` value raises its error here, before the stack is asked for anything.
    options.ends = CheckEnds(L, ends);
    GetBoolField(L, "captureInput", options.captureInput, 2);
    GetBoolField(L, "restartParent", options.restartParent, 2);
    GetBoolField(L, "isUI", options.isUI, 2);
    options.saved = !options.isUI;  // UI streams are never saved
    Stream& own = self.context_.GetStream();
    // The calling scene's own stream is named as the parent. The script gets true also for a
    // stream that already runs, which keeps its scene, and false when the scene cannot be loaded.
    PushBool(L, own.GetStack().BeginStream(stream, own.GetName(), scene, frame, options));
  });
  return 1;
}

int Scene::EndStream(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, Self(L).context_.GetStream().GetStack().EndStream(StreamName(L))); });
  return 1;
}

int Scene::PauseStream(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, Self(L).context_.GetStream().GetStack().PauseStream(StreamName(L))); });
  return 1;
}

int Scene::ResumeStream(lua_State* L) {
  CatchExcept(L, [&] { PushBool(L, Self(L).context_.GetStream().GetStack().ResumeStream(StreamName(L))); });
  return 1;
}

int Scene::ChangeScene(lua_State* L) {
  CatchExcept(L, [&] {
    Stack& stack = Self(L).context_.GetStream().GetStack();
    const std::string name = StreamName(L);
    // The frame is fixed at 0, and the description of the calling script line travels with the
    // request for the warning given if loading fails.
    auto request = std::make_unique<SceneRequest>(CheckString(L, 3), 0, ::Scene::ScriptedContext::DescribeCaller(L));
    Stream* stream = stack.FindStream(name);
    if (!stream) {
      stack.ChangeScene(name, std::move(request));  // fatal: no such stream runs
      return;
    }
    // True means the change was accepted, not that the scene has loaded. While one change is
    // waiting, a second gets false and the first stays.
    PushBool(L, stream->RequestScene(std::move(request)));
  });
  return 1;
}

int Scene::Include(lua_State* L) {
  CatchExcept(L, [&] {
    Scene& self = Self(L);
    State::RunFile(self.context_.GetStream().GetIncludeTree(), L, CheckString(L, 2));
  });
  return 0;
}

int Scene::Attach(lua_State* L) {
  CatchExcept(L, [&] {
    Scene& self = Self(L);
    // Works on an object that is already linked elsewhere: it moves from its old parent to this
    // scene.
    UI::EventHandler::CreateLink(&self.context_, ::AR::CheckHandle(L, 2));
  });
  return 0;
}

// Asking about an unknown stream is not an error. The script gets 0 for the depth, an empty scene
// name, and -1 for the frame or time.
int Scene::GetStreamZ(lua_State* L) {
  CatchExcept(L, [&] { PushNumber(L, Self(L).context_.GetStream().GetStack().GetStreamZ(StreamName(L))); });
  return 1;
}

int Scene::GetStreamScene(lua_State* L) {
  CatchExcept(L, [&] { PushString(L, Self(L).context_.GetStream().GetStack().GetSceneName(StreamName(L))); });
  return 1;
}

int Scene::GetStreamFrame(lua_State* L) {
  CatchExcept(L, [&] { PushInteger(L, Self(L).context_.GetStream().GetStack().GetStreamFrame(StreamName(L))); });
  return 1;
}

int Scene::GetStreamTime(lua_State* L) {
  CatchExcept(L, [&] { PushNumber(L, Self(L).context_.GetStream().GetStack().GetStreamSceneTime(StreamName(L))); });
  return 1;
}

int Scene::GetStreams(lua_State* L) {
  CatchExcept(L, [&] {
    Stack& stack = Self(L).context_.GetStream().GetStack();
    // The argument must be a real boolean; a string such as 'yes' raises an error.
    const std::vector<std::string> names = stack.GetStreamNames(CheckBool(L, 2));
    lua_createtable(L, static_cast<int>(names.size()), 0);
    // Lua arrays start at 1, so names[0] goes to index 1.
    for (size_t i = 0; i < names.size(); ++i) SetIndexString(L, static_cast<int>(i + 1), names[i]);
  });
  return 1;
}

int Scene::GetStreamTransform(lua_State* L) {
  CatchExcept(L, [&] { Matrix::Push(L, Self(L).context_.GetStream().GetStack().GetStreamLocalTransform(StreamName(L))); });
  return 1;
}

int Scene::SetStreamTransform(lua_State* L) {
  CatchExcept(L, [&] {
    Stack& stack = Self(L).context_.GetStream().GetStack();
    const std::string name = StreamName(L);
    // The matrix is taken from the top of the stack, which is argument 3 in a normal call. With no
    // matrix the top is the stream name, which is then what gets checked.
    stack.SetStreamTransform(name, Matrix::Check(L, lua_gettop(L)));
  });
  return 0;
}

}  // namespace Lua
