#pragma once
// Keys as scripts receive them: a named special key is a key value (a 4-byte
// userdata holding its virtual-key code, metatable "QV.Key"); any other key is
// a one-character string. The global "Key" (QV.KeyHelper) names the special
// keys, in any case: Key.ESCAPE == Key.esc.

#include <lua.hpp>

#include <cstdint>
#include <map>
#include <string>

#include "qvui/lua/lua_api.h"

namespace Lua {

struct Key {
  static constexpr const char* kMetatable = "QV.Key";

  // A key value when the code has a name, else the one-character string of
  // the code's low byte; one result.
  static int Push(lua_State* L, uint32_t code);
  // Whether some name stands for the code.
  static bool IsNamed(uint32_t code);
  // Upper-case name -> virtual-key code.
  static const std::map<std::string, uint32_t>& Names();
};

// The global "Key".
class KeyHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.KeyHelper";

  KeyHelper();
  void PushMetatable(lua_State* L) override;
};

}  // namespace Lua
