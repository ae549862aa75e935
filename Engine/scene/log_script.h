#pragma once
// "Log": the global script object through which scripts write to the debug
// log and register the debug console's watches and the cheat dialog's
// managers of their scene.
//
//   Log:Write(text)                 the text (on stdout too with "DebugOutput")
//   Log:WriteAll(text)              "<tick> <source>.<line> : <text>"
//   Log:Assert(condition, text)     "** <source>.<line> : <text>" when it fails
//   Log:ShowWarning(text)           a warning without a module
//   Log:Watch(function)             shown in the watch dialog every frame
//   Log:AddManager(name, function)  a text for the cheat dialog

#include <cstdint>
#include <functional>

#include "qvui/lua/lua_api.h"

namespace Lua {

// What "Log" asks of the engine; an empty member answers 0.
struct LogHost {
  // The current frame's tick in engine milliseconds.
  std::function<uint32_t()> frameTick;
  // A new watch id from the debug console.
  std::function<int32_t()> addWatch;
};

class Log final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Log";

  explicit Log(LogHost host);
  void PushMetatable(lua_State* L) override;

 private:
  static int Write(lua_State* L);
  static int WriteAll(lua_State* L);
  static int Watch(lua_State* L);
  static int Assert(lua_State* L);
  static int AddManager(lua_State* L);
  static int ShowWarning(lua_State* L);

  LogHost host_;
};

}  // namespace Lua
