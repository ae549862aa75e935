#include "state/table_inits.h"

#include "base/names.h"
#include "qvui/lua/lua_errors.h"
#include "qvui/lua/lua_glue.h"

namespace Lua {

NameListInit::NameListInit(const char* name, const char* metatable, const std::string& stateKey, bool upperCase)
    : InstanceAPI(name, stateKey.c_str(), true), metatable_(metatable), upperCase_(upperCase) {}

NameListInit::~NameListInit() = default;

void NameListInit::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, metatable_)) return;
  SetFunctionField(L, &StrictIndex, "__index");
  // Create checks its first argument against the metatable it carries.
  lua_pushstring(L, metatable_);
  lua_pushcclosure(L, &Create, 1);
  lua_setfield(L, -2, "Create");
}

int NameListInit::Create(lua_State* L) {
  CatchExcept(L, [&] {
    auto* self = CheckApiObject<NameListInit>(L, 1, lua_tostring(L, lua_upvalueindex(1)));
    luaL_checktype(L, 2, LUA_TTABLE);
    std::vector<std::string> names;
    for (TableIterator it(L, 2, false); !it.Done(); it.Next()) {
      std::string name = CheckString(L, -1);
      names.push_back(self->upperCase_ ? MakeUpperCopy(name) : std::move(name));
    }
    // Kept only once the whole table passed.
    self->names_.insert(self->names_.end(), names.begin(), names.end());
  });
  return 0;
}

FlagsInit::FlagsInit(const std::string& stateKey) : NameListInit("FlagsInit", kMetatable, stateKey, true) {}

VarTableInit::VarTableInit(const std::string& stateKey)
    : NameListInit("VarTableInit", kMetatable, stateKey, false) {}

StrTableInit::StrTableInit(const std::string& stateKey)
    : NameListInit("StrTableInit", kMetatable, stateKey, false) {}

}  // namespace Lua
