/*
 * Gives scripts a quaternion userdata and the global that makes them. Operators and methods read
 * their operands as copies through Check, hand them to the platform's math and push the answer as
 * a new userdata, so the operands stay as they were; NewIndex alone writes into existing storage.
 * The helper's functions first check the global in argument 1, so scripts call them with a colon.
 * Push attaches the metatable, which PushMetatable fills on first use in a state.
 */
#include "scene/values/quaternion.h"

#include <cmath>
#include <cstring>
#include <string>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"
#include "scene/values/matrix.h"
#include "scene/values/vector.h"

namespace Lua {

namespace {

// The component a name stands for; null for any other key.
float* ComponentOfKey(lua_State* L, int index, platform::Quaternion& q) {
  // A number is turned away before ToString, so q[1] names no component. The pointer leads into q
  // itself: a write through it changes the caller's quaternion.
  if (lua_type(L, index) != LUA_TSTRING) return nullptr;
  const std::string key = ToString(L, index);
  if (key == "x") return &q.x;
  if (key == "y") return &q.y;
  if (key == "z") return &q.z;
  if (key == "w") return &q.w;
  return nullptr;
}

// In single precision throughout, the sum of squares as well as the root.
float Length(const platform::Quaternion& q) {
  const float sum = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
  return std::sqrt(sum);
}

int Index(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    platform::Quaternion* q = Quaternion::CheckUdata(L, 1);
    if (const float* component = ComponentOfKey(L, 2, *q)) {
      // The stored float is widened to Lua's number type, so a component set to 0.1 reads back as
      // about 0.1000000015 and does not equal 0.1 in a script.
      lua_pushnumber(L, *component);
      return;
    }
    const std::string key = lua_type(L, 2) == LUA_TSTRING ? ToString(L, 2) : std::string();
    if (key == "length" || key == "len") lua_pushnumber(L, Length(*q));
    else results = StrictIndex(L);
  });
  return results;
}

// A userdata has no raw fields, so each field assignment from a script lands here. The name is
// resolved first and CheckFloat raises before the store, so a failed assignment leaves the
// quaternion unchanged.
int NewIndex(lua_State* L) {
  CatchExcept(L, [&] {
    platform::Quaternion* q = Quaternion::CheckUdata(L, 1);
    float* component = ComponentOfKey(L, 2, *q);
    if (!component) RaiseError(L, "Quaternions do not have field " + ValueText(L, 2));
    *component = CheckFloat(L, 3);
  });
  return 0;
}

int Multiply(lua_State* L) {
  CatchExcept(L, [&] {
    Quaternion::Push(L, platform::QuaternionMultiply(Quaternion::Check(L, 1), Quaternion::Check(L, 2)));
  });
  return 1;
}

// Exact comparison by component: two quaternions with all four signs opposite are the same
// rotation but not equal here.
int Equal(lua_State* L) {
  CatchExcept(L, [&] {
    const platform::Quaternion a = Quaternion::Check(L, 1);
    const platform::Quaternion b = Quaternion::Check(L, 2);
    PushBool(L, a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w);
  });
  return 1;
}

// The conjugate: for a unit quaternion, the inverse rotation.
int Conjugate(lua_State* L) {
  // Bound to unary minus, so in a script -q keeps w: (1, 2, 3, 4) gives (-1, -2, -3, 4), not all
  // four signs turned.
  CatchExcept(L, [&] { Quaternion::Push(L, platform::QuaternionConjugate(Quaternion::Check(L, 1))); });
  return 1;
}

int Slerp(lua_State* L) {
  CatchExcept(L, [&] {
    const platform::Quaternion from = Quaternion::Check(L, 1);
    const platform::Quaternion to = Quaternion::Check(L, 2);
    Quaternion::Push(L, platform::QuaternionSlerp(from, to, CheckFloat(L, 3)));
  });
  return 1;
}

// A zero quaternion has no direction: it answers the identity.
int Normalize(lua_State* L) {
  CatchExcept(L, [&] { Quaternion::Push(L, platform::QuaternionNormalize(Quaternion::Check(L, 1))); });
  return 1;
}

int HelperIndex(lua_State* L) {
  int results = 1;
  CatchExcept(L, [&] {
    QuaternionHelper::CheckSelf(L);
    if (lua_type(L, 2) == LUA_TSTRING && ToString(L, 2) == "identity")
      Quaternion::Push(L, platform::QuaternionIdentity());
    else results = StrictIndex(L);
  });
  return results;
}

int New(lua_State* L) {
  CatchExcept(L, [&] {
    QuaternionHelper::CheckSelf(L);
    Quaternion::Push(L, Quaternion::Check(L, 2));
  });
  return 1;
}

int RotationZ(lua_State* L) {
  CatchExcept(L, [&] {
    QuaternionHelper::CheckSelf(L);
    // The angle is in radians: pi / 2 gives z and w of about 0.707, the sine and cosine of half
    // the angle.
    Quaternion::Push(L, platform::QuaternionRotationAxis({0, 0, 1}, CheckFloat(L, 2)));
  });
  return 1;
}

// A zero axis has no direction: the identity.
int RotationAxis(lua_State* L) {
  CatchExcept(L, [&] {
    QuaternionHelper::CheckSelf(L);
    const platform::Vec3 direction = Vector::Check3D(L, 2, "Axis must be a 3D vector");
    Quaternion::Push(L, platform::QuaternionRotationAxis(direction, CheckFloat(L, 3)));
  });
  return 1;
}

// q and -q are the same rotation; either may come back.
int RotationMatrix(lua_State* L) {
  CatchExcept(L, [&] {
    QuaternionHelper::CheckSelf(L);
    Quaternion::Push(L, platform::QuaternionRotationMatrix(Matrix::Check(L, 2)));
  });
  return 1;
}

}  // namespace

// The bytes are copied raw into memory that Lua owns and collects. This relies on
// platform::Quaternion being plain data, as no destructor is run.
int Quaternion::Push(lua_State* L, const platform::Quaternion& q) {
  void* storage = lua_newuserdata(L, sizeof(platform::Quaternion));
  std::memcpy(storage, &q, sizeof(platform::Quaternion));
  PushMetatable(L);
  lua_setmetatable(L, -2);
  return 1;
}

platform::Quaternion Quaternion::Check(lua_State* L, int index) { return *CheckUdata(L, index); }

// The pointer is good only while Lua keeps the userdata alive, so use it within the call and do
// not store it.
platform::Quaternion* Quaternion::CheckUdata(lua_State* L, int index) {
  return static_cast<platform::Quaternion*>(Lua::CheckUdata(L, index, kMetatable));
}

void Quaternion::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &Index},
                        {"__newindex", &NewIndex},
                        {"__mul", &Multiply},
                        {"__eq", &Equal},
                        {"__unm", &Conjugate},
                        {"Slerp", &Slerp},
                        {"Normalize", &Normalize}});
}

QuaternionHelper::QuaternionHelper() : GlobalAPI("Quaternion") {}

void QuaternionHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &HelperIndex},
                        {"New", &New},
                        {"RotationZ", &RotationZ},
                        {"RotateZ", &RotationZ},
                        {"RotationAxis", &RotationAxis},
                        {"RotateAxis", &RotationAxis},
                        {"RotationMatrix", &RotationMatrix},
                        {"RotateMatrix", &RotationMatrix}});
}

QuaternionHelper* QuaternionHelper::CheckSelf(lua_State* L) {
  return CheckApiObject<QuaternionHelper>(L, 1, kMetatable);
}

}  // namespace Lua
