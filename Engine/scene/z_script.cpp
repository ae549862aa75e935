/*
 * Provides the Z helper, which offsets Z values from a base, and the fieldless Partner object.
 * Both fill their metatable only when NewMetatable reports a new one.
 */
#include "scene/z_script.h"

#include <cmath>

#include "base/errors.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {

// The amount's size and the base (0 when absent) of Closer and Farther.
void ReadRelative(lua_State* L, double& amount, double& base) {
  CheckApiObject<ZHelper>(L, 1, ZHelper::kMetatable);
  // The sign is dropped so that the method alone sets the direction: Closer(-2, 1) gives 1 + 2 =
  // 3, and Farther(-2, 1) gives -1.
  amount = std::fabs(luaL_checknumber(L, 2));
  base = luaL_optnumber(L, 3, 0.0);
}

}  // namespace

void ZHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Closer", &Closer}, {"Farther", &Farther}});
  SetNumberField(L, kMin, "min");
  SetNumberField(L, kMiddle, "middle");
  SetNumberField(L, kMax, "max");
}

int ZHelper::Closer(lua_State* L) {
  double amount = 0, base = 0;
  ReadRelative(L, amount, base);
  // The result is not limited to the range: Closer(5, Z.max) gives 13.9.
  return PushNumber(L, base + amount);
}

int ZHelper::Farther(lua_State* L) {
  double amount = 0, base = 0;
  ReadRelative(L, amount, base);
  return PushNumber(L, base - amount);
}

void Partner::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  // One function serves both events, since the key is argument 2 in each.
  SetFunctionFields(L, {{"__index", &NoField}, {"__newindex", &NoField}});
}

int Partner::NoField(lua_State* L) {
  const std::string key = CheckString(L, 2);
  RaiseError(L, Format("%s does not have field %s", "Partner", key.c_str()));
}

}  // namespace Lua
