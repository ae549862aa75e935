#pragma once
// "Z": the scene objects' Z range and Z values relative to a base.
//
//   Z.min, Z.middle, Z.max            -1.0, 0.0, 8.9 (higher is closer)
//   Z:Closer(amount [, base])         base + |amount|
//   Z:Farther(amount [, base])        base - |amount|

#include "qvui/lua/lua_api.h"

namespace Lua {

class ZHelper final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.ZHelper";
  static constexpr double kMin = -1.0, kMiddle = 0.0, kMax = 8.9;

  ZHelper() : GlobalAPI("Z") {}
  void PushMetatable(lua_State* L) override;

 private:
  static int Closer(lua_State* L);
  static int Farther(lua_State* L);
};

// "Partner": an object without fields; reading or writing any raises
// "Partner does not have field <name>".
class Partner final : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.Partner";

  Partner() : GlobalAPI("Partner") {}
  void PushMetatable(lua_State* L) override;

 private:
  static int NoField(lua_State* L);
};

}  // namespace Lua
