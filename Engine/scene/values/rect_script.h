#pragma once
// The global "Rect" (QV.RectHelper), which makes script rectangles:
//   Rect:New(l, t, r, b), Rect:New(rect) (a copy), Rect:LTRB(l, t, r, b),
//   Rect:LTWH(l, t, w, h), Rect.empty
// The rectangle type itself is the UI library's (lua_rect.h); making this
// object also gives rectangles the program's vectors and matrices for
// "centerV" and "Transform".

#include <lua.hpp>

#include "qvui/lua/lua_api.h"

namespace Lua {

class RectHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.RectHelper";

  RectHelper();
  void PushMetatable(lua_State* L) override;

 private:
  static int Index(lua_State* L);
  static int New(lua_State* L);
  static int LTRB(lua_State* L);
  static int LTWH(lua_State* L);
};

}  // namespace Lua
