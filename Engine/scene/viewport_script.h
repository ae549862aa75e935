#pragma once
// The viewport's script objects.
//   Viewport.size (Rect of the viewport's own pixels), Viewport.location (its
//   rectangle on the screen), Viewport.transform (Matrix: design to screen).
// The boot script's "ViewportInit" is in scene/viewport_init.h.

#include "qvui/lua/lua_api.h"

class Viewport;

namespace Lua {

class Viewport : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Viewport";

  explicit Viewport(::Viewport& viewport);
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);

  ::Viewport& viewport_;
};

}  // namespace Lua
