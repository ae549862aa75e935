#include "script/window_init.h"

#include <utility>

#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

namespace {
const char* const kMetatable = "QV.WindowInit";
}

WindowInit::WindowInit(const std::string& stateKey) : InstanceAPI("WindowInit", stateKey.c_str(), true) {}

WindowInit::~WindowInit() = default;

void WindowInit::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, kMetatable)) return;
  SetFunctionFields(L, {{"__index", &StrictIndex}, {"Create", &Create}});
}

int WindowInit::Create(lua_State* L) {
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<WindowInit>(L, 1, kMetatable);
    const int table = lua_gettop(L);
    std::string title;
    if (!lua_istable(L, table) || !GetStringField(L, "title", title, table))
      luaL_error(L, "Input table must have a 'title' field");
    self->title_ = std::move(title);
  });
  return 0;
}

}  // namespace Lua
