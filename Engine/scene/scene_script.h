#pragma once
// "Scene": the per-scene script object through which a scene script talks to
// its own scene and to the scene stack.
//
//   Scene.name, Scene.time, Scene.elapsedTime, Scene.frame, Scene.streamName
//   Scene:BeginStream{ stream = "Pier", scene = "s20", frame = 0,
//                      ends = "manual" | "withScene" | "withStream",
//                      captureInput = false, restartParent = false, isUI = false }
//   Scene:EndStream(name), PauseStream(name), ResumeStream(name)
//   Scene:ChangeScene(stream, scene)  (also Scene:Change) -> false when the
//                                       stream has a change waiting already
//   Scene:Include(file)               runs a script file once per scene
//   Scene:Attach(object)              hangs a scene object below this scene
//   Scene:GetStreamZ / GetStreamScene / GetStreamFrame / GetStreamTime(name)
//   Scene:GetStreams(withUI), GetStreamTransform(name), SetStreamTransform(name, m)
//   Scene.ReceiveMessage = function(action) ... return true end

#include <string>

#include "qvui/lua/lua_api.h"

namespace Scene {
class ScriptedContext;
}

namespace Lua {

class Scene final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.Scene";

  // Exposed once, into the next state made for `stateKey`.
  Scene(::Scene::ScriptedContext& context, const std::string& stateKey);

  void PushMetatable(lua_State* L) override;

  // Pushes the "ReceiveMessage" hook and answers true; false without one.
  bool PushOverride(lua_State* L);

 private:
  static int Index(lua_State* L);
  static int NewIndex(lua_State* L);
  static int BeginStream(lua_State* L);
  static int EndStream(lua_State* L);
  static int PauseStream(lua_State* L);
  static int ResumeStream(lua_State* L);
  static int ChangeScene(lua_State* L);
  static int Include(lua_State* L);
  static int Attach(lua_State* L);
  static int GetStreamZ(lua_State* L);
  static int GetStreamScene(lua_State* L);
  static int GetStreamFrame(lua_State* L);
  static int GetStreamTime(lua_State* L);
  static int GetStreams(lua_State* L);
  static int GetStreamTransform(lua_State* L);
  static int SetStreamTransform(lua_State* L);

  ::Scene::ScriptedContext& context_;
  bool receiveMessageSet_ = false;
};

}  // namespace Lua
