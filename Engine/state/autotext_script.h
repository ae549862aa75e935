#pragma once
// "Autotext": the global through which scripts read autotext and show
// closed captions.
//
//   local title = Autotext.START_TITLE         -- nil for a key without text
//   local id = Autotext:ShowCC("DOOR_CREAKS")  -- the key's text as the caption
//   Autotext:ShowCC("Hello", false)            -- the text itself
//   Autotext:RemoveCC(id)                      -- only while it is the last caption
//   Autotext:RemoveCC()                        -- whatever is shown
//   Autotext.newline                           -- "<n>", the line-break tag
//
// Caption ids are values of their own ("QV.AutotextID"), equal when they
// hold the same id; an id of a caption that was not shown owns nothing.

#include <cstdint>

#include "qvui/lua/lua_api.h"

class CAutotext;

namespace Lua {

class Autotext final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Autotext";
  static constexpr const char* kIdMetatable = "QV.AutotextID";

  explicit Autotext(CAutotext& store);
  void PushMetatable(lua_State* L) override;

  // A new caption id value.
  static int PushId(lua_State* L, int32_t id);

 private:
  static int Index(lua_State* L);
  static int ShowCC(lua_State* L);
  static int RemoveCC(lua_State* L);
  static int IdEquals(lua_State* L);

  CAutotext& store_;
};

}  // namespace Lua
