#pragma once
// "Ref": the per-scene maker of reference-bitmap objects. Reference bitmaps
// are not built yet: "New" refuses with a script error.

#include <string>

#include "lua_api.h"

namespace Lua {

class RefHelper final : public InstanceAPI {
 public:
  static constexpr const char* kMetatable = "QV.RefHelper";

  // Exposed once, into the next state made for `stateKey`.
  explicit RefHelper(const std::string& stateKey);
  void PushMetatable(lua_State* L) override;

 private:
  static int New(lua_State* L);
};

}  // namespace Lua
