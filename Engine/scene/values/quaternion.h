#pragma once
// Script quaternions: a 16-byte userdata holding floats x, y, z, w in the
// Direct3D convention (they compose in the order the matrices do), metatable
// "QV.Quaternion". The global "Quaternion" (QV.QuaternionHelper) makes them:
// New(q), RotationZ, RotationAxis, RotationMatrix, Quaternion.identity.

#include <lua.hpp>

#include "platform/math/quaternion.h"
#include "qvui/lua/lua_api.h"

namespace Lua {

struct Quaternion {
  static constexpr const char* kMetatable = "QV.Quaternion";

  // A new userdata holding a copy of q; one result.
  static int Push(lua_State* L, const platform::Quaternion& q);
  // A copy of the "QV.Quaternion" at index (the script library's type error
  // otherwise).
  static platform::Quaternion Check(lua_State* L, int index);
  // The same check, answering the userdata's own storage.
  static platform::Quaternion* CheckUdata(lua_State* L, int index);

  // Fills the "QV.Quaternion" metatable the first time in a state; leaves it
  // on the stack top.
  static void PushMetatable(lua_State* L);
};

// The global "Quaternion".
class QuaternionHelper : public GlobalAPI {
 public:
  static constexpr const char* kMetatable = "QV.QuaternionHelper";

  QuaternionHelper();
  void PushMetatable(lua_State* L) override;
  static QuaternionHelper* CheckSelf(lua_State* L);
};

}  // namespace Lua
