/*
 * Exposes a "Ref" object whose New checks its receiver and then raises a script error.
 */
#include "scene/ref_helper.h"

#include "lua_errors.h"
#include "lua_glue.h"

namespace Lua {

RefHelper::RefHelper(const std::string& stateKey) : InstanceAPI("Ref", stateKey.c_str(), true) {}

void RefHelper::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionField(L, &StrictIndex, "__index");
  SetFunctionField(L, &New, "New");
}

int RefHelper::New(lua_State* L) {
  CheckSelf(L, kMetatable);
  // RaiseError does not come back, so no return value follows.
  RaiseError(L, "Ref:New is not available: reference bitmaps are not built yet");
}

}  // namespace Lua
