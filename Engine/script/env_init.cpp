#include "script/env_init.h"

#include <utility>

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {
const char* const kMetatable = "QV.EnvInit";
}

EnvInit::EnvInit(const std::string& stateKey) : InstanceAPI("EnvInit", stateKey.c_str(), true) {}

EnvInit::~EnvInit() = default;

void EnvInit::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Create", &Create}});
}

int EnvInit::Create(lua_State* L) {
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<EnvInit>(L, 1, kMetatable);
    luaL_checktype(L, 2, LUA_TTABLE);
    for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
      std::string name = MakeUpperCopy(CheckString(L, -2));
      if (self->environments_.count(name)) luaL_error(L, "Env %s specified twice", name.c_str());
      EnvInitEntry entry;
      if (!lua_istable(L, -1) || !GetStringField(L, "fullName", entry.fullName, -1))
        luaL_error(L, "Environments must specify the 'fullName' field");
      GetStringField(L, "sceneName", entry.sceneName, -1);
      self->environments_.emplace(std::move(name), std::move(entry));
    }
  });
  return 0;
}

}  // namespace Lua
