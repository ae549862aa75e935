#pragma once
// The global "Path" (QV.PathHelper), which makes script paths:
//   Path:New{ {time = 0, x = 0}, {time = 2, x = 10, y = 5}, ... }
// adds list[1], list[2], ... up to the first missing entry, as AddWaypoint
// does (scene/path.h).

#include <lua.hpp>

#include "qvui/lua/lua_api.h"

namespace Lua {

class PathHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.PathHelper";

  PathHelper();
  void PushMetatable(lua_State* L) override;

 private:
  static int New(lua_State* L);
};

}  // namespace Lua
