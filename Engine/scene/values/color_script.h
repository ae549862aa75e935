#pragma once
// The global "Color" (QV.ColorHelper), which makes script colours:
//   Color:New(n) (the number modulo 2^32, so 0xFF102030 and negative
//   "number" readings both work), Color:New(c) (a copy),
//   Color:New(a, r, g, b) (each channel modulo 256)
// The colour type itself is the UI library's (lua_color.h).

#include <lua.hpp>

#include "qvui/lua/lua_api.h"

namespace Lua {

class ColorHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.ColorHelper";

  ColorHelper();
  void PushMetatable(lua_State* L) override;

 private:
  static int New(lua_State* L);
};

}  // namespace Lua
