/*
 * Base for the boot script's objects: it builds a metatable named "QV." plus the object's name and
 * fills it with the functions the derived class lists.
 */
#include "script/boot_object.h"

namespace Lua {

BootObject::BootObject(const char* name, const std::string& stateKey, std::initializer_list<FunctionEntry> functions)
    : InstanceAPI(name, stateKey.c_str(), true), metatable_(std::string("QV.") + name), functions_(functions) {}

void BootObject::PushMetatable(lua_State* L) {
  if (!NewMetatable(L, metatable_.c_str())) return;
  SetFunctionField(L, &StrictIndex, "__index");
  // Each function carries the metatable its argument 1 is checked against.
  for (const FunctionEntry& entry : functions_) {
    PushString(L, metatable_);
    // The closure takes the pushed name as its upvalue and pops it, leaving the metatable at -2
    // for lua_setfield.
    lua_pushcclosure(L, entry.function, 1);
    lua_setfield(L, -2, entry.name);
  }
}

}  // namespace Lua
